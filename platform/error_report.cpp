#include "platform/error_report.h"

namespace {

constexpr DWORD MessageBufferSize = 512;

}  // namespace

std::string ErrorText(Platform& platform, DWORD error) {
  char buffer[MessageBufferSize];
  DWORD length = platform.FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                                         nullptr, error, 0, buffer, MessageBufferSize, nullptr);
  // System messages end in a line break, which the report puts in a place of its own.
  while (length > 0 && static_cast<unsigned char>(buffer[length - 1]) <= ' ') --length;
  const std::string code = "(error " + std::to_string(error) + ")";
  return length == 0 ? code : std::string(buffer, length) + " " + code;
}

void WriteErrorLine(Platform& platform, const std::string& text) {
  const std::string line = text + "\r\n";
  DWORD written = 0;
  // When standard error fails too there is nowhere left to report it; the exit status still tells.
  platform.WriteFile(platform.GetStdHandle(STD_ERROR_HANDLE), line.data(),
                     static_cast<DWORD>(line.size()), &written, nullptr);
}
