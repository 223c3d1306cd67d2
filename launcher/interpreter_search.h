// Where the interpreter is found: beside the launcher, else in an absolute folder of PATH, never in
// the dropped program's folder; and, where it is not, what to tell: where it was looked for, the one
// beside the program that was passed over, and what the launcher's folder holds under a name close
// to it, which a user may take for it (Tolvane.exe.exe, which Explorer shows as Tolvane.exe; a folder
// of its name, an archive unpacked into one; a shortcut to it).
#pragma once

#include <string>

#include "launcher/refusal.h"
#include "platform/platform.h"

// A program file as found: path, the code page's bytes of the form to check and start it by with
// the ANSI functions (its folder's form of AnsiPathOf and its name, or its short form where that is
// too long for them), and fullPath, the folder as PATH or the launcher's path writes it and the
// name, in characters; words name it by its long names (ShownPathOf).
struct ProgramFile {
  std::string path;
  std::wstring fullPath;
};

// The file called name in the launcher's own folder or, failing that, in the first absolute folder
// of PATH that has it; each folder searched in the form of AnsiPathOf, and left out when it has
// none. Where none has it: the first that Windows would not let be looked at, when one would not;
// otherwise where it was looked for, with the one in programFolder (the dropped program's, when
// not empty) that was passed over, and the near misses in the launcher's folder. A file found that
// has no form to start it by ends the search with why.
[[nodiscard]] Found<ProgramFile> ProgramFileOf(Platform& platform, const std::wstring& name,
                                 const std::wstring& programFolder);
