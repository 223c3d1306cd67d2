#include "launcher/launcher_main.h"

#include <algorithm>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "launcher/about.h"
#include "launcher/console_events.h"
#include "launcher/interpreter_search.h"
#include "launcher/key_wait.h"
#include "launcher/paths.h"
#include "launcher/program_path.h"
#include "launcher/runner.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The interpreter could not be started: a file that is not a program is named once, since Windows'
// words for it name the file again; for any other reason, Windows' words.
Refusal StartRefusalOf(Platform& platform, const ProgramFile& interpreter, DWORD error) {
  const std::wstring& file = interpreter.fullPath;
  TraceError(platform, {L"interpreter: ", file, L" cannot be started: "}, error, file);
  const ShownPath shown = ShownPathOf(platform, file);
  switch (error) {
    case ERROR_BAD_EXE_FORMAT:             // a text file, a damaged download, a 64-bit program
    case ERROR_EXE_MACHINE_TYPE_MISMATCH:  // a program for another processor
    case ERROR_INVALID_EXE_SIGNATURE:
    case ERROR_BAD_FORMAT:
      return Refusal{Reason::NotAProgram, shown, WindowsError{error}};
    default:
      return Refusal{Reason::StartFailed, shown, WindowsError{error}};
  }
}

// The six lines: the start folder, the working folder, the file, each with an empty line after it.
// They go before anything of the interpreter's in a log, and a failed write stops the launch here,
// before the interpreter starts.
void WriteLines(StandardOutput& output, const LaunchPlan& plan) {
  for (const std::wstring* line : {&plan.startFolder, &plan.workingFolder, &plan.file}) {
    output.WriteLine(*line);
    output.WriteLine(L"");
  }
  output.Flush();
}

// Finds the interpreter and runs it as planned until it has ended; or says why it cannot.
std::optional<Refusal> RunInterpreter(Platform& platform, StandardOutput& output,
                                      const LaunchPlan& plan) {
  Found<ProgramFile> found = ProgramFileOf(platform, InterpreterProgram, plan.programFolder);
  if (Refusal* refusal = std::get_if<Refusal>(&found)) return std::move(*refusal);
  const ProgramFile& interpreter = std::get<ProgramFile>(found);
  Trace(platform, {L"interpreter's command line: ", plan.commandLine});
  Trace(platform, {L"interpreter's folder: ", plan.workingFolder});
  DWORD interpreterStatus;
  // Set for the run and for the wait for a key after it, which Ctrl+C must not end.
  const ConsoleEventHandler consoleEvents(platform);
  const std::optional<RunFailure> failure =
      RunProgramAndWait(platform, interpreter.path, plan.commandLineBytes, interpreterStatus);
  if (failure) {
    if (failure->step == RunFailure::Step::Start) {
      return StartRefusalOf(platform, interpreter, failure->error);
    }
    const Reason reason = failure->step == RunFailure::Step::Wait        ? Reason::WaitFailed
                          : failure->step == RunFailure::Step::WaitInJob ? Reason::WaitFailedInJob
                                                                         : Reason::ExitStatusUnread;
    return Refusal{reason, ShownPathOf(platform, interpreter.fullPath),
                   WindowsError{failure->error}};
  }
  // The interpreter's own exit status is its business: the launch succeeded once it has run, and a
  // status other than 0 keeps the launcher's own window open until a person has read why. A status
  // with which the loader ends a program it refuses is reported, in words that hold whether the
  // loader refused it or it ran and ended so; so is a crash, which would otherwise close the window
  // with no word of why. Their boxes wait for the person.
  const DWORD loaderError = LoaderErrorOf(interpreterStatus);
  if (loaderError != ERROR_SUCCESS) {
    return Refusal{Reason::LoaderStatus, ShownPathOf(platform, interpreter.fullPath),
                   ExitStatus{interpreterStatus}, WindowsError{loaderError}};
  }
  if (CrashWordsOf(interpreterStatus)) {
    return Refusal{Reason::Crashed, ShownPathOf(platform, interpreter.fullPath),
                   ExitStatus{interpreterStatus}};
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
    TraceLastError(platform, {L"the box cannot be shown, so its lines go to standard error: "},
                   L"the box");
  }
  const std::string_view notice = UsageNotice;
  for (std::size_t start = 0, end; start <= notice.size(); start = end + 1) {
    end = std::min(notice.find('\r', start), notice.size());
    WriteErrorLine(platform, WideOf(platform, notice.substr(start, end - start)));
  }
}

// The launch from the file's forms: the folder entered, the six lines, the interpreter run; or why
// not.
std::optional<Refusal> Launch(Platform& platform, StandardOutput& output, ProgramPath program) {
  std::wstring startFolder = WorkingFolderShown(platform);
  if (std::optional<Refusal> refusal = EnterProgramFolder(platform, program)) return refusal;
  Found<LaunchPlan> plan = LaunchPlanOf(platform, std::move(program), std::move(startFolder));
  if (Refusal* refusal = std::get_if<Refusal>(&plan)) return std::move(*refusal);
  WriteLines(output, std::get<LaunchPlan>(plan));
  return RunInterpreter(platform, output, std::get<LaunchPlan>(plan));
}

}  // namespace

DWORD LauncherMain(Platform& platform, StandardOutput& output) {
  // Without a console (all standard handles redirected) there is no title to set.
  platform.SetConsoleTitleA(ConsoleTitle);
  const TraceRequest trace(platform);
  TraceAbout(platform);

  std::variant<Usage, ProgramPath, Refusal> parameter = ProgramPathOf(platform);
  if (std::holds_alternative<Usage>(parameter)) {
    ShowUsage(platform);
    Trace(platform, {L"exit status 0"});
    return 0;
  }
  std::optional<Refusal> refusal;
  if (ProgramPath* program = std::get_if<ProgramPath>(&parameter)) {
    refusal = Launch(platform, output, std::move(*program));
  } else {
    refusal = std::move(std::get<Refusal>(parameter));
  }
  const DWORD status = refusal ? Report(platform, *refusal) : 0;
  Trace(platform, {L"exit status ", DecimalText(status)});
  return status;
}
