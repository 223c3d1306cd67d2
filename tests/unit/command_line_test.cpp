#include "platform/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/unit/case_name.h"

namespace {

using Parameters = std::vector<std::string>;

const std::string Long(ParameterLimit, 'a');

struct SplitCase {
  const char* what;
  std::string commandLine;
  Parameters expected;
};

const SplitCase SplitCases[] = {
    {"no parameter", "TolvaneLauncher.exe", {}},
    {"empty line", "", {}},
    {"one path", R"(TolvaneLauncher.exe C:\work\demo.bas)", {R"(C:\work\demo.bas)"}},
    {"two files dropped", "launcher a.bas b.bas", {"a.bas", "b.bas"}},
    {"quoted program and path with spaces",
     R"("C:\Program Files\TolvaneLauncher.exe" "C:\my files\demo.bas")",
     {R"(C:\my files\demo.bas)"}},
    {"quotes join stretches", R"(launcher "a"b"c d"e)", {"abc de"}},
    {"empty stretch inside", R"(launcher a""b)", {"ab"}},
    {"unbalanced quote runs to the end", R"(launcher a"b c)", {"ab c"}},
    {"a quoted stretch of spaces is a parameter", R"(launcher "  ")", {"  "}},
    {"only a pair of quotes counts as nothing", R"(launcher "")", {}},
    {"pairs of quotes before a parameter are skipped", R"(launcher "" "" b)", {"b"}},
    {"a pair between parameters", R"(launcher a "" b)", {"a", "b"}},
    {"a pair at the end", R"(launcher a "")", {"a"}},
    {"a pair before the program's name", R"("" launcher x)", {"x"}},
    {"lone quote at the end", R"(launcher ")", {}},
    {"controls are separators", "launcher\t a\x01\x1f" "b \x7f", {"a", "b", "\x7f"}},
    {"bytes from 128 up are characters", "launcher \x80\xa0\xff", {"\x80\xa0\xff"}},
    {"a NUL byte ends the line", std::string("launcher a\0b", 12), {"a"}},
    {"parameter of the longest length", "launcher " + Long, {Long}},
    {"one byte more is read as the next parameter", "launcher " + Long + "b", {Long, "b"}},
    {"the rest of a long quoted stretch stays quoted", "launcher \"" + Long + " b\" c",
     {Long, " b", "c"}},
    {"a long stretch that ends at the limit", "launcher \"" + Long + "\" c", {Long, "c"}},
    {"a long program name spills into the parameters", Long + "x", {"x"}},
};

class CommandParametersTest : public testing::TestWithParam<SplitCase> {};

TEST_P(CommandParametersTest, SplitsAsTheLauncherReadsIt) {
  EXPECT_EQ(CommandParameters(GetParam().commandLine), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CommandParametersTest, testing::ValuesIn(SplitCases),
                         CaseName<SplitCase>);

struct WideSplitCase {
  const char* what;
  std::wstring commandLine;
  std::vector<std::wstring> expected;
};

// The caller's own line: only the real quote and the units 1 to 32 split it.
const WideSplitCase WideSplitCases[] = {
    {"one path", LR"(TolvaneLauncher.exe "C:\my files\Łukasz.bas")",
     {L"C:\\my files\\Łukasz.bas"}},
    {"a fullwidth quote is a character", L"launcher a\uFF02b c\uFF02", {L"a\uFF02b", L"c\uFF02"}},
    {"an ideographic space is a character", L"launcher a\u3000b", {L"a\u3000b"}},
    {"quotes join stretches", LR"(launcher "a"b"c d"e)", {L"abc de"}},
    {"a surrogate pair", L"launcher \xD83D\xDE00.bas", {L"\xD83D\xDE00.bas"}},
    {"only a pair of quotes counts as nothing", LR"(launcher "")", {}},
};

class WideCommandParametersTest : public testing::TestWithParam<WideSplitCase> {};

TEST_P(WideCommandParametersTest, SplitsByTheSameRule) {
  EXPECT_EQ(CommandParameters(std::wstring_view(GetParam().commandLine)), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, WideCommandParametersTest, testing::ValuesIn(WideSplitCases),
                         CaseName<WideSplitCase>);

}  // namespace
