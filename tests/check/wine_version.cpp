#include "tests/check/wine_version.h"

#include <cstdlib>

#include <windows.h>

std::string WineVersion() {
  using Function = const char*(CDECL*)();
  const auto version = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version")));
  return version ? version() : "";
}

int WineMajorVersion() {
  const std::string version = WineVersion();
  if (version.empty()) return 0;
  // A Wine whose version does not begin with a number is still a Wine.
  const int major = std::atoi(version.c_str());
  return major > 0 ? major : 1;
}
