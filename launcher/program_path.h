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

// A launch as planned, with the working folder already the program's: what the six lines show, and
// what the interpreter is handed, decided there.
struct LaunchPlan {
  std::wstring startFolder;    // the folder the launcher was started in
  std::wstring workingFolder;  // the program's, or the start folder when that cannot be entered
  std::wstring file;           // as typed, or its short form where the name as typed would not do
  // The program's folder by its full path, where a Tolvane.exe that came with the program is passed
  // over; empty when the folder was entered by its characters.
  std::wstring programFolder;
  std::wstring commandLine;       // the interpreter's, in its characters
  std::string commandLineBytes;   // the same in the code page's bytes, as the interpreter gets it
};

// What the command line asks for: the usage notice, a launch, or why the file cannot be run. When
// the command line is the exact image of the one the caller passed in UTF-16, its parameter is
// taken as it arrived; otherwise the image holds look-alikes that may name another file (Ł as L) or
// split one name in two (a fullwidth quote as a quote), and the parameters are counted on the
// caller's own line. For a launch, the program's folder is entered: when it can be entered only by
// its characters and that fails, the launch is refused; otherwise the interpreter runs in the start
// folder all the same, on the file's full path.
std::variant<Usage, LaunchPlan, Refusal> LaunchPlanOf(Platform& platform);
