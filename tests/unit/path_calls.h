// The path calls that the launcher makes, as one table of questions and the platform's answers. The
// same rows run natively against the in-memory file system (path_calls_test.cpp) and under Wine
// against kernel32 in a real folder (tests/e2e/path_calls_main.cpp, test_path_calls.py), and on any
// Windows in windows-check.exe (tests/check), so that the fake answers as Windows does. Where Wine
// answers otherwise than Windows, the row says so and why, and the fake follows Windows. Add a row
// whenever the fake is found to answer otherwise.
#pragma once

#include <string>

#include "platform/platform.h"

enum class PathCall {
  FullPath,     // GetFullPathNameW
  ShortPath,    // GetShortPathNameW
  LongPath,     // GetLongPathNameW
  Attributes,   // GetFileAttributesW: "file" or "folder"
  AttributesA,  // GetFileAttributesA, as Attributes
  List,         // FindFirstFileW and FindNextFileW: the names, . and .. left out, in order of case
  EnterA,       // SetCurrentDirectoryA, then GetCurrentDirectoryW: the working folder then
  StartA,       // CreateProcessA of the program, waited for: "exit N"
  // WideCharToMultiByte of the text into the code page, with no best fit, asking the length alone
  // (a size of 0) and whether the default character stood in: "N bytes" or "not exact".
  AnsiLength,
  SameName,     // CompareStringOrdinal of the two names around |, case ignored: "same" or "other"
  CaseOrder,    // CompareStringOrdinal of a range of units against the model's upper case
};

// Texts in the table may hold [c*N], N times the character c, and their answers <NAME>: the short
// name that a listing of the folder so far gives for NAME (its own name when it has none).
struct PathCallRow {
  const char* what;
  PathCall call;
  const wchar_t* argument;
  const wchar_t* answer;  // Windows', or "error N"
  // Where Wine answers otherwise: its answer, and why the difference is Wine's.
  const wchar_t* wineAnswer = nullptr;
  const char* wineDifference = nullptr;
  // Where Windows 11 answers otherwise, reading only a bare device's name as a device: its answer.
  const wchar_t* windows11Answer = nullptr;
  // Where a volume that makes no short names answers otherwise: its answer.
  const wchar_t* noShortNamesAnswer = nullptr;
  // The first major version of Wine that gives Windows' answer, when one does: the Wine answer is
  // then that of the Wines before it.
  int wineMendedIn = 0;
};

// The folder every row starts in, on the drive that holds the layout.
constexpr const wchar_t* PathCallFolder = LR"(X:\w)";

// What the rows find on the drive: files, and folders where the entry ends in a backslash. A file
// named .exe is a copy of the table's own program, which exits at once when given "exit".
extern const wchar_t* const PathCallLayout[];
extern const std::size_t PathCallLayoutSize;
extern const PathCallRow PathCallRows[];
extern const std::size_t PathCallRowCount;

// The name of the function that the call asks.
const char* CallNameOf(PathCall call);

// The text with its [c*N] written out.
std::wstring Expanded(const std::wstring& text);

// The platform's answer to the row, in the table's words, asked from PathCallFolder.
std::wstring AnswerOf(Platform& platform, const PathCallRow& row);

// The row as asked of a Windows: with its Windows 11 answer there, and its answer for a volume that
// makes no short names on one.
PathCallRow RowOn(const PathCallRow& row, bool windows11, bool shortNames);

// The row's answer for the platform, with its short names read from the platform's own listings:
// Windows', or that of the Wine whose major version wine is (0 for none).
std::wstring ExpectedOf(Platform& platform, const PathCallRow& row, int wine);
