#include "launcher/launcher_main.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "launcher/paths.h"
#include "launcher/rewritten_names.h"
#include "launcher/runner.h"
#include "launcher/trace.h"
#include "platform/command_line.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// Started with any number of parameters but one.
struct Usage {};

// What the command line asks for: the usage notice, the one file as the ANSI functions and the
// interpreter take it, or a refusal. When the command line is the exact image of the one the caller
// passed in UTF-16, its parameter is taken as it arrived. Otherwise the image holds look-alikes
// that may name another file (Ł as L) or split one name in two (a fullwidth quote as a quote), so
// the parameters are counted on the caller's own line, and the one taken in the form of AnsiPathOf,
// or refused when it has none. Either way a name that Windows would read as another file or as a
// device is mended or refused first.
std::variant<Usage, std::string, Refusal> ProgramFileName(Platform& platform) {
  const char* commandLine = platform.GetCommandLineA();
  const std::wstring callersLine = platform.GetCommandLineW();
  const bool exact = ExactAnsiOf(platform, callersLine) == commandLine;
  if (Tracing(platform)) {
    if (exact) {
      Trace(platform, {L"command line: ", callersLine});
    } else {
      Trace(platform, {L"command line as the caller passed it: ", callersLine});
      Trace(platform, {L"command line in code page ", DecimalText(platform.GetACP()), L": ",
                       WideOf(platform, commandLine), L" (not the same: the caller's is read)"});
    }
  }
  const auto usage = [&](std::size_t count) {
    Trace(platform, {DecimalText(count), L" parameters, not one: the usage notice"});
    return Usage{};
  };
  std::string file;
  std::wstring name;
  if (exact) {
    std::vector<std::string> parameters = CommandParameters(commandLine);
    if (parameters.size() != 1) return usage(parameters.size());
    file = std::move(parameters.front());
    name = WideOf(platform, file);
  } else {
    std::vector<std::wstring> parameters = CommandParameters(callersLine);
    if (parameters.size() != 1) return usage(parameters.size());
    name = std::move(parameters.front());
  }
  if (Tracing(platform)) {
    Trace(platform, {L"parameter: ", name});
    Trace(platform, {L"Windows reads it as ", PlatformFullPathOf(platform, name)});
  }
  Rewriting rewriting = RewritingOf(platform, name);
  AnsiPath ansi = rewriting.rewritten ? std::move(rewriting.mended)
                  : exact             ? AnsiPath{std::move(file), {}}
                                      : AnsiPathOf(platform, name);
  if (ansi.path.empty()) return std::move(ansi.whyNot);
  if (Tracing(platform) && WideOf(platform, ansi.path) != name) {
    Trace(platform, {L"taken as ", WideOf(platform, ansi.path),
                     rewriting.rewritten ? L": Windows would read the name as another file"
                                         : L": the code page cannot hold the name"});
  }
  return std::move(ansi.path);
}

// What the interpreter is given for the file: the file as given when, from the working folder now,
// it names what it named from the start folder, fullPath, and that absolute form otherwise. The
// platform decides what a path names, whatever its form (sub/demo.bas, .\demo.bas, ..\x\demo.bas,
// C:demo.bas). What the interpreter opens is then fullPath, whatever form it is given: when that
// is too long for an ANSI program to open, it is given the short form if that one is not.
std::string InterpreterArgument(Platform& platform, const std::string& file,
                                const std::string& fullPath) {
  if (fullPath.empty()) return file;
  const bool asGiven = FullPathOf(platform, file) == fullPath;
  if (!asGiven) {
    Trace(platform, {L"from the program's folder the path as given names another file: the "
                     L"interpreter is given its full path"});
  }
  std::string argument = asGiven ? file : fullPath;
  // Counted in bytes, which are never fewer than the characters.
  if (fullPath.size() >= MAX_PATH) {
    const std::string shortForm = ShortFormOf(platform, fullPath);
    if (!shortForm.empty() && shortForm.size() < MAX_PATH) {
      Trace(platform,
            {L"the full path is too long for the interpreter: it is given the short form"});
      argument = shortForm;
    }
  }
  return argument;
}

// The interpreter is in no folder searched: where it was looked for, and the one beside the program
// in programFolder that was passed over, when there is one.
Refusal NotFound(Platform& platform, const ProgramFile& interpreter,
                 const std::string& programFolder) {
  Refusal refusal{interpreter.launcherFolder.empty() ? Reason::NotFoundOnPath : Reason::NotFound,
                  interpreter.launcherFolder};
  const std::string beside = programFolder + InterpreterProgram;
  const DWORD attributes = programFolder.empty() ? INVALID_FILE_ATTRIBUTES
                                                 : platform.GetFileAttributesA(beside.c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    refusal.passedOver = WideOf(platform, beside);
    Trace(platform, {L"interpreter: ", refusal.passedOver,
                     L" (beside the program): passed over, the program's folder is not searched"});
  }
  return refusal;
}

// Moves to the file's folder, writes the lines, and runs the interpreter on the file until it has
// ended; or says why it cannot.
std::optional<Refusal> RunInterpreterOn(Platform& platform, StandardOutput& output,
                                        const std::string& file) {
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  // When the folder cannot be entered, the interpreter runs in the start folder all the same.
  const std::string fullPath = FullPathOf(platform, file);
  const std::string folder = FolderPartOf(fullPath, SystemLeadBytes(platform));
  if (Tracing(platform)) Trace(platform, {L"full path: ", WideOf(platform, fullPath)});
  if (ChangeWorkingFolder(platform, folder)) {
    if (Tracing(platform)) Trace(platform, {L"entered the folder ", WideOf(platform, folder)});
  } else if (Tracing(platform)) {
    const DWORD error = platform.GetLastError();
    Trace(platform, {L"cannot enter the folder ", WideOf(platform, folder), L": ",
                     ErrorText(platform, error, WideOf(platform, folder)),
                     L"; the interpreter runs in ", WideOf(platform, WorkingFolder(platform))});
  }
  output.WriteLine(WorkingFolder(platform));
  output.WriteLine("");
  output.WriteLine(file);
  output.WriteLine("");
  // The lines go before anything of the interpreter's in a log, and a failed write stops the launch
  // here, before the interpreter starts.
  output.Flush();

  const ProgramFile interpreter = ProgramFileOf(platform, InterpreterProgram);
  if (interpreter.found.empty()) return NotFound(platform, interpreter, folder);
  if (interpreter.path.empty()) return interpreter.whyNot;
  const std::string argument = InterpreterArgument(platform, file, fullPath);
  const std::string commandLine = std::string(InterpreterProgram) + " \"" + argument + "\"";
  if (Tracing(platform)) {
    Trace(platform, {L"interpreter's command line: ", WideOf(platform, commandLine)});
    Trace(platform, {L"interpreter's folder: ", WideOf(platform, WorkingFolder(platform))});
  }
  DWORD interpreterStatus;
  const DWORD startError =
      RunProgramAndWait(platform, interpreter.path, commandLine, interpreterStatus);
  if (startError != ERROR_SUCCESS) {
    return Refusal{Reason::StartFailed, WideOf(platform, interpreter.found), startError};
  }
  // The interpreter's own exit status is its business: the launch succeeded once it has run. A
  // status with which the loader ends a program it refuses is reported, in words that hold whether
  // the loader refused it or it ran and ended so.
  const DWORD loaderError = LoaderErrorOf(interpreterStatus);
  if (loaderError != ERROR_SUCCESS) {
    return Refusal{Reason::LoaderStatus, WideOf(platform, interpreter.found), loaderError,
                   interpreterStatus};
  }
  return std::nullopt;
}

}  // namespace

DWORD LauncherMain(Platform& platform, StandardOutput& output) {
  // Without a console (all standard handles redirected) there is no title to set.
  platform.SetConsoleTitleA(ConsoleTitle);

  const std::variant<Usage, std::string, Refusal> parameter = ProgramFileName(platform);
  if (std::holds_alternative<Usage>(parameter)) {
    platform.MessageBoxA(nullptr, UsageNotice, UsageCaption, MB_ICONINFORMATION);
    Trace(platform, {L"exit status 0"});
    return 0;
  }
  const Refusal* refused = std::get_if<Refusal>(&parameter);
  const std::optional<Refusal> refusal =
      refused ? *refused : RunInterpreterOn(platform, output, std::get<std::string>(parameter));
  const DWORD status = refusal ? Report(platform, *refusal) : 0;
  Trace(platform, {L"exit status ", DecimalText(status)});
  return status;
}
