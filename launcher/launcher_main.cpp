#include "launcher/launcher_main.h"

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

// The program file's name as the ANSI functions and the interpreter take it. That is the one
// parameter as it arrived when the command line is the exact image of the one the caller passed in
// UTF-16. Otherwise the image holds look-alikes that may name another file (Ł as L, a fullwidth quote
// as a quote), so the parameter is read from the caller's own line, and taken in the form of
// AnsiPathOf. Empty, after the report, when it has no such form.
std::string ProgramFileName(Platform& platform, std::string_view commandLine,
                            const std::string& parameter) {
  const std::wstring callersLine = platform.GetCommandLineW();
  if (ExactAnsiOf(platform, callersLine) == commandLine) return parameter;
  const std::vector<std::wstring> parameters = CommandParameters(callersLine);
  if (parameters.size() != 1) {
    ReportFailure(platform, L"Cannot tell which file to run: the command line holds characters that "
                            L"code page " + DecimalText(platform.GetACP()) +
                                L" lacks, and with them it does not name one file");
    return {};
  }
  const AnsiPath file = AnsiPathOf(platform, parameters.front());
  if (file.path.empty()) {
    ReportFailure(platform, L"Cannot run " + parameters.front() + L": " + file.whyNot);
  }
  return file.path;
}

// What the interpreter is given for the file: the file as given, or its absolute form when it is
// relative with a folder part, which from the file's folder would name another file. When that is too
// long for an ANSI program to open, its short form if that one is not.
std::string InterpreterArgument(Platform& platform, const std::string& file,
                                const std::string& fullPath, const LeadBytes& leadBytes) {
  std::string argument =
      IsRelativeWithFolder(file, leadBytes) && !fullPath.empty() ? fullPath : file;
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

  const char* commandLine = platform.GetCommandLineA();
  const std::vector<std::string> parameters = CommandParameters(commandLine);
  if (parameters.size() != 1) {
    platform.MessageBoxA(nullptr, UsageNotice, UsageCaption, MB_ICONINFORMATION);
    return 0;
  }
  const std::string file = ProgramFileName(platform, commandLine, parameters.front());
  if (file.empty()) return ExitStatusStartFailed;

  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  // When the folder cannot be entered, the interpreter runs in the start folder all the same.
  const LeadBytes leadBytes = SystemLeadBytes(platform);
  const std::string fullPath = FullPathOf(platform, file);
  ChangeWorkingFolder(platform, FolderPartOf(fullPath, leadBytes));
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  output.WriteLine(file);
  output.WriteLine("");
  // The lines go before anything of the interpreter's in a log, and a failed write stops the launch
  // here, before the interpreter starts.
  output.Flush();

  const std::string programFile = ProgramFileOf(platform, InterpreterProgram);
  if (programFile.empty()) {
    return ReportStartFailure(platform, InterpreterProgram, ERROR_FILE_NOT_FOUND);
  }
  const std::string argument = InterpreterArgument(platform, file, fullPath, leadBytes);
  // The interpreter's own exit status is its business: the launch succeeded once it has run.
  DWORD interpreterStatus;
  const DWORD startError =
      RunProgramAndWait(platform, programFile,
                        std::string(InterpreterProgram) + " \"" + argument + "\"", interpreterStatus);
  if (startError != ERROR_SUCCESS) return ReportStartFailure(platform, programFile, startError);
  return 0;
}
