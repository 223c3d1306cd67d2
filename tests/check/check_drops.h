// The table of drops: files dropped onto copies of the TolvaneLauncher.exe beside the check, on drive
// X:, with the Tolvane.exe beside it (the stand-in, which reports how it was started) as the
// interpreter, compared with what the launcher must do on the Windows found: the six lines exactly,
// the interpreter's command line and folder, and the exit status and words of a refusal.
#pragma once

#include <string>

#include "tests/check/check_machine.h"

// Adds the drops' files to the layout on X:, with copies of the launcher and the interpreter from the
// folder beside; false with why when it cannot.
bool MakeDropLayout(const std::wstring& beside, std::wstring& why);

// Drops each file, says a line for each drop that goes otherwise than it must, and counts them. Ends
// early when stop is signalled.
void RunDrops(const Machine& machine, HANDLE stop, Tally& tally);

// What the launcher's trace says of its job, for the facts.
std::wstring LaunchersJob(HANDLE stop);
