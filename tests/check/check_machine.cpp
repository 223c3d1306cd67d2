#include "tests/check/check_machine.h"

#include "platform/text.h"

namespace {

template <typename Function>
Function NtdllFunction(const char* name) {
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"ntdll.dll"), name)));
}

// Whether the folder X:\Łukasz dir, which every layout holds, has a short name of its own.
bool VolumeMakesShortNames() {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(L"\\\\?\\X:\\\u0141ukasz dir", &found);
  if (search == INVALID_HANDLE_VALUE) return false;
  FindClose(search);
  return found.cAlternateFileName[0] != L'\0';
}

}  // namespace

OSVERSIONINFOEXW WindowsVersion() {
  OSVERSIONINFOEXW version{};
  version.dwOSVersionInfoSize = sizeof version;
  using Function = LONG(WINAPI*)(OSVERSIONINFOEXW*);
  if (const auto getVersion = NtdllFunction<Function>("RtlGetVersion")) getVersion(&version);
  return version;
}

Machine MachineOf() {
  Machine machine;
  machine.wine = WineMajorVersion();
  machine.windows11 = WindowsVersion().dwBuildNumber >= 22000;
  machine.shortNames = VolumeMakesShortNames();
  machine.codePageHoldsAll = ExactAnsiOf(WindowsPlatform(), L"\u0141\u6771\U0001f600").has_value();
  return machine;
}
