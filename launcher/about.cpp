#include "launcher/about.h"

#include <cstring>
#include <string>

#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// RT_VERSION, which <windows.h> spells in its ANSI or its wide form as UNICODE says.
constexpr WORD VersionResourceType = 16;
// Where VS_FIXEDFILEINFO begins in a VS_VERSIONINFO: after its three sizes and its key
// "VS_VERSION_INFO", on a 32-bit boundary; and the signature with which it begins.
constexpr DWORD FixedInfoOffset = 40;
constexpr DWORD FixedInfoSignature = 0xFEEF04BD;

DWORD DwordAt(const unsigned char* bytes) {
  DWORD value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

// The file version of the launcher's version resource, as major.minor.patch; why not when it
// cannot be read.
std::wstring LauncherVersion(Platform& platform) {
  const HRSRC found = platform.FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO),
                                             MAKEINTRESOURCEW(VersionResourceType));
  if (found == nullptr) {
    return L"of a version that cannot be read: " +
           ErrorText(platform, platform.GetLastError(), L"the version");
  }
  const DWORD size = platform.SizeofResource(nullptr, found);
  const HGLOBAL loaded = platform.LoadResource(nullptr, found);
  const auto* bytes =
      static_cast<const unsigned char*>(loaded ? platform.LockResource(loaded) : nullptr);
  if (bytes == nullptr || size < FixedInfoOffset + 16 ||
      DwordAt(bytes + FixedInfoOffset) != FixedInfoSignature) {
    return L"of a version that cannot be read";
  }
  const DWORD high = DwordAt(bytes + FixedInfoOffset + 8);  // dwFileVersionMS
  const DWORD low = DwordAt(bytes + FixedInfoOffset + 12);  // dwFileVersionLS
  return DecimalText(high >> 16) + L"." + DecimalText(high & 0xFFFF) + L"." +
         DecimalText(low >> 16);
}

std::wstring WindowsVersion(Platform& platform) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!platform.GetVersionExW(&version)) {
    return L"Windows of a version that cannot be read: " +
           ErrorText(platform, platform.GetLastError(), L"the version");
  }
  std::wstring text = L"Windows " + DecimalText(version.dwMajorVersion) + L"." +
                      DecimalText(version.dwMinorVersion) + L" build " +
                      DecimalText(version.dwBuildNumber);
  // A 32-bit program on 64-bit Windows runs under WoW64.
  BOOL wow64 = FALSE;
  if (platform.IsWow64Process(platform.GetCurrentProcess(), &wow64)) {
    text += wow64 ? L", 64-bit" : L", 32-bit";
  }
  return text;
}

}  // namespace

void TraceAbout(Platform& platform) {
  if (!Tracing(platform)) return;
  // No console, no console code page: GetConsoleOutputCP answers 0.
  const UINT consoleCodePage = platform.GetConsoleOutputCP();
  Trace(platform, {L"Tolvane Launcher ", LauncherVersion(platform), L" on ", WindowsVersion(platform),
                   L"; ANSI code page ", DecimalText(platform.GetACP()),
                   consoleCodePage == 0 ? L", no console"
                                        : L", console code page " + DecimalText(consoleCodePage)});
}
