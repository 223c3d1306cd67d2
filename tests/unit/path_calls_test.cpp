// The table of path calls against the in-memory file system: it answers every row as Windows does.
// The same rows run under Wine in tests/e2e/test_path_calls.py.
#include "tests/unit/path_calls.h"

#include <gtest/gtest.h>

#include "tests/unit/fake_platform.h"

namespace {

FakePlatform LaidOut() {
  FakePlatform platform;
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

TEST(PathCallsTest, TheFakeAnswersEveryRowAsWindowsDoes) {
  for (std::size_t i = 0; i < PathCallRowCount; ++i) {
    const PathCallRow& row = PathCallRows[i];
    SCOPED_TRACE(row.what);
    FakePlatform platform = LaidOut();
    EXPECT_EQ(Utf8(AnswerOf(platform, row)), Utf8(ExpectedOf(platform, row, false)));
  }
}

}  // namespace
