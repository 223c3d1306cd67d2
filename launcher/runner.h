// Starting a program in the launcher's own console and waiting until it has ended.
#pragma once

#include <string>

#include "platform/platform.h"

// The exit status reported for a program that did not start: -57005.
constexpr DWORD ExitStatusNotStarted = 0xFFFF2153;

// How long one wait for the program's end lasts, in milliseconds.
constexpr DWORD WaitPollInterval = 100;

// Starts programFile, a full path, with commandLine, in the same console, environment and working
// folder, with the inheritable handles. Waits until it has ended and sets exitStatus to its exit
// status. Returns ERROR_SUCCESS when the process was created, otherwise the platform's reason, with
// exitStatus left at ExitStatusNotStarted. The command line is a copy, since CreateProcessA may
// write into it.
DWORD RunProgramAndWait(Platform& platform, const std::string& programFile,
                        std::string commandLine, DWORD& exitStatus);

// The error that stands for an exit status with which the loader ends a process it refuses to run (a
// DLL it needs is missing, say); ERROR_SUCCESS for any other status. A program that ran may end with
// such a status too, so that it tells what the status means, not which of the two happened.
DWORD LoaderErrorOf(DWORD exitStatus);

// The console control handler set while the program runs: Ctrl+C and Ctrl+Break reach every process
// on the shared console, and the program alone decides what they do, so the launcher stays until it
// has ended. Other events (the console closing, log-off) take their usual course.
BOOL WINAPI IgnoreInterrupt(DWORD event);
