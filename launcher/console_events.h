// What the launcher does when the console tells it something while the interpreter may run: Ctrl+C
// and Ctrl+Break, the console window closing, the user logging off, Windows shutting down. Windows
// calls the handler on a thread of its own, with the event alone, so that its state lives here,
// apart from the runner that starts the interpreter and the wait for a key after it.
#pragma once

#include "platform/platform.h"

// The console control handler, set for as long as this lives: the launch sets it before the program
// starts and keeps it while it waits on the console, for the program's end and then for a key
// (key_wait.h), and removes it after. Ctrl+C and Ctrl+Break reach every process on the shared
// console, and the program alone decides what they do, so the launcher stays until it has ended;
// the handler notes them (ConsoleInterrupted). When the console closes, the user logs off or
// Windows shuts down, Windows ends the launcher, as it ends every program on the console, once they
// have had their time: the handler lifts the job's limit first, so that the launcher's end no
// longer ends the program, which then has all of its own time to finish (its files written, say),
// as it would have without the launcher.
class ConsoleEventHandler {
 public:
  explicit ConsoleEventHandler(Platform& platform);
  ~ConsoleEventHandler();
  ConsoleEventHandler(const ConsoleEventHandler&) = delete;
  ConsoleEventHandler& operator=(const ConsoleEventHandler&) = delete;

 private:
  Platform& platform_;
};

// True once Ctrl+C or Ctrl+Break has reached the launcher since the handler was set: while the
// program ran, or since. Windows calls the handler on a thread of its own, so that this may turn
// true at any time.
bool ConsoleInterrupted();

// The job whose limit the handler lifts while the program may run, handed over before the program
// starts (null for none). Whoever takes the handle back decides its end: the handler keeps one it
// took, open, since Windows is ending the launcher; the runner closes one it took back. So the
// handle is never closed while the handler may still use it, and the handler never uses one it has
// not taken. TakeJobBack answers null when the handler took it first.
void HandJobToHandler(HANDLE job);
HANDLE TakeJobBack();

// Whether the program has ended by itself, for the handler's trace of what the launcher's end
// leaves behind.
void NoteProgramEnded(bool ended);
