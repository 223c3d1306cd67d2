// The table of path calls against the in-memory file system: it answers every row as Windows does.
// The same rows run under Wine in tests/e2e/test_path_calls.py.
#include "tests/unit/path_calls.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/unit/fake_platform.h"

namespace {

FakePlatform LaidOut(bool windows11, bool shortNames) {
  FakePlatform platform;
  platform.files.windows11 = windows11;
  platform.files.shortNames = shortNames;
  for (std::size_t i = 0; i < PathCallLayoutSize; ++i) {
    const std::wstring entry = Expanded(PathCallLayout[i]);
    if (entry.back() == L'\\') {
      platform.files.AddFolder(entry.substr(0, entry.size() - 1));
    } else {
      platform.files.AddFile(entry);
    }
  }
  return platform;
}

// On Windows 10, on Windows 11, and on a volume that makes no short names, each with the rows'
// answers for it.
TEST(PathCallsTest, TheFakeAnswersEveryRowAsWindowsDoes) {
  const struct {
    const char* what;
    bool windows11;
    bool shortNames;
  } windowses[] = {
      {"Windows 10", false, true},
      {"Windows 11", true, true},
      {"a volume without short names", false, false},
  };
  for (const auto& windows : windowses) {
    for (std::size_t i = 0; i < PathCallRowCount; ++i) {
      const PathCallRow row = RowOn(PathCallRows[i], windows.windows11, windows.shortNames);
      SCOPED_TRACE(std::string(windows.what) + ": " + row.what);
      FakePlatform platform = LaidOut(windows.windows11, windows.shortNames);
      EXPECT_EQ(Utf8(AnswerOf(platform, row)), Utf8(ExpectedOf(platform, row, 0)));
    }
  }
}

}  // namespace
