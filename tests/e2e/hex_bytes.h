// The bytes that a text of hexadecimal digit pairs spells, as the test tools take exact command
// lines on their own, which Wine would otherwise convert on the way from a Unix shell.
#pragma once

#include <cstdlib>
#include <string>

inline std::string Bytes(const char* hex) {
  std::string bytes;
  for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
    const char pair[3] = {hex[0], hex[1], '\0'};
    bytes += static_cast<char>(std::strtoul(pair, nullptr, 16));
  }
  return bytes;
}
