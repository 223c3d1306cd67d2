#include "platform/error_report.h"

#include "platform/text.h"

namespace {

// The first buffer for a message; a longer one is fetched again into a buffer twice the size, up to
// the longest that FormatMessageW writes, 64 KiB.
constexpr DWORD MessageBufferSize = 512;
constexpr DWORD LongestMessage = 32768;

// A system message may have inserts up to %99; each gets the subject.
constexpr int InsertCount = 99;

}  // namespace

std::wstring ErrorText(Platform& platform, DWORD error, const std::wstring& subject) {
  DWORD_PTR inserts[InsertCount];
  for (DWORD_PTR& insert : inserts) insert = reinterpret_cast<DWORD_PTR>(subject.c_str());
  std::wstring buffer;
  DWORD length = 0;
  // FormatMessageW answers 0 for a buffer too small, and does not say what size would do.
  for (DWORD size = MessageBufferSize; size <= LongestMessage; size *= 2) {
    buffer.resize(size);
    length = platform.FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                     nullptr, error, 0, buffer.data(), size,
                                     reinterpret_cast<va_list*>(inserts));
    if (length != 0 || platform.GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  // System messages end in a line break, which the report puts in a place of its own.
  while (length > 0 && buffer[length - 1] <= L' ') --length;
  const std::wstring code = L"(error " + DecimalText(error) + L")";
  return length == 0 ? code : buffer.substr(0, length) + L" " + code;
}

void WriteErrorLine(Platform& platform, const std::wstring& text) {
  const std::wstring line = text + L"\r\n";
  const HANDLE standardError = platform.GetStdHandle(STD_ERROR_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  // When standard error fails too there is nowhere left to report it; the exit status still tells.
  if (platform.GetConsoleMode(standardError, &mode)) {
    platform.WriteConsoleW(standardError, line.data(), static_cast<DWORD>(line.size()), &written,
                           nullptr);
    return;
  }
  const std::string bytes = ReadableAnsiOf(platform, line);
  platform.WriteFile(standardError, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                     nullptr);
}
