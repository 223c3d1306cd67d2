#include "tests/check/check_facts.h"

#include <vector>

#include "platform/text.h"
#include "tests/check/check_output.h"

namespace {

std::wstring Number(unsigned long number) { return DecimalText(number); }

std::wstring Hex(DWORD number) { return HexText(number); }

std::wstring RegistryText(HKEY root, const wchar_t* key, const wchar_t* name) {
  WCHAR value[256];
  DWORD size = sizeof value;
  if (RegGetValueW(root, key, name, RRF_RT_REG_SZ | RRF_SUBKEY_WOW6464KEY, nullptr, value, &size) !=
      ERROR_SUCCESS) {
    return {};
  }
  return value;
}

std::wstring RegistryNumber(HKEY root, const wchar_t* key, const wchar_t* name) {
  DWORD value = 0;
  DWORD size = sizeof value;
  if (RegGetValueW(root, key, name, RRF_RT_REG_DWORD | RRF_SUBKEY_WOW6464KEY, nullptr, &value,
                   &size) != ERROR_SUCCESS) {
    return L"not set";
  }
  return Number(value);
}

std::wstring Windows() {
  const OSVERSIONINFOEXW version = WindowsVersion();
  constexpr const wchar_t* Key = LR"(SOFTWARE\Microsoft\Windows NT\CurrentVersion)";
  std::wstring text = Number(version.dwMajorVersion) + L"." + Number(version.dwMinorVersion) + L"." +
                      Number(version.dwBuildNumber);
  const std::wstring revision = RegistryNumber(HKEY_LOCAL_MACHINE, Key, L"UBR");
  if (revision != L"not set") text += L"." + revision;
  std::wstring name = RegistryText(HKEY_LOCAL_MACHINE, Key, L"ProductName");
  const std::wstring release = RegistryText(HKEY_LOCAL_MACHINE, Key, L"DisplayVersion");
  if (!release.empty()) name += L" " + release;
  if (!name.empty()) text += L" (" + name + L")";
  const std::string wine = WineVersion();
  if (!wine.empty()) {
    text += L", under Wine " + WideOf(WindowsPlatform(), wine);
    using Function = void(CDECL*)(const char**, const char**);
    const auto host = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
        GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_host_version")));
    const char *system = nullptr, *systemRelease = nullptr;
    if (host) host(&system, &systemRelease);
    if (system && systemRelease) {
      text += L" on " + WideOf(WindowsPlatform(), system) + L" " +
              WideOf(WindowsPlatform(), systemRelease);
    }
  }
  BOOL wow64 = FALSE;
  IsWow64Process(GetCurrentProcess(), &wow64);
  return text + (wow64 ? L", 64-bit (the check runs under WoW64)" : L", 32-bit");
}

std::wstring CodePages() {
  std::wstring text = L"ANSI " + Number(GetACP()) + L", OEM " + Number(GetOEMCP());
  const UINT console = GetConsoleOutputCP();
  return text + (console ? L", console output " + Number(console) : L", no console");
}

std::wstring Volume(const Machine& machine) {
  WCHAR system[MAX_PATH + 1] = L"";
  const std::wstring kind = GetVolumeInformationW(LR"(X:\)", nullptr, 0, nullptr, nullptr, nullptr,
                                                  system, MAX_PATH + 1)
                                ? std::wstring(system)
                                : L"of a file system that it does not name";
  return kind + L", " + (machine.shortNames ? L"makes short names" : L"makes no short names");
}

std::wstring ConsoleWindow() {
  const HWND window = GetConsoleWindow();
  if (window == nullptr) return L"none";
  WCHAR kind[256] = L"";
  GetClassNameW(window, kind, 256);
  return std::wstring(L"of class ") + kind + (IsWindowVisible(window) ? L", visible" : L", not visible");
}

std::wstring WindowStation() {
  const HWINSTA station = GetProcessWindowStation();
  WCHAR name[256] = L"";
  GetUserObjectInformationW(station, UOI_NAME, name, sizeof name, nullptr);
  USEROBJECTFLAGS flags{};
  if (!GetUserObjectInformationW(station, UOI_FLAGS, &flags, sizeof flags, nullptr)) {
    return std::wstring(name) + L", flags unread: " + ErrorWords(GetLastError());
  }
  return std::wstring(name) + L", flags " + Hex(flags.dwFlags) +
         (flags.dwFlags & WSF_VISIBLE ? L" (visible)" : L" (not visible)");
}

std::wstring InJob() {
  BOOL inJob = FALSE;
  if (!IsProcessInJob(GetCurrentProcess(), nullptr, &inJob)) return ErrorWords(GetLastError());
  return inJob ? L"yes" : L"no";
}

std::wstring LauncherFile(const std::wstring& beside) {
  const std::wstring path = beside + L"TolvaneLauncher.exe";
  WIN32_FILE_ATTRIBUTE_DATA data{};
  if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return L"none";
  std::wstring text = Number(data.nFileSizeLow) + L" bytes";
  DWORD ignored = 0;
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), &ignored);
  std::vector<BYTE> block(size);
  VS_FIXEDFILEINFO* fixed = nullptr;
  UINT length = 0;
  if (size && GetFileVersionInfoW(path.c_str(), 0, size, block.data()) &&
      VerQueryValueW(block.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) && fixed) {
    return L"version " + Number(HIWORD(fixed->dwFileVersionMS)) + L"." +
           Number(LOWORD(fixed->dwFileVersionMS)) + L"." + Number(HIWORD(fixed->dwFileVersionLS)) +
           L", " + text;
  }
  return L"no version information, " + text;
}

}  // namespace

void SayFacts(const CheckLayout& layout, const Machine& machine, const std::wstring& beside,
              const std::wstring& launchersJob) {
  const std::wstring lines[] = {
      L"facts of this Windows:",
      L"  Windows: " + Windows(),
      L"  code pages: " + CodePages(),
      L"  devices' names read as devices: " +
          std::wstring(machine.windows11 ? L"bare names only (build 22000 on)"
                                         : L"with any extension too (before build 22000)"),
      L"  the layout's volume: " + Volume(machine),
      L"  the layout's drive: X:, made with " + layout.madeBy,
      L"  LongPathsEnabled: " +
          RegistryNumber(HKEY_LOCAL_MACHINE, LR"(SYSTEM\CurrentControlSet\Control\FileSystem)",
                         L"LongPathsEnabled"),
      L"  the check's console window: " + ConsoleWindow(),
      L"  the check's window station: " + WindowStation(),
      L"  the check runs in a job: " + InJob(),
      L"  the launcher's job: " + launchersJob,
      L"  the launcher beside the check: " + LauncherFile(beside),
  };
  for (const std::wstring& line : lines) Say(line);
}
