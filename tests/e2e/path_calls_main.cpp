// The table of path calls against kernel32 itself: `path_calls layout` prints the files and folders
// that the rows expect on drive X:, one a line; `path_calls` then asks each row's question and says
// for each whether Wine answered as the table says for that Wine's version, which it names first,
// exiting with the number that did not;
// `path_calls exit` is the program that the rows start.
#include <cstdio>
#include <cstring>
#include <string>

#include "tests/check/wine_version.h"
#include "tests/unit/path_calls.h"

namespace {

std::string Utf8(Platform& platform, const std::wstring& text) {
  if (text.empty()) return {};
  std::string bytes(text.size() * 4, '\0');
  const int length =
      platform.WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()),
                                   bytes.data(), static_cast<int>(bytes.size()), nullptr, nullptr);
  bytes.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return bytes;
}

}  // namespace

int main(int argc, char** argv) {
  Platform& platform = WindowsPlatform();
  if (argc == 2 && std::strcmp(argv[1], "exit") == 0) return 0;
  if (argc == 2 && std::strcmp(argv[1], "layout") == 0) {
    for (std::size_t i = 0; i < PathCallLayoutSize; ++i) {
      std::printf("%s\n", Utf8(platform, Expanded(PathCallLayout[i])).c_str());
    }
    return 0;
  }
  const int wine = WineMajorVersion();
  std::printf("Wine %s\n", WineVersion().c_str());
  int failed = 0;
  for (std::size_t i = 0; i < PathCallRowCount; ++i) {
    const PathCallRow& row = PathCallRows[i];
    const std::wstring answer = AnswerOf(platform, row);
    const std::wstring expected = ExpectedOf(platform, row, wine);
    const bool agrees = answer == expected;
    failed += agrees ? 0 : 1;
    std::printf("%s %s, %s: %s\n", agrees ? "ok" : "FAILED", CallNameOf(row.call),
                row.what, Utf8(platform, answer).c_str());
    if (!agrees) std::printf("    the table says: %s\n", Utf8(platform, expected).c_str());
  }
  return failed;
}
