#include "platform/error_report.h"

#include "platform/text.h"

namespace {

// The first buffer for a message; a longer one is fetched again into a buffer twice the size, up to
// the longest that FormatMessageW writes, 64 KiB.
constexpr DWORD MessageBufferSize = 512;
constexpr DWORD LongestMessage = 32768;

// A system message may have inserts up to %99; each gets the subject.
constexpr int InsertCount = 99;

// Windows' description of the error in the language given (0 for its default), without the line
// break it ends in; empty when it has none.
std::wstring DescriptionOf(Platform& platform, DWORD error, const std::wstring& subject,
                           DWORD language) {
  DWORD_PTR inserts[InsertCount];
  for (DWORD_PTR& insert : inserts) insert = reinterpret_cast<DWORD_PTR>(subject.c_str());
  std::wstring buffer;
  DWORD length = 0;
  // FormatMessageW answers 0 for a buffer too small, and does not say what size would do.
  for (DWORD size = MessageBufferSize; size <= LongestMessage; size *= 2) {
    buffer.resize(size);
    length = platform.FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_ARGUMENT_ARRAY,
                                     nullptr, error, language, buffer.data(), size,
                                     reinterpret_cast<va_list*>(inserts));
    if (length != 0 || platform.GetLastError() != ERROR_INSUFFICIENT_BUFFER) break;
  }
  // System messages end in a line break, which the report puts in a place of its own.
  while (length > 0 && buffer[length - 1] <= L' ') --length;
  buffer.resize(length);
  return buffer;
}

}  // namespace

std::wstring ErrorText(Platform& platform, DWORD error, const std::wstring& subject) {
  const std::wstring description = DescriptionOf(platform, error, subject, 0);
  const std::wstring code = L"(error " + DecimalText(error) + L")";
  return description.empty() ? code : description + L" " + code;
}

std::wstring ErrorWordsOf(Platform& platform, DWORD error, const std::wstring& subject,
                          const Speech& speech) {
  std::wstring description = DescriptionOf(platform, error, subject, speech.language);
  // Where Windows lacks the language (on Windows, a language pack that is not installed), its
  // default may be a script that the code page lacks: the code alone is then the readable part.
  if (description.empty()) {
    description = DescriptionOf(platform, error, subject, 0);
    if (!CodePageHolds(platform, speech.codePage, description)) description.clear();
  }
  const std::wstring code = Filled(SentenceOf(platform, Word::ErrorCode, speech.language),
                                   {{L"code", DecimalText(error)}});
  return description.empty() ? code : description + L" " + code;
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
