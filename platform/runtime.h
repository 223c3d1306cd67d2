// The process around the program's body: its DLL search, its standard output and its unhandled-error
// report.
#pragma once

#include "platform/platform.h"
#include "platform/standard_output.h"

constexpr DWORD ExitStatusOutputFailed = 1;

using ProgramBody = DWORD (*)(Platform&, StandardOutput&);

// Restricts the search for DLLs to the system folder before anything can load one, runs the body,
// then writes out what its output still holds. Returns the exit status for the process: the body's
// own, or ExitStatusOutputFailed after a report on standard error when standard output could not be
// written.
DWORD RunWithRuntime(Platform& platform, ProgramBody body);
