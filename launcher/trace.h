// The launcher's reasoning, on request: with TOLVANE_LAUNCHER_TRACE set to anything but empty or 0,
// each decision goes to standard error as a line of its own that begins "trace: ", so that a user
// or whoever helps them can see why the launcher took a name, a folder or a program, or refused.
// Without the variable nothing is written, and standard output is the same either way.
#pragma once

#include <initializer_list>
#include <string_view>

#include "platform/platform.h"

constexpr const WCHAR* TraceVariable = L"TOLVANE_LAUNCHER_TRACE";

// True when the trace is asked for: read from the environment, or, while a TraceRequest lives, the
// answer it read. The callers ask it before a line that costs more than its words to make.
bool Tracing(Platform& platform);

// Reads once whether the trace is asked for, and has Tracing answer so for as long as it lives:
// LauncherMain keeps one for the launch, in which the environment does not change, so that a
// launch without the trace reads one variable for it, however many lines it might have written.
class TraceRequest {
 public:
  explicit TraceRequest(Platform& platform);
  ~TraceRequest();
  TraceRequest(const TraceRequest&) = delete;
  TraceRequest& operator=(const TraceRequest&) = delete;
};

// Writes "trace: " and the parts of a line, one after the other, to standard error when the trace
// is asked for; the parts are joined here, once, rather than at each call. To a file or a pipe, a
// character that the code page lacks is written as its code, {U+0141}, since a question mark would
// hide which one it was.
void Trace(Platform& platform, std::initializer_list<std::wstring_view> parts);

// Traces a call that failed with error: the parts, then Windows' words for the error, with subject
// filled in where they name what it is about, then after. The one way the trace tells of a failed
// call.
void TraceError(Platform& platform, std::initializer_list<std::wstring_view> parts, DWORD error,
                std::wstring_view subject, std::wstring_view after = {});

// The same for the call that has just failed: its error is read first, before any other call can
// change it, and returned.
DWORD TraceLastError(Platform& platform, std::initializer_list<std::wstring_view> parts,
                     std::wstring_view subject);
