#include "launcher/key_wait.h"

#include <algorithm>
#include <iterator>

#include "launcher/fixed_names.h"
#include "launcher/console_events.h"
#include "launcher/runner.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/language.h"
#include "platform/text.h"
#include "platform/words.h"

namespace {

constexpr const wchar_t* KeyWait = L"wait for a key";

// Whether the launcher waits for a key after the interpreter ended with status.
bool WaitsAfter(Platform& platform, DWORD status) {
  if (status == 0) return DoesWithout(platform, KeyWait, L"the interpreter succeeded");
  // Whoever pressed Ctrl+C meant to end the program, and the window with it.
  if (status == STATUS_CONTROL_C_EXIT || ConsoleInterrupted()) {
    return DoesWithout(platform, KeyWait, L"Ctrl+C or Ctrl+Break ended the interpreter");
  }
  if (!AloneOnConsole(platform, KeyWait)) return false;
  // Input from a file or a pipe is a caller's, who waits for the launcher's end.
  DWORD mode;
  if (!platform.GetConsoleMode(platform.GetStdHandle(STD_INPUT_HANDLE), &mode)) {
    return DoesWithout(platform, KeyWait, L"standard input is not the console");
  }
  // The line that asks for the key must reach the window too, where a file or a pipe would keep it
  // from the person asked.
  if (!platform.GetConsoleMode(platform.GetStdHandle(STD_OUTPUT_HANDLE), &mode)) {
    return DoesWithout(platform, KeyWait, L"standard output is not the console");
  }
  return PersonCanAnswer(platform, KeyWait);
}

// A key pressed down; Shift, Ctrl and Alt alone are held for another key, or touched by accident.
bool IsKeyPress(const INPUT_RECORD& record) {
  if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) return false;
  const WORD key = record.Event.KeyEvent.wVirtualKeyCode;
  return key != VK_SHIFT && key != VK_CONTROL && key != VK_MENU;
}

// Waits in slices, so that Ctrl+C, which the console's input does not receive, ends the wait too.
void WaitForKeyPress(Platform& platform, HANDLE input) {
  for (;;) {
    const DWORD waited = platform.WaitForSingleObject(input, WaitPollInterval);
    if (ConsoleInterrupted()) {
      Trace(platform, {L"Ctrl+C or Ctrl+Break ends the wait for a key"});
      return;
    }
    if (waited == WAIT_TIMEOUT) continue;
    INPUT_RECORD records[16];
    DWORD read = 0;
    if (waited != WAIT_OBJECT_0 ||
        !platform.ReadConsoleInputW(input, records, static_cast<DWORD>(std::size(records)),
                                    &read)) {
      TraceLastError(platform, {L"the wait for a key ends: the console's input cannot be read: "},
                     L"the console's input");
      return;
    }
    if (std::any_of(records, records + read, IsKeyPress)) {
      Trace(platform, {L"a key was pressed"});
      return;
    }
  }
}

}  // namespace

void WaitForKeyAfterFailure(Platform& platform, StandardOutput& output, DWORD interpreterStatus) {
  if (!WaitsAfter(platform, interpreterStatus)) return;
  const HANDLE input = platform.GetStdHandle(STD_INPUT_HANDLE);
  // A status from 0x80000000 up is read as a Windows status, in hex too.
  const Word words =
      interpreterStatus >= 0x80000000 ? Word::KeyAfterWindowsStatus : Word::KeyAfterStatus;
  const Speech speech = SpeechOn(platform, UserLanguageChoice(platform).language->id,
                                 platform.GetStdHandle(STD_OUTPUT_HANDLE));
  output.WriteLine(Filled(SentenceOf(platform, words, speech.language),
                          {{L"interpreter", InterpreterProgram},
                           {L"decimal", DecimalText(interpreterStatus)},
                           {L"status", HexText(interpreterStatus)}}));
  output.Flush();
  if (!platform.FlushConsoleInputBuffer(input)) {
    TraceLastError(platform, {L"the keys typed while the interpreter ran stay: "},
                   L"the console's input");
  }
  WaitForKeyPress(platform, input);
}
