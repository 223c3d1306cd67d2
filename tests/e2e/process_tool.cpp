// Starts, watches and ends processes for the tests of the launcher's job and of the sessions it
// runs in, and reads and types into a console as a person at its window does:
//   process_tool.exe start [--job FLAGS] [--station NAME] [--flags HEX] [--std-handles]
//                          [--set NAME=VALUE]... [--wait-for FILE] [--report FILE]
//                          [--terminate-when FILE] PROGRAM HEX
// runs PROGRAM with the command line whose bytes HEX spells, with the creation flags HEX
// (CREATE_NO_WINDOW, CREATE_NEW_CONSOLE, CREATE_BREAKAWAY_FROM_JOB), waits for it and ends with its
// exit status (255 when it cannot be started). It gets this process's standard handles, by
// inheritance, or with --std-handles in its start-up record, as a service or a scheduled task that
// pipes its output passes them. With --job, this process first joins a job with the limit flags
// FLAGS (hex; 0 neither ends its processes nor lets them break away), so that the program starts in
// it. With --station, the program starts on the desktop Default of a new window station NAME,
// which is not visible, as a service's or a task's run while nobody is logged on. With --set, the
// program's environment has the variable NAME set to VALUE (Wine takes no TEMP or TMP from Linux's
// environment). With --wait-for,
// it starts the program only once FILE holds a line; with --report, it writes to FILE "started PID"
// or "error N" for the start; with --terminate-when, it ends the program with TerminateProcess once
// FILE holds a line (within 60 seconds).
//   process_tool.exe gone PID MS
// ends with 0 when process PID has ended within MS milliseconds (or is no more), 1 while it runs.
//   process_tool.exe end PID
// ends process PID.
//   process_tool.exe sleep MS
// does nothing for MS milliseconds: a program that another leaves running.
//   process_tool.exe screen PID
// writes what the console of process PID shows, as a person sees it: "width N", then each row of
// its screen buffer down to the cursor's, as "row HEX", its UTF-16LE characters in hex.
//   process_tool.exe key PID VK
// presses and releases the key with the virtual-key code VK (hex) in the console of process PID,
// as a person at its window does.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hex_bytes.h"

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "process_tool: %s: error %lu\n", what, GetLastError());
  return 255;
}

bool HoldsALine(const char* file) {
  const HANDLE handle = CreateFileA(file, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, 0, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  char text[256];
  DWORD read = 0;
  const bool line = ReadFile(handle, text, sizeof text, &read, nullptr) &&
                    std::memchr(text, '\n', read) != nullptr;
  CloseHandle(handle);
  return line;
}

// Waits until file holds a line, for 60 seconds at most.
bool WaitForALine(const char* file) {
  for (int waited = 0; !HoldsALine(file); waited += 20) {
    if (waited > 60000) return false;
    Sleep(20);
  }
  return true;
}

void WriteReport(const char* file, const std::string& text) {
  const HANDLE handle = CreateFileA(file, GENERIC_WRITE, FILE_SHARE_READ, nullptr, CREATE_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return;
  DWORD written = 0;
  WriteFile(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  CloseHandle(handle);
}

// Makes the window station name with a desktop Default in it, and answers the desktop's name for
// STARTUPINFO; empty when it cannot.
std::string InvisibleDesktop(const char* name) {
  const std::wstring wide(name, name + std::strlen(name));
  const HWINSTA original = GetProcessWindowStation();
  const HWINSTA station = CreateWindowStationW(wide.c_str(), 0, WINSTA_ALL_ACCESS, nullptr);
  if (station == nullptr || !SetProcessWindowStation(station)) return "";
  const HDESK desktop = CreateDesktopW(L"Default", nullptr, nullptr, 0, GENERIC_ALL, nullptr);
  SetProcessWindowStation(original);
  return desktop != nullptr ? std::string(name) + "\\Default" : "";
}

int Start(int count, char** arguments) {
  const char* jobFlags = nullptr;
  const char* station = nullptr;
  bool standardHandles = false;
  DWORD flags = 0;
  const char* waitFor = nullptr;
  const char* report = nullptr;
  const char* terminateWhen = nullptr;
  int at = 0;
  for (; at + 2 < count; ++at) {
    if (std::strcmp(arguments[at], "--job") == 0) {
      jobFlags = arguments[++at];
    } else if (std::strcmp(arguments[at], "--station") == 0) {
      station = arguments[++at];
    } else if (std::strcmp(arguments[at], "--flags") == 0) {
      flags = std::strtoul(arguments[++at], nullptr, 16);
    } else if (std::strcmp(arguments[at], "--std-handles") == 0) {
      standardHandles = true;
    } else if (std::strcmp(arguments[at], "--wait-for") == 0) {
      waitFor = arguments[++at];
    } else if (std::strcmp(arguments[at], "--report") == 0) {
      report = arguments[++at];
    } else if (std::strcmp(arguments[at], "--set") == 0) {
      std::string variable = arguments[++at];
      const std::size_t equals = variable.find('=');
      if (equals == std::string::npos ||
          !SetEnvironmentVariableA(variable.substr(0, equals).c_str(),
                                   variable.c_str() + equals + 1)) {
        return Fail("cannot set the variable");
      }
    } else if (std::strcmp(arguments[at], "--terminate-when") == 0) {
      terminateWhen = arguments[++at];
    } else {
      break;
    }
  }
  if (at + 2 != count) {
    std::fputs("usage: process_tool start [--job FLAGS] [--station NAME] [--flags HEX] "
               "[--std-handles] [--set NAME=VALUE]... [--wait-for FILE] [--report FILE] "
               "[--terminate-when FILE] PROGRAM HEX\n", stderr);
    return 255;
  }
  if (jobFlags != nullptr) {
    const HANDLE outer = CreateJobObjectW(nullptr, nullptr);
    if (outer == nullptr) return Fail("cannot make a job");
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = std::strtoul(jobFlags, nullptr, 16);
    if (!SetInformationJobObject(outer, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
      return Fail("cannot set the job's limits");
    }
    if (!AssignProcessToJobObject(outer, GetCurrentProcess())) return Fail("cannot join the job");
  }
  std::string commandLine = Bytes(arguments[at + 1]);
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  std::string desktop;
  if (station != nullptr) {
    desktop = InvisibleDesktop(station);
    if (desktop.empty()) return Fail("cannot make the window station");
    startup.lpDesktop = &desktop[0];
  }
  if (standardHandles) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  if (waitFor != nullptr && !WaitForALine(waitFor)) return Fail("nothing to wait for");
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(arguments[at], &commandLine[0], nullptr, nullptr, TRUE, flags, nullptr,
                      nullptr, &startup, &process)) {
    const DWORD error = GetLastError();
    if (report != nullptr) WriteReport(report, "error " + std::to_string(error) + "\n");
    SetLastError(error);
    return Fail("cannot start the program");
  }
  if (report != nullptr) {
    WriteReport(report, "started " + std::to_string(process.dwProcessId) + "\n");
  }
  if (terminateWhen != nullptr) {
    for (int waited = 0; !HoldsALine(terminateWhen); waited += 20) {
      if (waited > 60000) return Fail("nothing to wait for");
      if (WaitForSingleObject(process.hProcess, 20) == WAIT_OBJECT_0) break;
    }
    if (!TerminateProcess(process.hProcess, 9)) return Fail("cannot end the program");
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  return static_cast<int>(status);
}

}  // namespace

// Takes this process to the console of process pid, its standard output staying where it was.
HANDLE OpenConsoleOf(const char* pid, const char* name) {
  FreeConsole();
  if (!AttachConsole(std::strtoul(pid, nullptr, 10))) return INVALID_HANDLE_VALUE;
  return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                     nullptr, OPEN_EXISTING, 0, nullptr);
}

int Screen(const char* pid) {
  const HANDLE screen = OpenConsoleOf(pid, "CONOUT$");
  CONSOLE_SCREEN_BUFFER_INFO buffer;
  if (screen == INVALID_HANDLE_VALUE || !GetConsoleScreenBufferInfo(screen, &buffer)) {
    return Fail("cannot read the console");
  }
  std::printf("width %d\n", buffer.dwSize.X);
  for (SHORT row = 0; row <= buffer.dwCursorPosition.Y; ++row) {
    std::wstring text(static_cast<std::size_t>(buffer.dwSize.X), L' ');
    DWORD read = 0;
    if (!ReadConsoleOutputCharacterW(screen, text.data(), buffer.dwSize.X, COORD{0, row}, &read)) {
      return Fail("cannot read a row");
    }
    std::printf("row ");
    for (DWORD at = 0; at < read; ++at) {
      std::printf("%02x%02x", text[at] & 0xFF, (text[at] >> 8) & 0xFF);
    }
    std::printf("\n");
  }
  return 0;
}

int Key(const char* pid, const char* key) {
  const HANDLE input = OpenConsoleOf(pid, "CONIN$");
  if (input == INVALID_HANDLE_VALUE) return Fail("cannot reach the console");
  INPUT_RECORD press[2] = {};
  for (int at = 0; at < 2; ++at) {
    press[at].EventType = KEY_EVENT;
    press[at].Event.KeyEvent.bKeyDown = at == 0;
    press[at].Event.KeyEvent.wRepeatCount = 1;
    press[at].Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>(std::strtoul(key, nullptr, 16));
  }
  DWORD written = 0;
  return WriteConsoleInputW(input, press, 2, &written) && written == 2 ? 0
                                                                       : Fail("cannot press it");
}

int main(int argc, char** argv) {
  if (argc >= 2 && std::strcmp(argv[1], "start") == 0) return Start(argc - 2, argv + 2);
  if (argc == 4 && std::strcmp(argv[1], "gone") == 0) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, std::strtoul(argv[2], nullptr, 10));
    if (process == nullptr) return 0;
    const DWORD waited = WaitForSingleObject(process, std::strtoul(argv[3], nullptr, 10));
    return waited == WAIT_OBJECT_0 ? 0 : 1;
  }
  if (argc == 3 && std::strcmp(argv[1], "end") == 0) {
    const HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, std::strtoul(argv[2], nullptr, 10));
    return process != nullptr && TerminateProcess(process, 9) ? 0 : Fail("cannot end it");
  }
  if (argc == 3 && std::strcmp(argv[1], "sleep") == 0) {
    Sleep(std::strtoul(argv[2], nullptr, 10));
    return 0;
  }
  if (argc == 3 && std::strcmp(argv[1], "screen") == 0) return Screen(argv[2]);
  if (argc == 4 && std::strcmp(argv[1], "key") == 0) return Key(argv[2], argv[3]);
  std::fputs("usage: process_tool start ... | gone PID MS | end PID | sleep MS | screen PID | "
             "key PID VK\n", stderr);
  return 255;
}
