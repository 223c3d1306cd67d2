#include "launcher/interpreter_search.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/expected_words.h"
#include "tests/unit/fake_platform.h"

namespace {

// The bytes that the program found is started by; empty when the search refuses.
std::string PathOf(Platform& platform) {
  const Found<ProgramFile> found = ProgramFileOf(platform, L"Tolvane.exe", L"");
  const ProgramFile* file = std::get_if<ProgramFile>(&found);
  return file ? file->path : "";
}

TEST(ProgramFileOfTest, PrefersTheFileBesideTheLauncherAndThenReadsNoPath) {
  FakePlatform platform;
  platform.environment[L"PATH"] = LR"(C:\tools)";
  platform.files.AddFile(LR"(C:\tools\Tolvane.exe)");
  EXPECT_EQ(PathOf(platform), R"(C:\bin\Tolvane.exe)");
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
  EXPECT_EQ(PathOf(platform), R"(C:\tools\Tolvane.exe)");
}

TEST(ProgramFileOfTest, NothingWhenNoFolderHasIt) {
  FakePlatform platform;
  platform.files.Remove(LR"(C:\bin\Tolvane.exe)");
  EXPECT_EQ(PathOf(platform), "");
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
    EXPECT_EQ(PathOf(platform), R"(C:\_TOO~ABC\Tolvane.exe)");
    // A folder literally called _TOO~ABC beside it, with a Tolvane.exe of its own, bears the same
    // short name: the short form then reads back as that folder, and names no folder of the
    // launcher's.
    FakePlatform bearer = platform;
    bearer.files.AddFile(LR"(C:\_TOO~ABC\Tolvane.exe)");
    EXPECT_EQ(PathOf(bearer), "");
    // Without a short form the folder is not searched at all, and its look-alike never.
    platform.files.shortNames = false;
    EXPECT_EQ(PathOf(platform), "");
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
    EXPECT_EQ(PathOf(platform), "");
    platform.files.AddFolder(L"C:\\\u0141tools\\dir.", L"DIR~1XY");
    platform.files.AddFile(L"C:\\\u0141tools\\dir.\\Tolvane.exe");
    EXPECT_EQ(PathOf(platform), R"(C:\_TOO~ABC\DIR~1XY\Tolvane.exe)");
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
  EXPECT_EQ(PathOf(platform), "C:\\\x95\x5C\\Tolvane.exe");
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
    const Found<ProgramFile> found = ProgramFileOf(platform, L"Tolvane.exe", L"");
    ASSERT_TRUE(std::holds_alternative<ProgramFile>(found));
    EXPECT_EQ(std::get<ProgramFile>(found).path, R"(C:\BBBBBB~1\Tolvane.exe)");
    EXPECT_EQ(std::get<ProgramFile>(found).fullPath, file);
    // Without a short form, it is found but cannot be started, and the report says why.
    platform.files.shortNames = false;
    const Found<ProgramFile> unstartable = ProgramFileOf(platform, L"Tolvane.exe", L"");
    ASSERT_TRUE(std::holds_alternative<Refusal>(unstartable));
    EXPECT_EQ(Utf8(WordsOf(platform, std::get<Refusal>(unstartable), InEnglish)),
              "Cannot start " + Utf8(file) + TooDeepToStart);
    // Where Windows will not let it be looked at, it may well be there: it cannot be reached.
    platform.failingLookups["GetLongPathNameW"] = ERROR_ACCESS_DENIED;
    const Found<ProgramFile> unreachable = ProgramFileOf(platform, L"Tolvane.exe", L"");
    ASSERT_TRUE(std::holds_alternative<Refusal>(unreachable));
    EXPECT_EQ(std::get<Refusal>(unreachable).reason, Reason::ProgramUnreachable);
    EXPECT_EQ(std::get<Refusal>(unreachable).subject.text(), file);
    platform.failingLookups.clear();
    // And where there is none at all, nothing is found.
    platform.files.Remove(file);
    const Found<ProgramFile> none = ProgramFileOf(platform, L"Tolvane.exe", L"");
    ASSERT_TRUE(std::holds_alternative<Refusal>(none));
    EXPECT_EQ(std::get<Refusal>(none).reason, Reason::NotFound);
  }
}

TEST(ProgramFileOfTest, FindsTheLaunchersFolderFromALongModuleName) {
  FakePlatform platform;
  const std::wstring folder = L"C:\\" + std::wstring(200, L'b') + L"\\";
  platform.moduleFileName = folder + std::wstring(900, L'l') + L".exe";
  platform.files.AddFile(folder + L"Tolvane.exe");
  EXPECT_EQ(PathOf(platform), Utf8(folder) + "Tolvane.exe");
  EXPECT_EQ(platform.CallsTo({"GetModuleFileNameW"}),
            (std::vector<std::string>{"GetModuleFileNameW(NULL, 1024)",
                                      "GetModuleFileNameW(NULL, 2048)"}));
}

}  // namespace
