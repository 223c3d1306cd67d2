#include "launcher/paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

struct FolderCase {
  const char* what;
  std::wstring path;
  std::wstring expected;
};

const FolderCase FolderCases[] = {
    {"file in a folder", LR"(C:\work\demo.bas)", LR"(C:\work\)"},
    {"drive and name", L"C:demo.bas", L"C:"},
    {"share", LR"(\\server\share\demo.bas)", LR"(\\server\share\)"},
    {"path ending in a backslash", LR"(C:\work\)", LR"(C:\work\)"},
    {"bare name", L"demo.bas", L""},
    {"empty path", L"", L""},
    // U+8868, whose second byte in Shift-JIS is a backslash, is one character.
    {"name ending in a character whose image ends in a backslash byte", L"C:\\work\\\u8868",
     L"C:\\work\\"},
};

class FolderPartOfTest : public testing::TestWithParam<FolderCase> {};

TEST_P(FolderPartOfTest, CutsAfterTheLastDelimiter) {
  EXPECT_EQ(FolderPartOf(GetParam().path), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, FolderPartOfTest, testing::ValuesIn(FolderCases),
                         CaseName<FolderCase>);

// A file whose folder's name code page 1252 lacks.
const std::wstring Lukasz = L"C:\\\u0141ukasz\\b.bas";
const std::wstring CodePage = L"its name cannot be written in code page 1252";

struct AnsiPathCase {
  const char* what;
  std::wstring path;
  std::function<void(FakeFileSystem&)> plant;
  std::wstring expected;
  std::wstring whyNot;
};

const AnsiPathCase AnsiPathCases[] = {
    // Taken as it is, with no look at the volume: it need not even exist.
    {"exact as it is", LR"(C:\work\J)" L"\u00fcrgen.bas", [](FakeFileSystem&) {},
     LR"(C:\work\J)" L"\u00fcrgen.bas", L""},
    {"outside the code page, by its short form", Lukasz,
     [](FakeFileSystem& files) {
       files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
       files.AddFile(Lukasz);
     },
     LR"(C:\_UKA~INY\b.bas)", L""},
    {"a fullwidth quote is not taken for a quote", L"C:\\w\\a\uFF02b.bas",
     [](FakeFileSystem& files) { files.AddFile(L"C:\\w\\a\uFF02b.bas", L"AB~1.BAS"); },
     LR"(C:\w\AB~1.BAS)", L""},
    {"a volume without short names", Lukasz,
     [](FakeFileSystem& files) {
       files.shortNames = false;
       files.AddFile(Lukasz);
     },
     L"", CodePage + L", and it has no short name"},
    {"a short name that is not exact either", Lukasz,
     [](FakeFileSystem& files) {
       files.AddFolder(L"C:\\\u0141ukasz", L"\u0141UKASZ~1");
       files.AddFile(Lukasz);
     },
     L"", CodePage + L", nor can its short name"},
    // A folder literally called _UKA~INY beside C:\Łukasz bears the short name Windows computes
    // for it: the short form then reads back as that folder's file.
    {"a short name that another file bears as its own", Lukasz,
     [](FakeFileSystem& files) {
       files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
       files.AddFile(Lukasz);
       files.AddFile(LR"(C:\_UKA~INY\b.bas)");
     },
     L"", CodePage + L", and its short name names another file"},
    {"no short form to be had", Lukasz, [](FakeFileSystem&) {}, L"",
     CodePage + L", and its short name cannot be read: "
                L"The system cannot find the file specified. (error 2)"},
};

class AnsiPathOfTest : public testing::TestWithParam<AnsiPathCase> {};

TEST_P(AnsiPathOfTest, IsExactOrShortOrNone) {
  const AnsiPathCase& c = GetParam();
  FakePlatform platform;
  c.plant(platform.files);
  const AnsiPath path = AnsiPathOf(platform, c.path);
  EXPECT_EQ(path.path, c.expected);
  if (c.expected.empty()) {
    EXPECT_EQ(Utf8(WordsOf(platform, path.whyNot)), "Cannot run " + Utf8(c.path) + ": " + Utf8(c.whyNot));
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiPathOfTest, testing::ValuesIn(AnsiPathCases),
                         CaseName<AnsiPathCase>);

TEST(FullPathOfTest, TakesThePlatformsAnswerOrNothing) {
  FakePlatform platform;
  EXPECT_EQ(FullPathOf(platform, L"sub\\demo.bas"), LR"(C:\start\sub\demo.bas)");
  // The platform refuses an empty path.
  EXPECT_EQ(FullPathOf(platform, L""), L"");
}

TEST(FullPathOfTest, IsMadeFromTheWorkingFoldersCharactersNotItsLookAlike) {
  // Started in C:\Łukasz, whose best-fit image C:\Lukasz may be another folder.
  FakePlatform platform;
  platform.files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
  platform.files.AddFile(L"C:\\\u0141ukasz\\sub\\demo.bas");
  platform.files.AddFile(LR"(C:\Lukasz\sub\demo.bas)");
  platform.files.workingFolder = L"C:\\\u0141ukasz";
  EXPECT_EQ(FullPathOf(platform, L"sub\\demo.bas"), LR"(C:\_UKA~INY\sub\demo.bas)");
  platform.files.shortNames = false;
  EXPECT_EQ(FullPathOf(platform, L"sub\\demo.bas"), L"");
}

TEST(FullPathOfTest, FetchesALongPathAgainWithTheSizeAskedFor) {
  FakePlatform platform;
  platform.files.workingFolder = L"C:\\" + std::wstring(1500, L'x');
  const std::wstring longPath = platform.files.workingFolder + L"\\demo.bas";
  EXPECT_EQ(FullPathOf(platform, L"demo.bas"), longPath);
  EXPECT_EQ(platform.CallsTo({"GetFullPathNameW"}),
            (std::vector<std::string>{
                R"(GetFullPathNameW("demo.bas", 1024))",
                "GetFullPathNameW(\"demo.bas\", " + std::to_string(longPath.size() + 1) + ")",
            }));
}

TEST(FullPathOfTest, APathLongerThanWindowsAllowsIsAFailure) {
  FakePlatform platform;
  platform.files.workingFolder = L"C:\\" + std::wstring(40000, L'x');
  EXPECT_EQ(FullPathOf(platform, L"demo.bas"), L"");
  EXPECT_EQ(platform.CallsTo({"GetFullPathNameW"}).size(), 1u);
}

TEST(WorkingFolderShownTest, IsWhatThePlatformReportsAtAnyLength) {
  FakePlatform platform;
  EXPECT_EQ(WorkingFolderShown(platform), LR"(C:\start)");
  platform.files.workingFolder = L"C:\\" + std::wstring(2000, L'w');
  EXPECT_EQ(WorkingFolderShown(platform), platform.files.workingFolder);
}

TEST(WorkingFolderShownTest, IsNeverShownByItsLookAlike) {
  FakePlatform platform;
  platform.files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
  platform.files.AddFolder(LR"(C:\Lukasz)");
  platform.files.workingFolder = L"C:\\\u0141ukasz";
  EXPECT_EQ(WorkingFolderShown(platform), LR"(C:\_UKA~INY)");
  // With no short form, its own characters, which a console shows and a file gets as question marks.
  platform.files.shortNames = false;
  EXPECT_EQ(WorkingFolderShown(platform), L"C:\\\u0141ukasz");
}

TEST(ChangeWorkingFolderTest, ReportsWhetherThePlatformAcceptedTheFolder) {
  FakePlatform platform;
  platform.files.AddFolder(LR"(C:\work)");
  EXPECT_FALSE(ChangeWorkingFolder(platform, L""));
  EXPECT_FALSE(ChangeWorkingFolder(platform, LR"(C:\nowhere\)"));
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\start)");
  EXPECT_TRUE(ChangeWorkingFolder(platform, LR"(C:\work\)"));
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\work)");
}

TEST(ChangeWorkingFolderTest, EntersAFolderTheAnsiCallRefusesByItsShortForm) {
  // Too long for the ANSI call, which refuses it; its short form fits.
  const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\";
  FakePlatform platform;
  platform.files.AddFolder(deep, L"DDDDDD~1");
  EXPECT_TRUE(ChangeWorkingFolder(platform, deep));
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\DDDDDD~1)");
  // On a volume without short names, the short form is the folder itself, and not tried twice.
  platform.files.workingFolder = LR"(C:\start)";
  platform.files.shortNames = false;
  platform.calls.clear();
  EXPECT_FALSE(ChangeWorkingFolder(platform, deep));
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\start)");
  EXPECT_EQ(platform.CallsTo({"SetCurrentDirectoryA"}).size(), 1u);
}

struct PathFoldersCase {
  const char* what;
  std::wstring pathVariable;
  std::vector<std::wstring> expected;
};

const PathFoldersCase PathFoldersCases[] = {
    {"absolute folders in order", LR"(C:\Windows;D:\tools\)", {LR"(C:\Windows)", LR"(D:\tools\)"}},
    {"no PATH", L"", {}},
    {"relative entries are never searched", LR"(.;..\x;bin;;D:relative;\rooted;C:\ok;\\server\share)",
     {LR"(C:\ok)", LR"(\\server\share)"}},
    {"quoted entry", LR"("C:\Program Files\Tolvane";C:/unix/style)",
     {LR"(C:\Program Files\Tolvane)", L"C:/unix/style"}},
    {"outside the code page", L"C:\\\u0141bin", {L"C:\\\u0141bin"}},
};

class PathFoldersTest : public testing::TestWithParam<PathFoldersCase> {};

TEST_P(PathFoldersTest, AreTheAbsoluteFoldersOfPath) {
  EXPECT_EQ(PathFolders(GetParam().pathVariable), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, PathFoldersTest, testing::ValuesIn(PathFoldersCases),
                         CaseName<PathFoldersCase>);

TEST(ProgramFileOfTest, PrefersTheFileBesideTheLauncherAndThenReadsNoPath) {
  FakePlatform platform;
  platform.environment[L"PATH"] = LR"(C:\tools)";
  platform.files.AddFile(LR"(C:\tools\Tolvane.exe)");
  EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, R"(C:\bin\Tolvane.exe)");
  for (const std::string& call : platform.CallsTo({"GetEnvironmentVariableW"})) {
    EXPECT_EQ(call.find("\"PATH\""), std::string::npos) << call;
  }
}

TEST(ProgramFileOfTest, LooksInThePathsAbsoluteFoldersOnly) {
  FakePlatform platform;
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  // "." would name the start folder's, and C:\games holds a folder of that name.
  platform.files.AddFile(LR"(C:\start\Tolvane.exe)");
  platform.files.AddFolder(LR"(C:\games\Tolvane.exe)");
  platform.files.AddFile(LR"(C:\tools\Tolvane.exe)");
  platform.environment[L"PATH"] = LR"(.;C:\games;C:\tools)";
  EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, R"(C:\tools\Tolvane.exe)");
}

TEST(ProgramFileOfTest, NothingWhenNoFolderHasIt) {
  FakePlatform platform;
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, "");
}

// The launcher kept in C:\Łtools, whose look-alike C:\Ltools holds a planted Tolvane.exe; the same for
// a folder of PATH.
TEST(ProgramFileOfTest, AFolderOutsideTheCodePageIsTakenByItsShortFormNeverByItsLookAlike) {
  for (const bool fromPath : {false, true}) {
    SCOPED_TRACE(fromPath ? "a folder of PATH" : "the launcher's folder");
    FakePlatform platform;
    const std::wstring folder = L"C:\\\u0141tools";
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    platform.files.AddFolder(folder, L"_TOO~ABC");
    platform.files.AddFile(folder + L"\\Tolvane.exe");
    platform.files.AddFile(LR"(C:\Ltools\Tolvane.exe)");
    if (fromPath) {
      platform.environment[L"PATH"] = folder;
    } else {
      platform.moduleFileName = folder + L"\\TolvaneLauncher.exe";
      platform.files.AddFile(platform.moduleFileName);
    }
    EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, R"(C:\_TOO~ABC\Tolvane.exe)");
    // A folder literally called _TOO~ABC beside it, with a Tolvane.exe of its own, bears the same
    // short name: the short form then reads back as that folder, and names no folder of the
    // launcher's.
    FakePlatform bearer = platform;
    bearer.files.AddFile(LR"(C:\_TOO~ABC\Tolvane.exe)");
    EXPECT_EQ(ProgramFileOf(bearer, L"Tolvane.exe").path, "");
    // Without a short form the folder is not searched at all, and its look-alike never.
    platform.files.shortNames = false;
    EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, "");
  }
}

// A folder of PATH is the folder that its programs' paths go through: C:\Łtools\dir.. names the
// folder dir. (Windows drops one dot of a folder's name), whose short form names it; the folder dir,
// which Windows would read for the entry as the last part of a path, is never searched.
TEST(ProgramFileOfTest, AFolderOfPathIsReadAsAFolderBeforeItsShortFormIsTaken) {
  for (const std::wstring entry : {L"C:\\\u0141tools\\dir..", L"C:\\\u0141tools\\dir..\\"}) {
    SCOPED_TRACE(Utf8(entry));
    FakePlatform platform;
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    platform.files.AddFolder(L"C:\\\u0141tools", L"_TOO~ABC");
    platform.files.AddFile(L"C:\\\u0141tools\\dir\\Tolvane.exe");
    platform.environment[L"PATH"] = entry;
    EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, "");
    platform.files.AddFolder(L"C:\\\u0141tools\\dir.", L"DIR~1XY");
    platform.files.AddFile(L"C:\\\u0141tools\\dir.\\Tolvane.exe");
    EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, R"(C:\_TOO~ABC\DIR~1XY\Tolvane.exe)");
  }
}

TEST(ProgramFileOfTest, JoinsAFolderEndingInADoubleByteCharacterWithABackslash) {
  FakePlatform platform;
  platform.codePage = 932;
  platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  // U+8868, whose second byte in Shift-JIS is a backslash.
  platform.characters = {{L'\u8868', "\x95\x5C"}};
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  platform.files.AddFile(L"C:\\\u8868\\Tolvane.exe");
  platform.environment[L"PATH"] = L"C:\\\u8868";
  EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, "C:\\\x95\x5C\\Tolvane.exe");
}

// A program file whose path is too long for the ANSI functions is checked and started by its short
// form; the report names it by its full path.
TEST(ProgramFileOfTest, ALongPathIsTakenByItsShortForm) {
  for (const bool fromPath : {false, true}) {
    SCOPED_TRACE(fromPath ? "a folder of PATH" : "the launcher's folder, from a long module name");
    FakePlatform platform;
    const std::wstring folder = L"C:\\" + std::wstring(1500, L'b');
    const std::wstring file = folder + L"\\Tolvane.exe";
    platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
    if (fromPath) {
      platform.environment[L"PATH"] = folder;
    } else {
      platform.moduleFileName = folder + L"\\TolvaneLauncher.exe";
    }
    platform.files.AddFolder(folder, L"BBBBBB~1");
    platform.files.AddFile(file);
    const ProgramFile found = ProgramFileOf(platform, L"Tolvane.exe");
    EXPECT_EQ(found.path, R"(C:\BBBBBB~1\Tolvane.exe)");
    EXPECT_EQ(found.found, file);
    // Without a short form, it is found but cannot be started, and the report says why.
    platform.files.shortNames = false;
    const ProgramFile unstartable = ProgramFileOf(platform, L"Tolvane.exe");
    EXPECT_EQ(unstartable.path, "");
    EXPECT_EQ(unstartable.found, file);
    EXPECT_EQ(Utf8(WordsOf(platform, unstartable.whyNot)),
              "Cannot start " + Utf8(file) +
                  ": its path is 260 characters or more, and it has no short form to start it by");
    // And where there is none at all, nothing is found.
    platform.files.Remove(file);
    EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").found, L"");
  }
}

TEST(ProgramFileOfTest, FindsTheLaunchersFolderFromALongModuleName) {
  FakePlatform platform;
  const std::wstring folder = L"C:\\" + std::wstring(200, L'b') + L"\\";
  platform.moduleFileName = folder + std::wstring(900, L'l') + L".exe";
  platform.files.AddFile(folder + L"Tolvane.exe");
  EXPECT_EQ(ProgramFileOf(platform, L"Tolvane.exe").path, Utf8(folder) + "Tolvane.exe");
  EXPECT_EQ(platform.CallsTo({"GetModuleFileNameW"}),
            (std::vector<std::string>{"GetModuleFileNameW(NULL, 1024)",
                                      "GetModuleFileNameW(NULL, 2048)"}));
}

}  // namespace
