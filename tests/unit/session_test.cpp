// Where the launcher shows a box: in every kind of session Windows starts it in, the usage notice and
// a refusal are in a box only where a person can answer it, and otherwise on standard error at once,
// so that nothing waits for a box that nobody sees. Windows' answers for the sessions that Wine cannot
// show: a pseudo console's window is hidden and of class PseudoConsoleWindow (Windows Terminal as
// the default terminal); services run in session 0; a service's or an unattended task's window
// station lacks WSF_VISIBLE, even where its console window has WS_VISIBLE.
#include <gtest/gtest.h>

#include <algorithm>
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

}  // namespace
