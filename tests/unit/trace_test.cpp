#include "launcher/trace.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "launcher/launcher_main.h"
#include "platform/runtime.h"
#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

// A platform on which C:\work\demo.bas was dropped onto C:\bin\TolvaneLauncher.exe, started in
// C:\start, with the trace set to value unless that is null.
FakePlatform Dropped(const wchar_t* value) {
  FakePlatform platform;
  platform.commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas)";
  platform.files.AddFile(LR"(C:\work\demo.bas)");
  if (value != nullptr) platform.environment[TraceVariable] = value;
  return platform;
}

DWORD Launch(FakePlatform& platform) { return RunWithRuntime(platform, LauncherMain); }

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

// The standard output and error of a drop, and its exit status, are the same with the trace off
// as without the variable; with it on, standard output is the same bytes, and standard error holds
// trace lines only, before the report of a refusal.
TEST(TraceTest, IsAskedForByAnythingButEmptyOrZeroAndLeavesStandardOutputAsItIs) {
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "a refusal" : "a run");
    const auto launch = [&](const wchar_t* value) {
      FakePlatform platform = Dropped(value);
      if (refused) platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
      const DWORD status = Launch(platform);
      return std::make_pair(status, platform);
    };
    const auto [status, without] = launch(nullptr);
    for (const wchar_t* off : {L"", L"0"}) {
      SCOPED_TRACE(Utf8(off));
      const auto [offStatus, platform] = launch(off);
      EXPECT_EQ(offStatus, status);
      EXPECT_EQ(platform.standardOutput, without.standardOutput);
      EXPECT_EQ(platform.standardError, without.standardError);
    }
    for (const wchar_t* on : {L"1", L"yes", L"00"}) {
      SCOPED_TRACE(Utf8(on));
      const auto [onStatus, platform] = launch(on);
      EXPECT_EQ(onStatus, status);
      EXPECT_EQ(platform.standardOutput, without.standardOutput);
      std::string rest;
      for (const std::string& line : Lines(platform.standardError)) {
        if (line.rfind("trace: ", 0) != 0) rest += line + "\r\n";
      }
      EXPECT_EQ(rest, without.standardError);
      EXPECT_NE(platform.standardError, without.standardError);
    }
  }
}

struct TraceCase {
  const char* what;
  std::function<void(FakePlatform&)> situation;
  std::vector<std::string> lines;  // among the trace's, in this order
};

const TraceCase TraceCases[] = {
    {"a drop", [](FakePlatform&) {},
     {"trace: command line: TolvaneLauncher.exe C:\\work\\demo.bas",
      "trace: parameter: C:\\work\\demo.bas", "trace: Windows reads it as C:\\work\\demo.bas",
      "trace: full path: C:\\work\\demo.bas", "trace: entered the folder C:\\work\\",
      "trace: interpreter: C:\\bin\\Tolvane.exe (the launcher's folder): taken",
      "trace: interpreter's command line: Tolvane.exe \"C:\\work\\demo.bas\"",
      "trace: interpreter's folder: C:\\work",
      "trace: job: the launcher is in a job that ends the interpreter and all it starts when the "
      "launcher ends",
      "trace: interpreter started: process 1000", "trace: job: the interpreter is in it",
      "trace: interpreter ended with exit status 3 (0x00000003)",
      "trace: job: limit lifted, so programs the interpreter left running go on",
      "trace: exit status 0"}},
    {"a name outside the code page, given by its short form",
     [](FakePlatform& platform) {
       platform.callersCommandLine = L"TolvaneLauncher.exe C:\\\u0141ukasz\\b.bas";
       platform.files.AddFile(L"C:\\\u0141ukasz\\b.bas");
     },
     {"trace: command line as the caller passed it: TolvaneLauncher.exe C:\\{U+0141}ukasz\\b.bas",
      "trace: command line in code page 1252: TolvaneLauncher.exe C:\\Lukasz\\b.bas (not the "
      "same: the caller's is read)",
      "trace: parameter: C:\\{U+0141}ukasz\\b.bas",
      "trace: taken as C:\\_UKA~PEW\\b.bas: the code page cannot hold the name",
      "trace: entered the folder C:\\_UKA~PEW\\"}},
    {"a short name that another file bears as its own",
     [](FakePlatform& platform) {
       platform.callersCommandLine = L"TolvaneLauncher.exe C:\\\u0141ukasz\\b.bas";
       platform.files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
       platform.files.AddFile(L"C:\\\u0141ukasz\\b.bas");
       platform.files.AddFile(LR"(C:\_UKA~INY\b.bas)");
     },
     {"trace: short name C:\\_UKA~INY\\b.bas not taken for C:\\{U+0141}ukasz\\b.bas: it names "
      "C:\\_UKA~INY\\b.bas, another file",
      "trace: exit status 2"}},
    {"no interpreter, one beside the program, and PATH",
     [](FakePlatform& platform) {
       platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
       platform.files.AddFile(LR"(C:\work\Tolvane.exe)");
       platform.files.AddFolder(LR"(C:\tools)");
       platform.environment[L"PATH"] = LR"(.;C:\tools;"C:\other")";
     },
     {"trace: interpreter: C:\\bin\\Tolvane.exe (the launcher's folder): not there",
      "trace: interpreter: PATH entry . left out: not a full path, it would name a folder below "
      "the program's",
      "trace: interpreter: C:\\tools\\Tolvane.exe (on PATH): not there",
      "trace: interpreter: C:\\other\\Tolvane.exe (on PATH): not there",
      "trace: interpreter: C:\\work\\Tolvane.exe (beside the program): passed over, the program's "
      "folder is not searched",
      "trace: exit status 2"}},
    {"an interpreter on PATH", 
     [](FakePlatform& platform) {
       platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
       platform.files.AddFile(LR"(C:\tools\Tolvane.exe)");
       platform.environment[L"PATH"] = LR"(C:\tools)";
     },
     {"trace: interpreter: C:\\bin\\Tolvane.exe (the launcher's folder): not there",
      "trace: interpreter: C:\\tools\\Tolvane.exe (on PATH): taken"}},
    {"a folder that cannot be entered",
     [](FakePlatform& platform) { platform.commandLine = R"(TolvaneLauncher.exe C:\gone\demo.bas)"; },
     {"trace: full path: C:\\gone\\demo.bas",
      "trace: cannot enter the folder C:\\gone\\: The system cannot find the file specified. "
      "(error 2); the interpreter runs in C:\\start",
      "trace: interpreter's folder: C:\\start"}},
    // Windows' reason for the folder itself, not that of the calls made after it for its short form.
    {"a folder that cannot be entered, nor its short form read",
     [](FakePlatform& platform) {
       platform.failingLookups["SetCurrentDirectoryA"] = ERROR_ACCESS_DENIED;
       platform.failingLookups["GetShortPathNameW"] = ERROR_BAD_NETPATH;
     },
     {"trace: cannot enter the folder C:\\work\\: Access is denied. (error 5); the interpreter "
      "runs in C:\\start"}},
    {"a folder entered by its characters that cannot be entered",
     [](FakePlatform& platform) {
       platform.callersCommandLine = L"TolvaneLauncher.exe C:\\\u0141ukasz\\b.bas";
       platform.files.shortNames = false;
       platform.files.AddFile(L"C:\\\u0141ukasz\\b.bas");
       platform.failingLookups["SetCurrentDirectoryW"] = ERROR_ACCESS_DENIED;
     },
     {"trace: cannot enter the folder by its characters: C:\\{U+0141}ukasz\\: Access is denied. "
      "(error 5)",
      "trace: exit status 2"}},
    {"an interpreter that cannot be looked at",
     [](FakePlatform& platform) { platform.failingLookups["GetFileAttributesA"] = ERROR_ACCESS_DENIED; },
     {"trace: interpreter: C:\\bin\\Tolvane.exe (the launcher's folder): cannot be looked at: "
      "Access is denied. (error 5)",
      "trace: exit status 2"}},
    {"a relative name that names another file from the program's folder",
     [](FakePlatform& platform) {
       platform.commandLine = R"(TolvaneLauncher.exe sub\demo.bas)";
       platform.files.AddFile(LR"(C:\start\sub\demo.bas)");
     },
     {"trace: parameter: sub\\demo.bas", "trace: full path: C:\\start\\sub\\demo.bas",
      "trace: from the program's folder the path as given names another file: the interpreter is "
      "given its full path",
      "trace: interpreter's command line: Tolvane.exe \"C:\\start\\sub\\demo.bas\""}},
    {"the language of an English user",
     [](FakePlatform& platform) { platform.preferredLanguages = {L"en-US"}; },
     {"trace: language: English (en-US), the display language en-US"}},
    {"the language of a user of Austria",
     [](FakePlatform& platform) { platform.preferredLanguages = {L"de-AT"}; },
     {"trace: language: German (de-DE), the display language de-AT, by its primary language"}},
    {"the language of a user whose display language the launcher lacks",
     [](FakePlatform& platform) { platform.preferredLanguages = {L"it-IT"}; },
     {"trace: language: English (en-US), no display language of Windows' is one of the "
      "launcher's"}},
    {"the language of a Japanese user on a Western code page",
     [](FakePlatform& platform) { platform.preferredLanguages = {L"ja-JP"}; },
     {"trace: language: Japanese (ja-JP), the display language ja-JP; standard error in English: "
      "its code page 1252 lacks characters of the Japanese words",
      "trace: exit status 0"}},
    {"the usage notice",
     [](FakePlatform& platform) { platform.commandLine = "TolvaneLauncher.exe"; },
     {"trace: command line: TolvaneLauncher.exe", "trace: 0 parameters, not one: the usage notice",
      "trace: exit status 0"}},
    {"a launcher that cannot join a job, on Windows 7 in a job that forbids breaking away",
     [](FakePlatform& platform) { platform.assignJobError = ERROR_ACCESS_DENIED; },
     {"trace: job: none, the interpreter may outlive the launcher: cannot join it: Access is denied. (error 5)",
      "trace: interpreter started: process 1000", "trace: exit status 0"}},
    {"a name whose dot Windows drops, beside its twin",
     [](FakePlatform& platform) {
       platform.commandLine = R"(TolvaneLauncher.exe C:\work\prog.bas.)";
       platform.files.AddFile(LR"(C:\work\prog.bas.)", L"PROG~1EX.BAS");
       platform.files.AddFile(LR"(C:\work\prog.bas)");
     },
     {R"(trace: Windows would open C:\work\prog.bas for C:\work\prog.bas., since it drops a dot or a space at the end of a name: looking for a file called exactly C:\work\prog.bas.)",
      R"(trace: a file called exactly C:\work\prog.bas. is there: given by its short form C:\work\PROG~1EX.BAS, from its folders' listings, which names it alone)",
      R"(trace: interpreter's command line: Tolvane.exe "C:\work\PROG~1EX.BAS")"}},
    {"a dot typed for a file that has none",
     [](FakePlatform& platform) {
       platform.commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas.)";
     },
     {R"(trace: no file is called exactly C:\work\demo.bas.: the name stands for C:\work\demo.bas, which Windows opens)",
      R"(trace: interpreter's command line: Tolvane.exe "C:\work\demo.bas.")"}},
    {"a deep file, given by its short form",
     [](FakePlatform& platform) {
       const std::wstring folder = L"C:\\" + std::wstring(270, L'd');
       platform.files.AddFolder(folder, L"DDDDDD~1");
       platform.files.AddFile(folder + L"\\demo.bas");
       platform.commandLine = "TolvaneLauncher.exe " + Utf8(folder) + "\\demo.bas";
     },
     {"trace: the full path is too long for the interpreter: it is given the short form",
      R"(trace: interpreter's command line: Tolvane.exe "C:\DDDDDD~1\demo.bas")"}},
    {"a refusal on a console without a window",
     [](FakePlatform& platform) {
       platform.commandLine = R"(TolvaneLauncher.exe C:\work\nul.bas)";
       platform.consoleProcessCount = 1;
       platform.consoleWindow = false;
     },
     {"trace: Windows reads it as \\\\.\\nul",
      "trace: no box: the console has no window",
      "trace: exit status 2"}},
};

class TraceLinesTest : public testing::TestWithParam<TraceCase> {};

TEST_P(TraceLinesTest, TellTheReasoning) {
  FakePlatform platform = Dropped(L"1");
  platform.childExitCode = 3;
  GetParam().situation(platform);
  Launch(platform);
  const std::vector<std::string> lines = Lines(platform.standardError);
  auto at = lines.begin();
  for (const std::string& expected : GetParam().lines) {
    at = std::find(at, lines.end(), expected);
    ASSERT_NE(at, lines.end()) << "no line, or not in this order: " << expected << "\nin:\n"
                               << platform.standardError;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, TraceLinesTest, testing::ValuesIn(TraceCases),
                         CaseName<TraceCase>);

// The first line says which launcher, on which Windows, in which code pages, whatever the launch.
TEST(TraceTest, TheFirstLineNamesTheLaunchersVersionTheWindowsAndTheCodePages) {
  struct Case {
    const char* what;
    std::function<void(FakePlatform&)> situation;
    std::string line;
  };
  const Case cases[] = {
      {"a drop", [](FakePlatform&) {},
       "trace: Tolvane Launcher 1.2.3 on Windows 10.0 build 19045, 32-bit; ANSI code page 1252, "
       "console code page 437"},
      {"the usage notice, on 64-bit Windows 11 in code page 932",
       [](FakePlatform& platform) {
         platform.commandLine = "TolvaneLauncher.exe";
         platform.windowsVersion.dwBuildNumber = 22631;
         platform.wow64 = true;
         platform.codePage = 932;
         platform.consoleOutputCodePage = 932;
       },
       "trace: Tolvane Launcher 1.2.3 on Windows 10.0 build 22631, 64-bit; ANSI code page 932, "
       "console code page 932"},
      {"no console, and a version with two digits and a part again",
       [](FakePlatform& platform) {
         platform.consoleOutputCodePage = 0;
         platform.versionResource = VersionResource(2, 10, 2);
       },
       "trace: Tolvane Launcher 2.10.2 on Windows 10.0 build 19045, 32-bit; ANSI code page 1252, "
       "no console"},
      {"no version resource",
       [](FakePlatform& platform) { platform.versionResource.clear(); },
       "trace: Tolvane Launcher of a version that cannot be read: (error 1813) on Windows 10.0 "
       "build 19045, 32-bit; ANSI code page 1252, console code page 437"},
      {"a version resource cut short",
       [](FakePlatform& platform) { platform.versionResource.resize(50); },
       "trace: Tolvane Launcher of a version that cannot be read on Windows 10.0 build 19045, "
       "32-bit; ANSI code page 1252, console code page 437"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform = Dropped(L"1");
    c.situation(platform);
    Launch(platform);
    EXPECT_EQ(Lines(platform.standardError).front(), c.line) << platform.standardError;
  }
}

// On a console the characters show as they are.
TEST(TraceTest, AConsoleShowsTheCharactersAFileOrPipeTheirCodes) {
  for (const bool console : {true, false}) {
    FakePlatform platform = Dropped(L"1");
    platform.standardErrorIsConsole = console;
    // A character beyond the first 65,536 as its two UTF-16 units, as Windows keeps it.
    Trace(platform, {L"\u0141ukasz \xD83D\xDE00 J\u00fcrgen"});
    EXPECT_EQ(platform.standardError, console ? "trace: Łukasz 😀 Jürgen\r\n"
                                              : "trace: {U+0141}ukasz {U+1F600} J\xfcrgen\r\n");
  }
}

// A launch reads the variable once, whether the trace is on or off: without it, a launch costs one
// lookup for all the lines it might have written. Outside a launch, each question reads it again.
TEST(TraceTest, ALaunchReadsTheVariableOnce) {
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L"0", L"1"}) {
    FakePlatform platform = Dropped(value);
    EXPECT_EQ(Launch(platform), 0u);
    const std::string read = "GetEnvironmentVariableW(\"TOLVANE_LAUNCHER_TRACE\"";
    EXPECT_EQ(std::count_if(platform.calls.begin(), platform.calls.end(),
                            [&](const std::string& call) { return call.rfind(read, 0) == 0; }),
              1);
    platform.environment[TraceVariable] = L"1";
    EXPECT_TRUE(Tracing(platform));
  }
}

// A surrogate that is not half of a pair shows as its own code, and the units after it as they are.
TEST(TraceTest, ALoneSurrogateShowsAsItsCode) {
  const struct {
    std::wstring line;
    std::string shown;
  } cases[] = {
      {L"x\xD800" L"AB.bas", "trace: x{U+D800}AB.bas\r\n"},
      {L"x\xD800\xD83D\xDE00.bas", "trace: x{U+D800}{U+1F600}.bas\r\n"},
      {L"x\xDE00\xD83D.bas", "trace: x{U+DE00}{U+D83D}.bas\r\n"},
      {L"x\xD800", "trace: x{U+D800}\r\n"},
  };
  for (const auto& c : cases) {
    FakePlatform platform = Dropped(L"1");
    Trace(platform, {c.line});
    EXPECT_EQ(platform.standardError, c.shown);
  }
}

}  // namespace
