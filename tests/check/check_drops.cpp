#include "tests/check/check_drops.h"

#include <cwchar>
#include <cwctype>
#include <optional>
#include <vector>

#include "launcher/launcher_main.h"
#include "launcher/refusal.h"
#include "platform/text.h"
#include "tests/check/check_layout.h"
#include "tests/check/check_output.h"
#include "tests/unit/path_calls.h"

namespace {

constexpr const wchar_t* Launcher = L"TolvaneLauncher.exe";
constexpr const wchar_t* WithInterpreter = LR"(X:\drop\bin)";
constexpr const wchar_t* Alone = LR"(X:\drop\alone)";
constexpr const wchar_t* Start = LR"(X:\drop\start)";
constexpr const wchar_t* Demo = LR"(X:\drop\work\demo.bas)";
constexpr const wchar_t* Deep = LR"(X:\deep\[d*120]\[e*120]\[f*20]\t.bas)";
constexpr const wchar_t* ShortDeep = LR"(X:\deep\<[d*120]>\<[e*120]>\<[f*20]>)";
constexpr const wchar_t* Outside = L"X:\\\u0141ukasz dir\\Prog.bas";
constexpr const wchar_t* ShortOutside = L"X:\\<\u0141ukasz dir>\\<Prog.bas>";
// Made through \\?\ on a Windows that reads it as a device.
constexpr const wchar_t* DeviceName = LR"(X:\drop\nul.bas)";

// The drops' files, beside those of the table of path calls: a program file where there is no folder
// to copy from.
struct DropEntry {
  const wchar_t* path;
  const wchar_t* copiedFrom;  // a file beside the check, or none
};
constexpr DropEntry DropLayout[] = {
    {LR"(X:\drop\bin\TolvaneLauncher.exe)", Launcher},
    {LR"(X:\drop\bin\Tolvane.exe)", L"Tolvane.exe"},
    {LR"(X:\drop\alone\TolvaneLauncher.exe)", Launcher},
    {LR"(X:\drop\start\)", nullptr},
    {Demo, nullptr},
    {LR"(X:\drop\my programs\demo.bas)", nullptr},
    {DeviceName, nullptr},
};

// What the launcher does with a drop. Texts may hold [c*N] and <NAME>, as the table of path calls'.
struct DropOutcome {
  const wchar_t* shown = nullptr;     // the third line; none when the launcher writes no lines
  const wchar_t* folder = nullptr;    // the second line, and the interpreter's working folder
  const wchar_t* argument = nullptr;  // the interpreter's; none when it is not started
  Reason refusal = Reason::NotFound;
  const wchar_t* subject = nullptr;   // what the refusal is about; none when there is none
};

constexpr DropOutcome Ran(const wchar_t* shown, const wchar_t* folder, const wchar_t* argument) {
  return {shown, folder, argument};
}
constexpr DropOutcome Refused(Reason reason, const wchar_t* subject) {
  return {nullptr, nullptr, nullptr, reason, subject};
}

struct DropRow {
  const char* what;
  const wchar_t* launcherFolder;
  const wchar_t* start;      // the folder the launcher is started in
  const wchar_t* parameter;  // the command line after the launcher's own quoted path
  const wchar_t* file;       // the file that the interpreter must read
  DropOutcome outcome;       // on Windows 10, on a volume that makes short names
  std::optional<DropOutcome> windows11 = std::nullopt;
  std::optional<DropOutcome> noShortNames = std::nullopt;
  std::optional<DropOutcome> codePageHoldsAll = std::nullopt;  // in UTF-8, code page 65001
};

const DropRow DropRows[] = {
    {"a plain file", WithInterpreter, Start, Demo, Demo, Ran(Demo, LR"(X:\drop\work)", Demo)},
    {"a folder with spaces", WithInterpreter, Start, LR"("X:\drop\my programs\demo.bas")",
     LR"(X:\drop\my programs\demo.bas)",
     Ran(LR"(X:\drop\my programs\demo.bas)", LR"(X:\drop\my programs)",
         LR"(X:\drop\my programs\demo.bas)")},
    {"a relative name, given in full from the file's folder", WithInterpreter, LR"(X:\drop)",
     LR"(work\demo.bas)", Demo, Ran(LR"(work\demo.bas)", LR"(X:\drop\work)", Demo)},
    {"a name outside the code page, by its short form", WithInterpreter, Start,
     L"\"X:\\\u0141ukasz dir\\Prog.bas\"", Outside,
     Ran(ShortOutside, L"X:\\<\u0141ukasz dir>", ShortOutside), std::nullopt,
     // The file's own name is the code page's: it runs from its folder, entered by its characters.
     Ran(L"Prog.bas", L"X:\\\u0141ukasz dir", L"Prog.bas"),
     Ran(Outside, L"X:\\\u0141ukasz dir", Outside)},
    {"a trailing dot beside its twin, by its short form", WithInterpreter, Start,
     LR"(X:\w\Case.bas.)", LR"(X:\w\Case.bas.)",
     Ran(LR"(X:\w\<Case.bas.>)", LR"(X:\w)", LR"(X:\w\<Case.bas.>)"), std::nullopt,
     Refused(Reason::DroppedDotOrSpace, LR"(X:\w\Case.bas.)")},
    {"a device's name", WithInterpreter, Start, DeviceName, DeviceName,
     Refused(Reason::Device, DeviceName), Ran(DeviceName, LR"(X:\drop)", DeviceName)},
    {"a deep path, by its short form", WithInterpreter, Start, Deep, Deep,
     Ran(Deep, ShortDeep, LR"(X:\deep\<[d*120]>\<[e*120]>\<[f*20]>\t.bas)"), std::nullopt,
     Refused(Reason::FileTooDeep, Deep)},
    {"the interpreter missing", Alone, Start, Demo, Demo,
     {Demo, LR"(X:\drop\work)", nullptr, Reason::NotFound, LR"(X:\drop\alone\)"}},
};

// A row's text with its [c*N] and short names written out, as the table of path calls reads them.
std::wstring Written(const wchar_t* text) {
  PathCallRow row{"", PathCall::FullPath, L"", text};
  return ExpectedOf(WindowsPlatform(), row, false);
}

std::string Bytes(const std::wstring& text) { return ReadableAnsiOf(WindowsPlatform(), text); }

// The check's environment for the launcher: PATH holds Windows' folders alone, so that no Tolvane.exe
// of the machine's is found, and no setting of the trace's or the stand-in's is passed on.
std::wstring LaunchEnvironment(bool tracing) {
  std::wstring block;
  const LPWCH strings = GetEnvironmentStringsW();
  for (const wchar_t* entry = strings; entry && *entry; entry += wcslen(entry) + 1) {
    std::wstring name = entry;
    name = name.substr(0, name.find(L'=', 1));
    for (wchar_t& c : name) c = static_cast<wchar_t>(towupper(c));
    if (name == L"PATH" || name == L"TOLVANE_LAUNCHER_TRACE" || name.rfind(L"STANDIN_", 0) == 0) {
      continue;
    }
    block += entry;
    block += L'\0';
  }
  if (strings) FreeEnvironmentStringsW(strings);
  WCHAR system[MAX_PATH], windows[MAX_PATH];
  GetSystemDirectoryW(system, MAX_PATH);
  GetWindowsDirectoryW(windows, MAX_PATH);
  block += std::wstring(L"PATH=") + system + L";" + windows + L'\0';
  if (tracing) block += std::wstring(L"TOLVANE_LAUNCHER_TRACE=1") + L'\0';
  return block + L'\0';
}

struct Ending {
  bool ended = false;
  std::wstring why;  // when it did not run to its end
  DWORD status = 0;
  std::string output;
  std::string error;
};

std::string Contents(const std::wstring& path) {
  const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                  nullptr, OPEN_EXISTING, 0, nullptr);
  if (file == INVALID_HANDLE_VALUE) return {};
  std::string text;
  char block[4096];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) text.append(block, read);
  CloseHandle(file);
  return text;
}

// Starts the launcher in folder with the command line, in a console of its own without a window, so
// that it shows no box and leaves the check's console as it was, and its output in files.
Ending Launched(const std::wstring& launcher, std::wstring commandLine, const std::wstring& start,
                bool tracing, HANDLE stop) {
  Ending ending;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  const std::wstring outputFile = LR"(X:\stdout.txt)", errorFile = LR"(X:\stderr.txt)";
  const auto opened = [&](const std::wstring& path, DWORD access, DWORD disposition) {
    return CreateFileW(path.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited,
                       disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = opened(L"NUL", GENERIC_READ, OPEN_EXISTING);
  startup.hStdOutput = opened(outputFile, GENERIC_WRITE, CREATE_ALWAYS);
  startup.hStdError = opened(errorFile, GENERIC_WRITE, CREATE_ALWAYS);
  std::wstring environment = LaunchEnvironment(tracing);
  PROCESS_INFORMATION process{};
  const BOOL started = CreateProcessW(launcher.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                      CREATE_NO_WINDOW | CREATE_UNICODE_ENVIRONMENT,
                                      environment.data(), start.c_str(), &startup, &process);
  const DWORD startError = GetLastError();
  for (const HANDLE handle : {startup.hStdInput, startup.hStdOutput, startup.hStdError}) {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
  if (!started) {
    ending.why = L"CreateProcessW: " + ErrorWords(startError);
    return ending;
  }
  CloseHandle(process.hThread);
  const HANDLE waited[] = {process.hProcess, stop};
  const DWORD woken = WaitForMultipleObjects(2, waited, FALSE, 30000);
  if (woken == WAIT_OBJECT_0) {
    ending.ended = GetExitCodeProcess(process.hProcess, &ending.status) != FALSE;
    if (!ending.ended) ending.why = L"GetExitCodeProcess: " + ErrorWords(GetLastError());
  } else {
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 5000);
    ending.why = woken == WAIT_TIMEOUT ? L"it did not end within 30 seconds" : L"stopped";
  }
  CloseHandle(process.hProcess);
  ending.output = Contents(outputFile);
  ending.error = Contents(errorFile);
  return ending;
}

std::wstring LauncherOf(const DropRow& row) {
  return std::wstring(row.launcherFolder) + L"\\" + Launcher;
}

// The row's file dropped onto its launcher, as the shell passes it.
Ending Dropped(const DropRow& row, bool tracing, HANDLE stop) {
  const std::wstring launcher = LauncherOf(row);
  return Launched(launcher, L"\"" + launcher + L"\" " + Written(row.parameter), Written(row.start),
                  tracing, stop);
}

// The outcome that the row must have on this machine.
DropOutcome OutcomeOn(const Machine& machine, const DropRow& row) {
  if (machine.codePageHoldsAll && row.codePageHoldsAll) return *row.codePageHoldsAll;
  if (machine.windows11 && row.windows11) return *row.windows11;
  if (!machine.shortNames && row.noShortNames) return *row.noShortNames;
  return row.outcome;
}

// What must be on standard output and standard error.
std::pair<std::string, std::string> ExpectedOutput(const DropRow& row, const DropOutcome& outcome) {
  std::wstring output;
  const std::wstring folder = outcome.folder ? Written(outcome.folder) : L"";
  if (outcome.shown) {
    output = Written(row.start) + L"\r\n\r\n" + folder + L"\r\n\r\n" + Written(outcome.shown) +
             L"\r\n\r\n";
  }
  if (outcome.argument) {
    const std::wstring argument = Written(outcome.argument);
    output += std::wstring(L"stand-in file: ") + row.launcherFolder + L"\\Tolvane.exe\r\n" +
              L"command line: Tolvane.exe \"" + argument + L"\"\r\n" + L"working folder: " +
              folder + L"\r\n" + L"console title: " + WideOf(WindowsPlatform(), ConsoleTitle) +
              L"\r\n" + L"program file: " + argument + L"\r\n";
  }
  std::string bytes = Bytes(output);
  if (outcome.argument) bytes += ProgramTextOf(Written(row.file));
  std::string error;
  if (outcome.subject) {
    const Refusal refusal{outcome.refusal, ShownPath::AsTyped(Written(outcome.subject))};
    // In the user's language, as the launcher speaks it to the file that holds its standard error.
    const Speech speech =
        SpeechThrough(WindowsPlatform(), UserLanguageChoice(WindowsPlatform()).language->id,
                      WindowsPlatform().GetACP());
    error = Bytes(WordsOf(WindowsPlatform(), refusal, speech) + L"\r\n");
  }
  return {bytes, error};
}

// The stand-in's line of its own build, 32-bit or 64-bit, which is the stand-in's, not the launcher's.
std::string WithoutBuildLine(std::string output) {
  const std::size_t at = output.find("stand-in build: ");
  if (at != std::string::npos) output.erase(at, output.find("\r\n", at) + 2 - at);
  return output;
}

std::vector<std::string> LinesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t at = 0;
  for (std::size_t end; (end = text.find("\r\n", at)) != std::string::npos; at = end + 2) {
    lines.push_back(text.substr(at, end - at));
  }
  if (at < text.size()) lines.push_back(text.substr(at));
  return lines;
}

// The first line where the two differ: what was answered and what was expected.
std::wstring FirstDifference(const wchar_t* stream, const std::string& answered,
                             const std::string& expected) {
  const std::vector<std::string> got = LinesOf(answered), wanted = LinesOf(expected);
  std::size_t line = 0;
  while (line < got.size() && line < wanted.size() && got[line] == wanted[line]) ++line;
  const auto quoted = [](const std::vector<std::string>& lines, std::size_t at) {
    return at < lines.size() ? L"\"" + CharactersOf(lines[at]) + L"\"" : std::wstring(L"nothing");
  };
  return std::wstring(stream) + L", line " + std::to_wstring(line + 1) + L": " +
         quoted(got, line) + L" where " + quoted(wanted, line) + L" was expected";
}

}  // namespace

bool MakeDropLayout(const std::wstring& beside, std::wstring& why) {
  for (const DropEntry& entry : DropLayout) {
    const std::wstring copiedFrom = entry.copiedFrom ? beside + entry.copiedFrom : L"";
    if (!copiedFrom.empty() && GetFileAttributesW(copiedFrom.c_str()) == INVALID_FILE_ATTRIBUTES) {
      why = L"no " + std::wstring(entry.copiedFrom) + L" beside the check, in " + beside;
      return false;
    }
    if (!MakeLayoutEntry(entry.path, copiedFrom, why)) return false;
  }
  return true;
}

void RunDrops(const Machine& machine, HANDLE stop, Tally& tally) {
  for (const DropRow& row : DropRows) {
    const Ending ending = Dropped(row, false, stop);
    if (ending.why == L"stopped") return;
    const DropOutcome outcome = OutcomeOn(machine, row);
    const auto [output, error] = ExpectedOutput(row, outcome);
    const DWORD status = outcome.subject ? ExitStatusRefused : 0;
    std::wstring difference;
    if (!ending.ended) {
      difference = ending.why;
    } else if (ending.status != status) {
      difference = L"exit status " + std::to_wstring(ending.status) + L" where " +
                   std::to_wstring(status) + L" was expected";
    } else if (WithoutBuildLine(ending.output) != output) {
      difference = FirstDifference(L"standard output", WithoutBuildLine(ending.output), output);
    } else if (ending.error != error) {
      difference = FirstDifference(L"standard error", ending.error, error);
    }
    if (difference.empty()) {
      ++tally.passed;
      continue;
    }
    ++tally.failed;
    Say(L"FAILED drop, " + WideOf(WindowsPlatform(), row.what) + L": " + LauncherOf(row) + L" " +
        row.parameter + L" in " + row.start + L": " + difference);
  }
}

std::wstring LaunchersJob(HANDLE stop) {
  const Ending ending = Dropped(DropRows[0], true, stop);
  std::wstring said;
  for (const std::string& line : LinesOf(ending.error)) {
    if (line.rfind("trace: job: ", 0) == 0) said += (said.empty() ? L"" : L"; ") +
                                                   CharactersOf(line.substr(12));
  }
  return said.empty() ? L"the trace says nothing of a job" : said;
}
