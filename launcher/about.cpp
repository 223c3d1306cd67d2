#include "launcher/about.h"

#include <cstring>
#include <string>

#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/language.h"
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

// Adds the file version of the launcher's version resource, as major.minor.patch, or why it cannot
// be read.
void AddLauncherVersion(Platform& platform, std::wstring& line) {
  const HRSRC found = platform.FindResourceW(nullptr, MAKEINTRESOURCEW(VS_VERSION_INFO),
                                             MAKEINTRESOURCEW(VersionResourceType));
  if (found == nullptr) {
    line += L"of a version that cannot be read: ";
    line += ErrorText(platform, platform.GetLastError(), L"the version");
    return;
  }
  const DWORD size = platform.SizeofResource(nullptr, found);
  const HGLOBAL loaded = platform.LoadResource(nullptr, found);
  const auto* bytes =
      static_cast<const unsigned char*>(loaded ? platform.LockResource(loaded) : nullptr);
  if (bytes == nullptr || size < FixedInfoOffset + 16 ||
      DwordAt(bytes + FixedInfoOffset) != FixedInfoSignature) {
    line += L"of a version that cannot be read";
    return;
  }
  const DWORD high = DwordAt(bytes + FixedInfoOffset + 8);  // dwFileVersionMS
  const DWORD low = DwordAt(bytes + FixedInfoOffset + 12);  // dwFileVersionLS
  line += DecimalText(high >> 16);
  line += L'.';
  line += DecimalText(high & 0xFFFF);
  line += L'.';
  line += DecimalText(low >> 16);
}

void AddWindowsVersion(Platform& platform, std::wstring& line) {
  OSVERSIONINFOW version{};
  version.dwOSVersionInfoSize = sizeof version;
  if (!platform.GetVersionExW(&version)) {
    line += L"Windows of a version that cannot be read: ";
    line += ErrorText(platform, platform.GetLastError(), L"the version");
    return;
  }
  line += L"Windows ";
  line += DecimalText(version.dwMajorVersion);
  line += L'.';
  line += DecimalText(version.dwMinorVersion);
  line += L" build ";
  line += DecimalText(version.dwBuildNumber);
  // A 32-bit program on 64-bit Windows runs under WoW64.
  BOOL wow64 = FALSE;
  if (platform.IsWow64Process(platform.GetCurrentProcess(), &wow64)) {
    line += wow64 ? L", 64-bit" : L", 32-bit";
  }
}

// The language the user's words are in, why, and whether standard error shows it.
void TraceLanguage(Platform& platform) {
  const LanguageChoice choice = UserLanguageChoice(platform);
  const Speech speech =
      SpeechOn(platform, choice.language->id, platform.GetStdHandle(STD_ERROR_HANDLE));
  std::wstring line = L"language: ";
  line += choice.language->name;
  line += L" (";
  line += choice.language->tag;
  line += L"), ";
  if (choice.displayLanguage.empty()) {
    line += L"no display language of Windows' is one of the launcher's";
  } else {
    line += L"the display language ";
    line += choice.displayLanguage;
    if (choice.byPrimaryLanguage) line += L", by its primary language";
  }
  if (speech.language != choice.language->id) {
    line += L"; standard error in English: its code page ";
    line += DecimalText(speech.codePage);
    line += L" lacks characters of the ";
    line += choice.language->name;
    line += L" words";
  }
  Trace(platform, {line});
}

}  // namespace

void TraceAbout(Platform& platform) {
  if (!Tracing(platform)) return;
  std::wstring line = L"Tolvane Launcher ";
  AddLauncherVersion(platform, line);
  line += L" on ";
  AddWindowsVersion(platform, line);
  line += L"; ANSI code page ";
  line += DecimalText(platform.GetACP());
  // No console, no console code page: GetConsoleOutputCP answers 0.
  if (const UINT console = platform.GetConsoleOutputCP(); console != 0) {
    line += L", console code page ";
    line += DecimalText(console);
  } else {
    line += L", no console";
  }
  Trace(platform, {line});
  TraceLanguage(platform);
}
