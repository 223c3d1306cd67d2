// Path and folder operations: absolute paths, folder parts, the working folder, the forms of a path
// that the code page can hold, and where a program file is found. They answer for any path, as
// Windows reads it; what the one parameter stands for, a name that Windows rewrites or cannot
// read, and so which file the interpreter is given, is program_path's.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "launcher/refusal.h"
#include "platform/platform.h"

// The platform's full, short and long forms of a path, in UTF-16 and at any length; empty when it
// has none (the short and long forms only of what exists).
std::wstring PlatformFullPathOf(Platform& platform, const std::wstring& path);
std::wstring PlatformShortPathOf(Platform& platform, const std::wstring& path);
std::wstring PlatformLongPathOf(Platform& platform, const std::wstring& path);

constexpr const WCHAR* FolderDelimiters = L"\\:";

// A path in the form that the ANSI functions, and an ANSI program such as the interpreter, take: the
// path itself when the code page holds it exactly, otherwise its short (8.3) form when the code page
// holds that one exactly and it reads back as the same file. Never a best-fit image, nor a short
// name that another file bears as its own, either of which may name another file. The form is kept
// in its characters, with the length of its bytes in the code page, which an ANSI program counts;
// the bytes themselves are made where it leaves the launcher, for an ANSI call or the interpreter.
// When there is no such form, path is empty and whyNot says why, about the path.
struct AnsiPath {
  std::wstring path;
  Refusal whyNot;
  std::size_t bytes = 0;
};

AnsiPath AnsiPathOf(Platform& platform, const std::wstring& path);

// The short form of path when it has one that differs from the path, that reads back as the same
// file and that the code page holds exactly; otherwise none, and why not.
AnsiPath ShortAnsiPathOf(Platform& platform, const std::wstring& path);

// The absolute form of path, in the form of AnsiPathOf; empty when the platform cannot make it or the
// code page cannot hold it.
std::wstring FullPathOf(Platform& platform, const std::wstring& path);

// The path up to and including its last folder delimiter; empty when it has none.
std::wstring FolderPartOf(std::wstring_view path);

// True when the process's working folder is now folder, a form of AnsiPathOf, entered by the ANSI
// function, as the interpreter will read it; by its short form when that function refuses the folder
// itself (one too long for it, say).
bool ChangeWorkingFolder(Platform& platform, const std::wstring& folder);

// The process's working folder as the platform reports it, for a line that a console may show: the
// form of AnsiPathOf, or the folder's own characters when it has none. Empty when the platform cannot
// report it.
std::wstring WorkingFolderShown(Platform& platform);

// The absolute folders of a PATH value, in order and without their quotes. Relative entries are left
// out: they would name folders below the working folder, which is the dropped file's folder.
std::vector<std::wstring> PathFolders(std::wstring_view pathVariable);

// A program file as found: found is its full path, and path the code page's bytes of the form to
// check and start it by with the ANSI functions: the same, or its short form when the full path is
// too long for them. Both are empty when no folder has the file; path alone is empty when the file
// has no form to start it by, and whyNot then says why. launcherFolder is the launcher's own
// folder as the user knows it, when it was searched, to tell where the file was looked for.
struct ProgramFile {
  std::string path;
  std::wstring found;
  Refusal whyNot;
  std::wstring launcherFolder = {};
};

// The file called name in the launcher's own folder or, failing that, in the first of the
// PathFolders that has it. Each folder is taken in the form of AnsiPathOf, and left out when it has
// none.
ProgramFile ProgramFileOf(Platform& platform, const std::wstring& name);
