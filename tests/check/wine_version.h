// Which Wine a program of the tests runs under, from ntdll's wine_get_version, which only Wine's
// ntdll exports.
#pragma once

#include <string>

// Wine's version ("8.0", "10.0"), or empty on Windows.
std::string WineVersion();

// Its major version, 0 on Windows.
int WineMajorVersion();
