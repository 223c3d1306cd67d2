#include "launcher/launcher_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/runtime.h"
#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

// A platform on which C:\work\demo.bas was dropped onto C:\bin\TolvaneLauncher.exe, started in C:\start.
FakePlatform Dropped(const std::string& commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas)") {
  FakePlatform platform;
  platform.commandLine = commandLine;
  platform.fullPaths[R"(C:\work\demo.bas)"] = R"(C:\work\demo.bas)";
  platform.folders = {R"(C:\work\)"};
  return platform;
}

DWORD Launch(FakePlatform& platform) { return RunWithRuntime(platform, LauncherMain); }

std::size_t PositionOf(const FakePlatform& platform, const std::string& prefix) {
  const auto found = std::find_if(platform.calls.begin(), platform.calls.end(),
                                  [&](const std::string& call) { return call.rfind(prefix, 0) == 0; });
  return static_cast<std::size_t>(found - platform.calls.begin());
}

TEST(LauncherMainTest, ADroppedFileRunsTheInterpreterInItsFolder) {
  FakePlatform platform = Dropped();
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{
                R"(SetConsoleTitleA("Win32 Tolvane"))",
                "GetCommandLineA()",
                "GetCurrentDirectoryA(1024)",
                "GetStdHandle(STD_OUTPUT_HANDLE)",
                "GetFileType(stdout)",
                R"(WriteFile(stdout, "C:\start\r\n"))",
                R"(WriteFile(stdout, "\r\n"))",
                R"(GetFullPathNameA("C:\work\demo.bas", 1024))",
                "GetCPInfo(0)",
                R"(SetCurrentDirectoryA("C:\work\"))",
                "GetCurrentDirectoryA(1024)",
                R"(WriteFile(stdout, "C:\work\r\n"))",
                R"(WriteFile(stdout, "\r\n"))",
                R"(WriteFile(stdout, "C:\work\demo.bas\r\n"))",
                R"(WriteFile(stdout, "\r\n"))",
                "GetCPInfo(0)",
                "GetModuleFileNameA(NULL, 1024)",
                R"(GetEnvironmentVariableA("PATH", 1024))",
                R"(GetFileAttributesA("C:\bin\Tolvane.exe"))",
                "SetConsoleCtrlHandler(handler, TRUE)",
                R"(CreateProcessA("C:\bin\Tolvane.exe", "Tolvane.exe "C:\work\demo.bas"", )"
                R"(inheritable, inheritable, TRUE, 0x20, NULL, NULL, default startup))",
                "WaitForSingleObject(process, 100)",
                "GetExitCodeProcess(process)",
                "CloseHandle(process)",
                "CloseHandle(thread)",
            }));
  EXPECT_EQ(platform.standardError, "");
}

TEST(LauncherMainTest, TheLinesReachAFileOrPipeBeforeTheInterpreterStarts) {
  FakePlatform platform = Dropped();
  platform.standardOutputType = FILE_TYPE_PIPE;
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput, "C:\\start\r\n\r\nC:\\work\r\n\r\nC:\\work\\demo.bas\r\n\r\n");
  EXPECT_EQ(platform.CallsTo({"WriteFile"}).size(), 1u);
  EXPECT_LT(PositionOf(platform, "WriteFile"), PositionOf(platform, "CreateProcessA"));
}

struct UsageCase {
  const char* what;
  const char* commandLine;
};

const UsageCase UsageCases[] = {
    {"no parameter", "TolvaneLauncher.exe"},
    {"two files", R"(TolvaneLauncher.exe C:\a.bas C:\b.bas)"},
    {"a pair of quotes only", R"(TolvaneLauncher.exe "")"},
};

class UsageTest : public testing::TestWithParam<UsageCase> {};

TEST_P(UsageTest, ShowsTheUsageNoticeAndNothingElse) {
  FakePlatform platform = Dropped(GetParam().commandLine);
  platform.standardOutputMissing = true;  // not needed on this path
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.calls,
            (std::vector<std::string>{
                R"(SetConsoleTitleA("Win32 Tolvane"))",
                "GetCommandLineA()",
                "MessageBoxA(NULL, \"    Drop your basic program    \\r"
                "    onto the icon to run it    \\r"
                "    with Tolvane    \", \"Information\", 0x40)",
            }));
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageTest, testing::ValuesIn(UsageCases), CaseName<UsageCase>);

struct ParameterCase {
  const char* what;
  const char* commandLine;
  const char* parameter;
  const char* fullPath;
  const char* folder;
  const char* expectedOutput;
  const char* expectedCommandLine;
};

const ParameterCase ParameterCases[] = {
    {"relative path", R"(TolvaneLauncher.exe sub\demo.bas)", R"(sub\demo.bas)",
     R"(C:\start\sub\demo.bas)",
     R"(C:\start\sub\)", "C:\\start\r\n\r\nC:\\start\\sub\r\n\r\nsub\\demo.bas\r\n\r\n",
     R"("Tolvane.exe "sub\demo.bas"")"},
    {"path with spaces", R"(TolvaneLauncher.exe "C:\my files\demo.bas")",
     R"(C:\my files\demo.bas)", R"(C:\my files\demo.bas)",
     R"(C:\my files\)", "C:\\start\r\n\r\nC:\\my files\r\n\r\nC:\\my files\\demo.bas\r\n\r\n",
     R"("Tolvane.exe "C:\my files\demo.bas"")"},
    {"folder that does not exist", R"(TolvaneLauncher.exe C:\nowhere\demo.bas)",
     R"(C:\nowhere\demo.bas)", R"(C:\nowhere\demo.bas)", R"(C:\elsewhere\)",
     "C:\\start\r\n\r\nC:\\start\r\n\r\nC:\\nowhere\\demo.bas\r\n\r\n",
     R"("Tolvane.exe "C:\nowhere\demo.bas"")"},
};

class ParameterTest : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterTest, EchoesAndPassesTheParameterUnchanged) {
  const ParameterCase& c = GetParam();
  FakePlatform platform = Dropped(c.commandLine);
  platform.fullPaths = {{c.parameter, c.fullPath}};
  platform.folders = {c.folder};
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput, c.expectedOutput);
  const std::vector<std::string> create = platform.CallsTo({"CreateProcessA"});
  ASSERT_EQ(create.size(), 1u);
  EXPECT_NE(create[0].find(c.expectedCommandLine), std::string::npos) << create[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterTest, testing::ValuesIn(ParameterCases),
                         CaseName<ParameterCase>);

TEST(LauncherMainTest, PathsLongerThanMaxPathAndThanTheFirstBufferGoThroughWhole) {
  for (const std::size_t length : {300u, 1500u}) {
    SCOPED_TRACE(length);
    const std::string folder = "C:\\" + std::string(length, 'f') + "\\";
    const std::string file = folder + "demo.bas";
    FakePlatform platform = Dropped("TolvaneLauncher.exe \"" + file + "\"");
    platform.fullPaths = {{file, file}};
    platform.folders = {folder};
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(platform.standardOutput, "C:\\start\r\n\r\n" +
                                           folder.substr(0, folder.size() - 1) + "\r\n\r\n" +
                                           file + "\r\n\r\n");
    const std::vector<std::string> create = platform.CallsTo({"CreateProcessA"});
    ASSERT_EQ(create.size(), 1u);
    EXPECT_NE(create[0].find("\"Tolvane.exe \"" + file + "\"\""), std::string::npos);
  }
}

TEST(LauncherMainTest, TheInterpretersExitStatusIsNotTheLaunchers) {
  FakePlatform platform = Dropped();
  platform.childExitCode = 3;
  EXPECT_EQ(Launch(platform), 0u);
}

TEST(LauncherMainTest, AFailedStartIsReportedAfterTheLines) {
  for (const DWORD processesOnConsole : {0u, 1u, 2u}) {
    SCOPED_TRACE(processesOnConsole);
    FakePlatform platform = Dropped();
    platform.files.clear();
    platform.consoleProcessCount = processesOnConsole;
    EXPECT_EQ(Launch(platform), ExitStatusStartFailed);
    EXPECT_EQ(platform.standardOutput,
              "C:\\start\r\n\r\nC:\\work\r\n\r\nC:\\work\\demo.bas\r\n\r\n");
    const std::string reason =
        "Cannot start Tolvane.exe: The system cannot find the file specified. (error 2)";
    EXPECT_EQ(platform.standardError, reason + "\r\n");
    // Only a launcher alone on its console, which closes with it, shows the reason in a box too.
    const std::vector<std::string> boxes = platform.CallsTo({"MessageBoxA"});
    if (processesOnConsole == 1) {
      EXPECT_EQ(boxes, (std::vector<std::string>{"MessageBoxA(NULL, " + Quoted(reason) +
                                                 ", \"Win32 Tolvane\", 0x30)"}));
    } else {
      EXPECT_TRUE(boxes.empty());
    }
    EXPECT_TRUE(platform.CallsTo({"CreateProcessA"}).empty());
  }
}

TEST(LauncherMainTest, AnInterpreterThatWillNotStartGivesThePlatformsReason) {
  FakePlatform platform = Dropped();
  platform.createProcessError = ERROR_INVALID_HANDLE;
  EXPECT_EQ(Launch(platform), ExitStatusStartFailed);
  EXPECT_EQ(platform.standardError, "Cannot start Tolvane.exe: The handle is invalid. (error 6)\r\n");
}

struct BrokenOutputCase {
  const char* what;
  bool missing;
  DWORD type;
  DWORD writeError;
  const char* expectedReport;
};

const BrokenOutputCase BrokenOutputCases[] = {
    {"missing", true, FILE_TYPE_CHAR, ERROR_SUCCESS,
     "Cannot write to standard output: The handle is invalid. (error 6)\r\n"},
    {"type unknown", false, FILE_TYPE_UNKNOWN, ERROR_SUCCESS,
     "Cannot write to standard output: The handle is invalid. (error 6)\r\n"},
    {"full device", false, FILE_TYPE_CHAR, ERROR_DISK_FULL,
     "Cannot write to standard output: There is not enough space on the disk. (error 112)\r\n"},
    {"file that fails when the lines go out", false, FILE_TYPE_DISK, ERROR_INVALID_HANDLE,
     "Cannot write to standard output: The handle is invalid. (error 6)\r\n"},
    {"error without a message", false, FILE_TYPE_PIPE, 232,
     "Cannot write to standard output: (error 232)\r\n"},
};

class BrokenOutputTest : public testing::TestWithParam<BrokenOutputCase> {};

TEST_P(BrokenOutputTest, StopsTheLaunchBeforeTheInterpreterStarts) {
  const BrokenOutputCase& c = GetParam();
  FakePlatform platform = Dropped();
  platform.standardOutputMissing = c.missing;
  platform.standardOutputType = c.type;
  platform.standardOutputError = c.writeError;
  EXPECT_EQ(Launch(platform), ExitStatusOutputFailed);
  EXPECT_EQ(platform.standardError, c.expectedReport);
  EXPECT_TRUE(platform.CallsTo({"CreateProcessA"}).empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenOutputTest, testing::ValuesIn(BrokenOutputCases),
                         CaseName<BrokenOutputCase>);

}  // namespace
