// The launcher's one parameter, made into the file the caller named: the form in which the
// interpreter, a program of the code page, can open it, and the folder to run it in; or why it
// cannot be run. Windows rewrites some names on the way (prog.bas. reads as prog.bas, nul.bas as a
// device), and the code page cannot hold every name: what reaches the interpreter is always the
// file spelled, or the file Windows reads when none is spelled so, never a look-alike or a twin.
// The decisions about the parameter are made here; the path operations they use, which hold for
// any path, are paths'.
#pragma once

#include <string>
#include <variant>

#include "launcher/refusal.h"
#include "platform/platform.h"

// Started with any number of parameters but one.
struct Usage {};

// The forms are kept in their characters, each one that the code page holds exactly; their bytes
// are made where they leave the launcher: the interpreter's command line, the folder it enters.
struct ProgramPath {
  std::wstring file;      // as typed, or its short form where the name as typed would not do
  std::wstring fullPath;  // its absolute form, whose folder part is the folder to enter
  std::wstring deepForm;  // for a full path too long for an ANSI program: its short form
  // A folder that the code page cannot name, on a drive that keeps no short names: it is entered
  // by its own characters, and file is then the file's name alone, which the interpreter opens
  // from there; fullPath is empty.
  std::wstring folderOutsideCodePage = {};
};

// What the command line asks for. When it is the exact image of the one the caller passed in
// UTF-16, its parameter is taken as it arrived; otherwise the image holds look-alikes that may
// name another file (Ł as L) or split one name in two (a fullwidth quote as a quote), and the
// parameters are counted on the caller's own line.
std::variant<Usage, ProgramPath, Refusal> ProgramPathOf(Platform& platform);

// What the interpreter is given, once the working folder is the file's: the file as given when from
// there it names what it named from the start folder, fullPath otherwise, and deepForm when that
// is too long.
std::wstring InterpreterArgumentOf(Platform& platform, const ProgramPath& program);
