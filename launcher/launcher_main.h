// The launch sequence: the whole of the launcher's work, from the command line to the interpreter's end.
#pragma once

#include "launcher/fixed_names.h"
#include "launcher/refusal.h"
#include "platform/platform.h"
#include "platform/standard_output.h"

constexpr const char* UsageCaption = "Information";
constexpr const char* UsageNotice =
    "    Drop your basic program    \r"
    "    onto the icon to run it    \r"
    "    with Tolvane    ";

// With one parameter, the path of a BASIC program file: moves to the file's folder, writes the start
// folder, the new working folder and the path on standard output, runs the interpreter on the path and
// waits for it. Names that the code page cannot hold exactly go by their short form, or not at all.
// With any other count, shows the usage notice. Returns the process's exit status: 0, or
// ExitStatusRefused after the report of a refusal.
DWORD LauncherMain(Platform& platform, StandardOutput& output);
