#include "platform/text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

struct ConversionCase {
  const char* what;
  UINT codePage;
  DWORD flags;
  bool asksUsedDefault;
};

const ConversionCase ConversionCases[] = {
    {"a single byte code page", 1252, WC_NO_BEST_FIT_CHARS, true},
    {"a double byte code page", 932, WC_NO_BEST_FIT_CHARS, true},
    {"UTF-8, which allows neither", CP_UTF8, WC_ERR_INVALID_CHARS, false},
};

class ExactConversionForTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(ExactConversionForTest, AsksForNoLookAlikeAsTheCodePageAllows) {
  const ExactConversion conversion = ExactConversionFor(GetParam().codePage);
  EXPECT_EQ(conversion.flags, GetParam().flags);
  EXPECT_EQ(conversion.asksUsedDefault, GetParam().asksUsedDefault);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactConversionForTest, testing::ValuesIn(ConversionCases),
                         CaseName<ConversionCase>);

struct ExactCase {
  const char* what;
  UINT codePage;
  std::wstring text;
  std::optional<std::string> expected;
};

const ExactCase ExactCases[] = {
    {"empty text", 1252, L"", ""},
    {"ASCII", 1252, LR"(C:\work\demo.bas)", R"(C:\work\demo.bas)"},
    {"a letter of the code page", 1252, L"J\u00fcrgen", "J\xfcrgen"},
    {"a letter it lacks, which best fit makes an L", 1252, L"\u0141ukasz", std::nullopt},
    {"a fullwidth quote, which best fit makes a quote", 1252, L"a\uFF02b", std::nullopt},
    {"a character it lacks altogether", 1252, L"\u6771\u4eac", std::nullopt},
    {"a surrogate pair", 1252, L"\xD83D\xDE00", std::nullopt},
    {"a double byte character", 932, L"\u8868", "\x95\x5C"},
    {"UTF-8 holds any character", CP_UTF8, L"\u0141\u6771", "\xC5\x81\xE6\x9D\xB1"},
    {"UTF-8 of a surrogate pair", CP_UTF8, L"\xD83D\xDE00", "\xF0\x9F\x98\x80"},
    {"UTF-8 of a lone surrogate", CP_UTF8, L"a\xD83D" L"b", std::nullopt},
};

class ExactAnsiOfTest : public testing::TestWithParam<ExactCase> {};

TEST_P(ExactAnsiOfTest, IsTheImageOnlyWhenItReadsBackTheSame) {
  const ExactCase& c = GetParam();
  FakePlatform platform;
  platform.codePage = c.codePage;
  if (c.codePage == 932) {
    platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
    platform.characters = {{L'\u8868', "\x95\x5C"}};
  }
  EXPECT_EQ(ExactAnsiOf(platform, c.text), c.expected);
  // The fake refuses the flags a code page does not allow, as Windows does, and an empty text.
  for (const std::string& call : platform.CallsTo({"WideCharToMultiByte"})) {
    EXPECT_EQ(call.find("WideCharToMultiByte(0, "), 0u) << call;
  }
  EXPECT_EQ(platform.CallsTo({"WideCharToMultiByte"}).size(), c.text.empty() ? 0u : 1u);
}

INSTANTIATE_TEST_SUITE_P(Cases, ExactAnsiOfTest, testing::ValuesIn(ExactCases),
                         CaseName<ExactCase>);

TEST(ReadableAnsiOfTest, ShowsWhatTheCodePageLacksAsQuestionMarksNeverAsLookAlikes) {
  FakePlatform platform;
  EXPECT_EQ(ReadableAnsiOf(platform, L"C:\\\u0141ukasz\\a\uFF02b.bas J\u00fcrgen"),
            "C:\\?ukasz\\a?b.bas J\xfcrgen");
  platform.codePage = CP_UTF8;
  EXPECT_EQ(ReadableAnsiOf(platform, L"\u0141"), "\xC5\x81");
  EXPECT_EQ(ReadableAnsiOf(platform, L""), "");
}

TEST(WideOfTest, ReadsTheCodePagesBytes) {
  FakePlatform platform;
  EXPECT_EQ(WideOf(platform, "J\xfcrgen"), L"J\u00fcrgen");
  EXPECT_EQ(WideOf(platform, ""), L"");
  platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
  platform.characters = {{L'\u8868', "\x95\x5C"}};
  EXPECT_EQ(WideOf(platform, "C:\\\x95\x5C\\a"), L"C:\\\u8868\\a");
  // Nothing is asked of the platform for an empty text, which it would refuse.
  EXPECT_EQ(platform.CallsTo({"MultiByteToWideChar"}).size(), 2u);
}

}  // namespace
