#include "tests/unit/path_calls.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "tests/unit/upper_case.h"

// Twins that differ by a trailing dot or space or by case, a folder outside code pages 1252 and 932,
// folders ending in a dot, two dots or a space beside the one Windows reads in their place, folders
// just short of and past what the ANSI functions take, and a program deep below them; folders named
// by dots alone, and names in small letters of scripts whose case the file system folds.
const wchar_t* const PathCallLayout[] = {
    LR"(X:\w\Case.bas)",
    LR"(X:\w\Case.bas.)",
    LR"(X:\w\only.bas.)",
    LR"(X:\w\space.bas )",
    LR"(X:\w\sub\)",
    L"X:\\\u0141ukasz dir\\Prog.bas",
    L"X:\\\u6771\u4eac\\b.bas",
    LR"(X:\dir\x.bas)",
    LR"(X:\dir.\x.bas)",
    LR"(X:\dir..\x.bas)",
    LR"(X:\dir \x.bas)",
    LR"(X:\lim\[d*251]\)",
    LR"(X:\lim\[d*252]\)",
    LR"(X:\lim\[d*253]\)",
    LR"(X:\lim\[d*254]\)",
    LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.bas)",
    LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.exe)",
    LR"(X:\p\t.exe)",
    LR"(X:\r\...\x.bas)",
    LR"(X:\r\....\x.bas)",
    LR"(X:\r\x.bas)",
    L"X:\\c\\\u01ce.bas",
    L"X:\\c\\\u0561.bas",
    L"X:\\c\\\u03ac.bas",
    L"X:\\c\\\u1ea1.bas",
};
const std::size_t PathCallLayoutSize = std::size(PathCallLayout);

#define SHORT_DEEP LR"(X:\deep\<[d*120]>\<[e*120]>\<[f*20]>)"

const PathCallRow PathCallRows[] = {
    // What GetFullPathNameW rewrites: the last part loses its trailing dots and spaces, a part
    // before a separator one trailing dot; spaces there stay.
    {"an inner part's space stays", PathCall::FullPath, LR"(X:\dir \x.bas)", LR"(X:\dir \x.bas)"},
    {"an inner part loses its dot", PathCall::FullPath, LR"(X:\dir.\x.bas)", LR"(X:\dir\x.bas)"},
    {"an inner part loses one of two dots", PathCall::FullPath, LR"(X:\dir..\x.bas)",
     LR"(X:\dir.\x.bas)"},
    {"an inner part ending in a dot after a space", PathCall::FullPath, LR"(X:\dir .\)",
     LR"(X:\dir \)"},
    {"an inner part ending in a space after a dot", PathCall::FullPath, LR"(X:\dir. \x.bas)",
     LR"(X:\dir. \x.bas)"},
    {"the last part loses its dots and spaces", PathCall::FullPath, LR"(X:\x.bas .)",
     LR"(X:\x.bas)"},
    {"the last part loses a run of them", PathCall::FullPath, LR"(X:\w\prog.bas. . .)",
     LR"(X:\w\prog.bas)"},
    {"a relative name", PathCall::FullPath, L"only.bas.", LR"(X:\w\only.bas)"},
    {"dots and forward slashes", PathCall::FullPath, LR"(X:/w/../w/./Case.bas)",
     LR"(X:\w\Case.bas)"},
    {"the drive's working folder", PathCall::FullPath, L"X:.", LR"(X:\w)"},
    {"from the root of the drive", PathCall::FullPath, LR"(\dir\x.bas)", LR"(X:\dir\x.bas)"},
    {"a share's root cannot be climbed out of", PathCall::FullPath, LR"(\\srv\share\a\..\..\b)",
     LR"(\\srv\share\b)"},
    // Microsoft's "File path formats on Windows systems" (Skip normalization): a path that begins
    // with \\?\ is normalised when it is passed to GetFullPathName; only the file calls take it as
    // it stands. Its prefix is a device's, so no name in it is a device.
    {"an extended-length path is normalised", PathCall::FullPath, LR"(\\?\X:\w\Case.bas.)",
     LR"(\\?\X:\w\Case.bas)"},
    {"an extended-length path's steps, and no device", PathCall::FullPath,
     LR"(\\?\X:\w\..\w\.\aux.bas)", LR"(\\?\X:\w\aux.bas)"},
    // Devices' names. None is a device in a share's path (Wine's conformance tests of
    // GetFullPathNameW, dlls/ntdll/tests/path.c, record \\foo\nul so for every Windows). As the
    // last part of any other path, the legacy devices of "File path formats" held before Windows
    // 11, with any extension; Windows 11 reads a bare name without one as the device, and in a
    // longer path NUL alone (the same tests: C:\con\con is itself there, C:\nonexistent\nul is
    // \\.\nul on every Windows, and AUX and COM1 are devices).
    {"a device's name", PathCall::FullPath, L"nul", LR"(\\.\nul)"},
    {"a bare device's name", PathCall::FullPath, L"aux", LR"(\\.\aux)"},
    {"a bare serial port", PathCall::FullPath, L"COM1", LR"(\\.\COM1)"},
    {"a device's name in a full path", PathCall::FullPath, LR"(X:\w\con)", LR"(\\.\con)", nullptr,
     nullptr, LR"(X:\w\con)"},
    {"nul in a full path", PathCall::FullPath, LR"(X:\w\nul)", LR"(\\.\nul)"},
    {"a device's name in a share's path", PathCall::FullPath, LR"(\\srv\share\aux.bas)",
     LR"(\\srv\share\aux.bas)"},
    {"nul in a share's path", PathCall::FullPath, LR"(\\srv\share\w\nul)",
     LR"(\\srv\share\w\nul)"},
    {"a device's name with an extension", PathCall::FullPath, LR"(X:\w\aux.bas)", LR"(\\.\aux)",
     nullptr, nullptr, LR"(X:\w\aux.bas)"},
    {"a device's name in capitals", PathCall::FullPath, L"CON.bas", LR"(\\.\CON)", nullptr, nullptr,
     LR"(X:\w\CON.bas)"},
    {"a device's name before spaces", PathCall::FullPath, L"com1 .bas", LR"(\\.\com1)", nullptr,
     nullptr, LR"(X:\w\com1 .bas)"},
    {"a console's name", PathCall::FullPath, L"conin$.bas", LR"(\\.\conin$)", nullptr, nullptr,
     LR"(X:\w\conin$.bas)"},
    {"a serial port with a superscript digit", PathCall::FullPath, L"com\u00b9.bas",
     L"\\\\.\\com\u00b9", LR"(X:\w\com¹.bas)", "Wine reads only com1 to com9 as serial ports",
     LR"(X:\w\com¹.bas)"},
    {"a printer port with a superscript digit", PathCall::FullPath, L"LPT\u00b3",
     L"\\\\.\\LPT\u00b3", LR"(X:\w\LPT³)", "Wine reads only lpt1 to lpt9 as printer ports"},
    {"not a device: a longer name", PathCall::FullPath, L"com10.bas", LR"(X:\w\com10.bas)"},
    {"a device's name before a colon", PathCall::FullPath, L"nul:x.bas", LR"(\\.\nul)"},
    {"a device's name and a colon", PathCall::FullPath, L"aux:", LR"(\\.\aux)"},
    {"not a device: a colon after a name", PathCall::FullPath, LR"(X:\r\x.bas:nul)",
     LR"(X:\r\x.bas:nul)"},
    // Three dots or more are a name: before a backslash it loses one, as any name does, and what is
    // left stays a part, even two dots; as the last part it goes, with every other trailing dot.
    {"a folder of three dots", PathCall::FullPath, LR"(X:\r\...\x.bas)", LR"(X:\r\..\x.bas)"},
    {"a folder of four dots", PathCall::FullPath, LR"(X:\r\....\x.bas)", LR"(X:\r\...\x.bas)"},
    {"a last part of three dots", PathCall::FullPath, LR"(X:\r\...)", LR"(X:\r\)"},
    {"a part of a dot and a space before a dot", PathCall::FullPath, LR"(X:\r\. ..\x.bas)",
     LR"(X:\r\. .\x.bas)"},

    // Short names, from the names the folder lists.
    {"a short name", PathCall::ShortPath, L"X:\\\u0141ukasz dir\\Prog.bas",
     L"X:\\<\u0141ukasz dir>\\<Prog.bas>"},
    {"a short name, case ignored", PathCall::ShortPath, L"X:\\\u0142ukasz DIR\\PROG.BAS",
     L"X:\\<\u0141ukasz dir>\\<Prog.bas>"},
    {"a name with its dot, extended", PathCall::ShortPath, LR"(\\?\X:\w\Case.bas.)",
     LR"(\\?\X:\w\<Case.bas.>)"},
    {"a name with its dot, extended, case ignored", PathCall::ShortPath, LR"(\\?\X:\w\CASE.BAS.)",
     LR"(\\?\X:\w\<Case.bas.>)", LR"(\\?\X:\w\Case.bas)",
     "Wine looks a name up case ignored with its trailing dot dropped, and finds the twin", nullptr,
     nullptr, 10},
    {"a name with its dot, read without it", PathCall::ShortPath, LR"(X:\w\Case.bas.)",
     LR"(X:\w\<Case.bas>)"},
    {"a deep file", PathCall::ShortPath, LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.bas)",
     SHORT_DEEP LR"(\t.bas)"},
    {"a folder keeps its backslash", PathCall::ShortPath, LR"(X:\w\sub\)", LR"(X:\w\sub\)"},
    {"no such file", PathCall::ShortPath, LR"(X:\w\none.bas)", L"error 2"},
    {"no such folder", PathCall::ShortPath, LR"(X:\none\x.bas)", L"error 2"},
    {"no such file, extended", PathCall::ShortPath, LR"(\\?\X:\w\only.bas)", L"error 2"},
    {"a folder of three dots, extended", PathCall::ShortPath, LR"(\\?\X:\r\...\x.bas)",
     LR"(\\?\X:\r\<...>\x.bas)"},

    // Long names: a part that is a short name becomes the name it stands for.
    {"long parts stay as typed", PathCall::LongPath, L"X:\\\u0142ukasz DIR\\PROG.BAS",
     L"X:\\\u0142ukasz DIR\\Prog.bas"},
    {"a short form reads back whole", PathCall::LongPath, L"X:\\<\u0141ukasz dir>\\<Prog.bas>",
     L"X:\\\u0141ukasz dir\\Prog.bas"},
    // Without short names the argument is the name itself, which Windows reads without its dot.
    {"a name with its dot", PathCall::LongPath, LR"(X:\w\<Case.bas.>)", LR"(X:\w\Case.bas.)",
     nullptr, nullptr, nullptr, LR"(X:\w\Case.bas)"},
    {"a name with its dot, extended", PathCall::LongPath, LR"(\\?\X:\w\<Case.bas.>)",
     LR"(\\?\X:\w\Case.bas.)", LR"(\\?\X:\w\<Case.bas.>)",
     "Wine reads no short name in an extended-length path"},
    {"no such file", PathCall::LongPath, LR"(X:\w\none.bas)", L"error 2"},
    // Its errors tell, as a lookup's do, whether the interpreter can be there at all: each of these
    // means that no file is. Wine's conformance tests of GetLongPathName (dlls/kernel32/tests/
    // path.c) allow Windows ERROR_PATH_NOT_FOUND or ERROR_FILE_NOT_FOUND below a folder that is not
    // there, and ERROR_INVALID_NAME or ERROR_FILE_NOT_FOUND for a name that no file can have; the
    // rows hold the second of each, which Wine gives, and windows-check.exe says which a Windows
    // gives.
    {"no such folder", PathCall::LongPath, LR"(X:\none\x.bas)", L"error 2"},
    {"a bar", PathCall::LongPath, LR"(X:\w\a|b.bas)", L"error 2"},

    // Whether a file is there.
    {"a file", PathCall::Attributes, LR"(X:\w\Case.bas)", L"file"},
    {"a folder", PathCall::Attributes, LR"(X:\w\sub)", L"folder"},
    {"a name with its dot, extended", PathCall::Attributes, LR"(\\?\X:\w\only.bas.)", L"file"},
    {"a name with its dot, extended, case ignored", PathCall::Attributes,
     LR"(\\?\X:\w\ONLY.BAS.)", L"file"},
    {"a name without its dot, extended", PathCall::Attributes, LR"(\\?\X:\w\only.bas)",
     L"error 2"},
    {"a name with its dot, read without it", PathCall::Attributes, LR"(X:\w\only.bas.)",
     L"error 2"},
    {"a dot typed for a file that has none, extended", PathCall::Attributes, LR"(\\?\X:\p\t.exe.)",
     L"error 2"},
    {"a folder's dot typed for one that has none, extended", PathCall::Attributes,
     LR"(\\?\X:\w.\Case.bas)", L"error 3"},
    {"no such folder", PathCall::Attributes, LR"(X:\none\x.bas)", L"error 3"},
    {"below a file", PathCall::Attributes, LR"(X:\w\Case.bas\x.bas)", L"error 3"},
    {"a folder of three dots, extended", PathCall::Attributes, LR"(\\?\X:\r\...\x.bas)",
     L"file"},
    {"a folder of three dots, read as two", PathCall::Attributes, LR"(X:\r\...\x.bas)",
     L"error 123"},
    // Names that no file can have.
    {"a control character", PathCall::Attributes, L"X:\\w\\a\x1f" L"b.bas", L"error 123"},
    {"a control character, extended", PathCall::Attributes, L"\\\\?\\X:\\w\\a\x1f" L"b.",
     L"error 123"},
    {"a bar", PathCall::Attributes, LR"(X:\w\a|b.bas)", L"error 123"},
    {"a bar, extended", PathCall::Attributes, LR"(\\?\X:\w\a|b.bas.)", L"error 123"},
    {"a wildcard, extended", PathCall::Attributes, LR"(\\?\X:\w\a*b.bas.)", L"error 123"},
    {"a quote, extended", PathCall::Attributes, LR"(\\?\X:\w\a"b.bas.)", L"error 123"},
    // Found whatever their case, in the scripts that the file system folds.
    {"Latin letters with a caron", PathCall::Attributes, L"X:\\c\\\u01cd.BAS", L"file"},
    {"Armenian", PathCall::Attributes, L"X:\\c\\\u0531.BAS", L"file"},
    {"Greek with a tonos", PathCall::Attributes, L"X:\\c\\\u0386.BAS", L"file"},
    {"Vietnamese", PathCall::Attributes, L"X:\\c\\\u1ea0.BAS", L"file"},

    // A listing holds the true names.
    {"a folder's names", PathCall::List, LR"(\\?\X:\w\*)",
     L"Case.bas | Case.bas. | only.bas. | space.bas  | sub"},
    {"the names of the root", PathCall::List, LR"(X:\*)",
     L"c | deep | dir | dir  | dir. | dir.. | lim | p | r | w | \u0141ukasz dir | \u6771\u4eac"},
    {"folders of dots", PathCall::List, LR"(\\?\X:\r\*)", L"... | .... | x.bas"},
    {"no such folder", PathCall::List, LR"(X:\none\*)", L"error 3"},
    {"below a file", PathCall::List, LR"(\\?\X:\w\Case.bas\*)", L"error 267", L"error 123",
     "Wine reads a name below a file as a name that cannot be; Windows says that the file is no "
     "folder",
     nullptr, nullptr, 10},

    // The working folder, as the ANSI function takes it.
    {"a folder ending in a space", PathCall::EnterA, LR"(X:\dir \)", LR"(X:\dir )"},
    {"a folder ending in a dot is its twin", PathCall::EnterA, LR"(X:\dir.)", LR"(X:\dir)"},
    {"a folder of 258 characters", PathCall::EnterA, LR"(X:\lim\[d*251])", LR"(X:\lim\[d*251])"},
    {"a folder of 259 characters", PathCall::EnterA, LR"(X:\lim\[d*252])", L"error 206",
     LR"(X:\lim\[d*252])", "Wine's ANSI functions take 259 characters and a backslash"},
    {"a folder of 260 characters", PathCall::EnterA, LR"(X:\lim\[d*253])", L"error 206",
     LR"(X:\lim\[d*253])", "Wine's ANSI functions take 259 characters and a backslash"},
    {"a folder of 261 characters", PathCall::EnterA, LR"(X:\lim\[d*254])", L"error 206"},
    {"a folder of 260 characters by its short form", PathCall::EnterA, LR"(X:\lim\<[d*253]>)",
     LR"(X:\lim\<[d*253]>)", nullptr, nullptr, nullptr, L"error 206"},
    {"no such folder", PathCall::EnterA, LR"(X:\none)", L"error 2"},

    // A program, as the ANSI function starts it.
    {"a program", PathCall::StartA, LR"(X:\p\t.exe)", L"exit 0"},
    {"a deep program by its short form", PathCall::StartA, SHORT_DEEP LR"(\t.exe)", L"exit 0",
     L"error 2", "Wine starts no program whose full path is 260 characters or more", nullptr,
     L"error 206"},
    {"a deep program by its long form", PathCall::StartA,
     LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.exe)", L"error 206", L"error 2",
     "Wine starts no program whose full path is 260 characters or more"},

    // Whether a file is there, as the ANSI function tells it: its name "is limited to MAX_PATH
    // characters" (GetFileAttributesA), the null that ends it counted.
    {"a folder of 259 characters", PathCall::AttributesA, LR"(X:\lim\[d*252])", L"folder"},
    {"a folder of 260 characters", PathCall::AttributesA, LR"(X:\lim\[d*253])", L"error 206",
     L"folder", "Wine's ANSI functions take 260 characters"},
    {"a deep file", PathCall::AttributesA, LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.bas)",
     L"error 206"},
    {"a deep file by its short form", PathCall::AttributesA, SHORT_DEEP LR"(\t.bas)", L"file",
     nullptr, nullptr, nullptr, L"error 206"},

    // The length of a path's image in the code page, asked alone, as the launcher asks whether the
    // code page holds a path and how long an ANSI program finds it: the length with no buffer, and
    // the default character's use told as when the image is made (neither code page 1252 nor 932
    // holds the Ł).
    {"the length of a path's image alone", PathCall::AnsiLength, LR"(X:\w\demo.bas)", L"13 bytes"},
    {"the length alone of a name the code page lacks", PathCall::AnsiLength,
     L"X:\\\u0141ukasz dir\\Prog.bas", L"not exact"},

    // Names are the same when they differ only by case, as the file system folds it: letter by
    // letter, never a letter into two.
    {"Latin letters with strokes", PathCall::SameName, L"\u0141ukasz|\u0142UKASZ", L"same"},
    {"Latin letters with accents", PathCall::SameName, L"J\u00fcrgen|J\u00dcRGEN", L"same"},
    {"a sharp s and two", PathCall::SameName, L"stra\u00dfe|STRASSE", L"other"},
    {"Greek", PathCall::SameName, L"\u03b1\u03b2\u03b3|\u0391\u0392\u0393", L"same"},
    {"Cyrillic", PathCall::SameName, L"\u0436\u0451\u043b\u0443\u0434\u044c|\u0416\u0401\u041b\u0423\u0414\u042c", L"same"},
    {"fullwidth letters", PathCall::SameName, L"\uff41\uff42|\uff21\uff22", L"same"},
    {"a dotted capital I", PathCall::SameName, L"i|\u0130", L"other"},
    {"a trailing dot", PathCall::SameName, L"Case.bas.|CASE.BAS", L"other"},
    {"Latin letters with a caron", PathCall::SameName, L"\u01ce|\u01cd", L"same"},
    {"Armenian", PathCall::SameName, L"\u0561\u0562|\u0531\u0532", L"same"},
    {"Greek with a tonos", PathCall::SameName, L"\u03ac|\u0386", L"same"},
    {"Vietnamese", PathCall::SameName, L"\u1ea1|\u1ea0", L"same"},
    {"every unit of the Basic Multilingual Plane", PathCall::CaseOrder, L"0001-FFFF",
     L"as the model folds"},
};
const std::size_t PathCallRowCount = std::size(PathCallRows);

namespace {

std::wstring ErrorText(DWORD error) { return L"error " + std::to_wstring(error); }

// The extended-length form of a fully qualified path, and the plain form of one, written here as
// the table's own, so that it reads no path by the launcher's rules.
std::wstring ExtendedForm(const std::wstring& path) {
  if (path.rfind(LR"(\\?\)", 0) == 0) return path;
  if (path.rfind(LR"(\\)", 0) == 0) return LR"(\\?\UNC\)" + path.substr(2);
  return LR"(\\?\)" + path;
}

std::wstring PlainForm(const std::wstring& path) {
  if (path.rfind(LR"(\\?\UNC\)", 0) == 0) return L"\\\\" + path.substr(8);
  if (path.rfind(LR"(\\?\)", 0) == 0) return path.substr(4);
  return path;
}

// The short name that the folder lists for name, its own name when it has none; empty when the
// folder has no such entry.
std::wstring ListedShortName(Platform& platform, const std::wstring& folder,
                             const std::wstring& name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      platform.FindFirstFileW(ExtendedForm(folder + L"\\*").c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return {};
  std::wstring shortName;
  do {
    if (platform.CompareStringOrdinal(found.cFileName, -1, name.c_str(), -1, FALSE) == CSTR_EQUAL) {
      shortName = found.cAlternateFileName[0] != L'\0' ? found.cAlternateFileName : found.cFileName;
    }
  } while (shortName.empty() && platform.FindNextFileW(search, &found));
  platform.FindClose(search);
  return shortName;
}

template <typename Fill>
std::wstring Fetched(Platform& platform, Fill fill) {
  std::wstring buffer(32768, L'\0');
  const DWORD length = fill(buffer.data(), static_cast<DWORD>(buffer.size()));
  if (length == 0) return ErrorText(platform.GetLastError());
  buffer.resize(length);
  return buffer;
}

std::string Ansi(Platform& platform, const std::wstring& text) {
  std::string bytes(text.size() * 2 + 1, '\0');
  const int length = platform.WideCharToMultiByte(CP_ACP, 0, text.c_str(),
                                                  static_cast<int>(text.size()), bytes.data(),
                                                  static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return bytes;
}

std::wstring KindOf(Platform& platform, DWORD attributes) {
  if (attributes == INVALID_FILE_ATTRIBUTES) return ErrorText(platform.GetLastError());
  return attributes & FILE_ATTRIBUTE_DIRECTORY ? L"folder" : L"file";
}

std::wstring Listing(Platform& platform, const std::wstring& pattern) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = platform.FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return ErrorText(platform.GetLastError());
  std::vector<std::wstring> names;
  do {
    const std::wstring name = found.cFileName;
    if (name != L"." && name != L"..") names.push_back(name);
  } while (platform.FindNextFileW(search, &found));
  const DWORD end = platform.GetLastError();
  platform.FindClose(search);
  if (end != ERROR_NO_MORE_FILES) return ErrorText(end);
  std::sort(names.begin(), names.end());
  std::wstring listing;
  for (const std::wstring& name : names) listing += (listing.empty() ? L"" : L" | ") + name;
  return listing;
}

std::wstring Started(Platform& platform, const std::wstring& program) {
  const std::string application = Ansi(platform, program);
  std::string commandLine = "t.exe exit";
  SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!platform.CreateProcessA(application.c_str(), commandLine.data(), &attributes, &attributes,
                               FALSE, 0, nullptr, nullptr, &startup, &process)) {
    return ErrorText(platform.GetLastError());
  }
  DWORD status = 0;
  while (platform.WaitForSingleObject(process.hProcess, 100) == WAIT_TIMEOUT) {
  }
  platform.GetExitCodeProcess(process.hProcess, &status);
  platform.CloseHandle(process.hProcess);
  platform.CloseHandle(process.hThread);
  return L"exit " + std::to_wstring(status);
}

std::wstring CodeOf(WCHAR unit) {
  std::wstring code = L"U+";
  for (int shift = 12; shift >= 0; shift -= 4) code += L"0123456789ABCDEF"[(unit >> shift) & 0xF];
  return code;
}

// CompareStringOrdinal, case ignored, of each unit of the range "FIRST-LAST" (hexadecimal) with the
// next in the order of the units' upper case in the model (upper_case.h): "as the model folds" when
// the platform finds each pair equal or in order just as the model does, so that it folds every
// unit as the model does, or would sort it with the same neighbours; otherwise the first pairs that
// differ.
std::wstring CaseOrderOf(Platform& platform, const std::wstring& range) {
  const std::size_t dash = range.find(L'-');
  const unsigned first = std::wcstoul(range.c_str(), nullptr, 16);
  const unsigned last = std::wcstoul(range.c_str() + dash + 1, nullptr, 16);
  std::vector<WCHAR> units;
  for (unsigned unit = first; unit <= last; ++unit) units.push_back(static_cast<WCHAR>(unit));
  std::stable_sort(units.begin(), units.end(),
                   [](WCHAR a, WCHAR b) { return UpperCaseOf(a) < UpperCaseOf(b); });
  std::wstring differences;
  int shown = 0;
  for (std::size_t i = 0; i + 1 < units.size() && shown < 8; ++i) {
    const int model =
        UpperCaseOf(units[i]) == UpperCaseOf(units[i + 1]) ? CSTR_EQUAL : CSTR_LESS_THAN;
    const int answer = platform.CompareStringOrdinal(&units[i], 1, &units[i + 1], 1, TRUE);
    if (answer == model) continue;
    differences += (differences.empty() ? L"" : L", ") + CodeOf(units[i]) +
                   (answer == CSTR_EQUAL ? L" = " : answer == CSTR_LESS_THAN ? L" < " : L" > ") +
                   CodeOf(units[i + 1]);
    ++shown;
  }
  return differences.empty() ? L"as the model folds" : differences;
}

// The length of text's image in the code page, asked with a size of 0, or "not exact" when the
// default character stood in for one it lacks; a UTF-8 code page allows neither the flag nor the
// question, and fails on what has no image instead.
std::wstring AnsiLengthOf(Platform& platform, const std::wstring& text) {
  const bool utf8 = platform.GetACP() == CP_UTF8;
  BOOL usedDefault = FALSE;
  const int length = platform.WideCharToMultiByte(
      CP_ACP, utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS, text.c_str(),
      static_cast<int>(text.size()), nullptr, 0, nullptr, utf8 ? nullptr : &usedDefault);
  if (length == 0) return ErrorText(platform.GetLastError());
  if (usedDefault) return L"not exact";
  return std::to_wstring(length) + L" bytes";
}

}  // namespace

const char* CallNameOf(PathCall call) {
  switch (call) {
    case PathCall::FullPath:
      return "GetFullPathNameW";
    case PathCall::ShortPath:
      return "GetShortPathNameW";
    case PathCall::LongPath:
      return "GetLongPathNameW";
    case PathCall::Attributes:
      return "GetFileAttributesW";
    case PathCall::AttributesA:
      return "GetFileAttributesA";
    case PathCall::List:
      return "FindFirstFileW";
    case PathCall::EnterA:
      return "SetCurrentDirectoryA";
    case PathCall::StartA:
      return "CreateProcessA";
    case PathCall::AnsiLength:
      return "WideCharToMultiByte";
    case PathCall::SameName:
    case PathCall::CaseOrder:
      return "CompareStringOrdinal";
  }
  return "";
}

std::wstring Expanded(const std::wstring& text) {
  std::wstring result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    const std::size_t star = text.find(L'*', at);
    if (text[at] == L'[' && star == at + 2) {
      const std::size_t end = text.find(L']', star);
      result.append(std::wcstoul(text.c_str() + star + 1, nullptr, 10), text[at + 1]);
      at = end;
    } else {
      result += text[at];
    }
  }
  return result;
}

std::wstring AnswerOf(Platform& platform, const PathCallRow& row) {
  platform.SetCurrentDirectoryA(Ansi(platform, PathCallFolder).c_str());
  // An argument may name short names too, read as an answer's are.
  PathCallRow asked = row;
  asked.answer = row.argument;
  const std::wstring path = ExpectedOf(platform, asked, 0);
  switch (row.call) {
    case PathCall::FullPath:
      return Fetched(platform, [&](LPWSTR buffer, DWORD size) {
        return platform.GetFullPathNameW(path.c_str(), size, buffer, nullptr);
      });
    case PathCall::ShortPath:
      return Fetched(platform, [&](LPWSTR buffer, DWORD size) {
        return platform.GetShortPathNameW(path.c_str(), buffer, size);
      });
    case PathCall::LongPath:
      return Fetched(platform, [&](LPWSTR buffer, DWORD size) {
        return platform.GetLongPathNameW(path.c_str(), buffer, size);
      });
    case PathCall::Attributes:
      return KindOf(platform, platform.GetFileAttributesW(path.c_str()));
    case PathCall::AttributesA:
      return KindOf(platform, platform.GetFileAttributesA(Ansi(platform, path).c_str()));
    case PathCall::List:
      return Listing(platform, path);
    case PathCall::EnterA: {
      if (!platform.SetCurrentDirectoryA(Ansi(platform, path).c_str())) {
        return ErrorText(platform.GetLastError());
      }
      return Fetched(platform, [&](LPWSTR buffer, DWORD size) {
        return platform.GetCurrentDirectoryW(size, buffer);
      });
    }
    case PathCall::StartA:
      return Started(platform, path);
    case PathCall::AnsiLength:
      return AnsiLengthOf(platform, path);
    case PathCall::SameName: {
      const std::size_t bar = path.find(L'|');
      const std::wstring first = path.substr(0, bar);
      const std::wstring second = path.substr(bar + 1);
      return platform.CompareStringOrdinal(first.c_str(), static_cast<int>(first.size()),
                                           second.c_str(), static_cast<int>(second.size()),
                                           TRUE) == CSTR_EQUAL
                 ? L"same"
                 : L"other";
    }
    case PathCall::CaseOrder:
      return CaseOrderOf(platform, path);
  }
  return {};
}

PathCallRow RowOn(const PathCallRow& row, bool windows11, bool shortNames) {
  PathCallRow asked = row;
  if (windows11 && row.windows11Answer) asked.answer = row.windows11Answer;
  if (!shortNames && row.noShortNamesAnswer) asked.answer = row.noShortNamesAnswer;
  return asked;
}

std::wstring ExpectedOf(Platform& platform, const PathCallRow& row, int wine) {
  const bool wineAnswers =
      wine != 0 && row.wineAnswer && (row.wineMendedIn == 0 || wine < row.wineMendedIn);
  const std::wstring text = Expanded(wineAnswers ? row.wineAnswer : row.answer);
  // Each <NAME> is read from the folder that the text names up to it.
  std::wstring result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != L'<') {
      result += text[at];
      continue;
    }
    const std::size_t end = text.find(L'>', at);
    const std::wstring name = text.substr(at + 1, end - at - 1);
    std::wstring folder = PlainForm(result);
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    const std::wstring shortName = ListedShortName(platform, folder, name);
    result += shortName.empty() ? L"(no " + name + L")" : shortName;
    at = end;
  }
  return result;
}
