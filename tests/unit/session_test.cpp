// Where the launcher shows a box, or waits for a key: in every kind of session Windows starts it
// in, the usage notice and a refusal are in a box only where a person can answer it, and otherwise
// on standard error at once, and the window stays after a failed program only where a person can
// read it and press a key, so that nothing waits for a box or a key that nobody sees. Windows'
// answers for the sessions that Wine cannot show: a pseudo console's window is hidden and of class
// PseudoConsoleWindow (Windows Terminal as the default terminal); services run in session 0; a
// service's or an unattended task's window station lacks WSF_VISIBLE, even where its console window
// has WS_VISIBLE.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "launcher/launcher_main.h"
#include "platform/runtime.h"
#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

struct SessionCase {
  const char* what;
  DWORD processesOnConsole;
  bool window;
  bool visible;
  const wchar_t* windowClass;
  DWORD session;
  DWORD stationFlags;
  bool usageBox;
  bool refusalBox;
  const char* why;  // the trace's line for the decision
  DWORD boxError = ERROR_SUCCESS;  // a box that Windows will not show
};

const SessionCase SessionCases[] = {
    {"a console window of its own, from the graphical shell", 1, true, true, L"ConsoleWindowClass",
     1, WSF_VISIBLE, true, true, "box: the console's window is on the screen"},
    {"a console shared with a shell", 2, true, true, L"ConsoleWindowClass", 1, WSF_VISIBLE, true,
     false, "box: the console's window is on the screen"},
    {"a pseudo console of Windows Terminal, alone on it", 1, true, false, L"PseudoConsoleWindow", 1,
     WSF_VISIBLE, true, true, "box: the console is a terminal's, which shows it"},
    {"a pseudo console of Windows Terminal, shared with a shell", 2, true, false,
     L"PseudoConsoleWindow", 1, WSF_VISIBLE, true, false,
     "box: the console is a terminal's, which shows it"},
    {"a console window that is not shown, a Unix terminal's under Wine", 1, true, false,
     L"WineConsoleClass", 1, WSF_VISIBLE, false, false,
     "no box: the console's window is not on the screen"},
    {"a console made with CREATE_NO_WINDOW", 1, false, false, L"", 1, WSF_VISIBLE, false, false,
     "no box: the console has no window"},
    {"no console at all", 0, false, false, L"", 1, WSF_VISIBLE, false, false,
     "no box: the console has no window"},
    {"a service in session 0, its console window shown there", 1, true, true,
     L"ConsoleWindowClass", 0, WSF_VISIBLE, false, false,
     "no box: the launcher runs in session 0, where no one sees a window"},
    {"a window station that no one sees, as a task run while nobody is logged on gets", 1, true,
     true, L"ConsoleWindowClass", 2, 0, false, false,
     "no box: the launcher's window station is not the one on the screen"},
    {"a desktop on which Windows will not show a box", 1, true, true, L"ConsoleWindowClass", 1,
     WSF_VISIBLE, false, false, "box: the console's window is on the screen", ERROR_ACCESS_DENIED},
};

class SessionTest : public testing::TestWithParam<SessionCase> {
 protected:
  // A launch with the trace on in this session: its exit status, with its lines on standard error
  // apart from the trace's.
  struct Seen {
    DWORD status;
    std::string errorLines;
    std::vector<std::string> traceLines;
    std::vector<FakePlatform::Box> boxes;
  };

  static Seen Launch(const std::string& commandLine) {
    const SessionCase& c = GetParam();
    FakePlatform platform;
    platform.commandLine = commandLine;
    platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
    platform.consoleProcessCount = c.processesOnConsole;
    platform.consoleWindow = c.window;
    platform.consoleWindowVisible = c.visible;
    platform.consoleWindowClass = c.windowClass;
    platform.sessionId = c.session;
    platform.windowStationFlags = c.stationFlags;
    platform.boxError = c.boxError;
    Seen seen{RunWithRuntime(platform, LauncherMain), "", {}, platform.boxes};
    std::string::size_type start = 0;
    for (std::string::size_type end; (end = platform.standardError.find("\r\n", start)) !=
                                     std::string::npos;
         start = end + 2) {
      const std::string line = platform.standardError.substr(start, end - start);
      if (line.rfind("trace: ", 0) == 0) {
        seen.traceLines.push_back(line.substr(7));
      } else {
        seen.errorLines += line + "\r\n";
      }
    }
    return seen;
  }
};

TEST_P(SessionTest, TheUsageNoticeIsInABoxOnlyWhereAPersonCanAnswerIt) {
  const Seen seen = Launch("TolvaneLauncher.exe");
  EXPECT_EQ(seen.status, 0u);
  if (GetParam().usageBox) {
    EXPECT_EQ(seen.boxes, (std::vector<FakePlatform::Box>{{"    Drop your basic program    \r"
                                                           "    onto the icon to run it    \r"
                                                           "    with Tolvane    ",
                                                           "Information", MB_ICONINFORMATION}}));
    EXPECT_EQ(seen.errorLines, "");
  } else {
    EXPECT_TRUE(seen.boxes.empty());
    EXPECT_EQ(seen.errorLines,
              "    Drop your basic program    \r\n"
              "    onto the icon to run it    \r\n"
              "    with Tolvane    \r\n");
  }
  EXPECT_NE(std::find(seen.traceLines.begin(), seen.traceLines.end(), GetParam().why),
            seen.traceLines.end());
}

// A refusal's box also needs the launcher alone on its console, which closes with it: on a shared
// one, the words stay on the caller's console.
TEST_P(SessionTest, ARefusalIsInABoxOnlyWhereAPersonCanAnswerItAndTheConsoleClosesWithTheLauncher) {
  const Seen seen = Launch(R"(TolvaneLauncher.exe C:\work\nul.bas)");
  EXPECT_EQ(seen.status, ExitStatusRefused);
  const std::string words = R"(Cannot run C:\work\nul.bas: it names a device, not a file)";
  EXPECT_EQ(seen.errorLines, words + "\r\n");
  std::vector<FakePlatform::Box> boxes;
  if (GetParam().refusalBox) boxes.push_back({words, "Win32 Tolvane", MB_ICONWARNING});
  EXPECT_EQ(seen.boxes, boxes);
}

INSTANTIATE_TEST_SUITE_P(Cases, SessionTest, testing::ValuesIn(SessionCases),
                         CaseName<SessionCase>);

INPUT_RECORD Key(WORD key, bool down) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = key;
  record.Event.KeyEvent.uChar.UnicodeChar = key == VK_RETURN              ? L'\r'
                                            : key >= 'A' && key <= 'Z' ? key + 32
                                                                       : 0;
  return record;
}

// How a launch after the interpreter's end goes on.
enum class Then {
  EndsAtOnce,     // no line, no wait
  KeyEndsIt,      // the line, and the wait that a key press ends
  StillWaits,     // the line, and a wait that nothing of the input so far ended
  CtrlCEndsIt,    // the line, and the wait that Ctrl+C ends
  WindowsEndsIt,  // the line, and Windows ends the launcher as the window closes
};

struct KeyWaitCase {
  const char* what;
  std::function<void(FakePlatform&)> situation;
  Then then;
  const char* why;  // the trace's line for the decision
};

const char* const FailedLine =
    "Tolvane.exe ended with status 18. Press a key to close this window.\r\n";

// A drop from the graphical shell, onto a console window of the launcher's own, standard input
// and output that console's; the interpreter ends with status 18, the status with which a BASIC
// interpreter ends after "Division by zero at line 20"; then A is pressed.
FakePlatform DroppedInAWindowOfItsOwn() {
  FakePlatform platform;
  platform.commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas)";
  platform.files.AddFile(LR"(C:\work\demo.bas)");
  platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
  platform.consoleProcessCount = 1;
  platform.standardOutputIsConsole = true;
  platform.standardInputIsConsole = true;
  platform.childExitCode = 18;
  platform.arrivingInput = {{{Key('A', true), Key('A', false)}, std::nullopt}};
  return platform;
}

const KeyWaitCase KeyWaitCases[] = {
    {"a console window of its own", [](FakePlatform&) {}, Then::KeyEndsIt,
     "wait for a key: the console's window is on the screen"},
    {"a pseudo console of Windows Terminal",
     [](FakePlatform& platform) {
       platform.consoleWindowVisible = false;
       platform.consoleWindowClass = L"PseudoConsoleWindow";
     },
     Then::KeyEndsIt, "wait for a key: the console is a terminal's, which shows it"},
    {"keys typed while the program ran, for the program",
     [](FakePlatform& platform) {
       platform.consoleInput = {Key(VK_RETURN, true), Key(VK_RETURN, false)};
       platform.arrivingInput.clear();
     },
     Then::StillWaits, "wait for a key: the console's window is on the screen"},
    {"Shift, Ctrl and Alt alone, a release and the window's focus",
     [](FakePlatform& platform) {
       INPUT_RECORD focus{};
       focus.EventType = FOCUS_EVENT;
       platform.arrivingInput = {{{Key(VK_SHIFT, true), Key(VK_SHIFT, false)}, std::nullopt},
                                 {{Key(VK_CONTROL, true), Key(VK_MENU, true)}, std::nullopt},
                                 {{Key(VK_RETURN, false), focus}, std::nullopt}};
     },
     Then::StillWaits, "wait for a key: the console's window is on the screen"},
    {"Ctrl+C during the wait",
     [](FakePlatform& platform) {
       platform.arrivingInput = {{{}, std::nullopt}, {{}, CTRL_C_EVENT}};
     },
     Then::CtrlCEndsIt, "wait for a key: the console's window is on the screen"},
    {"the window closed during the wait",
     [](FakePlatform& platform) { platform.arrivingInput = {{{}, CTRL_CLOSE_EVENT}}; },
     Then::WindowsEndsIt, "wait for a key: the console's window is on the screen"},
    {"a program that succeeded", [](FakePlatform& platform) { platform.childExitCode = 0; },
     Then::EndsAtOnce, "no wait for a key: the interpreter succeeded"},
    {"a program that Ctrl+C ended",
     [](FakePlatform& platform) { platform.childExitCode = STATUS_CONTROL_C_EXIT; },
     Then::EndsAtOnce, "no wait for a key: Ctrl+C or Ctrl+Break ended the interpreter"},
    {"a program that ended with a status of its own after Ctrl+C",
     [](FakePlatform& platform) { platform.consoleEvent = CTRL_C_EVENT; },
     Then::EndsAtOnce, "no wait for a key: Ctrl+C or Ctrl+Break ended the interpreter"},
    {"a program whose exit status cannot be read, whose box waits",
     [](FakePlatform& platform) { platform.exitCodeError = ERROR_ACCESS_DENIED; },
     Then::EndsAtOnce, "box: the console's window is on the screen"},
    {"a console shared with a shell",
     [](FakePlatform& platform) { platform.consoleProcessCount = 2; }, Then::EndsAtOnce,
     "no wait for a key: the console is its caller's, and stays"},
    {"standard input redirected",
     [](FakePlatform& platform) { platform.standardInputIsConsole = false; }, Then::EndsAtOnce,
     "no wait for a key: standard input is not the console"},
    {"standard output to a file, which would keep the line from the window",
     [](FakePlatform& platform) { platform.standardOutputIsConsole = false; }, Then::EndsAtOnce,
     "no wait for a key: standard output is not the console"},
    {"a console made with CREATE_NO_WINDOW",
     [](FakePlatform& platform) { platform.consoleWindow = false; }, Then::EndsAtOnce,
     "no wait for a key: the console has no window"},
    {"a window station that no one sees",
     [](FakePlatform& platform) { platform.windowStationFlags = 0; }, Then::EndsAtOnce,
     "no wait for a key: the launcher's window station is not the one on the screen"},
    {"a service in session 0", [](FakePlatform& platform) { platform.sessionId = 0; },
     Then::EndsAtOnce,
     "no wait for a key: the launcher runs in session 0, where no one sees a window"},
    {"a crash, whose box waits",
     [](FakePlatform& platform) { platform.childExitCode = 0xC0000005; }, Then::EndsAtOnce,
     "box: the console's window is on the screen"},
};

class KeyWaitTest : public testing::TestWithParam<KeyWaitCase> {};

TEST_P(KeyWaitTest, TheWindowStaysAfterAFailedProgramWhereAPersonCanReadItAndPressAKey) {
  const KeyWaitCase& c = GetParam();
  FakePlatform platform = DroppedInAWindowOfItsOwn();
  c.situation(platform);
  // A crash, and an end whose status cannot be read, are told in a box.
  const bool told = platform.childExitCode == 0xC0000005 || platform.exitCodeError != ERROR_SUCCESS;
  EXPECT_EQ(RunWithRuntime(platform, LauncherMain), told ? ExitStatusRefused : 0u);
  const std::string sixLines = "C:\\start\r\n\r\nC:\\work\r\n\r\nC:\\work\\demo.bas\r\n\r\n";
  const bool waited = c.then != Then::EndsAtOnce;
  EXPECT_EQ(platform.standardOutput, waited ? sixLines + FailedLine : sixLines);
  EXPECT_NE(platform.standardError.find("trace: " + std::string(c.why) + "\r\n"), std::string::npos)
      << platform.standardError;
  EXPECT_EQ(platform.boxes.size(), told ? 1u : 0u);
  // Once the input read ran out, the launcher still waited.
  EXPECT_EQ(platform.waitedPastTheInput, c.then == Then::StillWaits);
  EXPECT_EQ(platform.endedByConsoleEvent, c.then == Then::WindowsEndsIt);
  const auto traced = [&](const char* line) {
    return platform.standardError.find("trace: " + std::string(line) + "\r\n") != std::string::npos;
  };
  EXPECT_EQ(traced("a key was pressed"), c.then == Then::KeyEndsIt);
  EXPECT_EQ(traced("Ctrl+C or Ctrl+Break ends the wait for a key"), c.then == Then::CtrlCEndsIt);
  if (c.then == Then::WindowsEndsIt) {
    EXPECT_TRUE(traced("console event: the console is closing: the launcher ends"));
  }
  if (!waited) {
    EXPECT_TRUE(platform.CallsTo({"FlushConsoleInputBuffer", "ReadConsoleInputW"}).empty());
    EXPECT_EQ(platform.arrivingInput.size(), 1u) << "the console's input was waited on";
  }
  if (platform.childExitCode == 0) {
    // A run that succeeded asks Windows nothing more than before there was a wait.
    EXPECT_EQ(std::count(platform.calls.begin(), platform.calls.end(),
                         "GetStdHandle(STD_INPUT_HANDLE)"), 0);
    EXPECT_TRUE(platform.CallsTo({"GetConsoleProcessList", "GetConsoleWindow"}).empty());
  }
}

// The status's line names a status from 0x80000000 up in hex as well, as Windows' statuses read.
TEST(KeyWaitLineTest, AStatusFrom0x80000000UpIsInHexToo) {
  FakePlatform platform = DroppedInAWindowOfItsOwn();
  platform.childExitCode = 0xFFFFFFFF;  // exit(-1)
  EXPECT_EQ(RunWithRuntime(platform, LauncherMain), 0u);
  EXPECT_NE(platform.standardOutput.find("\r\n\r\nTolvane.exe ended with status 4294967295 "
                                         "(0xFFFFFFFF). Press a key to close this window.\r\n"),
            std::string::npos)
      << platform.standardOutput;
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyWaitTest, testing::ValuesIn(KeyWaitCases),
                         CaseName<KeyWaitCase>);

}  // namespace
