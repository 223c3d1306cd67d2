// Any bytes as a path, read in a single-byte code page and in Shift-JIS: the folder part is a prefix
// of the path, empty or ending in a delimiter that is a character of its own, and no such delimiter
// follows it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/paths.h"

namespace {

LeadBytes ShiftJis() {
  LeadBytes leadBytes;
  for (unsigned byte = 0x81; byte <= 0x9F; ++byte) leadBytes.set(byte);
  for (unsigned byte = 0xE0; byte <= 0xFC; ++byte) leadBytes.set(byte);
  return leadBytes;
}

bool IsDelimiter(char c) { return c != '\0' && std::strchr(FolderDelimiters, c) != nullptr; }

// Where each character starts: a lead byte and the byte after it are one character, unless that byte
// is the end of the text.
std::vector<bool> CharacterStarts(std::string_view path, const LeadBytes& leadBytes) {
  std::vector<bool> starts(path.size() + 1, false);
  std::size_t at = 0;
  while (at < path.size()) {
    starts[at] = true;
    const bool pair = leadBytes.test(static_cast<unsigned char>(path[at])) &&
                      at + 1 < path.size() && path[at + 1] != '\0';
    at += pair ? 2 : 1;
  }
  starts[path.size()] = true;
  return starts;
}

void CheckFolderPart(std::string_view path, const LeadBytes& leadBytes) {
  const std::string folder = FolderPartOf(path, leadBytes);
  if (path.substr(0, folder.size()) != folder) std::abort();
  const std::vector<bool> starts = CharacterStarts(path, leadBytes);
  const std::size_t cut = folder.size();
  if (!starts[cut]) std::abort();
  if (cut > 0 && !(starts[cut - 1] && IsDelimiter(path[cut - 1]))) std::abort();
  for (std::size_t at = cut; at < path.size(); ++at) {
    if (starts[at] && IsDelimiter(path[at])) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view path(reinterpret_cast<const char*>(data), size);
  CheckFolderPart(path, LeadBytes{});
  static const LeadBytes shiftJis = ShiftJis();
  CheckFolderPart(path, shiftJis);

  // In a single-byte code page every delimiter byte counts.
  const std::size_t last = path.find_last_of(FolderDelimiters);
  const std::size_t expected = last == std::string_view::npos ? 0 : last + 1;
  if (FolderPartOf(path, LeadBytes{}).size() != expected) std::abort();
  return 0;
}
