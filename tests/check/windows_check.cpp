// windows-check.exe: what the project knows of Windows, asked of the Windows it runs on. Run with no
// arguments from any folder, with TolvaneLauncher.exe and the stand-in Tolvane.exe beside it, it
// lays out files and folders of its own on a drive X: made of a fresh folder under %TEMP%, asks every
// row of the table of path calls, drops files through the launcher, and says a line for each row
// that fails, the facts of the machine, and last "N passed, M failed" (with the known differences of
// Wine under Wine). Exit status 0 when no row failed, 1 when one did, 2 when it could not lay out
// its files; its files and drive X: are removed however it ends. `windows-check exit` is the
// program that the table's rows start, which ends at once.
#include <cstring>

#include "platform/text.h"
#include "tests/check/check_drops.h"
#include "tests/check/check_facts.h"
#include "tests/check/check_layout.h"
#include "tests/check/check_machine.h"
#include "tests/check/check_output.h"
#include "tests/unit/path_calls.h"

namespace {

CheckLayout Layout;
HANDLE Stop;      // set when the check is to end early: Ctrl+C, Ctrl+Break, the console closed
HANDLE Stopped;   // set once the layout is removed after that

// Ends the check there: the main thread removes the layout, then lets the process end.
BOOL WINAPI Interrupted(DWORD) {
  SetEvent(Stop);
  WaitForSingleObject(Stopped, 10000);
  return FALSE;
}

std::wstring Wide(const char* text) { return WideOf(WindowsPlatform(), text); }

void AskPathCalls(const Machine& machine, Tally& tally) {
  Platform& platform = WindowsPlatform();
  for (std::size_t i = 0; i < PathCallRowCount && WaitForSingleObject(Stop, 0) != WAIT_OBJECT_0;
       ++i) {
    const PathCallRow row = RowOn(PathCallRows[i], machine.windows11, machine.shortNames);
    const std::wstring answer = AnswerOf(platform, row);
    const std::wstring asked =
        Wide(CallNameOf(row.call)) + L"(" + row.argument + L"), " + Wide(row.what);
    const std::wstring windows = ExpectedOf(platform, row, 0);
    if (answer == windows) {
      ++tally.passed;
    } else if (machine.wine && answer == ExpectedOf(platform, row, machine.wine)) {
      ++tally.known;
      Say(L"known difference of Wine: " + asked + L": " + Wide(row.wineDifference));
    } else {
      ++tally.failed;
      Say(L"FAILED " + asked + L": \"" + answer + L"\" where \"" + windows + L"\" was expected");
    }
  }
}

// The check's own file.
std::wstring OwnFile() {
  WCHAR self[32768];
  const DWORD length = GetModuleFileNameW(nullptr, self, 32768);
  return std::wstring(self, length);
}

bool MakeTableLayout(const std::wstring& program, std::wstring& why) {
  for (std::size_t i = 0; i < PathCallLayoutSize; ++i) {
    const std::wstring entry = Expanded(PathCallLayout[i]);
    const bool isProgram = entry.size() > 4 && entry.compare(entry.size() - 4, 4, L".exe") == 0;
    if (!MakeLayoutEntry(entry, isProgram ? program : L"", why)) return false;
  }
  return true;
}

int Check() {
  std::wstring why;
  if (!MakeLayoutDrive(Layout, why)) {
    Say(L"cannot lay out the check's files: " + why);
    return 2;
  }
  const std::wstring program = OwnFile();
  const std::wstring beside = program.substr(0, program.find_last_of(L'\\') + 1);
  if (!MakeTableLayout(program, why)) {
    Say(L"cannot lay out the check's files: " + why);
    return 2;
  }
  const Machine machine = MachineOf();
  Tally tally;
  // The table's rows list the drive's root: the drops' files come after them.
  AskPathCalls(machine, tally);
  if (WaitForSingleObject(Stop, 0) == WAIT_OBJECT_0) return 1;
  if (!MakeDropLayout(beside, why)) {
    Say(L"cannot lay out the drops' files: " + why);
    return 2;
  }
  RunDrops(machine, Stop, tally);
  if (WaitForSingleObject(Stop, 0) == WAIT_OBJECT_0) return 1;
  SayFacts(Layout, machine, beside, LaunchersJob(Stop));
  std::wstring count = DecimalText(tally.passed) + L" passed, " + DecimalText(tally.failed) +
                       L" failed";
  if (machine.wine) count += L", " + DecimalText(tally.known) + L" known differences of Wine";
  Say(count);
  return tally.failed == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && std::strcmp(argv[1], "exit") == 0) return 0;
  Stop = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  Stopped = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(Interrupted, TRUE);
  const int status = Check();
  RemoveLayout(Layout);
  SetEvent(Stopped);
  return status;
}
