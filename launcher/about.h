// The trace's first line: which launcher runs, on which Windows, in which code pages, so that a trace
// pasted into a question answers those at once.
#pragma once

#include "platform/platform.h"

// Writes it when the trace is asked for.
void TraceAbout(Platform& platform);
