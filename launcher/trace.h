// The launcher's reasoning, on request: with TOLVANE_LAUNCHER_TRACE set to anything but empty or 0,
// each decision goes to standard error as a line of its own that begins "trace: ", so that a user
// or whoever helps them can see why the launcher took a name, a folder or a program, or refused.
// Without the variable nothing is written, and standard output is the same either way.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/platform.h"

constexpr const WCHAR* TraceVariable = L"TOLVANE_LAUNCHER_TRACE";

// True when the trace is asked for. Read at each call, from the environment, which is cheap: the
// callers ask it only before a line that costs more than its words to make.
bool Tracing(Platform& platform);

// Writes "trace: " and the parts of a line, one after the other, to standard error when the trace
// is asked for; the parts are joined here, once, rather than at each call. To a file or a pipe, a
// character that the code page lacks is written as its code, {U+0141}, since a question mark would
// hide which one it was.
void Trace(Platform& platform, std::initializer_list<std::wstring_view> parts);
