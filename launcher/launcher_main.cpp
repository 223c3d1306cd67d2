#include "launcher/launcher_main.h"

#include <string>
#include <vector>

#include "launcher/paths.h"
#include "launcher/runner.h"
#include "platform/command_line.h"
#include "platform/error_report.h"

namespace {

void ReportStartFailure(Platform& platform, DWORD error) {
  const std::string text =
      std::string("Cannot start ") + InterpreterProgram + ": " + ErrorText(platform, error);
  WriteErrorLine(platform, text);
  // Alone on its console, the launcher was started from the graphical shell, and the console window
  // closes with it before anyone can read the line.
  DWORD processId;
  if (platform.GetConsoleProcessList(&processId, 1) == 1) {
    platform.MessageBoxA(nullptr, text.c_str(), ConsoleTitle, MB_ICONWARNING);
  }
}

}  // namespace

DWORD LauncherMain(Platform& platform, StandardOutput& output) {
  // Without a console (all standard handles redirected) there is no title to set.
  platform.SetConsoleTitleA(ConsoleTitle);

  const std::vector<std::string> parameters = CommandParameters(platform.GetCommandLineA());
  if (parameters.size() != 1) {
    platform.MessageBoxA(nullptr, UsageNotice, UsageCaption, MB_ICONINFORMATION);
    return 0;
  }
  const std::string& file = parameters.front();

  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  // When the folder cannot be entered, the interpreter runs in the start folder all the same.
  const std::string fullPath = FullPathOf(platform, file);
  ChangeWorkingFolder(platform, FolderPartOf(fullPath, SystemLeadBytes(platform)));
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  output.WriteLine(file);
  output.WriteLine("");
  // The lines go before anything of the interpreter's in a log, and a failed write stops the launch
  // here, before the interpreter starts.
  output.Flush();

  // The interpreter's own exit status is its business: the launch succeeded once it has run.
  DWORD interpreterStatus;
  const DWORD startError =
      RunProgramAndWait(platform, InterpreterProgram, "\"" + file + "\"", interpreterStatus);
  if (startError != ERROR_SUCCESS) {
    ReportStartFailure(platform, startError);
    return ExitStatusStartFailed;
  }
  return 0;
}
