#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/error_report.h"
#include "platform/output_buffer.h"
#include "platform/standard_output.h"
#include "tests/unit/case_name.h"
#include "tests/unit/fake_platform.h"

namespace {

struct BufferCase {
  const char* what;
  std::vector<std::size_t> additions;  // sizes of the texts added, in order
  std::vector<std::size_t> written;    // sizes of the blocks handed out, in order
  std::size_t held;                    // what the buffer holds at the end
};

const BufferCase BufferCases[] = {
    {"short lines stay", {10, 20}, {}, 30},
    {"one byte short of full", {127}, {}, 127},
    {"exactly full goes out at once", {100, 28}, {128}, 0},
    {"one byte over", {129}, {128}, 1},
    {"filled across additions", {120, 20, 120}, {128, 128}, 4},
    {"a long text in several blocks", {300}, {128, 128}, 44},
};

class OutputBufferTest : public testing::TestWithParam<BufferCase> {};

TEST_P(OutputBufferTest, HandsOutFullBlocksInOrder) {
  const BufferCase& c = GetParam();
  OutputBuffer buffer;
  std::string added;
  std::string handedOut;
  std::vector<std::size_t> written;
  for (const std::size_t size : c.additions) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>('a' + (added.size() + i) % 26);
    added += text;
    for (const std::string& block : buffer.Add(text)) {
      written.push_back(block.size());
      handedOut += block;
    }
  }
  EXPECT_EQ(written, c.written);
  const std::string rest = buffer.TakeAll();
  EXPECT_EQ(rest.size(), c.held);
  EXPECT_EQ(handedOut + rest, added);
  EXPECT_EQ(buffer.TakeAll(), "");
}

INSTANTIATE_TEST_SUITE_P(Cases, OutputBufferTest, testing::ValuesIn(BufferCases),
                         CaseName<BufferCase>);

TEST(StandardOutputTest, WritesEachLineAtOnceToACharacterDeviceThatIsNoConsoleAsBytes) {
  FakePlatform platform;
  StandardOutput output(platform);
  output.WriteLine(L"C:\\J\u00fcrgen");
  EXPECT_EQ(platform.standardOutput, "C:\\J\xfcrgen\r\n");
  // A character that the code page lacks is a question mark, never a look-alike (L).
  output.WriteLine(L"C:\\\u0141ukasz");
  output.Flush();
  EXPECT_EQ(platform.standardOutputWrites,
            (std::vector<std::string>{"C:\\J\xfcrgen\r\n", "C:\\?ukasz\r\n"}));
}

TEST(StandardOutputTest, WritesEachLineAtOnceToAConsoleAsCharacters) {
  FakePlatform platform;
  platform.standardOutputIsConsole = true;
  StandardOutput output(platform);
  // Ł, which code page 1252 lacks.
  output.WriteLine(L"C:\\\u0141ukasz");
  EXPECT_EQ(platform.standardOutput, "C:\\Łukasz\r\n");
  output.WriteLine(L"");
  EXPECT_EQ(platform.standardOutputWrites, (std::vector<std::string>{"C:\\Łukasz\r\n", "\r\n"}));
}

TEST(StandardOutputTest, CollectsLinesForAFileOrPipeUntilTheBufferIsFullOrFlushed) {
  for (const DWORD type : {FILE_TYPE_DISK, FILE_TYPE_PIPE}) {
    FakePlatform platform;
    platform.standardOutputType = type;
    StandardOutput output(platform);
    output.WriteLine(std::wstring(100, L'x'));
    EXPECT_EQ(platform.standardOutput, "");
    output.WriteLine(std::wstring(30, L'y'));
    EXPECT_EQ(platform.standardOutput, std::string(100, 'x') + "\r\n" + std::string(26, 'y'));
    output.Flush();
    EXPECT_EQ(platform.standardOutput,
              std::string(100, 'x') + "\r\n" + std::string(30, 'y') + "\r\n");
    EXPECT_EQ(platform.standardOutputWrites.size(), 2u);
  }
}

TEST(StandardOutputTest, NothingWrittenNeedsNoStandardOutput) {
  FakePlatform platform;
  platform.standardOutputMissing = true;
  StandardOutput output(platform);
  EXPECT_NO_THROW(output.Flush());
  EXPECT_EQ(platform.standardError, "");
}

// The error each kind of broken standard output raises, and when.
TEST(StandardOutputTest, ABrokenStandardOutputRaisesTheError) {
  struct Broken {
    const char* what;
    bool missing;
    DWORD type;
    DWORD writeError;
    bool failsOnFlushOnly;
    DWORD expected;
    bool console = false;
  };
  const Broken cases[] = {
      {"missing", true, FILE_TYPE_CHAR, ERROR_SUCCESS, false, ERROR_INVALID_HANDLE},
      {"type unknown", false, FILE_TYPE_UNKNOWN, ERROR_SUCCESS, false, ERROR_INVALID_HANDLE},
      {"full device", false, FILE_TYPE_CHAR, ERROR_DISK_FULL, false, ERROR_DISK_FULL},
      {"console that fails", false, FILE_TYPE_CHAR, ERROR_INVALID_HANDLE, false,
       ERROR_INVALID_HANDLE, true},
      {"closed file", false, FILE_TYPE_DISK, ERROR_INVALID_HANDLE, true, ERROR_INVALID_HANDLE},
  };
  for (const Broken& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.standardOutputMissing = c.missing;
    platform.standardOutputType = c.type;
    platform.standardOutputError = c.writeError;
    platform.standardOutputIsConsole = c.console;
    StandardOutput output(platform);
    DWORD raised = ERROR_SUCCESS;
    try {
      output.WriteLine(L"line");
      EXPECT_TRUE(c.failsOnFlushOnly);
      output.Flush();
    } catch (const OutputError& error) {
      raised = error.error;
    }
    EXPECT_EQ(raised, c.expected);
  }
}

TEST(WriteErrorLineTest, GivesAConsoleTheCharactersAndAFileOrPipeNoLookAlikes) {
  const std::wstring report = L"Cannot run C:\\\u0141ukasz\\a\uFF02b.bas";
  FakePlatform platform;
  WriteErrorLine(platform, report);
  EXPECT_EQ(platform.standardError, "Cannot run C:\\?ukasz\\a?b.bas\r\n");
  platform = FakePlatform();
  platform.standardErrorIsConsole = true;
  WriteErrorLine(platform, report);
  EXPECT_EQ(platform.standardError, "Cannot run C:\\Łukasz\\a＂b.bas\r\n");
}

TEST(ErrorTextTest, FillsTheMessagesPlaceForTheSubject) {
  FakePlatform platform;
  EXPECT_EQ(Utf8(ErrorText(platform, ERROR_BAD_EXE_FORMAT, LR"(C:\bin\Tolvane.exe)")),
            R"(C:\bin\Tolvane.exe is not a valid Win32 application. (error 193))");
  EXPECT_EQ(Utf8(ErrorText(platform, ERROR_FILE_NOT_FOUND, L"x")),
            "The system cannot find the file specified. (error 2)");
  EXPECT_EQ(Utf8(ErrorText(platform, 232, L"x")), "(error 232)");
  EXPECT_EQ(platform.CallsTo({"FormatMessageW"}).front(), "FormatMessageW(0x3000, 193, 0)");
}

// FormatMessageW answers 0 for a buffer too small, whatever the text: a long one is whole all the same.
TEST(ErrorTextTest, AMessageOfAnyLengthIsWhole) {
  for (const std::size_t length : {100u, 600u, 5000u}) {
    SCOPED_TRACE(length);
    const std::wstring program = LR"(C:\)" + std::wstring(length, L'p') + L".exe";
    FakePlatform platform;
    EXPECT_EQ(ErrorText(platform, ERROR_BAD_EXE_FORMAT, program),
              program + L" is not a valid Win32 application. (error 193)");
  }
}

}  // namespace
