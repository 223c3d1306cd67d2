#include "launcher/paths.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <optional>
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

struct AnsiPathCase {
  const char* what;
  std::wstring path;
  std::function<void(FakeFileSystem&)> plant;
  std::wstring expected;                  // the form, or empty where there is none
  std::optional<Reason> whyNot = {};  // why there is none
};

const AnsiPathCase AnsiPathCases[] = {
    // Taken as it is, with no look at the volume: it need not even exist.
    {"exact as it is", LR"(C:\work\J)" L"\u00fcrgen.bas", [](FakeFileSystem&) {},
     LR"(C:\work\J)" L"\u00fcrgen.bas"},
    {"outside the code page, by its short form", Lukasz,
     [](FakeFileSystem& files) {
       files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
       files.AddFile(Lukasz);
     },
     LR"(C:\_UKA~INY\b.bas)"},
    {"a fullwidth quote is not taken for a quote", L"C:\\w\\a\uFF02b.bas",
     [](FakeFileSystem& files) { files.AddFile(L"C:\\w\\a\uFF02b.bas", L"AB~1.BAS"); },
     LR"(C:\w\AB~1.BAS)"},
    {"a volume without short names", Lukasz,
     [](FakeFileSystem& files) {
       files.shortNames = false;
       files.AddFile(Lukasz);
     },
     L"", Reason::NoShortName},
    {"a short name that is not exact either", Lukasz,
     [](FakeFileSystem& files) {
       files.AddFolder(L"C:\\\u0141ukasz", L"\u0141UKASZ~1");
       files.AddFile(Lukasz);
     },
     L"", Reason::ShortNameNotExact},
    // A folder literally called _UKA~INY beside C:\Łukasz bears the short name Windows computes
    // for it: the short form then reads back as that folder's file.
    {"a short name that another file bears as its own", Lukasz,
     [](FakeFileSystem& files) {
       files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
       files.AddFile(Lukasz);
       files.AddFile(LR"(C:\_UKA~INY\b.bas)");
     },
     L"", Reason::ShortNameOfAnother},
    {"no short form to be had", Lukasz, [](FakeFileSystem&) {}, L"",
     Reason::ShortNameUnreadable},
};

class AnsiPathOfTest : public testing::TestWithParam<AnsiPathCase> {};

TEST_P(AnsiPathOfTest, IsExactOrShortOrNone) {
  const AnsiPathCase& c = GetParam();
  FakePlatform platform;
  c.plant(platform.files);
  const AnsiForm form = AnsiPathOf(platform, c.path);
  if (c.expected.empty()) {
    ASSERT_TRUE(std::holds_alternative<NoAnsiForm>(form));
    EXPECT_EQ(std::get<NoAnsiForm>(form).reason, c.whyNot);
  } else {
    ASSERT_TRUE(std::holds_alternative<AnsiPath>(form));
    EXPECT_EQ(std::get<AnsiPath>(form).path, c.expected);
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, AnsiPathOfTest, testing::ValuesIn(AnsiPathCases),
                         CaseName<AnsiPathCase>);

// FullPathOf's form, or "none".
std::wstring FullPathOr(Platform& platform, const std::wstring& path) {
  const std::optional<AnsiPath> full = FullPathOf(platform, path);
  return full ? full->path : L"none";
}

TEST(FullPathOfTest, TakesThePlatformsAnswerOrNothing) {
  FakePlatform platform;
  EXPECT_EQ(FullPathOr(platform, L"sub\\demo.bas"), LR"(C:\start\sub\demo.bas)");
  // The platform refuses an empty path.
  EXPECT_EQ(FullPathOr(platform, L""), L"none");
}

TEST(FullPathOfTest, IsMadeFromTheWorkingFoldersCharactersNotItsLookAlike) {
  // Started in C:\Łukasz, whose best-fit image C:\Lukasz may be another folder.
  FakePlatform platform;
  platform.files.AddFolder(L"C:\\\u0141ukasz", L"_UKA~INY");
  platform.files.AddFile(L"C:\\\u0141ukasz\\sub\\demo.bas");
  platform.files.AddFile(LR"(C:\Lukasz\sub\demo.bas)");
  platform.files.workingFolder = L"C:\\\u0141ukasz";
  EXPECT_EQ(FullPathOr(platform, L"sub\\demo.bas"), LR"(C:\_UKA~INY\sub\demo.bas)");
  platform.files.shortNames = false;
  EXPECT_EQ(FullPathOr(platform, L"sub\\demo.bas"), L"none");
}

TEST(FullPathOfTest, FetchesALongPathAgainWithTheSizeAskedFor) {
  FakePlatform platform;
  platform.files.workingFolder = L"C:\\" + std::wstring(1500, L'x');
  const std::wstring longPath = platform.files.workingFolder + L"\\demo.bas";
  EXPECT_EQ(FullPathOr(platform, L"demo.bas"), longPath);
  EXPECT_EQ(platform.CallsTo({"GetFullPathNameW"}),
            (std::vector<std::string>{
                R"(GetFullPathNameW("demo.bas", 1024))",
                "GetFullPathNameW(\"demo.bas\", " + std::to_string(longPath.size() + 1) + ")",
            }));
}

TEST(FullPathOfTest, APathLongerThanWindowsAllowsIsAFailure) {
  FakePlatform platform;
  platform.files.workingFolder = L"C:\\" + std::wstring(40000, L'x');
  EXPECT_EQ(FullPathOr(platform, L"demo.bas"), L"none");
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

TEST(ChangeWorkingFolderTest, ReportsThePlatformsAnswerForTheFolder) {
  FakePlatform platform;
  platform.files.AddFolder(LR"(C:\work)");
  EXPECT_EQ(ChangeWorkingFolder(platform, L""), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(ChangeWorkingFolder(platform, LR"(C:\nowhere\)"), DWORD{ERROR_FILE_NOT_FOUND});
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\start)");
  EXPECT_EQ(ChangeWorkingFolder(platform, LR"(C:\work\)"), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\work)");
}

TEST(ChangeWorkingFolderTest, EntersAFolderTheAnsiCallRefusesByItsShortForm) {
  // Too long for the ANSI call, which refuses it; its short form fits.
  const std::wstring deep = L"C:\\" + std::wstring(300, L'd') + L"\\";
  FakePlatform platform;
  platform.files.AddFolder(deep, L"DDDDDD~1");
  EXPECT_EQ(ChangeWorkingFolder(platform, deep), DWORD{ERROR_SUCCESS});
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\DDDDDD~1)");
  // On a volume without short names, the short form is the folder itself, and not tried twice.
  platform.files.workingFolder = LR"(C:\start)";
  platform.files.shortNames = false;
  platform.calls.clear();
  EXPECT_EQ(ChangeWorkingFolder(platform, deep), DWORD{ERROR_FILENAME_EXCED_RANGE});
  EXPECT_EQ(platform.files.workingFolder, LR"(C:\start)");
  EXPECT_EQ(platform.CallsTo({"SetCurrentDirectoryA"}).size(), 1u);
}

// The search that lists a folder is closed on every way out, also when the listing ends by an
// exception.
TEST(ListingOfTest, ClosesItsSearchEvenWhenTheListingThrows) {
  FakePlatform platform;
  platform.files.AddFile(LR"(C:\work\a.bas)");
  platform.files.AddFile(LR"(C:\work\b.bas)");
  EXPECT_TRUE(std::holds_alternative<std::vector<ListedEntry>>(ListingOf(platform, LR"(C:\work)")));
  EXPECT_EQ(platform.openHandles.count("search"), 0u);
  platform.listingThrows = true;
  EXPECT_THROW(static_cast<void>(ListingOf(platform, LR"(C:\work)")), std::bad_alloc);
  EXPECT_EQ(platform.openHandles.count("search"), 0u);
}

}  // namespace
