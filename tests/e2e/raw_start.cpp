// Starts a program with an exact command line, which a Unix shell cannot give it through Wine:
//   raw_start.exe PROGRAM HEX
// runs PROGRAM with the command line whose bytes HEX spells, through CreateProcessA, and
//   raw_start.exe -w PROGRAM_HEX HEX
// runs the program whose path PROGRAM_HEX spells with the command line HEX spells, both in UTF-16LE,
// through CreateProcessW, as the shell starts a program. Either way the program runs in this console,
// with this process's standard handles; raw_start waits for it and ends with its exit status (255
// when it cannot be started).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "hex_bytes.h"

namespace {

std::wstring Units(const char* hex) {
  const std::string bytes = Bytes(hex);
  std::wstring units(bytes.size() / 2, L'\0');
  std::memcpy(&units[0], bytes.data(), units.size() * 2);
  return units;
}

}  // namespace

int main(int argc, char** argv) {
  const bool wide = argc == 4 && std::strcmp(argv[1], "-w") == 0;
  if (argc != 3 && !wide) {
    std::fputs("usage: raw_start PROGRAM HEX | raw_start -w PROGRAM_HEX HEX\n", stderr);
    return 255;
  }
  PROCESS_INFORMATION process{};
  BOOL started;
  if (wide) {
    const std::wstring program = Units(argv[2]);
    std::wstring commandLine = Units(argv[3]);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    started = CreateProcessW(program.c_str(), &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr,
                             nullptr, &startup, &process);
  } else {
    std::string commandLine = Bytes(argv[2]);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    started = CreateProcessA(argv[1], &commandLine[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &process);
  }
  if (!started) {
    std::fprintf(stderr, "raw_start: cannot start the program: error %lu\n", GetLastError());
    return 255;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(status);
}
