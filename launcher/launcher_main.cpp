#include "launcher/launcher_main.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "launcher/about.h"
#include "launcher/key_wait.h"
#include "launcher/near_miss.h"
#include "launcher/paths.h"
#include "launcher/program_path.h"
#include "launcher/runner.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/path_syntax.h"
#include "platform/text.h"

namespace {

// The interpreter is in no folder searched: where it was looked for, the one beside the program in
// programFolder that was passed over, when there is one, and what the launcher's folder holds that
// a user may take for it.
Refusal NotFound(Platform& platform, const ProgramFile& interpreter,
                 const std::wstring& programFolder) {
  Refusal refusal{interpreter.launcherFolder.empty() ? Reason::NotFoundOnPath : Reason::NotFound,
                  interpreter.launcherFolder};
  std::wstring beside = programFolder + InterpreterProgram;
  const DWORD attributes = programFolder.empty() ? INVALID_FILE_ATTRIBUTES
                                                 : platform.GetFileAttributesW(
                                                       ExtendedLengthPathOf(beside).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    refusal.passedOver = std::move(beside);
    Trace(platform, {L"interpreter: ", refusal.passedOver,
                     L" (beside the program): passed over, the program's folder is not searched"});
  }
  if (!interpreter.launcherFolder.empty()) {
    refusal.nearMisses = NearMissesOf(platform, interpreter.launcherFolder, InterpreterProgram);
  }
  return refusal;
}

// The interpreter could not be started: a file that is not a program is named once, since Windows'
// words for it name the file again; for any other reason, Windows' words.
Refusal StartRefusalOf(Platform& platform, const ProgramFile& interpreter, DWORD error) {
  const std::wstring& file = interpreter.found;
  if (Tracing(platform)) {
    Trace(platform,
          {L"interpreter: ", file, L" cannot be started: ", ErrorText(platform, error, file)});
  }
  switch (error) {
    case ERROR_BAD_EXE_FORMAT:             // a text file, a damaged download, a 64-bit program
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:  // a program for another processor
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_BAD_FORMAT:
      return Refusal{Reason::NotAProgram, file, error};
    default:
      return Refusal{Reason::StartFailed, file, error};
  }
}

// Enters the file's folder, folder. When it cannot be entered, the interpreter runs in the start
// folder all the same, on the file's full path; a file given by its name alone runs from its own
// folder or not at all.
std::optional<Refusal> EnterFolderOf(Platform& platform, const ProgramPath& program,
                                     const std::wstring& folder) {
  const std::wstring& outside = program.folderOutsideCodePage;
  if (!outside.empty()) {
    if (!platform.SetCurrentDirectoryW(outside.c_str())) {
      return Refusal{Reason::NoShortName, outside + program.file};
    }
    Trace(platform, {L"entered the folder by its characters: ", outside});
    return std::nullopt;
  }
  Trace(platform, {L"full path: ", program.fullPath});
  if (ChangeWorkingFolder(platform, folder)) {
    Trace(platform, {L"entered the folder ", folder});
  } else if (Tracing(platform)) {
    const DWORD error = platform.GetLastError();
    Trace(platform, {L"cannot enter the folder ", folder, L": ", ErrorText(platform, error, folder),
                     L"; the interpreter runs in ", WorkingFolderShown(platform)});
  }
  return std::nullopt;
}

// Moves to the file's folder, writes the lines, and runs the interpreter on the file until it has
// ended; or says why it cannot.
std::optional<Refusal> RunInterpreterOn(Platform& platform, StandardOutput& output,
                                        const ProgramPath& program) {
  output.WriteLine(WorkingFolderShown(platform));
  output.WriteLine(L"");
  const std::wstring folder = FolderPartOf(program.fullPath);
  if (std::optional<Refusal> refusal = EnterFolderOf(platform, program, folder)) return refusal;
  output.WriteLine(WorkingFolderShown(platform));
  output.WriteLine(L"");
  output.WriteLine(program.file);
  output.WriteLine(L"");
  // The lines go before anything of the interpreter's in a log, and a failed write stops the launch
  // here, before the interpreter starts.
  output.Flush();

  const ProgramFile interpreter = ProgramFileOf(platform, InterpreterProgram);
  if (interpreter.found.empty()) return NotFound(platform, interpreter, folder);
  if (interpreter.path.empty()) return interpreter.whyNot;
  const std::wstring commandLine = std::wstring(InterpreterProgram) + L" \"" +
                                   InterpreterArgumentOf(platform, program) + L"\"";
  Trace(platform, {L"interpreter's command line: ", commandLine});
  if (Tracing(platform)) Trace(platform, {L"interpreter's folder: ", WorkingFolderShown(platform)});
  // The line's bytes, for the interpreter, a program of the code page: each form on it is one that
  // the code page holds (the parameter as it came, when the whole command line was held exactly).
  std::optional<std::string> commandLineBytes = ExactAnsiOf(platform, commandLine);
  if (!commandLineBytes) {
    return StartRefusalOf(platform, interpreter, ERROR_NO_UNICODE_TRANSLATION);
  }
  DWORD interpreterStatus;
  // Set for the run and for the wait for a key after it, which Ctrl+C must not end.
  const ConsoleEventHandler consoleEvents(platform);
  const std::optional<RunFailure> failure = RunProgramAndWait(
      platform, interpreter.path, std::move(*commandLineBytes), interpreterStatus);
  if (failure) {
    if (failure->step == RunFailure::Step::Start) {
      return StartRefusalOf(platform, interpreter, failure->error);
    }
    const Reason reason = failure->step == RunFailure::Step::Wait        ? Reason::WaitFailed
                          : failure->step == RunFailure::Step::WaitInJob ? Reason::WaitFailedInJob
                                                                         : Reason::ExitStatusUnread;
    return Refusal{reason, interpreter.found, failure->error};
  }
  // The interpreter's own exit status is its business: the launch succeeded once it has run, and a
  // status other than 0 keeps the launcher's own window open until a person has read why. A status
  // with which the loader ends a program it refuses is reported, in words that hold whether the
  // loader refused it or it ran and ended so; so is a crash, which would otherwise close the window
  // with no word of why. Their boxes wait for the person.
  const DWORD loaderError = LoaderErrorOf(interpreterStatus);
  if (loaderError != ERROR_SUCCESS) {
    return Refusal{Reason::LoaderStatus, interpreter.found, loaderError, interpreterStatus};
  }
  if (ExceptionNameOf(interpreterStatus) != nullptr) {
    return Refusal{Reason::Crashed, interpreter.found, ERROR_SUCCESS, interpreterStatus};
  }
  WaitForKeyAfterFailure(platform, output, interpreterStatus);
  return std::nullopt;
}

// The usage notice, in its box where a person can answer it, also on a console shared with a shell;
// elsewhere, or where Windows will not show the box, its lines go to standard error at once, rather
// than into a box that nobody will press, or into none.
void ShowUsage(Platform& platform) {
  if (PersonCanAnswer(platform, L"box")) {
    if (platform.MessageBoxA(nullptr, UsageNotice, UsageCaption, MB_ICONINFORMATION) != 0) return;
    const DWORD error = platform.GetLastError();
    if (Tracing(platform)) {
      Trace(platform, {L"the box cannot be shown, so its lines go to standard error: ",
                       ErrorText(platform, error, L"the box")});
    }
  }
  const std::string_view notice = UsageNotice;
  for (std::size_t start = 0, end; start <= notice.size(); start = end + 1) {
    end = std::min(notice.find('\r', start), notice.size());
    WriteErrorLine(platform, WideOf(platform, notice.substr(start, end - start)));
  }
}

}  // namespace

DWORD LauncherMain(Platform& platform, StandardOutput& output) {
  // Without a console (all standard handles redirected) there is no title to set.
  platform.SetConsoleTitleA(ConsoleTitle);
  const TraceRequest trace(platform);
  TraceAbout(platform);

  const std::variant<Usage, ProgramPath, Refusal> parameter = ProgramPathOf(platform);
  if (std::holds_alternative<Usage>(parameter)) {
    ShowUsage(platform);
    Trace(platform, {L"exit status 0"});
    return 0;
  }
  const Refusal* refused = std::get_if<Refusal>(&parameter);
  const std::optional<Refusal> refusal =
      refused ? *refused : RunInterpreterOn(platform, output, std::get<ProgramPath>(parameter));
  const DWORD status = refusal ? Report(platform, *refusal) : 0;
  Trace(platform, {L"exit status ", DecimalText(status)});
  return status;
}
