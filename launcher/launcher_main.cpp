#include "launcher/launcher_main.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "launcher/paths.h"
#include "launcher/program_path.h"
#include "launcher/runner.h"
#include "platform/text.h"

namespace {

// Moves to the file's folder, writes the lines, and runs the interpreter on the file until it has
// ended; or says why it cannot.
std::optional<Refusal> RunInterpreterOn(Platform& platform, StandardOutput& output,
                                        const ProgramPath& program) {
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  // When the folder cannot be entered, the interpreter runs in the start folder all the same.
  ChangeWorkingFolder(platform, FolderPartOf(program.fullPath, SystemLeadBytes(platform)));
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  output.WriteLine(program.file);
  output.WriteLine("");
  // The lines go before anything of the interpreter's in a log, and a failed write stops the launch
  // here, before the interpreter starts.
  output.Flush();

  const ProgramFile interpreter = ProgramFileOf(platform, InterpreterProgram);
  if (interpreter.found.empty()) {
    return Refusal{Reason::StartFailed, WideOf(platform, InterpreterProgram), ERROR_FILE_NOT_FOUND};
  }
  if (interpreter.path.empty()) return interpreter.whyNot;
  const std::string argument = InterpreterArgumentOf(platform, program);
  DWORD interpreterStatus;
  const DWORD startError =
      RunProgramAndWait(platform, interpreter.path,
                        std::string(InterpreterProgram) + " \"" + argument + "\"", interpreterStatus);
  if (startError != ERROR_SUCCESS) {
    return Refusal{Reason::StartFailed, WideOf(platform, interpreter.found), startError};
  }
  // The interpreter's own exit status is its business: the launch succeeded once it has run. A
  // status with which the loader ends a program it refuses is reported, in words that hold whether
  // the loader refused it or it ran and ended so.
  const DWORD loaderError = LoaderErrorOf(interpreterStatus);
  if (loaderError != ERROR_SUCCESS) {
    return Refusal{Reason::LoaderStatus, WideOf(platform, InterpreterProgram), loaderError,
                   interpreterStatus};
  }
  return std::nullopt;
}

}  // namespace

DWORD LauncherMain(Platform& platform, StandardOutput& output) {
  // Without a console (all standard handles redirected) there is no title to set.
  platform.SetConsoleTitleA(ConsoleTitle);

  const std::variant<Usage, ProgramPath, Refusal> parameter = ProgramPathOf(platform);
  if (std::holds_alternative<Usage>(parameter)) {
    platform.MessageBoxA(nullptr, UsageNotice, UsageCaption, MB_ICONINFORMATION);
    return 0;
  }
  const Refusal* refused = std::get_if<Refusal>(&parameter);
  const std::optional<Refusal> refusal =
      refused ? *refused : RunInterpreterOn(platform, output, std::get<ProgramPath>(parameter));
  return refusal ? Report(platform, *refusal) : 0;
}
