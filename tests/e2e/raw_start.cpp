// Starts a program with an exact command line, which a Unix shell cannot give it through Wine:
//   raw_start.exe PROGRAM HEX
// runs PROGRAM with the command line whose bytes HEX spells, in this console, with this process's
// standard handles, waits for it and ends with its exit status (255 when it cannot be started).
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <string>

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fputs("usage: raw_start PROGRAM HEX\n", stderr);
    return 255;
  }
  std::string commandLine;
  for (const char* hex = argv[2]; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
    const char pair[3] = {hex[0], hex[1], '\0'};
    commandLine += static_cast<char>(std::strtoul(pair, nullptr, 16));
  }
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(argv[1], commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                      &startup, &process)) {
    std::fprintf(stderr, "raw_start: cannot start %s: error %lu\n", argv[1], GetLastError());
    return 255;
  }
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD status = 255;
  GetExitCodeProcess(process.hProcess, &status);
  CloseHandle(process.hProcess);
  CloseHandle(process.hThread);
  return static_cast<int>(status);
}
