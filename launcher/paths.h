// Path and folder operations: absolute paths, folder parts, the working folder, the forms of a path
// that the code page can hold, names compared and folders listed as the file system does it. They
// answer for any path, as Windows reads it; what the one parameter stands for is program_path's,
// and where the interpreter is found is interpreter_search's.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "launcher/refusal.h"
#include "platform/platform.h"

// The platform's full and long forms of a path, in UTF-16 and at any length; empty when it has none
// (the long form only of what exists), and then Windows' reason in error, where one is asked for.
std::wstring PlatformFullPathOf(Platform& platform, const std::wstring& path);
std::wstring PlatformLongPathOf(Platform& platform, const std::wstring& path,
                                DWORD* error = nullptr);

constexpr const WCHAR* FolderDelimiters = L"\\:";

// Whether the error of a wide lookup, which takes a path of any length, says that no file can be
// there: not found, the file or a folder above it, or a name that no file can have (a control
// character or a bar in it, a part too long for a name), which is as missing as a file that is
// not there. An ANSI call's ERROR_FILENAME_EXCED_RANGE says only that the path is too long for it.
bool CannotBeThere(DWORD error);

// Whether two names, or two paths, are one to the file system: compared as it compares them, case
// ignored.
bool SameName(Platform& platform, std::wstring_view first, std::wstring_view second);

// Why a path has no form that the ANSI functions take: the reason, told about whatever path the
// caller names to the user, and Windows' error where a call failed.
struct NoAnsiForm {
  Reason reason;
  WindowsError error;
};

using AnsiForm = std::variant<AnsiPath, NoAnsiForm>;

// A path in the form that the ANSI functions, and an ANSI program such as the interpreter, take:
// the path itself when the code page holds it exactly, otherwise its short (8.3) form when the code
// page holds that one exactly and it reads back as the same file. Never a best-fit image, nor a
// short name that another file bears as its own, either of which may name another file.
[[nodiscard]] AnsiForm AnsiPathOf(Platform& platform, const std::wstring& path);

// The short form of path when it has one that differs from the path, that reads back as the same
// file and that the code page holds exactly; otherwise why not.
[[nodiscard]] AnsiForm ShortAnsiPathOf(Platform& platform, const std::wstring& path);

// The absolute form of path, in the form of AnsiPathOf; none when the platform cannot make it or
// the code page cannot hold it.
[[nodiscard]] std::optional<AnsiPath> FullPathOf(Platform& platform, const std::wstring& path);

// The path up to and including its last folder delimiter; empty when it has none.
std::wstring FolderPartOf(std::wstring_view path);

// Makes folder, a form of AnsiPathOf, the process's working folder, entered by the ANSI function,
// as the interpreter will read it; by its short form when that function refuses the folder itself
// (one too long for it, say). ERROR_SUCCESS once it is; otherwise the error with which the folder
// itself was refused.
[[nodiscard]] DWORD ChangeWorkingFolder(Platform& platform, const std::wstring& folder);

// The process's working folder as the platform reports it, for a line that a console may show: the
// form of AnsiPathOf, or the folder's own characters when it has none. Empty when the platform cannot
// report it.
std::wstring WorkingFolderShown(Platform& platform);

// An entry of a folder's listing, which holds the true names, where a lookup by name may rewrite
// the name on the way.
struct ListedEntry {
  std::wstring name;
  std::wstring shortName;  // empty where the name is its own short name
  bool folder;
};

// The whole listing of folder, in the listing's order; or the error with which it could not be read,
// or ended before its end.
struct ListingFailed {
  DWORD error;
};

[[nodiscard]] std::variant<std::vector<ListedEntry>, ListingFailed> ListingOf(Platform& platform,
                                                                const std::wstring& folder);
