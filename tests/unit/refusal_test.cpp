#include "launcher/refusal.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

struct WordsCase {
  const char* what;
  Refusal refusal;
  const char* expected;
};

const WordsCase WordsCases[] = {
    {"no short name", {Reason::NoShortName, L"C:\\\u0141\\b.bas"},
     "Cannot run C:\\Ł\\b.bas: its name cannot be written in code page 1252, and it has no short "
     "name"},
    {"a short name that cannot be read", {Reason::ShortNameUnreadable, L"b.bas", ERROR_FILE_NOT_FOUND},
     "Cannot run b.bas: its name cannot be written in code page 1252, and its short name cannot be "
     "read: The system cannot find the file specified. (error 2)"},
    {"a short name of another file", {Reason::ShortNameOfAnother, L"b.bas"},
     "Cannot run b.bas: its name cannot be written in code page 1252, and its short name names "
     "another file"},
    {"a short name the code page lacks", {Reason::ShortNameNotExact, L"b.bas"},
     "Cannot run b.bas: its name cannot be written in code page 1252, nor can its short name"},
    {"a dropped dot or space", {Reason::DroppedDotOrSpace, L"C:\\work\\prog.bas."},
     "Cannot run C:\\work\\prog.bas.: its name ends in a dot or a space, which Windows drops"},
    {"a device", {Reason::Device, L"C:\\work\\nul.bas"},
     "Cannot run C:\\work\\nul.bas: it names a device, not a file"},
    {"a program too deep", {Reason::ProgramTooDeep, L"C:\\deep\\Tolvane.exe"},
     "Cannot start C:\\deep\\Tolvane.exe: its path is too long for the ANSI functions, and it has "
     "no short form"},
    {"a failed start, with the file in the message", {Reason::StartFailed, L"C:\\bin\\Tolvane.exe",
                                                      ERROR_BAD_EXE_FORMAT},
     "Cannot start C:\\bin\\Tolvane.exe: C:\\bin\\Tolvane.exe is not a valid Win32 application. "
     "(error 193)"},
    {"a loader's status", {Reason::LoaderStatus, L"Tolvane.exe", ERROR_MOD_NOT_FOUND, 0xC0000135},
     "Tolvane.exe ended with 0xC0000135: The specified module could not be found. (error 126)"},
};

class WordsOfTest : public testing::TestWithParam<WordsCase> {};

TEST_P(WordsOfTest, SaysWhyInOneSentence) {
  FakePlatform platform;
  EXPECT_EQ(Utf8(WordsOf(platform, GetParam().refusal)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WordsOfTest, testing::ValuesIn(WordsCases), CaseName<WordsCase>);

TEST(ReportTest, WritesTheWordsAndShowsThemInABoxOnlyWhenAloneOnTheConsole) {
  for (const DWORD processesOnConsole : {0u, 1u, 2u}) {
    SCOPED_TRACE(processesOnConsole);
    FakePlatform platform;
    platform.consoleProcessCount = processesOnConsole;
    EXPECT_EQ(Report(platform, {Reason::Device, L"nul.bas"}), ExitStatusRefused);
    const std::string words = "Cannot run nul.bas: it names a device, not a file";
    EXPECT_EQ(platform.standardError, words + "\r\n");
    std::vector<FakePlatform::Box> boxes;
    if (processesOnConsole == 1) boxes.push_back({words, "Win32 Tolvane", MB_ICONWARNING});
    EXPECT_EQ(platform.boxes, boxes);
  }
}

}  // namespace
