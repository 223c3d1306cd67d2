#include "tests/check/check_output.h"

#include "platform/error_report.h"
#include "platform/text.h"

void Say(const std::wstring& line) {
  const std::wstring text = line + L"\r\n";
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  DWORD written = 0;
  if (GetConsoleMode(output, &mode)) {
    WriteConsoleW(output, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    return;
  }
  const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                       nullptr, 0, nullptr, nullptr);
  std::string bytes(static_cast<std::size_t>(size > 0 ? size : 0), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                      nullptr, nullptr);
  WriteFile(output, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
}

std::wstring ErrorWords(DWORD error) { return ErrorText(WindowsPlatform(), error, L""); }

std::wstring CharactersOf(const std::string& bytes) { return WideOf(WindowsPlatform(), bytes); }
