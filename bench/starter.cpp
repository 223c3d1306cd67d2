// Starts the contenders of the benchmark as the shell would and times them, inside Wine, so that
// Wine's own start-up of the starter is not counted:
//   starter.exe launch PLAN ROUNDS OUTPUT
//     every round starts each contender once, in turn, and writes a line "NAME WALL_US END_US":
//     the time from CreateProcessA to the end of the wait, and from the interpreter's last act (the
//     counter value it wrote to the file that STANDIN_END_STAMP names, a variable the contenders
//     inherit from the starter) to the end of the wait
//   starter.exe wait PLAN ROUNDS OUTPUT
//     the same, for contenders whose interpreter runs for more than 4 s: "NAME PEAK_BYTES", the
//     contender's peak working set 4 s in (its processor time is measured from outside Wine,
//     which counts it only in 10 ms ticks)
// PLAN holds one contender a line: NAME, a tab, the folder to start in, a tab, the command line.
#include <windows.h>
#include <psapi.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Contender {
  std::string name, folder, commandLine;
};

std::vector<Contender> ReadPlan(const char* path) {
  std::vector<Contender> plan;
  std::ifstream file(path);
  for (std::string line; std::getline(file, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::size_t first = line.find('\t'), second = line.find('\t', first + 1);
    if (second == std::string::npos) continue;
    plan.push_back({line.substr(0, first), line.substr(first + 1, second - first - 1),
                    line.substr(second + 1)});
  }
  return plan;
}

double Microseconds(LONGLONG ticks) {
  static const LONGLONG frequency = [] {
    LARGE_INTEGER value;
    QueryPerformanceFrequency(&value);
    return value.QuadPart;
  }();
  return 1e6 * static_cast<double>(ticks) / static_cast<double>(frequency);
}

LONGLONG Now() {
  LARGE_INTEGER value;
  QueryPerformanceCounter(&value);
  return value.QuadPart;
}

// A measure that cannot be taken ends the run: a table with a hole in it would mislead.
[[noreturn]] void Fail(const std::string& what) {
  std::fprintf(stderr, "starter: %s: error %lu\n", what.c_str(), GetLastError());
  ExitProcess(1);
}

PROCESS_INFORMATION Start(Contender& contender) {
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessA(nullptr, contender.commandLine.data(), nullptr, nullptr, TRUE, 0, nullptr,
                      contender.folder.c_str(), &startup, &process)) {
    Fail("cannot start " + contender.name);
  }
  return process;
}

void Close(const PROCESS_INFORMATION& process) {
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

// The performance counter's value that the interpreter wrote as its last act.
LONGLONG InterpretersEnd() {
  static const char* const path = std::getenv("STANDIN_END_STAMP");
  if (path == nullptr) Fail("STANDIN_END_STAMP is not set");
  std::ifstream file(path);
  LONGLONG stamp = 0;
  if (!(file >> stamp)) Fail(std::string("no time stamp in ") + path);
  return stamp;
}

std::string TimeLaunch(Contender& contender) {
  const LONGLONG began = Now();
  const PROCESS_INFORMATION process = Start(contender);
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) Fail("WaitForSingleObject");
  const LONGLONG ended = Now();
  Close(process);
  std::ostringstream line;
  line << Microseconds(ended - began) << ' ' << Microseconds(ended - InterpretersEnd());
  return line.str();
}

std::string CostOfWaiting(Contender& contender) {
  const PROCESS_INFORMATION process = Start(contender);
  Sleep(4000);
  PROCESS_MEMORY_COUNTERS memory{};
  memory.cb = sizeof memory;
  if (!K32GetProcessMemoryInfo(process.hProcess, &memory, sizeof memory)) {
    Fail("K32GetProcessMemoryInfo");
  }
  if (WaitForSingleObject(process.hProcess, INFINITE) != WAIT_OBJECT_0) Fail("WaitForSingleObject");
  Close(process);
  return std::to_string(memory.PeakWorkingSetSize);
}

}  // namespace

int main(int argc, char** argv) {
  const std::string mode = argc > 1 ? argv[1] : "";
  if (argc != 5 || (mode != "launch" && mode != "wait")) {
    std::fputs("usage: starter launch|wait PLAN ROUNDS OUTPUT\n", stderr);
    return 2;
  }
  std::vector<Contender> plan = ReadPlan(argv[2]);
  const int rounds = std::atoi(argv[3]);
  std::ofstream output(argv[4]);
  for (int round = 0; round < rounds; ++round) {
    for (Contender& contender : plan) {
      const std::string result =
          mode == "launch" ? TimeLaunch(contender) : CostOfWaiting(contender);
      output << contender.name << ' ' << result << '\n';
    }
  }
  return 0;
}
