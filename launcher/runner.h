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
// the launcher a few milliseconds of processor time in 5 s under Wine (README's table has the
// figure that scripts/bench measured last).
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
