#include "platform/standard_output.h"

#include "platform/text.h"

void StandardOutput::WriteLine(std::wstring_view text) {
  if (!opened_) Open();
  if (console_) {
    WriteCharacters(std::wstring(text) + L"\r\n");
    return;
  }
  const std::string line = ReadableAnsiOf(platform_, text) + "\r\n";
  if (immediate_) {
    Write(line);
    return;
  }
  for (const std::string& block : buffer_.Add(line)) Write(block);
}

void StandardOutput::Flush() {
  if (!opened_) return;
  const std::string held = buffer_.TakeAll();
  if (!held.empty()) Write(held);
}

// Standard output is looked at when the first line is written, so that a launch that writes nothing
// does not depend on it.
void StandardOutput::Open() {
  handle_ = platform_.GetStdHandle(STD_OUTPUT_HANDLE);
  if (handle_ == nullptr || handle_ == INVALID_HANDLE_VALUE) throw OutputError{ERROR_INVALID_HANDLE};
  const DWORD type = platform_.GetFileType(handle_);
  if (type == FILE_TYPE_UNKNOWN) throw OutputError{ERROR_INVALID_HANDLE};
  immediate_ = type == FILE_TYPE_CHAR;
  DWORD mode = 0;
  console_ = immediate_ && platform_.GetConsoleMode(handle_, &mode);
  opened_ = true;
}

void StandardOutput::Write(const std::string& bytes) {
  DWORD written = 0;
  if (!platform_.WriteFile(handle_, bytes.data(), static_cast<DWORD>(bytes.size()), &written,
                           nullptr)) {
    throw OutputError{platform_.GetLastError()};
  }
  if (written != bytes.size()) throw OutputError{ERROR_WRITE_FAULT};
}

void StandardOutput::WriteCharacters(const std::wstring& text) {
  DWORD written = 0;
  if (!platform_.WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written,
                               nullptr)) {
    throw OutputError{platform_.GetLastError()};
  }
  if (written != text.size()) throw OutputError{ERROR_WRITE_FAULT};
}
