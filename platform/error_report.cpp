#include "platform/error_report.h"

#include "platform/text.h"

namespace {

constexpr DWORD MessageBufferSize = 512;

// A system message may have inserts up to %99; each gets the subject.
constexpr int InsertCount = 99;

}  // namespace

std::wstring ErrorText(Platform& platform, DWORD error, const std::wstring& subject) {
  DWORD_PTR inserts[InsertCount];
  for (DWORD_PTR& insert : inserts) insert = reinterpret_cast<DWORD_PTR>(subject.c_str());
  WCHAR buffer[MessageBufferSize];
  DWORD length = platform.FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                         nullptr, error, 0, buffer, MessageBufferSize,
                                         reinterpret_cast<va_list*>(inserts));
  // System messages end in a line break, which the report puts in a place of its own.
  while (length > 0 && buffer[length - 1] <= L' ') --length;
  const std::wstring code = L"(error " + DecimalText(error) + L")";
  return length == 0 ? code : std::wstring(buffer, length) + L" " + code;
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
