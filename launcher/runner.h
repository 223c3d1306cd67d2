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
// status. Returns ERROR_SUCCESS when the program ran, otherwise the reason it could not start: the
// platform's, with exitStatus left at ExitStatusNotStarted, or, when the loader refused the program
// before it ran any code of its own (a DLL it needs is missing, say), the error that stands for the
// loader's status in exitStatus. The command line is a copy, since CreateProcessA may write into it.
DWORD RunProgramAndWait(Platform& platform, const std::string& programFile,
                        std::string commandLine, DWORD& exitStatus);

// The console control handler set while the program runs: Ctrl+C and Ctrl+Break reach every process
// on the shared console, and the program alone decides what they do, so the launcher stays until it
// has ended. Other events (the console closing, log-off) take their usual course.
BOOL WINAPI IgnoreInterrupt(DWORD event);
