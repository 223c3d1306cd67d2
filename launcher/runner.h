// Starting a program in the launcher's own console and waiting until it has ended.
#pragma once

#include <optional>
#include <string>

#include "platform/platform.h"

// The exit status reported for a program that did not start: -57005.
constexpr DWORD ExitStatusNotStarted = 0xFFFF2153;

// How long one wait lasts, in milliseconds. The wait for a key after a failed program is made of
// such slices so that Ctrl+C, which the console's input never receives, ends it within one. The
// wait for the program's end is made of them as the launcher has always waited: a slice ends as
// soon as the program does, so that its end is seen at once, and waking ten times a second costs
// the launcher about 3 ms of processor time in 5 s.
constexpr DWORD WaitPollInterval = 100;

// Why a run did not end with the program's own end: the step that failed, and the platform's
// reason.
struct RunFailure {
  enum class Step {
    Start,  // the program did not start
    Wait,   // its end cannot be waited for: it may still run, and is left to run on by itself
    WaitInJob,  // nor can it be left to run on: the job's limit stands, and it ends with the launcher
    ExitStatus,  // it has ended, but its exit status cannot be read
  };
  Step step;
  DWORD error;
};

// Starts programFile, a full path, with commandLine, in the same console, environment and working
// folder, with the inheritable handles, in the launcher's job (job.h). Waits until it has ended and
// sets exitStatus to its exit status; exitStatus stays ExitStatusNotStarted when it did not start,
// or when its status cannot be read. A program that did start but cannot be resumed is ended; where
// even that fails, the job's limit stays, so that it ends with the launcher rather than stay
// suspended for ever. The command line is a copy, since CreateProcessA may write into it.
std::optional<RunFailure> RunProgramAndWait(Platform& platform, const std::string& programFile,
                                            std::string commandLine, DWORD& exitStatus);

// The error that stands for an exit status with which the loader ends a process it refuses to run (a
// DLL it needs is missing, say); ERROR_SUCCESS for any other status. A program that ran may end with
// such a status too, so that it tells what the status means, not which of the two happened.
DWORD LoaderErrorOf(DWORD exitStatus);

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
