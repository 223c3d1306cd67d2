// The command line split into parameters, the way the launcher has always read it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// The longest parameter, in bytes (in UTF-16 units for a wide line); the rest of a longer one is read
// as the next parameter.
constexpr std::size_t ParameterLimit = 4096;

// The parameters after the program's own name. Separators are the bytes 1 to 32; pairs of double
// quotes at the start of a parameter are skipped; a double quote opens a stretch, up to the next double
// quote or the end of the line, in which separators are ordinary characters. Quotes are never kept.
std::vector<std::string> CommandParameters(std::string_view commandLine);

// The same rule for the line as the caller passed it in UTF-16, where the units 1 to 32 and the double
// quote are what the bytes are in the code page's image of it.
std::vector<std::wstring> CommandParameters(std::wstring_view commandLine);
