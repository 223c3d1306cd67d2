// What the check finds of the Windows it runs on, where the answers depend on it; and its count.
#pragma once

#include <string>

#include <windows.h>

#include "tests/check/wine_version.h"

struct Machine {
  int wine = 0;  // Wine's major version, 0 on Windows
  // Windows 11 and its servers (build 22000 on) read only a bare device's name as a device.
  bool windows11 = false;
  bool shortNames = false;  // the layout's volume makes short names
  bool codePageHoldsAll = false;  // the code page holds every character (UTF-8)
};

// Asked once the table's layout is on X:.
Machine MachineOf();

struct Tally {
  int passed = 0;
  int failed = 0;
  int known = 0;  // known differences of Wine
};

// The Windows version and build as RtlGetVersion gives them.
OSVERSIONINFOEXW WindowsVersion();
