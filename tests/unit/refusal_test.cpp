#include "launcher/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

ShownPath Shown(const wchar_t* path) { return ShownPath::AsTyped(path); }

Refusal PassedOver(const wchar_t* launcherFolder, const wchar_t* program) {
  return Refusal{Reason::NotFound, Shown(launcherFolder), SearchFindings{Shown(program), {}}};
}

struct WordsCase {
  const char* what;
  Refusal refusal;
  const char* expected;
};

const WordsCase WordsCases[] = {
    {"no short name", {Reason::NoShortName, Shown(L"C:\\\u0141\\b.bas")},
     "Cannot run C:\\Ł\\b.bas: its name cannot be written in code page 1252, and it has no short "
     "name. Copy it into a folder such as C:\\BASIC, or give it a name of the code page's "
     "characters"},
    {"a short name that cannot be read", {Reason::ShortNameUnreadable, Shown(L"b.bas"), WindowsError{ERROR_FILE_NOT_FOUND}},
     "Cannot run b.bas: its name cannot be written in code page 1252, and its short name cannot be "
     "read: The system cannot find the file specified. (error 2)"},
    {"a short name of another file", {Reason::ShortNameOfAnother, Shown(L"b.bas")},
     "Cannot run b.bas: its name cannot be written in code page 1252, and its short name names "
     "another file"},
    {"a short name the code page lacks", {Reason::ShortNameNotExact, Shown(L"b.bas")},
     "Cannot run b.bas: its name cannot be written in code page 1252, nor can its short name"},
    {"a dropped dot or space", {Reason::DroppedDotOrSpace, Shown(L"C:\\work\\prog.bas.")},
     "Cannot run C:\\work\\prog.bas.: its name ends in a dot or a space, which Windows drops"},
    {"a device", {Reason::Device, Shown(L"C:\\work\\nul.bas")},
     "Cannot run C:\\work\\nul.bas: it names a device, not a file"},
    {"a program too deep", {Reason::ProgramTooDeep, Shown(L"C:\\deep\\Tolvane.exe")},
     "Cannot start C:\\deep\\Tolvane.exe: its path is 260 characters or more in every form that "
     "Windows has for it, too long to start it by. Put Tolvane.exe in a folder with a shorter path, "
     "such as C:\\Tolvane, or in a folder on PATH."},
    {"a failed start, with the file in the message", {Reason::StartFailed, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_BAD_EXE_FORMAT}},
     "Cannot start C:\\bin\\Tolvane.exe: C:\\bin\\Tolvane.exe is not a valid Win32 application. "
     "(error 193)"},
    {"a file that is no program, named once", {Reason::NotAProgram, Shown(L"C:\\Bad\\Tolvane.exe"), WindowsError{ERROR_BAD_EXE_FORMAT}},
     "Cannot start C:\\Bad\\Tolvane.exe: it is not a program that Windows can run. Put the Tolvane "
     "interpreter for 32-bit Windows in its place."},
    {"a loader's status", {Reason::LoaderStatus, Shown(L"C:\\bin\\Tolvane.exe"), ExitStatus{0xC0000135}, WindowsError{ERROR_MOD_NOT_FOUND}},
     "C:\\bin\\Tolvane.exe ended with 0xC0000135: The specified module could not be found. "
     "(error 126)"},
    {"an exit status that cannot be read", {Reason::ExitStatusUnread, Shown(L"C:\\bin\\Tolvane.exe"), WindowsError{ERROR_INVALID_HANDLE}},
     "Cannot tell how C:\\bin\\Tolvane.exe ended: its exit status cannot be read, so a failure or a "
     "crash may have gone untold: The handle is invalid. (error 6)"},
    {"no interpreter", {Reason::NotFound, Shown(L"C:\\J\u00fcrgen\\bin\\")},
     "Cannot find Tolvane.exe: it was looked for in the launcher's folder, C:\\Jürgen\\bin\\, and "
     "in the folders on PATH. Put Tolvane.exe in C:\\Jürgen\\bin\\ or in a folder on PATH."},
    {"no interpreter, and one beside the program",
     PassedOver(L"C:\\bin\\", L"C:\\work\\Tolvane.exe"),
     "Cannot find Tolvane.exe: it was looked for in the launcher's folder, C:\\bin\\, and in the "
     "folders on PATH. Put Tolvane.exe in C:\\bin\\ or in a folder on PATH. The Tolvane.exe beside "
     "the program, C:\\work\\Tolvane.exe, was passed over: the launcher never runs one that came "
     "with a program."},
    {"no interpreter on PATH, the launcher's folder not searched", {Reason::NotFoundOnPath, Shown(L"")},
     "Cannot find Tolvane.exe: it was looked for in the folders on PATH, the launcher's own folder "
     "having no name that can be searched. Put Tolvane.exe in a folder on PATH."},
};

class WordsOfTest : public testing::TestWithParam<WordsCase> {};

TEST_P(WordsOfTest, SaysWhyInOneSentence) {
  FakePlatform platform;
  EXPECT_EQ(Utf8(WordsOf(platform, GetParam().refusal, InEnglish)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordsOfTest, testing::ValuesIn(WordsCases), CaseName<WordsCase>);

// Every reason has words, whole: each insert filled, the subject named where its words name it.
TEST(WordsOfTest, EveryReasonHasWordsWithEachInsertFilled) {
  FakePlatform platform;
  for (int value = 0; value <= static_cast<int>(Reason::ArgumentNotExact); ++value) {
    const Reason reason = static_cast<Reason>(value);
    SCOPED_TRACE(value);
    const Refusal refusal{reason, Shown(L"C:\\work\\demo.bas"), ExitStatus{0xC0000005},
                          WindowsError{ERROR_ACCESS_DENIED}};
    const std::string words = Utf8(WordsOf(platform, refusal, InEnglish));
    EXPECT_GT(words.size(), 20u);
    EXPECT_EQ(words.find('{'), std::string::npos) << words;
    EXPECT_EQ(words.find('}'), std::string::npos) << words;
    if (reason != Reason::NotFoundOnPath) {
      EXPECT_NE(words.find("C:\\work\\demo.bas"), std::string::npos) << words;
    }
  }
}

// A box waits until someone presses it: it is shown only where someone can, on a console window of
// the launcher's own that is on the screen, which closes with the launcher.
TEST(ReportTest, WritesTheWordsAndShowsThemInABoxOnlyWhereSomeoneCanPressIt) {
  struct Case {
    const char* what;
    DWORD processesOnConsole;
    bool window;
    bool visible;
    bool box;
  };
  const Case cases[] = {
      {"no console", 0, false, false, false},
      {"a console of its own, from the graphical shell", 1, true, true, true},
      {"a console shared with its caller", 2, true, true, false},
      {"a console without a window (CREATE_NO_WINDOW, a service)", 1, false, false, false},
      {"a console whose window is not shown (a terminal's under Wine)", 1, true, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.consoleProcessCount = c.processesOnConsole;
    platform.consoleWindow = c.window;
    platform.consoleWindowVisible = c.visible;
    EXPECT_EQ(Report(platform, {Reason::Device, Shown(L"nul.bas")}), ExitStatusRefused);
    const std::string words = "Cannot run nul.bas: it names a device, not a file";
    EXPECT_EQ(platform.standardError, words + "\r\n");
    std::vector<FakePlatform::Box> boxes;
    if (c.box) boxes.push_back({words, "Win32 Tolvane", MB_ICONWARNING});
    EXPECT_EQ(platform.boxes, boxes);
  }
}

}  // namespace
