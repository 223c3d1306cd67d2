#include "tests/unit/path_calls.h"

#include <algorithm>
#include <cwchar>
#include <vector>

#include "platform/path_syntax.h"

// Twins that differ by a trailing dot or space or by case, a folder outside code pages 1252 and 932,
// folders ending in a dot, two dots or a space beside the one Windows reads in their place, folders
// just short of and past what the ANSI functions take, and a program deep below them.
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
    {"an extended-length path stands as it is", PathCall::FullPath, LR"(\\?\X:\w\Case.bas.)",
     LR"(\\?\X:\w\Case.bas.)", LR"(\\?\X:\w\Case.bas)",
     "Wine drops the trailing dots of an extended-length path's last part; Windows takes the path "
     "as it stands"},
    {"a device's name", PathCall::FullPath, L"nul", LR"(\\.\nul)"},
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

    // Short names, from the names the folder lists.
    {"a short name", PathCall::ShortPath, L"X:\\\u0141ukasz dir\\Prog.bas",
     L"X:\\<\u0141ukasz dir>\\<Prog.bas>"},
    {"a short name, case ignored", PathCall::ShortPath, L"X:\\\u0142ukasz DIR\\PROG.BAS",
     L"X:\\<\u0141ukasz dir>\\<Prog.bas>"},
    {"a name with its dot, extended", PathCall::ShortPath, LR"(\\?\X:\w\Case.bas.)",
     LR"(\\?\X:\w\<Case.bas.>)"},
    {"a name with its dot, extended, case ignored", PathCall::ShortPath, LR"(\\?\X:\w\CASE.BAS.)",
     LR"(\\?\X:\w\<Case.bas.>)", LR"(\\?\X:\w\Case.bas)",
     "Wine looks a name up case ignored with its trailing dot dropped, and finds the twin"},
    {"a name with its dot, read without it", PathCall::ShortPath, LR"(X:\w\Case.bas.)",
     LR"(X:\w\<Case.bas>)"},
    {"a deep file", PathCall::ShortPath, LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.bas)",
     SHORT_DEEP LR"(\t.bas)"},
    {"a folder keeps its backslash", PathCall::ShortPath, LR"(X:\w\sub\)", LR"(X:\w\sub\)"},
    {"no such file", PathCall::ShortPath, LR"(X:\w\none.bas)", L"error 2"},
    {"no such folder", PathCall::ShortPath, LR"(X:\none\x.bas)", L"error 2"},
    {"no such file, extended", PathCall::ShortPath, LR"(\\?\X:\w\only.bas)", L"error 2"},

    // Long names: a part that is a short name becomes the name it stands for.
    {"long parts stay as typed", PathCall::LongPath, L"X:\\\u0142ukasz DIR\\PROG.BAS",
     L"X:\\\u0142ukasz DIR\\Prog.bas"},
    {"a short form reads back whole", PathCall::LongPath, L"X:\\<\u0141ukasz dir>\\<Prog.bas>",
     L"X:\\\u0141ukasz dir\\Prog.bas"},
    {"a name with its dot", PathCall::LongPath, LR"(X:\w\<Case.bas.>)", LR"(X:\w\Case.bas.)"},
    {"a name with its dot, extended", PathCall::LongPath, LR"(\\?\X:\w\<Case.bas.>)",
     LR"(\\?\X:\w\Case.bas.)", LR"(\\?\X:\w\<Case.bas.>)",
     "Wine reads no short name in an extended-length path"},
    {"no such file", PathCall::LongPath, LR"(X:\w\none.bas)", L"error 2"},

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

    // A listing holds the true names.
    {"a folder's names", PathCall::List, LR"(\\?\X:\w\*)",
     L"Case.bas | Case.bas. | only.bas. | space.bas  | sub"},
    {"the names of the root", PathCall::List, LR"(X:\*)",
     L"deep | dir | dir  | dir. | dir.. | lim | p | w | \u0141ukasz dir | \u6771\u4eac"},
    {"no such folder", PathCall::List, LR"(X:\none\*)", L"error 3"},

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
};
const std::size_t PathCallRowCount = std::size(PathCallRows);

namespace {

std::wstring ErrorText(DWORD error) { return L"error " + std::to_wstring(error); }

// The short name that the folder lists for name, its own name when it has none; empty when the
// folder has no such entry.
std::wstring ListedShortName(Platform& platform, const std::wstring& folder,
                             const std::wstring& name) {
  WIN32_FIND_DATAW found{};
  const HANDLE search =
      platform.FindFirstFileW(ExtendedLengthPathOf(folder + L"\\*").c_str(), &found);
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

}  // namespace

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
  const std::wstring path = ExpectedOf(platform, asked, false);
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
    case PathCall::Attributes: {
      const DWORD attributes = platform.GetFileAttributesW(path.c_str());
      if (attributes == INVALID_FILE_ATTRIBUTES) return ErrorText(platform.GetLastError());
      return attributes & FILE_ATTRIBUTE_DIRECTORY ? L"folder" : L"file";
    }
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
  }
  return {};
}

std::wstring ExpectedOf(Platform& platform, const PathCallRow& row, bool wine) {
  const std::wstring text = Expanded(wine && row.wineAnswer ? row.wineAnswer : row.answer);
  // Each <NAME> is read from the folder that the text names up to it.
  std::wstring result;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] != L'<') {
      result += text[at];
      continue;
    }
    const std::size_t end = text.find(L'>', at);
    const std::wstring name = text.substr(at + 1, end - at - 1);
    std::wstring folder = WithoutExtendedLength(result);
    if (!folder.empty() && IsSeparator(folder.back())) folder.pop_back();
    const std::wstring shortName = ListedShortName(platform, folder, name);
    result += shortName.empty() ? L"(no " + name + L")" : shortName;
    at = end;
  }
  return result;
}
