// Whether a person can answer a message box where the launcher runs. A box waits until someone
// presses it, so one shown where nobody can (a service, a task run while nobody is logged on, a
// caller that asked for no window) would keep the launcher, and whoever waits for it, waiting for
// ever.
#pragma once

#include "platform/platform.h"

// True when the window station is the interactive one (WSF_VISIBLE, and never in session 0, where
// services run apart from every desktop), the console has a window, and that window is on the
// screen or is the pseudo console window that a terminal stands for (Windows Terminal as the
// default terminal shows the console itself and never the window). The trace tells the answer and
// why.
bool PersonCanAnswerBox(Platform& platform);
