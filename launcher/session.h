// Whether a person can answer where the launcher runs: a message box, or a wait for a key. Either
// waits until someone answers, so one where nobody can (a service, a task run while nobody is
// logged on, a caller that asked for no window) would keep the launcher, and whoever waits for it,
// waiting for ever.
#pragma once

#include <string_view>

#include "platform/platform.h"

// True when the window station is the interactive one (WSF_VISIBLE, and never in session 0, where
// services run apart from every desktop), the console has a window, and that window is on the
// screen or is the pseudo console window that a terminal stands for (Windows Terminal as the
// default terminal shows the console itself and never the window). The trace tells the answer and
// why, as what ("box") or "no " and what.
bool PersonCanAnswer(Platform& platform, std::wstring_view what);

// True when the launcher is alone on its console, which then closes with it: it was started from
// the graphical shell. A console shared with a shell or another program stays, with the words on
// it. The trace tells why not, as "no " and what.
bool AloneOnConsole(Platform& platform, std::wstring_view what);

// Tells the trace that the launcher does without what (a box, the wait for a key), and why, as
// "no " and what; false, for the caller's answer.
bool DoesWithout(Platform& platform, std::wstring_view what, std::wstring_view why);
