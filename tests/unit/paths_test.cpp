#include "launcher/paths.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

// Shift-JIS, code page 932: lead bytes 0x81-0x9F and 0xE0-0xFC; its trail bytes include 0x5C, the
// backslash, and bytes of the lead range.
const std::vector<std::pair<BYTE, BYTE>> ShiftJisRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};

LeadBytes ShiftJis() {
  LeadBytes leadBytes;
  for (const auto& [first, last] : ShiftJisRanges) {
    for (unsigned byte = first; byte <= last; ++byte) leadBytes.set(byte);
  }
  return leadBytes;
}

// U+8868, whose second byte in Shift-JIS is a backslash.
#define HYO "\x95\x5C"

struct FolderCase {
  const char* what;
  bool shiftJis;
  std::string path;
  std::string expected;
};

const FolderCase FolderCases[] = {
    {"file in a folder", false, R"(C:\work\demo.bas)", R"(C:\work\)"},
    {"drive and name", false, "C:demo.bas", "C:"},
    {"share", false, R"(\\server\share\demo.bas)", R"(\\server\share\)"},
    {"path ending in a backslash", false, R"(C:\work\)", R"(C:\work\)"},
    {"bare name", false, "demo.bas", ""},
    {"empty path", false, "", ""},
    {"single byte code page counts every backslash", false, "C:\\work\\" HYO, "C:\\work\\" HYO},
    {"name ending in a double byte character", true, "C:\\work\\" HYO, "C:\\work\\"},
    {"folder ending in a double byte character", true, "C:\\" HYO "\\demo.bas", "C:\\" HYO "\\"},
    {"trail byte in the lead range before a backslash", true, "C:\\\x81\x95\\demo.bas",
     "C:\\\x81\x95\\"},
    {"lone lead byte at the end", true, "C:\\work\\\x95", "C:\\work\\"},
};

class FolderPartOfTest : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderPartOfTest, CutsAfterTheLastRealDelimiter) {
  const FolderCase& c = GetParam();
  EXPECT_EQ(FolderPartOf(c.path, c.shiftJis ? ShiftJis() : LeadBytes{}), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderPartOfTest, testing::ValuesIn(FolderCases),
                         CaseName<FolderCase>);

TEST(SystemLeadBytesTest, ComesFromTheCodePagesRanges) {
  FakePlatform platform;
  EXPECT_TRUE(SystemLeadBytes(platform).none());
  platform.leadByteRanges = ShiftJisRanges;
  EXPECT_EQ(SystemLeadBytes(platform), ShiftJis());
}

TEST(FullPathOfTest, TakesThePlatformsAnswerOrNothing) {
  FakePlatform platform;
  platform.fullPaths["sub\\demo.bas"] = R"(C:\start\sub\demo.bas)";
  EXPECT_EQ(FullPathOf(platform, "sub\\demo.bas"), R"(C:\start\sub\demo.bas)");
  EXPECT_EQ(FullPathOf(platform, "nowhere"), "");
}

TEST(FullPathOfTest, FetchesALongPathAgainWithTheSizeAskedFor) {
  FakePlatform platform;
  const std::string longPath = "C:\\" + std::string(1500, 'x') + "\\demo.bas";
  platform.fullPaths["demo.bas"] = longPath;
  EXPECT_EQ(FullPathOf(platform, "demo.bas"), longPath);
  EXPECT_EQ(platform.calls, (std::vector<std::string>{
                                R"(GetFullPathNameA("demo.bas", 1024))",
                                "GetFullPathNameA(\"demo.bas\", " +
                                    std::to_string(longPath.size() + 1) + ")",
                            }));
}

TEST(FullPathOfTest, APathLongerThanWindowsAllowsIsAFailure) {
  FakePlatform platform;
  platform.fullPaths["demo.bas"] = "C:\\" + std::string(40000, 'x');
  EXPECT_EQ(FullPathOf(platform, "demo.bas"), "");
  EXPECT_EQ(platform.calls.size(), 1u);
}

TEST(WorkingFolderTest, IsWhatThePlatformReportsAtAnyLength) {
  FakePlatform platform;
  EXPECT_EQ(WorkingFolder(platform), R"(C:\start)");
  platform.workingFolder = "C:\\" + std::string(2000, 'w');
  EXPECT_EQ(WorkingFolder(platform), platform.workingFolder);
}

TEST(ChangeWorkingFolderTest, ReportsWhetherThePlatformAcceptedTheFolder) {
  FakePlatform platform;
  platform.folders = {R"(C:\work\)"};
  EXPECT_FALSE(ChangeWorkingFolder(platform, ""));
  EXPECT_FALSE(ChangeWorkingFolder(platform, R"(C:\nowhere\)"));
  EXPECT_EQ(platform.workingFolder, R"(C:\start)");
  EXPECT_TRUE(ChangeWorkingFolder(platform, R"(C:\work\)"));
  EXPECT_EQ(platform.workingFolder, R"(C:\work)");
}

struct SearchFoldersCase {
  const char* what;
  std::string launcherFolder;
  std::string pathVariable;
  std::vector<std::string> expected;
};

const SearchFoldersCase SearchFoldersCases[] = {
    {"launcher folder first", R"(C:\bin\)", R"(C:\Windows;D:\tools\)",
     {R"(C:\bin\)", R"(C:\Windows)", R"(D:\tools\)"}},
    {"no PATH", R"(C:\bin\)", "", {R"(C:\bin\)"}},
    {"relative entries are never searched", R"(C:\bin\)",
     R"(.;..\x;bin;;D:relative;\rooted;C:\ok;\\server\share)",
     {R"(C:\bin\)", R"(C:\ok)", R"(\\server\share)"}},
    {"quoted entry", "", R"("C:\Program Files\Tolvane";C:/unix/style)",
     {R"(C:\Program Files\Tolvane)", "C:/unix/style"}},
};

class ProgramFoldersTest : public testing::TestWithParam<SearchFoldersCase> {};

TEST_P(ProgramFoldersTest, AreTheLaunchersFolderAndAbsolutePathFolders) {
  const SearchFoldersCase& c = GetParam();
  EXPECT_EQ(ProgramFolders(c.launcherFolder, c.pathVariable), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProgramFoldersTest, testing::ValuesIn(SearchFoldersCases),
                         CaseName<SearchFoldersCase>);

TEST(ProgramFileOfTest, PrefersTheFileBesideTheLauncher) {
  FakePlatform platform;
  platform.environment["PATH"] = R"(C:\tools)";
  platform.files.insert(R"(C:\tools\Tolvane.exe)");
  EXPECT_EQ(ProgramFileOf(platform, "Tolvane.exe"), R"(C:\bin\Tolvane.exe)");
  EXPECT_EQ(platform.CallsTo({"GetFileAttributesA"}),
            (std::vector<std::string>{R"(GetFileAttributesA("C:\bin\Tolvane.exe"))"}));
}

TEST(ProgramFileOfTest, LooksInThePathsAbsoluteFoldersOnly) {
  FakePlatform platform;
  platform.files = {R"(C:\tools\Tolvane.exe)", R"(C:\start\Tolvane.exe)"};
  platform.folders = {R"(C:\games\Tolvane.exe)"};
  platform.environment["PATH"] = R"(.;C:\games;C:\tools)";
  EXPECT_EQ(ProgramFileOf(platform, "Tolvane.exe"), R"(C:\tools\Tolvane.exe)");
  EXPECT_EQ(platform.CallsTo({"GetFileAttributesA"}),
            (std::vector<std::string>{
                R"(GetFileAttributesA("C:\bin\Tolvane.exe"))",
                R"(GetFileAttributesA("C:\games\Tolvane.exe"))",
                R"(GetFileAttributesA("C:\tools\Tolvane.exe"))",
            }));
}

TEST(ProgramFileOfTest, NothingWhenNoFolderHasIt) {
  FakePlatform platform;
  platform.files.clear();
  EXPECT_EQ(ProgramFileOf(platform, "Tolvane.exe"), "");
}

TEST(ProgramFileOfTest, JoinsAFolderEndingInADoubleByteCharacterWithABackslash) {
  FakePlatform platform;
  platform.leadByteRanges = ShiftJisRanges;
  platform.files = {"C:\\" HYO "\\Tolvane.exe"};
  platform.environment["PATH"] = "C:\\" HYO;
  EXPECT_EQ(ProgramFileOf(platform, "Tolvane.exe"), "C:\\" HYO "\\Tolvane.exe");
}

TEST(ProgramFileOfTest, FindsTheLaunchersFolderFromALongModuleName) {
  FakePlatform platform;
  const std::string folder = "C:\\" + std::string(1500, 'b') + "\\";
  platform.moduleFileName = folder + "TolvaneLauncher.exe";
  platform.files = {folder + "Tolvane.exe"};
  EXPECT_EQ(ProgramFileOf(platform, "Tolvane.exe"), folder + "Tolvane.exe");
  EXPECT_EQ(platform.CallsTo({"GetModuleFileNameA"}),
            (std::vector<std::string>{"GetModuleFileNameA(NULL, 1024)",
                                      "GetModuleFileNameA(NULL, 2048)"}));
}

}  // namespace
