#include "platform/output_buffer.h"

#include <utility>

std::vector<std::string> OutputBuffer::Add(std::string_view bytes) {
  std::vector<std::string> full;
  while (held_.size() + bytes.size() >= Capacity) {
    const std::size_t room = Capacity - held_.size();
    held_.append(bytes.substr(0, room));
    bytes.remove_prefix(room);
    full.push_back(std::move(held_));
    held_.clear();
  }
  held_.append(bytes);
  return full;
}

std::string OutputBuffer::TakeAll() {
  std::string all = std::move(held_);
  held_.clear();
  return all;
}
