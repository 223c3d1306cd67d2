// Any bytes as the command line: the parameters read are never empty, hold no double quote or NUL, are
// no longer than ParameterLimit, and written out again each in quotes they read back the same, one for one.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view line(reinterpret_cast<const char*>(data), size);
  const std::vector<std::string> parameters = CommandParameters(line);

  std::string quotedAgain = "launcher";
  for (const std::string& parameter : parameters) {
    if (parameter.empty() || parameter.size() > ParameterLimit) std::abort();
    // A NUL ends the line, so it is never part of a parameter either.
    if (parameter.find_first_of(std::string_view("\"\0", 2)) != std::string::npos) std::abort();
    quotedAgain += " \"" + parameter + "\"";
  }
  if (CommandParameters(quotedAgain) != parameters) std::abort();
  return 0;
}
