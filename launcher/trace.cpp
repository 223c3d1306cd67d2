#include "launcher/trace.h"

#include <optional>
#include <string>

#include "platform/error_report.h"
#include "platform/text.h"

namespace {

bool IsHighSurrogate(WCHAR unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(WCHAR unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

std::wstring CodeOf(unsigned code) {
  std::wstring digits;
  for (; code != 0 || digits.size() < 4; code >>= 4) {
    digits.insert(digits.begin(), L"0123456789ABCDEF"[code & 0xF]);
  }
  return L"{U+" + digits + L"}";
}

// The line with each character that the code page lacks written as its code.
std::wstring WithCodes(Platform& platform, std::wstring_view line) {
  if (ExactAnsiOf(platform, line)) return std::wstring(line);
  std::wstring result;
  for (std::size_t i = 0; i < line.size(); ++i) {
    // A character beyond the first 65,536 is a high surrogate and a low one; either alone is a
    // unit of its own.
    const bool pair =
        IsHighSurrogate(line[i]) && i + 1 < line.size() && IsLowSurrogate(line[i + 1]);
    const std::wstring_view character = line.substr(i, pair ? 2 : 1);
    if (line[i] < 0x80 || ExactAnsiOf(platform, character)) {
      result += character;
    } else {
      result += CodeOf(pair ? 0x10000 + ((line[i] - 0xD800u) << 10) + (line[i + 1] - 0xDC00u)
                            : static_cast<unsigned>(line[i]));
    }
    i += character.size() - 1;
  }
  return result;
}

bool TraceAskedFor(Platform& platform) {
  // Room for one character and its terminator: a longer value answers the size it needs.
  WCHAR value[2] = L"";
  const DWORD length = platform.GetEnvironmentVariableW(TraceVariable, value, 2);
  return length > 1 || (length == 1 && value[0] != L'0');
}

// The answer of the TraceRequest that lives, if one does. The console event handler reads it on a
// thread of Windows' own; the launch sets it before the handler is set, and resets it only after
// the handler is removed (runner.h).
std::optional<bool> requested;

}  // namespace

bool Tracing(Platform& platform) { return requested ? *requested : TraceAskedFor(platform); }

TraceRequest::TraceRequest(Platform& platform) { requested = TraceAskedFor(platform); }

TraceRequest::~TraceRequest() { requested.reset(); }

void Trace(Platform& platform, std::initializer_list<std::wstring_view> parts) {
  if (!Tracing(platform)) return;
  std::wstring text = L"trace: ";
  for (const std::wstring_view part : parts) text += part;
  DWORD mode = 0;
  const bool console = platform.GetConsoleMode(platform.GetStdHandle(STD_ERROR_HANDLE), &mode);
  WriteErrorLine(platform, console ? text : WithCodes(platform, text));
}

void TraceError(Platform& platform, std::initializer_list<std::wstring_view> parts, DWORD error,
                std::wstring_view subject, std::wstring_view after) {
  if (!Tracing(platform)) return;
  std::wstring what;
  for (const std::wstring_view part : parts) what += part;
  Trace(platform, {what, ErrorText(platform, error, std::wstring(subject)), after});
}

DWORD TraceLastError(Platform& platform, std::initializer_list<std::wstring_view> parts,
                     std::wstring_view subject) {
  const DWORD error = platform.GetLastError();
  TraceError(platform, parts, error, subject);
  return error;
}
