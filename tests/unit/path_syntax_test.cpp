#include "platform/path_syntax.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/fake_platform.h"

namespace {

TEST(RootLengthOfTest, CountsTheRootAndItsSeparator) {
  const struct {
    const wchar_t* path;
    std::size_t root;
  } cases[] = {
      {LR"(C:\work\demo.bas)", 3},
      {L"C:/work", 3},
      {LR"(C:\)", 3},
      {LR"(\\server\share\demo.bas)", 15},
      {LR"(\\server\share)", 14},
      {LR"(\\?\C:\work)", 7},
      {LR"(\\?\UNC\server\share\demo.bas)", 21},
      // No root of their own: drive-relative, rooted on the working folder's drive, relative, a
      // server without a share.
      {L"C:demo.bas", 0},
      {LR"(\work\demo.bas)", 0},
      {L"demo.bas", 0},
      {LR"(\\server)", 0},
      {LR"(\\server\)", 0},
      {L"", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(RootLengthOf(c.path), c.root);
    EXPECT_EQ(IsFullyQualified(c.path), c.root != 0);
  }
}

TEST(ExtendedLengthPathOfTest, PrefixesFullyQualifiedPaths) {
  const struct {
    const wchar_t* path;
    const wchar_t* extended;
  } cases[] = {
      {LR"(C:\work\prog.bas.)", LR"(\\?\C:\work\prog.bas.)"},
      {LR"(\\server\share\x)", LR"(\\?\UNC\server\share\x)"},
      {LR"(\\?\C:\work)", LR"(\\?\C:\work)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.path));
    EXPECT_EQ(ExtendedLengthPathOf(c.path), c.extended);
  }
  // A relative path has no extended-length form.
  EXPECT_EQ(ExtendedLengthPathOf(LR"(sub\demo.bas)"), LR"(sub\demo.bas)");
}

TEST(PartsOfTest, AreTheNamesAfterTheRoot) {
  EXPECT_EQ(PartsOf(LR"(C:\a\\b/c\)"), (std::vector<std::wstring_view>{L"a", L"b", L"c"}));
  EXPECT_EQ(PartsOf(LR"(\\server\share\a)"), (std::vector<std::wstring_view>{L"a"}));
  EXPECT_EQ(PartsOf(LR"(sub\..\x.bas)"), (std::vector<std::wstring_view>{L"sub", L"..", L"x.bas"}));
}

TEST(NormalisedPartTest, DropsWhatGetFullPathNameDrops) {
  const struct {
    const wchar_t* part;
    bool last;
    const wchar_t* kept;
  } cases[] = {
      {L"prog.bas.", true, L"prog.bas"},   {L"prog.bas .. ", true, L"prog.bas"},
      {L"dir.", false, L"dir"},            {L"dir..", false, L"dir."},
      {L"dir ", false, L"dir "},           {L"dir .", false, L"dir "},
      {L"dir. ", false, L"dir. "},         {L"..", true, L".."},
      {L".", false, L"."},                 {L"demo.bas", true, L"demo.bas"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.part));
    EXPECT_EQ(NormalisedPart(c.part, c.last), c.kept);
  }
}

TEST(JoinedLiterallyTest, KeepsThePartsAsSpelledAndClimbsNoHigherThanTheRoot) {
  const struct {
    const wchar_t* folder;
    const wchar_t* relative;
    const wchar_t* joined;
  } cases[] = {
      {LR"(C:\work)", L"prog.bas.", LR"(C:\work\prog.bas.)"},
      {LR"(C:\work\)", LR"(dir.\x.bas)", LR"(C:\work\dir.\x.bas)"},
      {LR"(C:\work)", LR"(dir.\..\x.bas)", LR"(C:\work\x.bas)"},
      {LR"(C:\work)", LR"(..\..\..\x.bas)", LR"(C:\x.bas)"},
      {LR"(\\server\share)", LR"(..\x.bas )", LR"(\\server\share\x.bas )"},
      {LR"(C:\work)", LR"(./sub. /)", LR"(C:\work\sub. \)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(Utf8(c.relative));
    EXPECT_EQ(JoinedLiterally(c.folder, c.relative), c.joined);
  }
}

}  // namespace
