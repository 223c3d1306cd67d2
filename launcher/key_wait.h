// After a program that failed, the launcher's own console window stays open until a person has
// read why: the interpreter writes its reason ("Division by zero at line 20") and ends with a
// status of its own, and the window, which closes with the launcher, would otherwise be gone
// before anyone could read it.
#pragma once

#include "platform/platform.h"
#include "platform/standard_output.h"

// When the interpreter ended with a status other than 0, not by Ctrl+C or Ctrl+Break, and the
// launcher is alone on its console (session.h), standard input and output are that console and a
// person can answer there: writes a line with the status that says a key closes the window, drops
// the keys typed while the program ran, which were meant for it, and waits until a key other than
// Shift, Ctrl or Alt is pressed, or Ctrl+C or Ctrl+Break. Otherwise returns at once; after a status of 0,
// without a call to Windows. The trace says whether it waits, and why.
void WaitForKeyAfterFailure(Platform& platform, StandardOutput& output, DWORD interpreterStatus);
