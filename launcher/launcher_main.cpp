#include "launcher/launcher_main.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "launcher/paths.h"
#include "launcher/runner.h"
#include "platform/command_line.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// Tells why the launch stopped, on standard error and, when the launcher is alone on its console, in
// a box too: it was started from the graphical shell, and the console window closes with it before
// anyone can read the line. Returns the launcher's exit status.
DWORD ReportFailure(Platform& platform, const std::wstring& text) {
  WriteErrorLine(platform, text);
  DWORD processId;
  if (platform.GetConsoleProcessList(&processId, 1) == 1) {
    platform.MessageBoxW(nullptr, text.c_str(), WideOf(platform, ConsoleTitle).c_str(),
                         MB_ICONWARNING);
  }
  return ExitStatusStartFailed;
}

DWORD ReportStartFailure(Platform& platform, const std::string& program, DWORD error) {
  const std::wstring name = WideOf(platform, program);
  return ReportFailure(platform, L"Cannot start " + name + L": " + ErrorText(platform, error, name));
}

// The one parameter, as the ANSI functions and the interpreter take it, or none when the command line
// does not hold exactly one. When the command line is the exact image of the one the caller passed
// in UTF-16, its parameter is taken as it arrived. Otherwise the image holds look-alikes that may
// name another file (Ł as L) or split one name in two (a fullwidth quote as a quote), so the
// parameters are counted on the caller's own line, and the one taken in the form of AnsiPathOf,
// which is empty, after the report, when it has none.
std::optional<std::string> ProgramFileName(Platform& platform) {
  const char* commandLine = platform.GetCommandLineA();
  const std::wstring callersLine = platform.GetCommandLineW();
  if (ExactAnsiOf(platform, callersLine) == commandLine) {
    std::vector<std::string> parameters = CommandParameters(commandLine);
    if (parameters.size() != 1) return std::nullopt;
    return std::move(parameters.front());
  }
  const std::vector<std::wstring> parameters = CommandParameters(callersLine);
  if (parameters.size() != 1) return std::nullopt;
  AnsiPath file = AnsiPathOf(platform, parameters.front());
  if (file.path.empty()) {
    ReportFailure(platform, L"Cannot run " + parameters.front() + L": " + file.whyNot);
  }
  return std::move(file.path);
}

// What the interpreter is given for the file: the file as given when, from the working folder now,
// it names what it named from the start folder, fullPath, and that absolute form otherwise. The
// platform decides what a path names, whatever its form (sub/demo.bas, .\demo.bas, ..\x\demo.bas,
// C:demo.bas). When the argument is too long for an ANSI program to open, its short form if that one
// is not.
std::string InterpreterArgument(Platform& platform, const std::string& file,
                                const std::string& fullPath) {
  std::string argument =
      fullPath.empty() || FullPathOf(platform, file) == fullPath ? file : fullPath;
  // Counted in bytes, which are never fewer than the characters.
  if (argument.size() >= MAX_PATH) {
    const std::string shortForm = ShortFormOf(platform, argument);
    if (!shortForm.empty() && shortForm.size() < MAX_PATH) argument = shortForm;
  }
  return argument;
}

}  // namespace

DWORD LauncherMain(Platform& platform, StandardOutput& output) {
  // Without a console (all standard handles redirected) there is no title to set.
  platform.SetConsoleTitleA(ConsoleTitle);

  const std::optional<std::string> file = ProgramFileName(platform);
  if (!file) {
    platform.MessageBoxA(nullptr, UsageNotice, UsageCaption, MB_ICONINFORMATION);
    return 0;
  }
  if (file->empty()) return ExitStatusStartFailed;

  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  // When the folder cannot be entered, the interpreter runs in the start folder all the same.
  const std::string fullPath = FullPathOf(platform, *file);
  ChangeWorkingFolder(platform, FolderPartOf(fullPath, SystemLeadBytes(platform)));
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  output.WriteLine(*file);
  output.WriteLine("");
  // The lines go before anything of the interpreter's in a log, and a failed write stops the launch
  // here, before the interpreter starts.
  output.Flush();

  const ProgramFile interpreter = ProgramFileOf(platform, InterpreterProgram);
  if (interpreter.found.empty()) {
    return ReportStartFailure(platform, InterpreterProgram, ERROR_FILE_NOT_FOUND);
  }
  if (interpreter.path.empty()) {
    return ReportFailure(platform,
                         L"Cannot start " + WideOf(platform, interpreter.found) + L": " +
                             interpreter.whyNot);
  }
  const std::string argument = InterpreterArgument(platform, *file, fullPath);
  // The interpreter's own exit status is its business: the launch succeeded once it has run.
  DWORD interpreterStatus;
  const DWORD startError =
      RunProgramAndWait(platform, interpreter.path,
                        std::string(InterpreterProgram) + " \"" + argument + "\"", interpreterStatus);
  if (startError != ERROR_SUCCESS) {
    return ReportStartFailure(platform, interpreter.found, startError);
  }
  return 0;
}
