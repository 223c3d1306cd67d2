// The launcher's one parameter, made into the file the caller named: the form in which the
// interpreter, a program of the code page, can open it, and the folder to run it in; or why it
// cannot be run. Windows rewrites some names on the way (prog.bas. reads as prog.bas, nul.bas as a
// device), and the code page cannot hold every name: what reaches the interpreter is always the
// file spelled, or the file Windows reads when none is spelled so, never a look-alike or a twin.
// The decisions about the parameter are made here; the path operations they use, which hold for
// any path, are paths'.
#pragma once

#include <optional>
#include <string>
#include <variant>

#include "launcher/path_forms.h"
#include "launcher/refusal.h"
#include "platform/platform.h"

// Started with any number of parameters but one.
struct Usage {};

// The file that the one parameter names, in the forms that the launch needs. Each form that a
// program of the code page is given is one that the code page holds exactly; their bytes are made
// where they leave the launcher: the interpreter's command line, the folder it enters.
struct ProgramPath {
  std::wstring name;  // the parameter, as the caller gave it
  std::wstring file;  // as typed, or its short form where the name as typed would not do
  // Its absolute form, whose folder part is the folder to enter; none where the folder is entered
  // by its own characters.
  std::optional<AnsiPath> fullPath;
  // For a full path too long for an ANSI program: its short form, which the interpreter is given.
  std::optional<AnsiPath> deepForm;
  // The folder the file is in, in characters: where a Tolvane.exe that came with the program lies,
  // and, for a folder that neither the code page nor a short form can name, the folder to enter by
  // its own characters (byCharacters); file is then the file's name alone, which the interpreter
  // opens from there.
  std::wstring folder;
  bool byCharacters = false;
};

// What the command line asks for: the usage notice, the file to run, or why it cannot be run. When
// the command line is the exact image of the one the caller passed in UTF-16, its parameter is
// taken as it arrived; otherwise the image holds look-alikes that may name another file (Ł as L) or
// split one name in two (a fullwidth quote as a quote), and the parameters are counted on the
// caller's own line. A relative name has the outcome of its full path: where the working folder
// that the full path keeps has no form of the code page's, the name runs as the full path would,
// or is refused as it would be.
[[nodiscard]] std::variant<Usage, ProgramPath, Refusal> ProgramPathOf(Platform& platform);

// Makes the program's folder the working folder. When it can be entered only by its characters and
// that fails, the launch is refused; otherwise, when it cannot be entered, the interpreter runs in
// the start folder all the same, on the file's full path.
[[nodiscard]] std::optional<Refusal> EnterProgramFolder(Platform& platform,
                                                        const ProgramPath& program);

// A launch as planned, once the working folder is the program's: what the six lines show, and what
// the interpreter is handed, decided there.
struct LaunchPlan {
  std::wstring startFolder;    // the folder the launcher was started in
  std::wstring workingFolder;  // the program's, or the start folder when that cannot be entered
  std::wstring file;           // as typed, or its short form where the name as typed would not do
  // The program's folder in characters, where a Tolvane.exe that came with the program is passed
  // over.
  std::wstring programFolder;
  std::wstring commandLine;       // the interpreter's, in its characters
  std::string commandLineBytes;   // the same in the code page's bytes, as the interpreter gets it
};

// The plan for program from the working folder it is in now, started in startFolder; or why the
// interpreter cannot be given the file after all.
[[nodiscard]] Found<LaunchPlan> LaunchPlanOf(Platform& platform, ProgramPath program,
                                             std::wstring startFolder);
