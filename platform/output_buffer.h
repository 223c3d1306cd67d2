// The buffer through which lines reach standard output when it is a file or a pipe.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class OutputBuffer {
 public:
  static constexpr std::size_t Capacity = 128;

  // Adds bytes; returns the blocks that filled up, Capacity bytes each, to be written out now.
  std::vector<std::string> Add(std::string_view bytes);

  // Empties the buffer; returns what it held.
  std::string TakeAll();

 private:
  std::string held_;
};
