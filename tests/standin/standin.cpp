// A stand-in for the Tolvane interpreter, built as Tolvane.exe for the tests and the demo. It reports
// which file it is, whether it is a 32-bit or a 64-bit program, and what it was started with, one "key: value" line each, then shows the program
// file, and ends as its own environment variables say:
//   STANDIN_SHOW_VARIABLE  the name of one more environment variable to report
//   STANDIN_DELAY_MS       how long to run before ending, in milliseconds
//   STANDIN_IGNORE_CTRL_C  when set, Ctrl+C and Ctrl+Break do not end it
//   STANDIN_EXIT_STATUS    the exit status to end with (0 when unset)
//   STANDIN_CRASH          when set, it ends instead by writing through a null pointer
//   STANDIN_END_STAMP      a file that receives, as the last act, the performance counter's value
//   STANDIN_TRACE          a file that receives the report too, for tests whose standard output is broken
//   STANDIN_START          a command line of a program to start and leave running, given none of its
//                          handles, so that it holds no caller's pipe open
//   STANDIN_PROCESS_IDS    a file that receives, once the program is started, its own process ID and
//                          then the started program's, a line each
#include <windows.h>

#include <cstdlib>
#include <string>

namespace {

std::string Variable(const char* name) {
  char value[4096];
  const DWORD length = GetEnvironmentVariableA(name, value, sizeof value);
  return length < sizeof value ? std::string(value, length) : std::string();
}

// The argument after the program's own name, without its enclosing quotes.
std::string ProgramFileArgument(const char* commandLine) {
  const char* at = commandLine;
  const bool quoted = *at == '"';
  if (quoted) ++at;
  while (*at != '\0' && (quoted ? *at != '"' : *at != ' ')) ++at;
  if (quoted && *at == '"') ++at;
  while (*at == ' ') ++at;
  std::string argument(at);
  if (argument.size() >= 2 && argument.front() == '"' && argument.back() == '"') {
    argument = argument.substr(1, argument.size() - 2);
  }
  return argument;
}

std::string ProgramFileText(const std::string& path) {
  const HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return "cannot open: " + path + "\r\n";
  std::string text = "program file: " + path + "\r\n";
  char block[4096];
  DWORD read = 0;
  while (ReadFile(file, block, sizeof block, &read, nullptr) && read > 0) text.append(block, read);
  CloseHandle(file);
  return text;
}

BOOL WINAPI IgnoreInterrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT;
}

void WriteTo(HANDLE handle, const std::string& text) {
  DWORD written = 0;
  WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
}

// Starts commandLine, when given, and writes the process IDs to idsFile, when given.
void StartAndLeaveRunning(std::string commandLine, const std::string& idsFile) {
  std::string ids = std::to_string(GetCurrentProcessId()) + "\r\n";
  if (!commandLine.empty()) {
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (CreateProcessA(nullptr, &commandLine[0], nullptr, nullptr, FALSE, DETACHED_PROCESS, nullptr,
                       nullptr, &startup, &process)) {
      ids += std::to_string(process.dwProcessId) + "\r\n";
      CloseHandle(process.hProcess);
      CloseHandle(process.hThread);
    }
  }
  if (idsFile.empty()) return;
  const HANDLE file = CreateFileA(idsFile.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                  CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return;
  WriteTo(file, ids);
  CloseHandle(file);
}

// Standard output as the launcher writes it: a console gets the characters, in UTF-16, since it
// reads bytes in its own code page, not the system's, and would show the ü of Jürgen as another
// character; a file or pipe gets the bytes in the system's code page.
void WriteOutput(const std::string& text) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (!GetConsoleMode(output, &mode)) {
    WriteTo(output, text);
    return;
  }
  const int length = static_cast<int>(text.size());
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  wide.resize(static_cast<std::size_t>(
      MultiByteToWideChar(CP_ACP, 0, text.data(), length, wide.data(), length)));
  DWORD written = 0;
  WriteConsoleW(output, wide.data(), static_cast<DWORD>(wide.size()), &written, nullptr);
}

}  // namespace

int main() {
  if (!Variable("STANDIN_IGNORE_CTRL_C").empty()) SetConsoleCtrlHandler(IgnoreInterrupt, TRUE);
  // Opened now, so that the time stamp at the end costs only the write.
  const std::string endStamp = Variable("STANDIN_END_STAMP");
  const HANDLE endStampFile =
      endStamp.empty() ? INVALID_HANDLE_VALUE
                       : CreateFileA(endStamp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                     FILE_ATTRIBUTE_NORMAL, nullptr);
  const char* commandLine = GetCommandLineA();
  // Its own file in the code page with a question mark for what it lacks, never a look-alike, which
  // would name another file.
  WCHAR wideSelf[MAX_PATH] = L"";
  GetModuleFileNameW(nullptr, wideSelf, MAX_PATH);
  char self[4 * MAX_PATH] = "";
  WideCharToMultiByte(CP_ACP, WC_NO_BEST_FIT_CHARS, wideSelf, -1, self, sizeof self, nullptr, nullptr);
  char folder[MAX_PATH] = "";
  GetCurrentDirectoryA(sizeof folder, folder);
  char title[1024] = "";
  GetConsoleTitleA(title, sizeof title);

  std::string report = std::string("stand-in file: ") + self + "\r\n";
  report += sizeof(void*) == 8 ? "stand-in build: 64-bit\r\n" : "stand-in build: 32-bit\r\n";
  report += std::string("command line: ") + commandLine + "\r\n";
  report += std::string("working folder: ") + folder + "\r\n";
  report += std::string("console title: ") + title + "\r\n";
  const std::string shown = Variable("STANDIN_SHOW_VARIABLE");
  if (!shown.empty()) report += shown + ": " + Variable(shown.c_str()) + "\r\n";
  report += ProgramFileText(ProgramFileArgument(commandLine));

  const std::string trace = Variable("STANDIN_TRACE");
  if (!trace.empty()) {
    const HANDLE file = CreateFileA(trace.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
      WriteTo(file, report);
      CloseHandle(file);
    }
  }
  WriteOutput(report);
  StartAndLeaveRunning(Variable("STANDIN_START"), Variable("STANDIN_PROCESS_IDS"));

  Sleep(std::strtoul(Variable("STANDIN_DELAY_MS").c_str(), nullptr, 10));
  if (!Variable("STANDIN_CRASH").empty()) {
    // Through a volatile pointer, so that the compiler emits the write as it stands.
    volatile int* volatile nowhere = nullptr;
    *nowhere = 0;
  }
  const int status =
      static_cast<int>(std::strtoul(Variable("STANDIN_EXIT_STATUS").c_str(), nullptr, 10));
  if (endStampFile != INVALID_HANDLE_VALUE) {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    WriteTo(endStampFile, std::to_string(now.QuadPart));
  }
  return status;
}
