// Checked line output to standard output.
#pragma once

#include <string>
#include <string_view>

#include "platform/output_buffer.h"
#include "platform/platform.h"

// Raised when standard output cannot be written. Nothing in the launcher catches it: it ends the launch
// (see RunWithRuntime).
struct OutputError {
  DWORD error;
};

class StandardOutput {
 public:
  explicit StandardOutput(Platform& platform) : platform_(platform) {}

  // Writes text and CR LF: at once to a console or other character device, otherwise through an
  // OutputBuffer. A console is given the characters, which it shows as they are; anything else gets
  // their bytes in the code page, a question mark for each character that it lacks. Throws
  // OutputError when standard output is missing, of no type the platform can tell, or refuses the
  // text.
  void WriteLine(std::wstring_view text);

  // Writes out what the buffer holds.
  void Flush();

 private:
  void Open();
  void Write(const std::string& bytes);
  void WriteCharacters(const std::wstring& text);

  Platform& platform_;
  HANDLE handle_ = nullptr;
  bool opened_ = false;
  bool immediate_ = false;
  bool console_ = false;
  OutputBuffer buffer_;
};
