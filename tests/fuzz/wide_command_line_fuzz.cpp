// Any UTF-16 units as the caller's command line (two bytes of input a unit): the parameters read have
// the properties of those of the byte splitter, and on a line of units below 256 both splitters read
// the same parameters from it and from its bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/command_line.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::wstring line;
  bool bytesAlone = true;
  for (std::size_t i = 0; i + 1 < size; i += 2) {
    const unsigned unit = data[i] | (data[i + 1] << 8);
    bytesAlone = bytesAlone && unit < 256;
    line += static_cast<wchar_t>(unit);
  }
  const std::vector<std::wstring> parameters = CommandParameters(std::wstring_view(line));

  std::wstring quotedAgain = L"launcher";
  for (const std::wstring& parameter : parameters) {
    if (parameter.empty() || parameter.size() > ParameterLimit) std::abort();
    if (parameter.find_first_of(std::wstring(L"\"\0", 2)) != std::wstring::npos) std::abort();
    quotedAgain += L" \"" + parameter + L"\"";
  }
  if (CommandParameters(std::wstring_view(quotedAgain)) != parameters) std::abort();

  if (bytesAlone) {
    const std::string bytes(line.begin(), line.end());
    const std::vector<std::string> read = CommandParameters(std::string_view(bytes));
    if (read.size() != parameters.size()) std::abort();
    for (std::size_t i = 0; i < read.size(); ++i) {
      std::wstring widened;
      for (const char c : read[i]) widened += static_cast<wchar_t>(static_cast<unsigned char>(c));
      if (widened != parameters[i]) std::abort();
    }
  }
  return 0;
}
