#include "launcher/launcher_main.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "platform/command_line.h"
#include "platform/runtime.h"
#include "tests/unit/case_name.h"
#include "tests/unit/expected_words.h"
#include "tests/unit/fake_platform.h"

namespace {

// A platform on which C:\work\demo.bas was dropped onto C:\bin\TolvaneLauncher.exe, started in C:\start.
FakePlatform Dropped(const std::string& commandLine = R"(TolvaneLauncher.exe C:\work\demo.bas)") {
  FakePlatform platform;
  platform.commandLine = commandLine;
  platform.files.AddFile(LR"(C:\work\demo.bas)");
  return platform;
}

DWORD Launch(FakePlatform& platform) { return RunWithRuntime(platform, LauncherMain); }

// ASCII text as the wide strings of the fake's answers.
std::wstring Wide(const std::string& text) { return std::wstring(text.begin(), text.end()); }

// The command lines of the programs started, in order.
std::vector<std::string> CommandLines(const FakePlatform& platform) {
  std::vector<std::string> lines;
  for (const FakePlatform::Child& child : platform.children) lines.push_back(child.commandLine);
  return lines;
}

const std::string SixLines = "C:\\start\r\n\r\nC:\\work\r\n\r\nC:\\work\\demo.bas\r\n\r\n";

// A drop from the shell: a command line that code page 1252 holds, a console.
TEST(LauncherMainTest, ADroppedFileRunsTheInterpreterInItsFolder) {
  FakePlatform platform = Dropped();
  platform.standardOutputIsConsole = true;
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.title, "Win32 Tolvane");
  EXPECT_EQ(platform.standardOutput, SixLines);
  EXPECT_EQ(platform.standardError, "");
  EXPECT_TRUE(platform.boxes.empty());
  ASSERT_EQ(platform.children.size(), 1u);
  const FakePlatform::Child& child = platform.children.front();
  EXPECT_EQ(child.application, R"(C:\bin\Tolvane.exe)");
  EXPECT_EQ(child.commandLine, R"(Tolvane.exe "C:\work\demo.bas")");
  EXPECT_EQ(child.workingFolder, LR"(C:\work)");
  // In the same console, with the inheritable handles and the launcher's environment; suspended
  // until it is in the launcher's job, then resumed.
  EXPECT_EQ(child.settings, "inheritable, inheritable, TRUE, 0x24, NULL, NULL, default startup");
  EXPECT_FALSE(child.suspended);
  EXPECT_TRUE(platform.openHandles.empty());
  // The console handler, set for the run, is gone once the launcher waits for nothing more.
  EXPECT_EQ(platform.CallsTo({"SetConsoleCtrlHandler"}),
            (std::vector<std::string>{"SetConsoleCtrlHandler(handler, TRUE)",
                                      "SetConsoleCtrlHandler(handler, FALSE)"}));
  EXPECT_EQ(platform.controlHandler, nullptr);
}

TEST(LauncherMainTest, AConsoleShowsTheCharactersOfTheLines) {
  // C:\Jürgen in code page 1252, which a console would read in its own code page.
  FakePlatform platform = Dropped("TolvaneLauncher.exe C:\\J\xfcrgen\\demo.bas");
  platform.files.AddFile(L"C:\\J\u00fcrgen\\demo.bas");
  platform.standardOutputIsConsole = true;
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput, "C:\\start\r\n\r\nC:\\Jürgen\r\n\r\nC:\\Jürgen\\demo.bas\r\n\r\n");
}

// What a log shows first is the launcher's, and what reaches the pipe reaches it in one write.
TEST(LauncherMainTest, TheLinesReachAFileOrPipeBeforeTheInterpreterStarts) {
  FakePlatform platform = Dropped();
  platform.standardOutputType = FILE_TYPE_PIPE;
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutputWrites, std::vector<std::string>{SixLines});
  ASSERT_EQ(platform.children.size(), 1u);
  EXPECT_EQ(platform.children.front().outputBefore, SixLines);
}

// The DLLs a box loads come from the system folder, never from beside the launcher or the dropped file:
// the search is restricted before the launcher's first act, on every path.
TEST(LauncherMainTest, TheDllSearchIsTheSystemFoldersBeforeTheTitle) {
  struct Case {
    const char* what;
    const char* commandLine;
    bool defaultDllDirectoriesMissing;
    std::vector<std::string> firstCalls;
  };
  const Case cases[] = {
      {"a drop", R"(TolvaneLauncher.exe C:\work\demo.bas)", false,
       {"SetDefaultDllDirectories(0x800)", R"(SetConsoleTitleA("Win32 Tolvane"))"}},
      {"the usage notice", "TolvaneLauncher.exe", false,
       {"SetDefaultDllDirectories(0x800)", R"(SetConsoleTitleA("Win32 Tolvane"))"}},
      // Without the function, the working folder at least leaves the search.
      {"a drop on an old Windows 7", R"(TolvaneLauncher.exe C:\work\demo.bas)", true,
       {"SetDefaultDllDirectories(0x800)", R"(SetDllDirectoryW(""))",
        R"(SetConsoleTitleA("Win32 Tolvane"))"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform = Dropped(c.commandLine);
    platform.defaultDllDirectoriesMissing = c.defaultDllDirectoriesMissing;
    EXPECT_EQ(Launch(platform), 0u);
    ASSERT_GE(platform.calls.size(), c.firstCalls.size());
    EXPECT_EQ(std::vector<std::string>(platform.calls.begin(),
                                       platform.calls.begin() + c.firstCalls.size()),
              c.firstCalls);
    EXPECT_EQ(platform.CallsTo({"SetDllDirectoryW"}).size(), c.defaultDllDirectoriesMissing ? 1u : 0u);
  }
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
  EXPECT_EQ(platform.title, "Win32 Tolvane");
  EXPECT_EQ(platform.boxes, (std::vector<FakePlatform::Box>{
                                {"    Drop your basic program    \r"
                                 "    onto the icon to run it    \r"
                                 "    with Tolvane    ",
                                 "Information", MB_ICONINFORMATION}}));
  EXPECT_EQ(platform.standardOutput, "");
  EXPECT_EQ(platform.standardError, "");
  EXPECT_TRUE(platform.children.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, UsageTest, testing::ValuesIn(UsageCases), CaseName<UsageCase>);

struct ParameterCase {
  const char* what;
  const char* commandLine;
  const char* folder;  // the one folder that can be entered
  const char* expectedOutput;
  const char* expectedCommandLine;
};

// The interpreter gets the parameter as given when, from the folder it starts in, it names the file
// it names from the start folder; otherwise its absolute form. The echo shows it as given. Each case
// has one folder that can be entered.
const ParameterCase ParameterCases[] = {
    {"relative path", R"(TolvaneLauncher.exe sub\demo.bas)", R"(C:\start\sub\)",
     "C:\\start\r\n\r\nC:\\start\\sub\r\n\r\nsub\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\start\sub\demo.bas")"},
    {"relative path with forward slashes", R"(TolvaneLauncher.exe sub/demo.bas)",
     R"(C:\start\sub\)", "C:\\start\r\n\r\nC:\\start\\sub\r\n\r\nsub/demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\start\sub\demo.bas")"},
    {"relative path from a dot", R"(TolvaneLauncher.exe ./sub/demo.bas)", R"(C:\start\sub\)",
     "C:\\start\r\n\r\nC:\\start\\sub\r\n\r\n./sub/demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\start\sub\demo.bas")"},
    {"relative path beside the start folder", R"(TolvaneLauncher.exe ..\x\sub\demo.bas)",
     R"(C:\x\sub\)", "C:\\start\r\n\r\nC:\\x\\sub\r\n\r\n..\\x\\sub\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\x\sub\demo.bas")"},
    // From C:\x, ..\x\demo.bas is still C:\x\demo.bas.
    {"relative path that names the same file from its folder", R"(TolvaneLauncher.exe ..\x\demo.bas)",
     R"(C:\x\)", "C:\\start\r\n\r\nC:\\x\r\n\r\n..\\x\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "..\x\demo.bas")"},
    {"relative to the start folder's drive", R"(TolvaneLauncher.exe C:sub\demo.bas)",
     R"(C:\start\sub\)",
     "C:\\start\r\n\r\nC:\\start\\sub\r\n\r\nC:sub\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\start\sub\demo.bas")"},
    {"relative to another drive's folder", R"(TolvaneLauncher.exe D:sub\demo.bas)",
     R"(D:\d\sub\)", "C:\\start\r\n\r\nD:\\d\\sub\r\n\r\nD:sub\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "D:\d\sub\demo.bas")"},
    // Its folder part ends at the stream's colon, a folder that cannot be entered: the working
    // folder stays, and there the parameter names the same stream.
    {"a stream of a file below", R"(TolvaneLauncher.exe sub\demo.bas:v2)", R"(C:\start\sub\)",
     "C:\\start\r\n\r\nC:\\start\r\n\r\nsub\\demo.bas:v2\r\n\r\n",
     R"(Tolvane.exe "sub\demo.bas:v2")"},
    {"a dot and the name", R"(TolvaneLauncher.exe .\demo.bas)", R"(C:\start\)",
     "C:\\start\r\n\r\nC:\\start\r\n\r\n.\\demo.bas\r\n\r\n", R"(Tolvane.exe ".\demo.bas")"},
    {"bare name", R"(TolvaneLauncher.exe demo.bas)", R"(C:\start\)",
     "C:\\start\r\n\r\nC:\\start\r\n\r\ndemo.bas\r\n\r\n", R"(Tolvane.exe "demo.bas")"},
    {"from the root of the drive", R"(TolvaneLauncher.exe \work\demo.bas)", R"(C:\work\)",
     "C:\\start\r\n\r\nC:\\work\r\n\r\n\\work\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "\work\demo.bas")"},
    {"full path with forward slashes", R"(TolvaneLauncher.exe C:/games/demo.bas)", R"(C:\games\)",
     "C:\\start\r\n\r\nC:\\games\r\n\r\nC:/games/demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:/games/demo.bas")"},
    {"path with spaces", R"(TolvaneLauncher.exe "C:\my files\demo.bas")", R"(C:\my files\)",
     "C:\\start\r\n\r\nC:\\my files\r\n\r\nC:\\my files\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\my files\demo.bas")"},
    {"folder that does not exist", R"(TolvaneLauncher.exe C:\nowhere\demo.bas)",
     R"(C:\elsewhere\)", "C:\\start\r\n\r\nC:\\start\r\n\r\nC:\\nowhere\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "C:\nowhere\demo.bas")"},
    {"relative path into a folder that does not exist", R"(TolvaneLauncher.exe nowhere\demo.bas)",
     R"(C:\elsewhere\)", "C:\\start\r\n\r\nC:\\start\r\n\r\nnowhere\\demo.bas\r\n\r\n",
     R"(Tolvane.exe "nowhere\demo.bas")"},
};

class ParameterTest : public testing::TestWithParam<ParameterCase> {};

TEST_P(ParameterTest, EchoesTheParameterAndPassesAFormThatNamesTheSameFile) {
  const ParameterCase& c = GetParam();
  FakePlatform platform = Dropped(c.commandLine);
  platform.files.driveFolders = {{L'D', LR"(D:\d)"}};
  platform.files.AddFolder(Wide(c.folder));
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput, c.expectedOutput);
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{c.expectedCommandLine});
}

INSTANTIATE_TEST_SUITE_P(Cases, ParameterTest, testing::ValuesIn(ParameterCases),
                         CaseName<ParameterCase>);

// A Windows with long paths enabled: the folder is entered whole and the lines show it whole, while
// the interpreter, a program of the code page, gets the file's short form, or nothing at all.
TEST(LauncherMainTest, PathsLongerThanMaxPathAndThanTheFirstBufferGoThroughWhole) {
  for (const std::size_t length : {300u, 1500u}) {
    SCOPED_TRACE(length);
    const std::string folder = "C:\\" + std::string(length, 'f') + "\\";
    const std::string file = folder + "demo.bas";
    FakePlatform platform = Dropped("TolvaneLauncher.exe \"" + file + "\"");
    platform.ansiPathLimit = false;
    platform.files.AddFolder(Wide(folder.substr(0, folder.size() - 1)), L"FFFFFF~1");
    platform.files.AddFile(Wide(file));
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(platform.standardOutput, "C:\\start\r\n\r\n" +
                                           folder.substr(0, folder.size() - 1) + "\r\n\r\n" +
                                           file + "\r\n\r\n");
    EXPECT_EQ(CommandLines(platform),
              std::vector<std::string>{R"(Tolvane.exe "C:\FFFFFF~1\demo.bas")"});

    // On a volume that keeps no short names, no form of it would open.
    platform = Dropped("TolvaneLauncher.exe \"" + file + "\"");
    platform.ansiPathLimit = false;
    platform.files.shortNames = false;
    platform.files.AddFile(Wide(file));
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardError, "Cannot run " + file +
                                          ": its path is too long for the interpreter, and it has "
                                          "no short form\r\n");
    EXPECT_TRUE(platform.children.empty());
  }
}

FakePlatform::Box Warning(const std::string& text) {
  return FakePlatform::Box{text, "Win32 Tolvane", MB_ICONWARNING};
}

TEST(LauncherMainTest, AFailedStartIsReportedAfterTheLines) {
  for (const DWORD processesOnConsole : {0u, 1u, 2u}) {
    SCOPED_TRACE(processesOnConsole);
    FakePlatform platform = Dropped();
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    platform.consoleProcessCount = processesOnConsole;
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardOutput, SixLines);
    const std::string reason =
        "Cannot find Tolvane.exe: it was looked for in the launcher's folder, C:\\bin\\, and in the "
        "folders on PATH. Put Tolvane.exe in C:\\bin\\ or in a folder on PATH.";
    EXPECT_EQ(platform.standardError, reason + "\r\n");
    // Only a launcher alone on its console, which closes with it, shows the reason in a box too.
    EXPECT_EQ(platform.boxes, processesOnConsole == 1 ? std::vector<FakePlatform::Box>{Warning(reason)}
                                                      : std::vector<FakePlatform::Box>{});
    EXPECT_TRUE(platform.children.empty());
  }
}

// Where the interpreter was looked for and what to do, on standard error and in the box alike; and
// that the one beside the program was passed over, when there is one.
TEST(LauncherMainTest, WithoutAnInterpreterTheWordsSayWhereItWasLookedForAndWhatToDo) {
  const std::string lookedFor =
      "Cannot find Tolvane.exe: it was looked for in the launcher's folder, C:\\bin\\, and in the "
      "folders on PATH. Put Tolvane.exe in C:\\bin\\ or in a folder on PATH.";
  struct Case {
    const char* what;
    std::wstring moduleFileName;
    bool besideTheProgram;
    std::string words;
    DWORD lookupError = ERROR_SUCCESS;  // GetFileAttributesA's, for every file looked at
  };
  const Case cases[] = {
      {"nowhere", LR"(C:\bin\TolvaneLauncher.exe)", false, lookedFor},
      {"beside the program only", LR"(C:\bin\TolvaneLauncher.exe)", true,
       lookedFor + " The Tolvane.exe beside the program, C:\\work\\Tolvane.exe, was passed over: the "
                   "launcher never runs one that came with a program."},
      {"a launcher whose folder is not searched", LR"(bin\TolvaneLauncher.exe)", false,
       "Cannot find Tolvane.exe: it was looked for in the folders on PATH, the launcher's own folder "
       "having no name that can be searched. Put Tolvane.exe in a folder on PATH."},
      // A folder of PATH that the user may not search: the file may be there.
      {"one that Windows will not let be looked at", LR"(bin\TolvaneLauncher.exe)", false,
       "Cannot reach C:\\tools\\Tolvane.exe: Access is denied. (error 5) Ask whoever looks after "
       "the computer for access to it, or put Tolvane.exe in a folder that you can read.",
       ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform = Dropped();
    if (c.lookupError != ERROR_SUCCESS) {
      platform.failingLookups["GetFileAttributesA"] = c.lookupError;
      platform.files.AddFile(LR"(C:\tools\Tolvane.exe)");
    }
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    if (c.besideTheProgram) platform.files.AddFile(LR"(C:\work\Tolvane.exe)");
    platform.moduleFileName = c.moduleFileName;
    platform.environment[L"PATH"] = LR"(C:\tools)";
    platform.consoleProcessCount = 1;
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardError, c.words + "\r\n");
    EXPECT_EQ(platform.boxes, std::vector<FakePlatform::Box>{Warning(c.words)});
    EXPECT_TRUE(platform.children.empty());
  }
}

TEST(LauncherMainTest, AnInterpreterThatWillNotStartGivesThePlatformsReasonAndItsFullPath) {
  FakePlatform platform = Dropped();
  platform.createProcessError = ERROR_INVALID_HANDLE;
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_EQ(platform.standardError,
            "Cannot start C:\\bin\\Tolvane.exe: The handle is invalid. (error 6)\r\n");
}

// A text file, a damaged download, a 64-bit interpreter on 32-bit Windows: the file is named once,
// with what to get, and the trace keeps Windows' own words.
TEST(LauncherMainTest, AFileThatIsNoProgramIsNamedOnceWithTheInterpreterToGet) {
  for (const DWORD error : {ERROR_BAD_EXE_FORMAT, ERROR_EXE_MACHINE_TYPE_MISMATCH,
                            ERROR_INVALID_EXE_SIGNATURE, ERROR_BAD_FORMAT}) {
    SCOPED_TRACE(error);
    FakePlatform platform = Dropped();
    platform.createProcessError = error;
    platform.consoleProcessCount = 1;
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    const std::string words =
        "Cannot start C:\\bin\\Tolvane.exe: it is not a program that Windows can run. Put the "
        "Tolvane interpreter for 32-bit Windows in its place.";
    EXPECT_EQ(platform.standardError, words + "\r\n");
    EXPECT_EQ(platform.boxes, std::vector<FakePlatform::Box>{Warning(words)});
  }
  FakePlatform platform = Dropped();
  platform.createProcessError = ERROR_BAD_EXE_FORMAT;
  platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_NE(platform.standardError.find(
                "trace: interpreter: C:\\bin\\Tolvane.exe cannot be started: C:\\bin\\Tolvane.exe is "
                "not a valid Win32 application. (error 193)\r\n"),
            std::string::npos)
      << platform.standardError;
}

// What the launcher's folder holds that a user may take for the interpreter is named, in the words
// and in the trace: a name that Explorer shows without its last .exe, a folder of the interpreter's
// name, a shortcut. Names that are plainly others' are not.
TEST(LauncherMainTest, WithoutAnInterpreterItsNearMissesAreNamed) {
  const std::string lookedFor =
      "Cannot find Tolvane.exe: it was looked for in the launcher's folder, C:\\bin\\, and in the "
      "folders on PATH. Put Tolvane.exe in C:\\bin\\ or in a folder on PATH.";
  const std::string renamed =
      " C:\\bin\\Tolvane.exe.exe is there, but its name is not Tolvane.exe: if it is the "
      "interpreter, rename it to Tolvane.exe (Explorer can hide the .exe at the end of a name).";
  struct Case {
    const char* what;
    std::vector<std::wstring> files;
    std::vector<std::wstring> folders;
    std::string words;
    std::vector<std::string> traced;
  };
  const Case cases[] = {
      {"a name with one more .exe", {L"Tolvane.exe.exe"}, {}, lookedFor + renamed,
       {"interpreter: C:\\bin\\Tolvane.exe.exe (the launcher's folder): not taken: its name is not "
        "Tolvane.exe"}},
      {"the same in another case", {L"TOLVANE.EXE.txt"}, {},
       lookedFor + " C:\\bin\\TOLVANE.EXE.txt is there, but its name is not Tolvane.exe: if it is "
                   "the interpreter, rename it to Tolvane.exe (Explorer can hide the .exe at the end "
                   "of a name).",
       {"C:\\bin\\TOLVANE.EXE.txt (the launcher's folder): not taken"}},
      {"a folder of its name", {}, {L"Tolvane.exe"},
       lookedFor + " C:\\bin\\Tolvane.exe is a folder, not the program: rename or remove the "
                   "folder, and put the file Tolvane.exe there in its place.",
       {"interpreter: C:\\bin\\Tolvane.exe (the launcher's folder): passed over: a folder"}},
      {"a shortcut", {L"Tolvane.exe.lnk"}, {},
       lookedFor + " C:\\bin\\Tolvane.exe.lnk is a shortcut, which the launcher does not follow: "
                   "put the file Tolvane.exe itself there.",
       {"interpreter: C:\\bin\\Tolvane.exe.lnk (the launcher's folder): not taken: a shortcut, "
        "which is not followed, to Tolvane.exe"}},
      {"a shortcut as Explorer names it", {L"Tolvane.exe - Shortcut.lnk"}, {},
       lookedFor + " C:\\bin\\Tolvane.exe - Shortcut.lnk is a shortcut, which the launcher does not "
                   "follow: put the file Tolvane.exe itself there.",
       {}},
      {"two, in the order of their names", {L"Tolvane.exe.lnk", L"Tolvane.exe.exe"}, {},
       lookedFor + renamed +
           " C:\\bin\\Tolvane.exe.lnk is a shortcut, which the launcher does not follow: put the "
           "file Tolvane.exe itself there.",
       {}},
      {"names that are others'", {L"Tolvane.ex", L"Tolvane.txt", L"MyTolvane.exe"},
       {L"Tolvane.exe.old"}, lookedFor, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto laidOut = [&] {
      FakePlatform platform = Dropped();
      platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
      for (const std::wstring& file : c.files) platform.files.AddFile(LR"(C:\bin\)" + file);
      for (const std::wstring& folder : c.folders) platform.files.AddFolder(LR"(C:\bin\)" + folder);
      return platform;
    };
    FakePlatform platform = laidOut();
    platform.consoleProcessCount = 1;
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardError, c.words + "\r\n");
    EXPECT_EQ(platform.boxes, std::vector<FakePlatform::Box>{Warning(c.words)});
    EXPECT_TRUE(platform.children.empty());
    platform = laidOut();
    platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    for (const std::string& line : c.traced) {
      EXPECT_NE(platform.standardError.find(line), std::string::npos) << platform.standardError;
    }
    EXPECT_NE(platform.standardError.find(c.words), std::string::npos);
  }
}

// The launcher cannot tell a Tolvane.exe that the loader refused (a DLL it needs is missing) from one
// that ran and ended with the loader's status: the report holds for both. A crash is told too, by
// its exception's number, so that the window does not close with no word of why, and so is a status
// that cannot be read, which may hide either. All have the box when the launcher is alone on its
// console. Any other status, Ctrl+C's among them, is the interpreter's own.
TEST(LauncherMainTest, ALoadersStatusOrACrashIsReportedAsTheStatusItIs) {
  struct Case {
    DWORD status;
    std::string words;  // none: the status is the interpreter's own
    DWORD exitCodeError = ERROR_SUCCESS;  // GetExitCodeProcess fails so
  };
  const Case cases[] = {
      // Named by the path that ran, which may be one of PATH's.
      {0xC0000135, "C:\\bin\\Tolvane.exe ended with 0xC0000135: The specified module could not be "
                   "found. (error 126)"},
      {0xC0000005, "C:\\bin\\Tolvane.exe crashed with exception 0xC0000005, an access violation, "
                   "while it ran the program"},
      {0xC00000FD, "C:\\bin\\Tolvane.exe crashed with exception 0xC00000FD, a stack overflow, while "
                   "it ran the program"},
      {0xC0000409, "C:\\bin\\Tolvane.exe crashed with exception 0xC0000409, a stack buffer overrun "
                   "or a fast fail, while it ran the program"},
      {3, ""},
      {0xC000013A, ""},  // STATUS_CONTROL_C_EXIT: how Ctrl+C ends a program
      {0xFFFFFFFF, ""},  // exit(-1)
      {0, "Cannot tell how C:\\bin\\Tolvane.exe ended: its exit status cannot be read, so a failure "
          "or a crash may have gone untold: Access is denied. (error 5)",
       ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    FakePlatform platform = Dropped();
    platform.childExitCode = c.status;
    platform.exitCodeError = c.exitCodeError;
    platform.consoleProcessCount = 1;
    EXPECT_EQ(Launch(platform), c.words.empty() ? 0u : ExitStatusRefused);
    EXPECT_EQ(platform.standardOutput, SixLines);
    EXPECT_EQ(platform.standardError, c.words.empty() ? "" : c.words + "\r\n");
    EXPECT_EQ(platform.boxes, c.words.empty() ? std::vector<FakePlatform::Box>{}
                                              : std::vector<FakePlatform::Box>{Warning(c.words)});
  }
}

// When the interpreter's end cannot be waited for, the launcher says so and leaves it running; when
// the job's limit cannot be lifted either, the interpreter ends with the launcher, and the words say
// that instead.
TEST(LauncherMainTest, AFailedWaitIsReportedAndTheInterpreterLeftRunningWhereItCanBe) {
  for (const bool limitStands : {false, true}) {
    SCOPED_TRACE(limitStands ? "the limit cannot be lifted" : "the limit lifted");
    FakePlatform platform = Dropped();
    platform.waitResults = {WAIT_TIMEOUT, WAIT_FAILED};
    platform.waitError = ERROR_ACCESS_DENIED;
    if (limitStands) platform.liftJobError = ERROR_ACCESS_DENIED;
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardError,
              std::string("Cannot wait for C:\\bin\\Tolvane.exe to end, ") +
                  (limitStands ? "and it ends with the launcher" : "so it is left running") +
                  ": Access is denied. (error 5)\r\n");
    ASSERT_EQ(platform.jobs.size(), 1u);
    EXPECT_EQ(platform.jobs.front().limitFlags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE,
              limitStands ? JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE : 0u);
    EXPECT_EQ(platform.jobs.front().open, limitStands);
    if (!limitStands) {
      EXPECT_TRUE(platform.openHandles.empty());
    }
  }
}

// A Tolvane.exe in a folder of PATH whose path is too long for the ANSI functions is started by its
// short form; a report names it by its full path.
TEST(LauncherMainTest, AnInterpreterDeepInAFolderOfPathIsStartedByItsShortForm) {
  const std::wstring folder = L"C:\\" + std::wstring(255, L't');
  const std::wstring interpreter = folder + L"\\Tolvane.exe";
  // A drop with Tolvane.exe only in that folder of PATH, on a volume with short names or without.
  const auto deep = [&](bool shortNames) {
    FakePlatform platform = Dropped();
    platform.environment[L"PATH"] = folder;
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    platform.files.AddFolder(folder, L"TTTTTT~1");
    platform.files.AddFile(interpreter);
    platform.files.shortNames = shortNames;
    return platform;
  };
  FakePlatform platform = deep(true);
  EXPECT_EQ(Launch(platform), 0u);
  ASSERT_EQ(platform.children.size(), 1u);
  EXPECT_EQ(platform.children.front().application, R"(C:\TTTTTT~1\Tolvane.exe)");
  EXPECT_EQ(platform.children.front().file, interpreter);
  EXPECT_EQ(platform.children.front().commandLine, R"(Tolvane.exe "C:\work\demo.bas")");

  // Where the platform cannot start it, the report names the file that was found.
  platform = deep(true);
  platform.createProcessError = ERROR_FILE_NOT_FOUND;
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_EQ(platform.standardError, "Cannot start " + Utf8(interpreter) +
                                        ": The system cannot find the file specified. (error 2)\r\n");

  // Without a short form it cannot be started at all, and the report says why.
  platform = deep(false);
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_EQ(platform.standardError,
            "Cannot start " + Utf8(interpreter) + TooDeepToStart + "\r\n");
  EXPECT_TRUE(platform.children.empty());
}

// A Tolvane.exe whose short form is as long as its path, 32 folders of short names deep, is there
// all the same: too deep to start where the ANSI functions take no path of MAX_PATH characters,
// started by its path where they take long paths; never reported missing.
TEST(LauncherMainTest, AnInterpreterTooDeepInEveryFormIsNamedNotMissing) {
  std::wstring folder = L"C:";
  for (int level = 0; level < 32; ++level) folder += L"\\deeper" + std::to_wstring(level % 10);
  const std::wstring interpreter = folder + L"\\Tolvane.exe";
  for (const bool longPaths : {false, true}) {
    SCOPED_TRACE(longPaths ? "long paths" : "no long paths");
    FakePlatform platform = Dropped();
    platform.ansiPathLimit = !longPaths;
    platform.environment[L"PATH"] = folder;
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    platform.files.AddFile(interpreter);
    EXPECT_EQ(Launch(platform), longPaths ? 0u : ExitStatusRefused);
    EXPECT_EQ(platform.standardError,
              longPaths ? "" : "Cannot start " + Utf8(interpreter) + TooDeepToStart + "\r\n");
    ASSERT_EQ(platform.children.size(), longPaths ? 1u : 0u);
    if (longPaths) {
      EXPECT_EQ(platform.children.front().application, Utf8(interpreter));
    }
  }
}

// Words name files and folders as the user knows them, by their long names, never by a short form
// that the launcher took to reach them: the interpreter beside a launcher in C:\Łukasz2\bin, which
// the launcher searches as C:\_UKA~GLP\bin, the one passed over beside a program there, and the
// near misses in its folder. A console shows the characters.
TEST(LauncherMainTest, WordsNameFilesByTheirLongNames) {
  const std::wstring bin = L"C:\\\u0141ukasz2\\bin\\";
  const auto platformIn = [&] {
    FakePlatform platform = Dropped();
    platform.standardErrorIsConsole = true;
    platform.files.AddFolder(L"C:\\\u0141ukasz2", L"_UKA~GLP");
    platform.files.AddFile(bin + L"TolvaneLauncher.exe");
    platform.moduleFileName = bin + L"TolvaneLauncher.exe";
    return platform;
  };
  FakePlatform notAProgram = platformIn();
  notAProgram.files.AddFile(bin + L"Tolvane.exe");
  notAProgram.createProcessError = ERROR_BAD_EXE_FORMAT;
  EXPECT_EQ(Launch(notAProgram), ExitStatusRefused);
  EXPECT_EQ(notAProgram.standardError,
            "Cannot start C:\\Łukasz2\\bin\\Tolvane.exe: it is not a program that Windows can run. "
            "Put the Tolvane interpreter for 32-bit Windows in its place.\r\n");

  FakePlatform missing = platformIn();
  missing.files.Remove(LR"(C:\bin\Tolvane.exe)");
  missing.files.AddFile(bin + L"Tolvane.exe.exe");
  missing.callersCommandLine = L"TolvaneLauncher.exe C:\\\u0141ukasz2\\demo.bas";
  missing.files.AddFile(L"C:\\\u0141ukasz2\\demo.bas");
  missing.files.AddFile(L"C:\\\u0141ukasz2\\Tolvane.exe");
  EXPECT_EQ(Launch(missing), ExitStatusRefused);
  EXPECT_EQ(missing.standardError,
            "Cannot find Tolvane.exe: it was looked for in the launcher's folder, C:\\Łukasz2\\bin\\, "
            "and in the folders on PATH. Put Tolvane.exe in C:\\Łukasz2\\bin\\ or in a folder on PATH. "
            "The Tolvane.exe beside the program, C:\\Łukasz2\\Tolvane.exe, was passed over: the "
            "launcher never runs one that came with a program. C:\\Łukasz2\\bin\\Tolvane.exe.exe is "
            "there, but its name is not Tolvane.exe: if it is the interpreter, rename it to "
            "Tolvane.exe (Explorer can hide the .exe at the end of a name).\r\n");
}

// The Tolvane.exe passed over is the one in the folder the file is in, which Windows would read as
// its twin without the dot that ends its name: that one came with no program.
TEST(LauncherMainTest, ThePassedOverInterpreterIsTheOneBesideTheFileSpelled) {
  for (const bool besideTheFile : {true, false}) {
    SCOPED_TRACE(besideTheFile ? "beside the file" : "beside its twin");
    FakePlatform platform = Dropped();
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    platform.files.AddFolder(LR"(C:\work\dir.\)", L"DIR~1XY");
    platform.files.AddFile(LR"(C:\work\dir.\demo.bas)");
    platform.files.AddFile(LR"(C:\work\dir\demo.bas)");
    platform.files.AddFile(besideTheFile ? LR"(C:\work\dir.\Tolvane.exe)"
                                         : LR"(C:\work\dir\Tolvane.exe)");
    platform.callersCommandLine = LR"(TolvaneLauncher.exe C:\work\dir.\demo.bas)";
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    const std::string passedOver =
        " The Tolvane.exe beside the program, C:\\work\\dir.\\Tolvane.exe, was passed over";
    EXPECT_EQ(platform.standardError.find(besideTheFile ? passedOver : " was passed over") !=
                  std::string::npos,
              besideTheFile)
        << platform.standardError;
  }
}

// Where Windows gives the name no full path, one longer than it holds, the interpreter is never
// handed a path that names nothing.
TEST(LauncherMainTest, ANameWithoutAFullPathIsRefusedNotGivenAsNothing) {
  FakePlatform platform = Dropped("TolvaneLauncher.exe demo.bas");
  platform.files.workingFolder = L"C:\\" + std::wstring(40000, L'x');
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_EQ(platform.standardError,
            "Cannot run demo.bas: its path is too long for the interpreter, and it has no short "
            "form\r\n");
  EXPECT_TRUE(platform.children.empty());
}

// A path too long for an ANSI program with a character that no name can hold names no file: it is
// the interpreter's to report missing, as any name that is not there, not a lookup that failed.
// GetShortPathNameW answers either error for it: Wine and the fake not found, Windows, as Wine's
// conformance tests allow, an invalid name.
TEST(LauncherMainTest, ADeepNameThatNoFileCanHaveIsHandedOnAsMissing) {
  const std::string name = "C:\\" + std::string(300, 'd') + "\\a|b.bas";
  for (const DWORD error : {DWORD{ERROR_FILE_NOT_FOUND}, DWORD{ERROR_INVALID_NAME}}) {
    SCOPED_TRACE(error);
    FakePlatform platform = Dropped("TolvaneLauncher.exe " + name);
    platform.failingLookups["GetShortPathNameW"] = error;
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(platform.standardError, "");
    EXPECT_EQ(CommandLines(platform), std::vector<std::string>{"Tolvane.exe \"" + name + "\""});
  }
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
  EXPECT_TRUE(platform.children.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, BrokenOutputTest, testing::ValuesIn(BrokenOutputCases),
                         CaseName<BrokenOutputCase>);

// What the interpreter opens, read from the folder it starts in.
std::optional<std::wstring> OpenedFile(const FakePlatform& platform) {
  if (platform.children.size() != 1) return std::nullopt;
  const FakePlatform::Child& child = platform.children.front();
  const std::vector<std::wstring> arguments = CommandParameters(platform.Decode(child.commandLine));
  if (arguments.size() != 1) return std::nullopt;
  FakeFileSystem there = platform.files;
  there.workingFolder = child.workingFolder;
  return there.Find(arguments.front());
}

// In a double-byte code page a path of fewer than MAX_PATH characters can take MAX_PATH bytes or
// more, which an ANSI program cannot open: the file and the interpreter go by their short forms.
TEST(LauncherMainTest, PathsOfMaxPathBytesInFewerCharactersGoByTheirShortForms) {
  FakePlatform platform;
  platform.codePage = 932;
  platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  platform.characters = {{L'\u8868', "\x95\x5C"}};
  // 130 characters, 260 bytes.
  const std::wstring name(130, L'\u8868');
  std::string bytes;
  for (std::size_t i = 0; i < name.size(); ++i) bytes += "\x95\x5C";
  platform.files.AddFolder(L"C:\\" + name, L"HYO~1");
  platform.files.AddFile(L"C:\\" + name + L"\\demo.bas");
  platform.commandLine = "TolvaneLauncher.exe \"C:\\" + bytes + "\\demo.bas\"";
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  platform.files.AddFolder(L"D:\\" + name, L"TOOLS~1");
  platform.files.AddFile(L"D:\\" + name + L"\\Tolvane.exe");
  platform.environment[L"PATH"] = L"D:\\" + name;
  EXPECT_EQ(Launch(platform), 0u);
  ASSERT_EQ(platform.children.size(), 1u);
  EXPECT_EQ(platform.children.front().application, R"(D:\TOOLS~1\Tolvane.exe)");
  EXPECT_EQ(platform.children.front().commandLine, R"(Tolvane.exe "C:\HYO~1\demo.bas")");
  EXPECT_EQ(OpenedFile(platform), L"C:\\" + name + L"\\demo.bas");
}

// Dropped as the shell passes a file: a UTF-16 command line, whose best-fit image names a look-alike,
// which is planted beside it.
struct LookAlikeCase {
  const char* what;
  std::wstring dropped;
  std::wstring lookAlike;  // what the image of the line makes of it, when that can be a file
};

const LookAlikeCase LookAlikeCases[] = {
    {"a letter outside the code page", L"C:\\\u0141ukasz\\b.bas", LR"(C:\Lukasz\b.bas)"},
    {"a fullwidth quote", L"C:\\w\\a\uFF02b.bas", LR"(C:\w\ab.bas)"},
    {"fullwidth backslashes", L"C:\\w\\q\uFF3C..\uFF3Ct.bas", LR"(C:\w\t.bas)"},
    {"a division slash", L"C:\\w\\a\u2215b.bas", LR"(C:\w\a\b.bas)"},
    {"a fullwidth colon", L"C:\\w\\x\uFF1Ab.bas", L""},
    {"a folder of Chinese characters", L"C:\\\u6771\u4eac\\b.bas", L""},
    {"an emoji, a surrogate pair", L"C:\\w\\\xD83D\xDE00.bas", L""},
};

class LookAlikeTest : public testing::TestWithParam<LookAlikeCase> {};

TEST_P(LookAlikeTest, TheFileRunsByItsShortFormAndItsLookAlikeIsNeverTouched) {
  const LookAlikeCase& c = GetParam();
  FakePlatform platform;
  platform.callersCommandLine = L"TolvaneLauncher.exe " + c.dropped;
  platform.files.AddFile(c.dropped);
  if (!c.lookAlike.empty()) platform.files.AddFile(c.lookAlike);
  const std::string shortForm = Utf8(*platform.files.ShortPath(c.dropped));
  const std::string folder = shortForm.substr(0, shortForm.rfind('\\'));
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput,
            "C:\\start\r\n\r\n" + folder + "\r\n\r\n" + shortForm + "\r\n\r\n");
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{"Tolvane.exe \"" + shortForm + "\""});
  EXPECT_EQ(OpenedFile(platform), c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Cases, LookAlikeTest, testing::ValuesIn(LookAlikeCases),
                         CaseName<LookAlikeCase>);

// Names are one file whatever their case, as the file system folds it, also beyond ASCII: typed in
// another case, a name outside the code page runs by its short form, read back case ignored.
TEST(LauncherMainTest, ANameTypedInAnotherCaseRunsItsFile) {
  struct Case {
    const char* what;
    std::wstring workingFolder;
    std::wstring typed;
  };
  const Case cases[] = {
      {"a full path", LR"(C:\start)", L"C:\\\u0142ukasz DIR\\PROG.BAS"},
      {"from the folder above", LR"(C:\)", L"\u0141UKASZ DIR\\prog.bas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform = Dropped();
    platform.files.AddFile(L"C:\\\u0141ukasz dir\\Prog.bas");
    platform.files.workingFolder = c.workingFolder;
    platform.callersCommandLine = L"TolvaneLauncher.exe \"" + c.typed + L"\"";
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(platform.standardError, "");
    EXPECT_EQ(OpenedFile(platform), L"C:\\\u0141ukasz dir\\Prog.bas");
  }
}

// On a drive that keeps no short names (exFAT, ReFS, most data volumes of Windows 10 and 11; Wine
// makes them everywhere, so this is shown against the fake alone), a folder that the code page
// cannot name is entered by its characters, and the interpreter is given the file's name alone,
// which it opens from there; its look-alike is never touched. A console shows the folder as it is.
TEST(LauncherMainTest, OnADriveWithoutShortNamesAFolderTheCodePageLacksIsEnteredByItsCharacters) {
  for (const bool console : {false, true}) {
    SCOPED_TRACE(console);
    FakePlatform platform;
    platform.standardOutputIsConsole = console;
    platform.callersCommandLine = L"TolvaneLauncher.exe C:\\\u0141ukasz\\sub\\b.bas";
    platform.files.shortNames = false;
    platform.files.AddFile(L"C:\\\u0141ukasz\\sub\\b.bas");
    platform.files.AddFile(LR"(C:\Lukasz\sub\b.bas)");
    platform.files.AddFile(LR"(C:\start\b.bas)");
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(platform.standardError, "");
    EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "b.bas")"});
    EXPECT_EQ(OpenedFile(platform), L"C:\\\u0141ukasz\\sub\\b.bas");
    EXPECT_EQ(platform.standardOutput, std::string("C:\\start\r\n\r\n") +
                                           (console ? "C:\\Łukasz\\sub" : "C:\\?ukasz\\sub") +
                                           "\r\n\r\nb.bas\r\n\r\n");
  }
}

// A relative name and the full path it stands for are one file, with one outcome: where the start
// folder has no form of the code page's, the relative name runs as its full path would, through
// its folder, or is refused as the full path is, never run in the start folder, where the
// interpreter would read the look-alike of that folder. Each layout has C:\Łukasz\sub\b.bas, the
// start folder C:\Łukasz, and a twin below its look-alike.
TEST(LauncherMainTest, ARelativeNameHasTheOutcomeOfItsFullPath) {
  const struct {
    const char* what;
    bool shortNames;
    bool shortNameBorne;  // a folder C:\_UKA~INY, Łukasz's short name, beside it
    DWORD status;
  } cases[] = {
      {"its short form names it", true, false, 0},
      {"another folder bears its short name", true, true, ExitStatusRefused},
      {"a drive that keeps no short names", false, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const auto launched = [&](const std::wstring& callersLine) {
      FakePlatform platform;
      platform.callersCommandLine = callersLine;
      platform.files.shortNames = c.shortNames;
      platform.files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
      platform.files.AddFile(L"C:\\\u0141ukasz\\sub\\b.bas");
      platform.files.AddFile(LR"(C:\Lukasz\sub\b.bas)");
      if (c.shortNameBorne) platform.files.AddFile(LR"(C:\_UKA~INY\sub\b.bas)");
      platform.files.workingFolder = L"C:\\\u0141ukasz";
      EXPECT_EQ(Launch(platform), c.status);
      return platform;
    };
    const FakePlatform relative = launched(L"TolvaneLauncher.exe sub\\b.bas");
    const FakePlatform full = launched(L"TolvaneLauncher.exe C:\\\u0141ukasz\\sub\\b.bas");
    EXPECT_EQ(relative.standardError, full.standardError);
    EXPECT_EQ(CommandLines(relative), CommandLines(full));
    EXPECT_EQ(OpenedFile(relative), c.status == 0 ? std::optional<std::wstring>(
                                                        L"C:\\\u0141ukasz\\sub\\b.bas")
                                                  : std::nullopt);
    EXPECT_EQ(relative.children.size(), full.children.size());
    if (!relative.children.empty() && !full.children.empty()) {
      EXPECT_EQ(relative.children.front().workingFolder, full.children.front().workingFolder);
    }
  }
}

// Where the code page cannot hold even the file's own name and no short name stands for it, on a
// drive that keeps none or for a file that has none on a drive that does, nothing can name it to
// the interpreter: the launcher says what to do. Deeper than an ANSI program can open from its
// folder, it is too deep.
TEST(LauncherMainTest, AFileWithoutAShortNameThatTheCodePageCannotNameIsRefusedWithWhatToDo) {
  const std::wstring deep = L"C:\\\u0141ukasz\\" + std::wstring(250, L'd');
  const std::string noShortName =
      "its name cannot be written in code page 1252, and it has no short name. Copy it into a "
      "folder such as C:\\BASIC, or give it a name of the code page's characters";
  const struct {
    const char* what;
    std::wstring file;
    std::string shown;  // to a file or pipe
    std::string reason;
    bool shortNames = false;  // a drive that keeps them, where this file has none
  } cases[] = {
      {"its name", L"C:\\work\\\u0141.bas", "C:\\work\\?.bas", noShortName},
      {"its folder's name and its own", L"C:\\\u0141ukasz\\\u0141.bas", "C:\\?ukasz\\?.bas",
       noShortName},
      {"its name, without a short name on a drive that keeps them", L"C:\\work\\\u0141.bas",
       "C:\\work\\?.bas", noShortName, true},
      {"a folder too deep", deep + L"\\b.bas", "C:\\?ukasz\\" + std::string(250, 'd') + "\\b.bas",
       "its path is too long for the interpreter, and it has no short form"},
  };
  for (const auto& c : cases) {
    for (const DWORD processesOnConsole : {0u, 1u}) {
      SCOPED_TRACE(std::string(c.what) + (processesOnConsole ? ", alone on a console" : ""));
      FakePlatform platform;
      platform.callersCommandLine = L"TolvaneLauncher.exe " + c.file;
      platform.files.shortNames = c.shortNames;
      // Its short name, where the drive keeps them, is its own name.
      platform.files.AddFile(c.file, c.shortNames ? c.file.substr(c.file.rfind(L'\\') + 1) : L"");
      platform.files.AddFile(LR"(C:\work\L.bas)");
      platform.consoleProcessCount = processesOnConsole;
      EXPECT_EQ(Launch(platform), ExitStatusRefused);
      EXPECT_EQ(platform.standardOutput, "");
      // A file or pipe cannot hold the name: what the code page lacks shows as a question mark.
      EXPECT_EQ(platform.standardError, "Cannot run " + c.shown + ": " + c.reason + "\r\n");
      EXPECT_TRUE(platform.children.empty());
      EXPECT_EQ(platform.files.workingFolder, LR"(C:\start)");
      // The box shows the real name.
      EXPECT_EQ(platform.boxes,
                processesOnConsole == 1
                    ? std::vector<FakePlatform::Box>{Warning("Cannot run " + Utf8(c.file) + ": " +
                                                             c.reason)}
                    : std::vector<FakePlatform::Box>{});
    }
  }
}

// The files are counted on the caller's own line when its image is not exact: best fit may join two
// names into one (fullwidth quotes as quotes) or split one in two (a fullwidth quote, or a space of
// another width, as what ends a parameter).
TEST(LauncherMainTest, TheFilesAreCountedOnTheCallersOwnLine) {
  struct Case {
    const char* what;
    std::wstring line;
    std::wstring file;  // the one file, or empty for the usage notice
  };
  const Case cases[] = {
      {"two names that fullwidth quotes would join", L"TolvaneLauncher.exe \uFF02a b\uFF02", L""},
      {"a fullwidth quote before a space, quoted by the shell",
       L"TolvaneLauncher.exe \"C:\\w\\x\uFF02 y.bas\"", L"C:\\w\\x\uFF02 y.bas"},
      {"an en space", L"TolvaneLauncher.exe C:\\w\\a\u2002b.bas", L"C:\\w\\a\u2002b.bas"},
      {"an ideographic space", L"TolvaneLauncher.exe C:\\w\\a\u3000b.bas", L"C:\\w\\a\u3000b.bas"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.callersCommandLine = c.line;
    platform.bestFit[L'\u2002'] = " ";
    platform.bestFit[L'\u3000'] = " ";
    if (!c.file.empty()) platform.files.AddFile(c.file, L"AB~1.BAS");
    EXPECT_EQ(Launch(platform), 0u);
    if (c.file.empty()) {
      EXPECT_EQ(platform.boxes.size(), 1u);
      EXPECT_TRUE(platform.children.empty());
    } else {
      EXPECT_TRUE(platform.boxes.empty());
      EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "C:\w\AB~1.BAS")"});
    }
  }
}

TEST(LauncherMainTest, InAUtf8CodePageEveryWellFormedNameIsExact) {
  FakePlatform platform;
  platform.codePage = CP_UTF8;
  platform.callersCommandLine = L"TolvaneLauncher.exe C:\\\u0141ukasz\\b.bas";
  platform.files.AddFile(L"C:\\\u0141ukasz\\b.bas");
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput,
            "C:\\start\r\n\r\nC:\\Łukasz\r\n\r\nC:\\Łukasz\\b.bas\r\n\r\n");
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{"Tolvane.exe \"C:\\Łukasz\\b.bas\""});
}

TEST(LauncherMainTest, ADeepFolderIsEnteredAndTheFileGivenByTheirShortForms) {
  const std::string folder = "C:\\" + std::string(300, 'd') + "\\";
  const std::string file = folder + "demo.bas";
  FakePlatform platform = Dropped("TolvaneLauncher.exe " + file);
  // The ANSI call refuses the folder: it is too long.
  platform.files.AddFolder(Wide(folder), L"DDDDDD~1");
  platform.files.AddFile(Wide(file));
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput,
            "C:\\start\r\n\r\nC:\\DDDDDD~1\r\n\r\n" + file + "\r\n\r\n");
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "C:\DDDDDD~1\demo.bas")"});
}

// Names that Windows reads otherwise than they are spelled, each with its twin planted: the file
// spelled runs by its short form when that reads back as it, or by its extended-length name, and is
// refused otherwise; a device is refused, and so is a name that the interpreter would read as one
// where it is given the name alone. Folders end in a backslash.
struct RewrittenNameCase {
  const char* what;
  std::vector<std::pair<std::wstring, std::wstring>> planted;  // path and its own short name, if any
  std::wstring parameter;
  const char* argument;  // what the interpreter is given, or none for a refusal
  std::wstring opened;   // the file it opens
  const char* refusal;
  bool shortNames = true;
  // A lookup that fails, and its error.
  const char* failing = nullptr;
  DWORD failingError = ERROR_SUCCESS;
  bool windows11 = false;
  // The refusal on standard error, a pipe, where the code page lacks a character of it.
  const char* refusalOnAPipe = nullptr;
  // A text whose conversion to the code page fails all the same.
  const wchar_t* failingConversion = nullptr;
};

const std::string Unlistable =
    R"(Cannot run C:\work\prog.bas.: Windows cannot tell which file it names: Access is denied. )"
    "(error 5)";

const RewrittenNameCase RewrittenNameCases[] = {
    {"a trailing dot beside its twin",
     {{LR"(C:\work\prog.bas.)", L"PROG~1EX.BAS"}, {LR"(C:\work\prog.bas)", L""}},
     LR"(C:\work\prog.bas.)", R"(C:\work\PROG~1EX.BAS)", LR"(C:\work\prog.bas.)", nullptr},
    {"a trailing space beside its twin",
     {{LR"(C:\work\prog.bas )", L"PROG~2EX.BAS"}, {LR"(C:\work\prog.bas)", L""}},
     LR"(C:\work\prog.bas )", R"(C:\work\PROG~2EX.BAS)", LR"(C:\work\prog.bas )", nullptr},
    {"a folder with a trailing dot beside its twin",
     {{LR"(C:\work\dir.\)", L"DIR~1XY"}, {LR"(C:\work\dir.\demo.bas)", L""},
      {LR"(C:\work\dir\demo.bas)", L""}},
     LR"(C:\work\dir.\demo.bas)", R"(C:\work\DIR~1XY\demo.bas)", LR"(C:\work\dir.\demo.bas)",
     nullptr},
    // Windows looks the name up case ignored; Wine's lookup would drop the dot on the way.
    {"a trailing dot typed in another case",
     {{LR"(C:\work\Case.bas.)", L"CASE~5YP.BAS"}, {LR"(C:\work\Case.bas)", L""}},
     LR"(C:\work\CASE.BAS.)", R"(C:\work\CASE~5YP.BAS)", LR"(C:\work\Case.bas.)", nullptr},
    // Of a part before a separator, Windows drops one trailing dot and no space.
    {"an inner folder ending in a space", {{LR"(C:\work\dir \x.bas)", L""}, {LR"(C:\work\dir\x.bas)", L""}},
     LR"(C:\work\dir \x.bas)", R"(C:\work\dir \x.bas)", LR"(C:\work\dir \x.bas)", nullptr},
    {"an inner folder ending in two dots",
     {{LR"(C:\work\dir..\)", L"DIR~2DT"}, {LR"(C:\work\dir..\x.bas)", L""},
      {LR"(C:\work\dir.\x.bas)", L""}},
     LR"(C:\work\dir..\x.bas)", R"(C:\work\DIR~2DT\x.bas)", LR"(C:\work\dir..\x.bas)", nullptr},
    // Only "not found" is absence: a folder one may enter but not list says nothing of its twins.
    {"a trailing dot in a folder that cannot be listed",
     {{LR"(C:\work\prog.bas.)", L"PROG~1EX.BAS"}, {LR"(C:\work\prog.bas)", L""}},
     LR"(C:\work\prog.bas.)", nullptr, L"", Unlistable.c_str(), true, "FindFirstFileW",
     ERROR_ACCESS_DENIED},
    {"a trailing dot whose file cannot be looked up",
     {{LR"(C:\work\prog.bas.)", L"PROG~1EX.BAS"}, {LR"(C:\work\prog.bas)", L""}},
     LR"(C:\work\prog.bas.)", nullptr, L"", Unlistable.c_str(), true, "GetFileAttributesW",
     ERROR_ACCESS_DENIED},
    // Whether the file spelled is there, the exact lookup says, not the listing.
    {"a dot typed for a file that has none, in a folder that cannot be listed", {},
     LR"(C:\work\demo.bas.)", R"(C:\work\demo.bas.)", LR"(C:\work\demo.bas)", nullptr, true,
     "FindFirstFileW", ERROR_ACCESS_DENIED},
    {"a bare name with a trailing dot and no twin", {{LR"(C:\start\only.bas.)", L"ONLY~1EX.BAS"}},
     L"only.bas.", R"(C:\start\ONLY~1EX.BAS)", LR"(C:\start\only.bas.)", nullptr},
    {"a trailing dot after a drive", {{LR"(C:\start\prog.bas.)", L"PROG~1EX.BAS"}, {LR"(C:\start\prog.bas)", L""}},
     L"C:prog.bas.", R"(C:\start\PROG~1EX.BAS)", LR"(C:\start\prog.bas.)", nullptr},
    {"a dot typed for a file that has none", {}, LR"(C:\work\demo.bas.)", R"(C:\work\demo.bas.)",
     LR"(C:\work\demo.bas)", nullptr},
    // A name that no file can have is missing, as a file that is not there: the interpreter says so.
    {"a control character and a trailing dot", {}, L"C:\\work\\a\x1f" L"b.",
     "C:\\work\\a\x1f" "b.", L"", nullptr},
    {"a bar and a trailing dot", {}, LR"(C:\work\a|b.bas.)", R"(C:\work\a|b.bas.)", L"", nullptr},
    {"a trailing dot whose exact lookup finds a path too long for a name", {},
     LR"(C:\work\demo.bas.)", R"(C:\work\demo.bas.)", LR"(C:\work\demo.bas)", nullptr, true,
     "GetFileAttributesW", ERROR_FILENAME_EXCED_RANGE},
    {"a trailing dot whose exact lookup finds a bad path", {}, LR"(C:\work\demo.bas.)",
     R"(C:\work\demo.bas.)", LR"(C:\work\demo.bas)", nullptr, true, "GetFileAttributesW",
     ERROR_BAD_PATHNAME},
    {"a folder's dot that .. climbs out of", {{LR"(C:\work\dir.\)", L""}},
     LR"(C:\work\dir.\..\demo.bas)", R"(C:\work\dir.\..\demo.bas)", LR"(C:\work\demo.bas)", nullptr},
    {"a trailing dot on a volume without short names",
     {{LR"(C:\work\prog.bas.)", L""}, {LR"(C:\work\prog.bas)", L""}}, LR"(C:\work\prog.bas.)",
     nullptr, L"",
     R"(Cannot run C:\work\prog.bas.: its name ends in a dot or a space, which Windows drops)",
     false},
    // The file calls take an extended-length name as it stands; GetFullPathNameW does not.
    {"a trailing dot, extended",
     {{LR"(C:\work\prog.bas.)", L"PROG~1EX.BAS"}, {LR"(C:\work\prog.bas)", L""}},
     LR"(\\?\C:\work\prog.bas.)", R"(\\?\C:\work\PROG~1EX.BAS)", LR"(C:\work\prog.bas.)", nullptr},
    {"a trailing dot, extended, on a volume without short names",
     {{LR"(C:\work\prog.bas.)", L""}, {LR"(C:\work\prog.bas)", L""}},
     LR"(\\?\C:\work\prog.bas.)", R"(\\?\C:\work\prog.bas.)", LR"(C:\work\prog.bas.)", nullptr,
     false},
    // Short forms come back in the case the file system keeps, which is no short name either.
    {"a name typed in another case on a volume without short names",
     {{L"C:\\\u0141ukasz\\sub\\b.bas", L""}, {LR"(C:\start\b.bas)", L""}},
     L"C:\\\u0142ukasz\\sub\\b.bas", "b.bas", L"C:\\\u0141ukasz\\sub\\b.bas", nullptr, false},
    {"a trailing dot whose short name another file bears",
     {{LR"(C:\work\prog.bas.)", L"PROG~1EX.BAS"}, {LR"(C:\work\PROG~1EX.BAS)", L""},
      {LR"(C:\work\prog.bas)", L""}},
     LR"(C:\work\prog.bas.)", nullptr, L"",
     R"(Cannot run C:\work\prog.bas.: its name ends in a dot or a space, which Windows drops)"},
    // A folder literally called by the short name of the file's folder: the file's short form
    // then names nothing, and its twin is missing.
    {"a trailing dot whose folder's short name another folder bears",
     {{LR"(C:\work\a b\)", L"A_B~1"}, {LR"(C:\work\a b\prog.bas.)", L"PROG~1EX.BAS"},
      {LR"(C:\work\A_B~1\)", L""}},
     LR"(C:\work\a b\prog.bas.)", nullptr, L"",
     R"(Cannot run C:\work\a b\prog.bas.: its name ends in a dot or a space, which Windows drops)"},
    {"nul with an extension", {{LR"(C:\work\nul.bas)", L""}}, LR"(C:\work\nul.bas)", nullptr, L"",
     R"(Cannot run C:\work\nul.bas: it names a device, not a file)"},
    {"aux", {}, LR"(C:\work\aux.bas)", nullptr, L"",
     R"(Cannot run C:\work\aux.bas: it names a device, not a file)"},
    {"com1, bare", {}, L"com1.bas", nullptr, L"", R"(Cannot run com1.bas: it names a device, not a file)"},
    {"con", {}, LR"(C:\work\con.bas)", nullptr, L"",
     R"(Cannot run C:\work\con.bas: it names a device, not a file)"},
    {"prn", {}, LR"(C:\work\PRN.bas)", nullptr, L"",
     R"(Cannot run C:\work\PRN.bas: it names a device, not a file)"},
    {"lpt1", {}, LR"(C:\work\lpt1.bas)", nullptr, L"",
     R"(Cannot run C:\work\lpt1.bas: it names a device, not a file)"},
    {"conin$", {}, LR"(C:\work\conin$.bas)", nullptr, L"",
     R"(Cannot run C:\work\conin$.bas: it names a device, not a file)"},
    // A share's path names no device, nor does a full path on Windows 11 but for nul; the name
    // alone, given from a folder that the code page cannot name, may.
    {"aux on a share", {{LR"(\\srv\share\w\aux.bas)", L""}}, LR"(\\srv\share\w\aux.bas)",
     R"(\\srv\share\w\aux.bas)", LR"(\\srv\share\w\aux.bas)", nullptr},
    {"con in a full path on Windows 11", {{LR"(C:\work\con)", L""}}, LR"(C:\work\con)",
     R"(C:\work\con)", LR"(C:\work\con)", nullptr, true, nullptr, ERROR_SUCCESS, true},
    {"aux on a share, given by its name alone",
     {{L"\\\\srv\\share\\\u0141ukasz\\aux.bas", L""}}, L"\\\\srv\\share\\\u0141ukasz\\aux.bas",
     nullptr, L"", "Cannot run \\\\srv\\share\\Łukasz\\aux.bas: it names a device, not a file",
     false, nullptr, ERROR_SUCCESS, false,
     R"(Cannot run \\srv\share\?ukasz\aux.bas: it names a device, not a file)"},
    {"con on Windows 11, given by its name alone", {{L"C:\\\u0141ukasz\\con", L""}},
     L"C:\\\u0141ukasz\\con", nullptr, L"", "Cannot run C:\\Łukasz\\con: it names a device, not a file",
     false, nullptr, ERROR_SUCCESS, true,
     R"(Cannot run C:\?ukasz\con: it names a device, not a file)"},
    // A folder that the code page cannot name, entered by its characters, which Windows refuses.
    {"a folder entered by its characters that cannot be entered", {{L"C:\\\u0141ukasz\\b.bas", L""}},
     L"C:\\\u0141ukasz\\b.bas", nullptr, L"",
     "Cannot enter C:\\Łukasz\\, the program's folder: Access is denied. (error 5) Copy the "
     "program into a folder such as C:\\BASIC, and drop the copy.",
     false, "SetCurrentDirectoryW", ERROR_ACCESS_DENIED, false,
     "Cannot enter C:\\?ukasz\\, the program's folder: Access is denied. (error 5) Copy the "
     "program into a folder such as C:\\BASIC, and drop the copy."},
    // The interpreter is not blamed for a command line that the code page turns out not to hold.
    {"a command line that the code page cannot hold", {}, LR"(C:\work\demo.bas)", nullptr, L"",
     "Cannot run C:\\work\\demo.bas: its name cannot be written in code page 1252, in any form that "
     "the interpreter can be given",
     true, nullptr, ERROR_SUCCESS, false, nullptr, LR"(Tolvane.exe "C:\work\demo.bas")"},
};

class RewrittenNameTest : public testing::TestWithParam<RewrittenNameCase> {};

TEST_P(RewrittenNameTest, RunsTheFileSpelledOrRefuses) {
  const RewrittenNameCase& c = GetParam();
  FakePlatform platform = Dropped();
  platform.files.shortNames = c.shortNames;
  platform.files.windows11 = c.windows11;
  if (c.failing != nullptr) platform.failingLookups[c.failing] = c.failingError;
  if (c.failingConversion != nullptr) platform.failingConversion = c.failingConversion;
  for (const auto& [path, shortName] : c.planted) {
    if (path.back() == L'\\') {
      platform.files.AddFolder(path, shortName);
    } else {
      platform.files.AddFile(path, shortName);
    }
  }
  // Quoted where a unit would end the parameter otherwise: a space or a control character.
  const bool quoted = std::any_of(c.parameter.begin(), c.parameter.end(),
                                  [](wchar_t unit) { return unit <= L' '; });
  platform.callersCommandLine =
      L"TolvaneLauncher.exe " + (quoted ? L"\"" + c.parameter + L"\"" : c.parameter);
  platform.consoleProcessCount = 1;
  if (c.argument == nullptr) {
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardOutput, "");
    EXPECT_EQ(platform.standardError,
              std::string(c.refusalOnAPipe ? c.refusalOnAPipe : c.refusal) + "\r\n");
    EXPECT_EQ(platform.boxes, std::vector<FakePlatform::Box>{Warning(c.refusal)});
    EXPECT_TRUE(platform.children.empty());
  } else {
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(CommandLines(platform),
              std::vector<std::string>{"Tolvane.exe \"" + std::string(c.argument) + "\""});
    // No file opened is a missing one, which the interpreter reports.
    EXPECT_EQ(OpenedFile(platform).value_or(L""), c.opened);
    EXPECT_EQ(platform.standardError, "");
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, RewrittenNameTest, testing::ValuesIn(RewrittenNameCases),
                         CaseName<RewrittenNameCase>);

// In code page 932 the second byte of U+8868 is a backslash: a folder and a name ending in that
// character are entered and passed whole, never cut inside it.
TEST(LauncherMainTest, ADoubleByteCharacterWhoseSecondByteIsABackslashIsNoDelimiter) {
  FakePlatform platform;
  platform.codePage = 932;
  platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  platform.characters = {{L'\u8868', "\x95\x5C"}};
  platform.standardOutputType = FILE_TYPE_PIPE;
  platform.files.AddFile(L"C:\\\u8868\\demo\u8868");
  platform.commandLine = "TolvaneLauncher.exe C:\\\x95\x5C\\demo\x95\x5C";
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(platform.standardOutput,
            "C:\\start\r\n\r\nC:\\\x95\x5C\r\n\r\nC:\\\x95\x5C\\demo\x95\x5C\r\n\r\n");
  ASSERT_EQ(platform.children.size(), 1u);
  EXPECT_EQ(platform.children.front().commandLine, "Tolvane.exe \"C:\\\x95\x5C\\demo\x95\x5C\"");
  EXPECT_EQ(platform.children.front().workingFolder, L"C:\\\u8868");
}

TEST(LauncherMainTest, ADoubleByteNameWithATrailingDotRunsByItsShortForm) {
  FakePlatform platform;
  platform.codePage = 932;
  platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  platform.characters = {{L'\u8868', "\x95\x5C"}};
  platform.files.AddFile(L"C:\\work\\\u8868.bas.", L"__~1EX.BAS");
  platform.files.AddFile(L"C:\\work\\\u8868.bas");
  platform.commandLine = "TolvaneLauncher.exe C:\\work\\\x95\x5C.bas.";
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "C:\work\__~1EX.BAS")"});
  EXPECT_EQ(OpenedFile(platform), L"C:\\work\\\u8868.bas.");
}

// A start folder whose own name ends in a space, which its full path keeps and Windows keeps too in
// a part before a separator: the file in it is read as spelled, and so is a name of no file there,
// never its twin's. A start folder ending in a dot is another matter: Windows reads the path below
// it as its twin's, so that a name of no file there is refused.
TEST(LauncherMainTest, AStartFolderEndingInASpaceIsReadAsSpelledAndOneEndingInADotIsNot) {
  FakePlatform platform = Dropped("TolvaneLauncher.exe demo.bas");
  platform.files.AddFolder(LR"(C:\dir )", L"DIR~1SP");
  platform.files.AddFile(LR"(C:\dir \demo.bas)");
  platform.files.AddFile(LR"(C:\dir\demo.bas)");
  platform.files.workingFolder = LR"(C:\dir )";
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "demo.bas")"});
  EXPECT_EQ(OpenedFile(platform), LR"(C:\dir \demo.bas)");

  platform = Dropped("TolvaneLauncher.exe demo.bas");
  platform.files.AddFolder(LR"(C:\dir )");
  platform.files.AddFile(LR"(C:\dir\demo.bas)");
  platform.files.workingFolder = LR"(C:\dir )";
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "demo.bas")"});
  EXPECT_EQ(OpenedFile(platform), std::nullopt);

  for (const char* name : {"demo.bas", "demo.bas."}) {
    SCOPED_TRACE(name);
    platform = Dropped(std::string("TolvaneLauncher.exe ") + name);
    platform.files.AddFolder(LR"(C:\dir.)");
    platform.files.AddFile(LR"(C:\dir\demo.bas)");
    platform.files.workingFolder = LR"(C:\dir.)";
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_EQ(platform.standardError, std::string("Cannot run ") + name +
                                          ": its name ends in a dot or a space, which Windows "
                                          "drops\r\n");
    EXPECT_TRUE(platform.children.empty());
  }
}

// Windows 11 reads only a device's bare name as the device: there nul.bas is a file like any other.
TEST(LauncherMainTest, ADeviceIsWhatTheSystemReadsAsOne) {
  FakePlatform platform = Dropped(R"(TolvaneLauncher.exe C:\work\nul.bas)");
  platform.files.windows11 = true;
  platform.files.AddFile(LR"(C:\work\nul.bas)");
  EXPECT_EQ(Launch(platform), 0u);
  EXPECT_EQ(CommandLines(platform), std::vector<std::string>{R"(Tolvane.exe "C:\work\nul.bas")"});
  platform = Dropped(R"(TolvaneLauncher.exe C:\work\nul)");
  platform.files.windows11 = true;
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_EQ(platform.standardError, "Cannot run C:\\work\\nul: it names a device, not a file\r\n");
}

// A launcher started from \\srv\bin uses the share's Tolvane.exe, never one in a folder of the dropped
// file's named like the share (Wine's module path UNC\srv\bin\... would read as one: the platform
// layer gives Windows' form).
TEST(LauncherMainTest, TheInterpreterBesideALauncherOnAShareIsTheShares) {
  const std::wstring moduleFileName = LR"(\\srv\bin\TolvaneLauncher.exe)";
  FakePlatform platform = Dropped();
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  platform.files.AddFile(LR"(\\srv\bin\TolvaneLauncher.exe)");
  platform.files.AddFile(LR"(\\srv\bin\Tolvane.exe)");
  platform.files.AddFile(LR"(C:\work\UNC\srv\bin\Tolvane.exe)");
  platform.moduleFileName = moduleFileName;
  EXPECT_EQ(Launch(platform), 0u);
  ASSERT_EQ(platform.children.size(), 1u);
  EXPECT_EQ(platform.children.front().file, LR"(\\srv\bin\Tolvane.exe)");
  // Without one on the share, the planted one is never taken.
  platform = Dropped();
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  platform.files.AddFile(LR"(C:\work\UNC\srv\bin\Tolvane.exe)");
  platform.moduleFileName = moduleFileName;
  EXPECT_EQ(Launch(platform), ExitStatusRefused);
  EXPECT_EQ(platform.standardError,
            "Cannot find Tolvane.exe: it was looked for in the launcher's folder, \\\\srv\\bin\\, "
            "and in the folders on PATH. Put Tolvane.exe in \\\\srv\\bin\\ or in a folder on "
            "PATH.\r\n");
  EXPECT_TRUE(platform.children.empty());
}

TEST(LauncherMainTest, ALauncherFolderThatIsNotAbsoluteIsNeverSearched) {
  for (const std::wstring moduleFileName : {LR"(bin\TolvaneLauncher.exe)", LR"(\bin\TolvaneLauncher.exe)",
                                            LR"(C:bin\TolvaneLauncher.exe)"}) {
    SCOPED_TRACE(Utf8(moduleFileName));
    FakePlatform platform = Dropped();
    platform.files.AddFile(LR"(C:\work\bin\Tolvane.exe)");
    platform.moduleFileName = moduleFileName;
    EXPECT_EQ(Launch(platform), ExitStatusRefused);
    EXPECT_TRUE(platform.children.empty());
  }
}

// What the interpreter opens is the path its argument names from its working folder: a bare name
// whose full path there reaches MAX_PATH goes by its short form, though it is short itself.
TEST(LauncherMainTest, TheLengthThatMattersIsThatOfWhatTheInterpreterOpens) {
  for (const std::size_t length : {259u, 260u, 261u}) {
    SCOPED_TRACE(length);
    const std::wstring name = std::wstring(length - 13, L'n') + L".bas";  // in C:\start
    FakePlatform platform;
    platform.files.AddFile(LR"(C:\start\)" + name, L"NNNNNN~1.BAS");
    platform.commandLine = "TolvaneLauncher.exe " + Utf8(name);
    EXPECT_EQ(Launch(platform), 0u);
    EXPECT_EQ(CommandLines(platform),
              std::vector<std::string>{length < MAX_PATH ? "Tolvane.exe \"" + Utf8(name) + "\""
                                                         : R"(Tolvane.exe "C:\start\NNNNNN~1.BAS")"});
    EXPECT_EQ(OpenedFile(platform), LR"(C:\start\)" + name);
  }
}

}  // namespace
