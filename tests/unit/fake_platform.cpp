/*
 * Answers Windows calls from settings and state held in FakePlatform's members, so that the
 * launcher's code can run against a scripted machine. Where a call is recorded, that happens
 * before its arguments are checked, so a refused call shows up too; then a configured error or the
 * current state decides the answer. Paths are looked up in files, and code-page text goes through
 * Encode and Decode. Handles are fixed values; openHandles, jobs and children link the calls that
 * share them, so a process must be created before it is resumed, and a job before a process is
 * assigned to it.
 */
#include "tests/unit/fake_platform.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <new>

#include "tests/unit/upper_case.h"

namespace {

// Made-up values that differ from one another and are compared but not dereferenced. There is one
// value per kind, so two jobs or two children share a handle, and calls on it act on the latest of
// them.
HANDLE const StandardOutputHandle = reinterpret_cast<HANDLE>(0x11);
HANDLE const StandardErrorHandle = reinterpret_cast<HANDLE>(0x12);
HANDLE const StandardInputHandle = reinterpret_cast<HANDLE>(0x13);
HANDLE const ProcessHandle = reinterpret_cast<HANDLE>(0x21);
HANDLE const ThreadHandle = reinterpret_cast<HANDLE>(0x22);
HANDLE const SearchHandle = reinterpret_cast<HANDLE>(0x51);
HANDLE const JobHandle = reinterpret_cast<HANDLE>(0x31);
HANDLE const ConsoleWindowHandle = reinterpret_cast<HANDLE>(0x41);
HANDLE const WindowStationHandle = reinterpret_cast<HANDLE>(0x61);
HRSRC const VersionResourceHandle = reinterpret_cast<HRSRC>(0x71);
HGLOBAL const VersionDataHandle = reinterpret_cast<HGLOBAL>(0x72);

// The launcher's words, as the build made them from launcher/words for its string tables.
struct WordRow {
  WORD language;
  Word word;
  const wchar_t* text;
};

// The rows need no order by number: StringBlocks finds the place of a string from the lengths
// already in its block.
constexpr WordRow WordRows[] = {
#include "words/words_table.inc"
};

// The string tables' blocks by language and block number, laid out as a resource compiler lays
// them out: 16 strings a block, each its length in UTF-16 units and its units.
const std::map<std::pair<WORD, WORD>, std::vector<WORD>>& StringBlocks() {
  // Built once, on the first call, and not changed afterwards. That matters because
  // FindResourceExW hands out the address of a block as its handle, and a map keeps its elements
  // where they are.
  static const auto blocks = [] {
    std::map<std::pair<WORD, WORD>, std::vector<WORD>> made;
    for (const WordRow& row : WordRows) {
      const unsigned number = static_cast<unsigned>(row.word);
      // Blocks count from 1. String 35 goes to block 35 / 16 + 1 = 3, in slot 35 % 16 = 3.
      std::vector<WORD>& block = made[{row.language, static_cast<WORD>(number / 16 + 1)}];
      // Sixteen zero lengths are sixteen empty strings, so numbers that have no row still hold
      // their slot and the strings after them are found.
      if (block.empty()) block.assign(16, 0);
      // Where the string numbered so stands: after the strings before it in the block.
      std::size_t at = 0;
      // Steps over one length and its units at a time. For slot 2 after "ab" and an empty string,
      // at goes from 0 to 3 and then to 4.
      for (unsigned before = number % 16; before > 0; --before) at += 1 + block[at];
      const std::wstring_view text = row.text;
      // The length replaces the zero that held the slot, and the units go in right behind it,
      // pushing later slots back. A number may come once per language: a second row would put its
      // units in front of the first one's and overwrite the length.
      block[at] = static_cast<WORD>(text.size());
      block.insert(block.begin() + static_cast<std::ptrdiff_t>(at) + 1, text.begin(), text.end());
    }
    return made;
  }();
  return blocks;
}

// Compares addresses without reading through the handle, so any value may be asked about, the
// version resource's included. Null means that the handle is no string block.
const std::vector<WORD>* StringBlockAt(const void* handle) {
  for (const auto& [key, block] : StringBlocks()) {
    if (handle == &block) return &block;
  }
  return nullptr;
}

// The scripts that 932 and 936 hold beyond ASCII: kana, CJK punctuation, ideographs, full-width
// forms.
bool InDoubleByteRepertoire(WCHAR c) {
  return (c >= 0x3000 && c <= 0x30FF) || (c >= 0x4E00 && c <= 0x9FFF) || (c >= 0xFF00 && c <= 0xFFEF);
}
// The one process id that ProcessIdToSessionId accepts.
constexpr DWORD LauncherProcessId = 900;
// What GetCurrentProcess answers on Windows: a pseudo-handle, the same value as INVALID_HANDLE_VALUE.
HANDLE const CurrentProcessHandle = reinterpret_cast<HANDLE>(-1);

// These words appear in the recorded calls and are also the keys of openHandles and failingCloses.
// Changing one here without the strings inserted and looked up by the calls below would break the
// tracking of open handles.
std::string NameOf(HANDLE handle) {
  if (handle == StandardOutputHandle) return "stdout";
  if (handle == StandardErrorHandle) return "stderr";
  if (handle == StandardInputHandle) return "stdin";
  if (handle == ProcessHandle) return "process";
  if (handle == ThreadHandle) return "thread";
  if (handle == SearchHandle) return "search";
  if (handle == JobHandle) return "job";
  if (handle == ConsoleWindowHandle) return "console window";
  if (handle == WindowStationHandle) return "window station";
  if (handle == CurrentProcessHandle) return "launcher";
  if (handle == nullptr) return "NULL";
  return "unknown handle";
}

// A null pointer is recorded as a bare NULL, while the text "NULL" keeps its quotation marks, so
// the two can be told apart.
std::string Text(LPCSTR text) { return text == nullptr ? "NULL" : Quoted(text); }

std::string Text(LPCWSTR text) { return text == nullptr ? "NULL" : Quoted(Utf8(text)); }

std::string Bool(BOOL value) { return value ? "TRUE" : "FALSE"; }

std::string Hex(DWORD value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%x", static_cast<unsigned>(value));
  return text;
}

bool IsHighSurrogate(unsigned unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLowSurrogate(unsigned unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// UTF-8 of UTF-16 units; false, with U+FFFD in its place, for a lone surrogate.
bool EncodeUtf8(std::wstring_view text, std::string& bytes) {
  bool wellFormed = true;
  for (std::size_t i = 0; i < text.size(); ++i) {
    unsigned code = static_cast<unsigned>(text[i]);
    // The check of i + 1 comes before the read, so a high surrogate at the end of the text falls
    // through to the lone case.
    if (IsHighSurrogate(code) && i + 1 < text.size() && IsLowSurrogate(text[i + 1])) {
      // Takes the low surrogate too, through ++i. For D83D DE00 it is 0x10000 + (0x3D << 10) +
      // 0x200 = 0x1F600, written below as F0 9F 98 80.
      code = 0x10000 + ((code - 0xD800) << 10) + (static_cast<unsigned>(text[++i]) - 0xDC00);
    } else if (IsHighSurrogate(code) || IsLowSurrogate(code)) {
      wellFormed = false;
      code = 0xFFFD;
    }
    if (code < 0x80) {
      bytes += static_cast<char>(code);
    } else if (code < 0x800) {
      // Two bytes carry 5 and 6 bits: U+00E9 gives 0xC0 | 3 = C3 and 0x80 | 0x29 = A9.
      bytes += static_cast<char>(0xC0 | (code >> 6));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
      bytes += static_cast<char>(0xE0 | (code >> 12));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    } else {
      bytes += static_cast<char>(0xF0 | (code >> 18));
      bytes += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
      bytes += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
      bytes += static_cast<char>(0x80 | (code & 0x3F));
    }
  }
  return wellFormed;
}

// UTF-16 units of well-formed UTF-8, which is all the tests hand it.
std::wstring DecodeUtf8(std::string_view bytes) {
  std::wstring text;
  for (std::size_t i = 0; i < bytes.size();) {
    const unsigned char lead = static_cast<unsigned char>(bytes[i]);
    // The lead byte tells how many bytes follow it: none below 0x80, one below 0xE0, two below
    // 0xF0, otherwise three.
    const int extra = lead < 0x80 ? 0 : lead < 0xE0 ? 1 : lead < 0xF0 ? 2 : 3;
    // The mask drops the length marks of the lead byte, leaving 5, 4 or 3 bits. For C3 A9 it is
    // 0xC3 & 0x1F = 3, and the next byte makes (3 << 6) | 0x29 = 0xE9.
    unsigned code = extra == 0 ? lead : lead & (0x3F >> extra);
    // The second condition keeps a sequence cut off by the end of the text from being read past
    // it; i then lands beyond the end and the outer loop stops.
    for (int k = 1; k <= extra && i + k < bytes.size(); ++k) {
      code = (code << 6) | (static_cast<unsigned char>(bytes[i + k]) & 0x3F);
    }
    i += 1 + extra;
    if (code >= 0x10000) {
      // The reverse of EncodeUtf8's pairing: 0x1F600 - 0x10000 = 0xF600, whose upper bits 0x3D
      // give D83D and whose lower ten, 0x200, give DE00.
      text += static_cast<WCHAR>(0xD800 + ((code - 0x10000) >> 10));
      text += static_cast<WCHAR>(0xDC00 + ((code - 0x10000) & 0x3FF));
    } else {
      text += static_cast<WCHAR>(code);
    }
  }
  return text;
}

// The one form the launcher should pass: its own size, no security descriptor, inheritable.
std::string Describe(const SECURITY_ATTRIBUTES* attributes) {
  if (attributes == nullptr) return "NULL";
  if (attributes->nLength == sizeof *attributes && attributes->lpSecurityDescriptor == nullptr) {
    return attributes->bInheritHandle ? "inheritable" : "not inheritable";
  }
  return "odd attributes";
}

// The defaults: its own size and nothing else.
std::string Describe(const STARTUPINFOA* startup) {
  if (startup == nullptr) return "NULL";
  STARTUPINFOA defaults{};
  defaults.cb = sizeof defaults;
  // Compares the whole structure, so a single flag, handle or title set by the caller makes it
  // odd, and so does a wrong cb.
  return std::memcmp(startup, &defaults, sizeof defaults) == 0 ? "default startup" : "odd startup";
}

}  // namespace

// Escapes control characters so that a recorded call stays on one line. Backslashes and quotation
// marks go in as they are, which keeps paths readable but means that the result cannot be parsed
// back without doubt.
std::string Quoted(std::string_view text) {
  // With room for the rest of a recorded call around it, which then joins it without growing it
  // again: the launch fuzz target records thousands of calls a second.
  std::string quoted;
  quoted.reserve(text.size() + 64);
  quoted += '"';
  for (const char c : text) {
    // Without the unsigned cast, a byte from 0x80 up could be negative as a char, pass the test
    // for less than 32 and be escaped, which would break up UTF-8 text.
    const unsigned char byte = static_cast<unsigned char>(c);
    if (c == '\r') {
      quoted += "\\r";
    } else if (c == '\n') {
      quoted += "\\n";
    } else if (c == '\t') {
      quoted += "\\t";
    } else if (byte < 32) {
      char escaped[8];
      std::snprintf(escaped, sizeof escaped, "\\x%02x", byte);
      quoted += escaped;
    } else {
      quoted += c;
    }
  }
  quoted += '"';
  return quoted;
}

// Uses the same quoting and hexadecimal form as the recorded MessageBoxA and MessageBoxW calls, so
// a box can be compared with its call by eye.
void PrintTo(const FakePlatform::Box& box, std::ostream* out) {
  *out << "box " << Quoted(box.text) << ", caption " << Quoted(box.caption) << ", type "
       << Hex(box.type);
}

// Ignores whether the text was well formed: a lone surrogate shows as U+FFFD, since this is for
// showing and comparing text.
std::string Utf8(std::wstring_view text) {
  std::string bytes;
  bytes.reserve(text.size() + 8);
  EncodeUtf8(text, bytes);
  return bytes;
}

// Returns the matching calls in the order they were made. A name given twice in names returns its
// calls twice.
std::vector<std::string> FakePlatform::CallsTo(std::initializer_list<std::string_view> names) const {
  std::vector<std::string> chosen;
  for (const std::string& call : calls) {
    for (const std::string_view name : names) {
      // The bracket after the name makes the match a whole one: "GetVersion" does not pick
      // "GetVersionExW()". When the call is no longer than the name, the index reaches the
      // string's terminator, which is no bracket.
      if (call.compare(0, name.size(), name) == 0 && call[name.size()] == '(') chosen.push_back(call);
    }
  }
  return chosen;
}

// The length convention shared by the path and environment calls: the length without the
// terminator when text fits, otherwise the size needed with it, leaving the buffer untouched. For
// the 8 units of C:\start, a size of 8 returns 9 and a size of 9 returns 8. A size of 0 may
// therefore come with a null buffer.
template <typename Char>
DWORD FakePlatform::Answer(const std::basic_string<Char>& text, Char* buffer, DWORD size) {
  if (text.size() + 1 > size) return static_cast<DWORD>(text.size() + 1);
  std::copy(text.begin(), text.end(), buffer);
  buffer[text.size()] = Char();
  return static_cast<DWORD>(text.size());
}

// Appends text in code page named to bytes and returns whether every character had a form there.
// The rules are tried in order: the configured page's own table, plain one-byte values, the
// double-byte scripts, best fit, and finally a question mark.
bool FakePlatform::Encode(UINT named, std::wstring_view text, bool bestFitAllowed,
                          std::string& bytes) const {
  if (named == CP_UTF8) return EncodeUtf8(text, bytes);
  // The tables characters and leadByteRanges describe codePage alone. For another page, listed is
  // set to the end of the table, so that none of its entries apply.
  const bool own = named == codePage;
  const bool doubleByte = own ? !leadByteRanges.empty() : named == 932 || named == 936;
  bool exact = true;
  for (const WCHAR c : text) {
    const auto listed = own ? characters.find(c) : characters.end();
    const auto fit = bestFit.find(c);
    if (listed != characters.end()) {
      // The table comes first, so an entry in it overrides the plain one-byte rule below, even for
      // ASCII.
      bytes += listed->second;
    } else if (c < 0x80 || (c < 0x100 && !doubleByte)) {
      // A single-byte page maps U+0080 to U+00FF onto the byte of the same value, so U+00E9 is E9.
      // In a double-byte page those characters fall through to the later rules.
      bytes += static_cast<char>(c);
    } else if (doubleByte && (named == 932 || named == 936) && InDoubleByteRepertoire(c)) {
      // The bytes appended are the character's UTF-8, not those of 932 or 936. A test can rely on
      // such a character converting exactly, but should list it in characters if the bytes matter.
      EncodeUtf8(std::wstring_view(&c, 1), bytes);
    } else if (bestFitAllowed && fit != bestFit.end()) {
      // A best-fit character leaves exact true, so WideCharToMultiByte does not report a default
      // character for it; a caller learns of the change only by forbidding best fit.
      bytes += fit->second;
    } else {
      bytes += '?';
      exact = false;
    }
  }
  return exact;
}

// Reads bytes in the configured code page. It does not fail: a byte or pair that the page does not
// know becomes U+FFFD when the page has lead bytes.
std::wstring FakePlatform::Decode(std::string_view bytes) const {
  if (codePage == CP_UTF8) return DecodeUtf8(bytes);
  std::wstring text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(bytes[i]);
    bool lead = false;
    for (const auto& [first, last] : leadByteRanges) lead = lead || (byte >= first && byte <= last);
    // A lead byte takes the next byte with it, but one at the very end of the text stands as a
    // character alone.
    const std::string_view character = bytes.substr(i, lead && i + 1 < bytes.size() ? 2 : 1);
    // The loop's own ++i moves past the first byte, so only the extra one is added here: 1 for a
    // pair, 0 otherwise.
    i += character.size() - 1;
    WCHAR decoded = byte < 0x80 || leadByteRanges.empty()
                        ? static_cast<WCHAR>(byte)
                        : L'\uFFFD';
    // Entries of the table override the value chosen above. They are matched on all bytes of the
    // character, so a pair is not mistaken for its lead byte.
    for (const auto& [c, own] : characters) {
      if (own == character) decoded = c;
    }
    text += decoded;
  }
  return text;
}

BOOL FakePlatform::SetDefaultDllDirectories(DWORD directoryFlags) {
  if (recordingCalls) Record("SetDefaultDllDirectories(" + Hex(directoryFlags) + ")");
  return defaultDllDirectoriesMissing ? Fail(ERROR_PROC_NOT_FOUND) : TRUE;
}

BOOL FakePlatform::SetDllDirectoryW(LPCWSTR folder) {
  if (recordingCalls) Record("SetDllDirectoryW(" + Text(folder) + ")");
  return TRUE;
}

// When callersCommandLine is set, the narrow line is its best-fit image in the code page, with
// question marks for what has none. Otherwise commandLine is handed out as it is. The pointer
// leads into a member and is good until the next call rebuilds it.
LPSTR FakePlatform::GetCommandLineA() {
  if (recordingCalls) Record("GetCommandLineA()");
  if (callersCommandLine.empty()) return commandLine.data();
  // Encode appends, so without this a second call would return the line twice over.
  bestFitImage_.clear();
  Encode(codePage, callersCommandLine, true, bestFitImage_);
  return bestFitImage_.data();
}

// The wide line is the one the caller typed when a test sets it; otherwise it is decoded from
// commandLine, so both forms agree.
LPWSTR FakePlatform::GetCommandLineW() {
  if (recordingCalls) Record("GetCommandLineW()");
  callersLine_ = callersCommandLine.empty() ? Decode(commandLine) : callersCommandLine;
  return callersLine_.data();
}

DWORD FakePlatform::GetCurrentProcessId() {
  if (recordingCalls) Record("GetCurrentProcessId()");
  return LauncherProcessId;
}

BOOL FakePlatform::ProcessIdToSessionId(DWORD processId, DWORD* session) {
  if (recordingCalls) Record("ProcessIdToSessionId(" + std::to_string(processId) + ")");
  if (processId != LauncherProcessId) return Fail(ERROR_INVALID_PARAMETER);
  *session = sessionId;
  return TRUE;
}

DWORD FakePlatform::GetLastError() {
  if (recordingCalls) Record("GetLastError()");
  return lastError_;
}

DWORD FakePlatform::GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) {
  if (recordingCalls) {
    Record("GetModuleFileNameW(" + NameOf(module) + ", " + std::to_string(size) + ")");
  }
  // Only a name that fits goes through Answer, whose way of reporting a short buffer differs from
  // this function's. With 20 units and a size of 10, the code below writes 9 and a terminator and
  // returns 10. It needs a size of at least 1.
  if (moduleFileName.size() + 1 <= size) return Answer(moduleFileName, buffer, size);
  // A name too long for the buffer is cut to fit, and the buffer's size returned.
  std::copy(moduleFileName.begin(), moduleFileName.begin() + (size - 1), buffer);
  buffer[size - 1] = L'\0';
  lastError_ = ERROR_INSUFFICIENT_BUFFER;
  return size;
}

// The name must not be null. A variable that is set but empty returns 0 like a missing one, but
// leaves the last error as it was, so a caller has to look at the error to tell them apart.
DWORD FakePlatform::GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) {
  if (recordingCalls) {
    Record("GetEnvironmentVariableW(" + Text(name) + ", " + std::to_string(size) + ")");
  }
  const auto variable = environment.find(std::wstring_view(name));
  if (variable == environment.end()) return Fail(203);  // ERROR_ENVVAR_NOT_FOUND
  return Answer(variable->second, buffer, size);
}

DWORD FakePlatform::FormatMessageW(DWORD flags, const void*, DWORD messageId, DWORD languageId,
                                   LPWSTR buffer, DWORD size, va_list* arguments) {
  if (recordingCalls) {
    Record("FormatMessageW(" + Hex(flags) + ", " + std::to_string(messageId) + ", " +
           std::to_string(languageId) + ")");
  }
  // Windows' own words, in English and in a few of the others for the errors the tests use; a
  // language without its own words for a message has them in English, as under Wine.
  static const std::map<std::pair<DWORD, DWORD>, std::wstring> messages = {
      {{0x0409, ERROR_FILE_NOT_FOUND}, L"The system cannot find the file specified.\r\n"},
      {{0x0409, ERROR_ACCESS_DENIED}, L"Access is denied.\r\n"},
      {{0x0409, ERROR_INVALID_HANDLE}, L"The handle is invalid.\r\n"},
      {{0x0409, ERROR_DISK_FULL}, L"There is not enough space on the disk.\r\n"},
      {{0x0409, ERROR_BAD_EXE_FORMAT}, L"%1 is not a valid Win32 application.\r\n"},
      {{0x0409, ERROR_MOD_NOT_FOUND}, L"The specified module could not be found.\r\n"},
      {{0x0407, ERROR_ACCESS_DENIED}, L"Zugriff verweigert\r\n"},
      {{0x0407, ERROR_DISK_FULL},
       L"Auf dem Datentr\u00e4ger ist nicht gen\u00fcgend Speicherplatz vorhanden.\r\n"},
      {{0x040C, ERROR_ACCESS_DENIED}, L"Acc\u00e8s refus\u00e9.\r\n"},
      {{0x0C0A, ERROR_ACCESS_DENIED}, L"Acceso denegado.\r\n"},
      {{0x0411, ERROR_ACCESS_DENIED},
       L"\u30a2\u30af\u30bb\u30b9\u304c\u62d2\u5426\u3055\u308c\u307e\u3057\u305f\u3002\r\n"},
      {{0x0804, ERROR_ACCESS_DENIED}, L"\u62d2\u7edd\u8bbf\u95ee\u3002\r\n"},
  };
  // Language 0 means the default of the machine being modelled. The language must then be in
  // messageLanguages, or the call fails before any message is looked for.
  const DWORD language = languageId == 0 ? defaultMessageLanguage : languageId;
  if (messageLanguages.count(language) == 0) return Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
  auto message = messages.find({language, messageId});
  // A message missing in an installed language falls back to English: ERROR_FILE_NOT_FOUND asked
  // for in 0x0407 has no row of its own and comes out in the words of 0x0409.
  if (message == messages.end()) message = messages.find({0x0409, messageId});
  if (message == messages.end()) return Fail(317);  // ERROR_MR_MID_NOT_FOUND
  std::wstring text = message->second;
  const std::size_t insert = text.find(L"%1");
  // With this flag, arguments is not a va_list but an array of pointer-sized values, and the first
  // is the text for %1. Without the flag, %1 stays in the message as it is.
  if (insert != std::wstring::npos && (flags & FORMAT_MESSAGE_ARGUMENT_ARRAY) != 0) {
    const auto* inserts = reinterpret_cast<const DWORD_PTR*>(arguments);
    text.replace(insert, 2, reinterpret_cast<LPCWSTR>(inserts[0]));
  }
  // Unlike the path functions, it does not say what size would do.
  if (text.size() + 1 > size) return Fail(ERROR_INSUFFICIENT_BUFFER);
  return Answer(text, buffer, size);
}

std::string VersionResource(WORD major, WORD minor, WORD patch) {
  // wLength, wValueLength, wType, L"VS_VERSION_INFO" and its padding; then VS_FIXEDFILEINFO, which
  // begins with its signature, its structure's version and the file version.
  const std::u16string key = u"VS_VERSION_INFO";
  // The header is 6 bytes of lengths and type, 30 of key and 2 for its terminator, which makes 38,
  // padded to 40. The 52 bytes after it are the fixed information. What is not put below stays
  // zero.
  std::string bytes(40 + 52, '\0');
  // Writes value with its lowest byte first, as Windows lays out numbers in a resource, whatever
  // the byte order of the machine running the tests.
  const auto put = [&](std::size_t at, DWORD value, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) bytes[at + i] = static_cast<char>(value >> (8 * i));
  };
  put(0, static_cast<DWORD>(bytes.size()), 2);
  put(2, 52, 2);
  for (std::size_t i = 0; i < key.size(); ++i) put(6 + 2 * i, key[i], 2);
  put(40, 0xFEEF04BD, 4);
  put(44, 0x00010000, 4);
  // The file version starts 8 bytes into the fixed information, with major in the high half.
  // Version 1.2.3 gives 0x00010002 here and 0x00030000 in the next four bytes, whose low half is a
  // fourth number left at 0.
  put(48, static_cast<DWORD>(major) << 16 | minor, 4);
  put(52, static_cast<DWORD>(patch) << 16, 4);
  return bytes;
}

HRSRC FakePlatform::FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  // Resource names and types are small numbers carried in pointers, so they are printed as
  // numbers; reading text through them would fail.
  const auto number = [](LPCWSTR id) { return std::to_string(reinterpret_cast<std::uintptr_t>(id)); };
  if (recordingCalls) {
    Record("FindResourceW(" + NameOf(module) + ", " + number(name) + ", " + number(type) + ")");
  }
  // Only the launcher's own version resource is there.
  if (module != nullptr || versionResource.empty() ||
      name != MAKEINTRESOURCEW(VS_VERSION_INFO) || type != MAKEINTRESOURCEW(16)) {
    Fail(1813);  // ERROR_RESOURCE_TYPE_NOT_FOUND
    return nullptr;
  }
  return VersionResourceHandle;
}

// Type comes before name here, the other way round from FindResourceW. The name is the block's
// number, and the language must match exactly: falling back to another language is left to the
// caller.
HRSRC FakePlatform::FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) {
  const auto number = [](LPCWSTR id) { return std::to_string(reinterpret_cast<std::uintptr_t>(id)); };
  if (recordingCalls) {
    Record("FindResourceExW(" + NameOf(module) + ", " + number(type) + ", " + number(name) + ", " +
           Hex(language) + ")");
  }
  const auto block = StringBlocks().find(
      {language, static_cast<WORD>(reinterpret_cast<std::uintptr_t>(name))});
  if (module != nullptr || type != MAKEINTRESOURCEW(StringTableType) || block == StringBlocks().end()) {
    Fail(ERROR_RESOURCE_LANG_NOT_FOUND);
    return nullptr;
  }
  // The handle is the block's own address, from which StringBlockAt recognises it in the calls
  // that follow. The const is cast away because the handle type has none.
  return const_cast<std::vector<WORD>*>(&block->second);
}

DWORD FakePlatform::SizeofResource(HMODULE, HRSRC resource) {
  if (const std::vector<WORD>* block = StringBlockAt(resource)) {
    // In bytes, not units: a block of sixteen empty strings is 16 units and so 32 bytes.
    return static_cast<DWORD>(block->size() * sizeof(WORD));
  }
  return resource == VersionResourceHandle ? static_cast<DWORD>(versionResource.size())
                                           : Fail(ERROR_INVALID_HANDLE);
}

HGLOBAL FakePlatform::LoadResource(HMODULE, HRSRC resource) {
  if (resource == VersionResourceHandle) return VersionDataHandle;
  // For a string block, the same address serves as resource handle and data handle, so
  // LockResource can find it again.
  if (StringBlockAt(resource) != nullptr) return resource;
  Fail(ERROR_INVALID_HANDLE);
  return nullptr;
}

void* FakePlatform::LockResource(HGLOBAL data) {
  if (const std::vector<WORD>* block = StringBlockAt(data)) {
    return const_cast<WORD*>(block->data());
  }
  // Points into versionResource itself, so a test must not change that member while the launcher
  // still reads the data. An unknown handle gives null.
  return data == VersionDataHandle ? versionResource.data() : nullptr;
}

BOOL FakePlatform::GetUserPreferredUILanguages(DWORD flags, ULONG* count, LPWSTR buffer,
                                               ULONG* size) {
  if (recordingCalls) {
    Record("GetUserPreferredUILanguages(" + Hex(flags) + ", " + std::to_string(*size) + ")");
  }
  if (flags != MUI_LANGUAGE_NAME) return Fail(ERROR_INVALID_PARAMETER);
  std::wstring names;
  // The names stand one after another, each with its terminator, and one more ends the list: en-US
  // and de-DE take 6 + 6 + 1 = 13 units. An empty list is a single terminator.
  for (const std::wstring& name : preferredLanguages) names += name + L'\0';
  names += L'\0';
  // With a null buffer, the size it needs; a buffer too small fails.
  if (buffer == nullptr) {
    *size = static_cast<ULONG>(names.size());
    *count = static_cast<ULONG>(preferredLanguages.size());
    return TRUE;
  }
  if (*size < names.size()) return Fail(ERROR_INSUFFICIENT_BUFFER);
  std::copy(names.begin(), names.end(), buffer);
  *size = static_cast<ULONG>(names.size());
  *count = static_cast<ULONG>(preferredLanguages.size());
  return TRUE;
}

BOOL FakePlatform::GetVersionExW(OSVERSIONINFOW* version) {
  if (recordingCalls) Record("GetVersionExW()");
  // The caller has to fill in the structure's size first; a structure left at zero is refused, as
  // Windows does.
  if (version->dwOSVersionInfoSize != sizeof(OSVERSIONINFOW)) return Fail(ERROR_INVALID_PARAMETER);
  *version = windowsVersion;
  return TRUE;
}

BOOL FakePlatform::IsWow64Process(HANDLE process, BOOL* answer) {
  if (recordingCalls) Record("IsWow64Process(" + NameOf(process) + ")");
  if (process != CurrentProcessHandle) return Fail(ERROR_INVALID_HANDLE);
  *answer = wow64 ? TRUE : FALSE;
  return TRUE;
}

UINT FakePlatform::GetConsoleOutputCP() {
  if (recordingCalls) Record("GetConsoleOutputCP()");
  return consoleOutputCodePage;
}

UINT FakePlatform::GetACP() {
  if (recordingCalls) Record("GetACP()");
  return codePage;
}

int FakePlatform::MultiByteToWideChar(UINT codePageAsked, DWORD flags, LPCSTR text, int length,
                                      LPWSTR buffer, int size) {
  // A negative length is clamped to 0 because the view is made, and recorded, before the length is
  // refused; cast as it is, it would become a huge size.
  const std::string_view bytes(text, static_cast<std::size_t>(length > 0 ? length : 0));
  if (recordingCalls) {
    Record("MultiByteToWideChar(" + std::to_string(codePageAsked) + ", " + Hex(flags) + ", " +
           Quoted(bytes) + ")");
  }
  // The text must come with its length: -1, which on Windows stands for a terminated string, fails
  // here as an empty text does. The result gets no terminator either.
  if (length <= 0) return static_cast<int>(Fail(ERROR_INVALID_PARAMETER));
  const std::wstring wide = Decode(bytes);
  if (wide.size() > static_cast<std::size_t>(size)) {
    return static_cast<int>(Fail(ERROR_INSUFFICIENT_BUFFER));
  }
  std::copy(wide.begin(), wide.end(), buffer);
  return static_cast<int>(wide.size());
}

int FakePlatform::WideCharToMultiByte(UINT codePageAsked, DWORD flags, LPCWSTR text, int length,
                                      LPSTR buffer, int size, LPCSTR defaultChar,
                                      BOOL* usedDefaultChar) {
  const std::wstring_view wide(text, static_cast<std::size_t>(length > 0 ? length : 0));
  if (recordingCalls) {
    Record("WideCharToMultiByte(" + std::to_string(codePageAsked) + ", " + Hex(flags) + ", " +
           Quoted(Utf8(wide)) + (usedDefaultChar ? ", asks used default" : "") + ")");
  }
  // What Windows refuses: nothing to convert, and flags or questions a UTF-8 code page does not
  // allow, or WC_ERR_INVALID_CHARS outside one.
  const UINT named = codePageAsked == CP_ACP ? codePage : codePageAsked;
  const bool utf8 = named == CP_UTF8;
  const DWORD allowed = utf8 ? WC_ERR_INVALID_CHARS : WC_NO_BEST_FIT_CHARS;
  if (length <= 0 || (flags & ~allowed) != 0 || (utf8 && (usedDefaultChar || defaultChar))) {
    return static_cast<int>(Fail(ERROR_INVALID_PARAMETER));
  }
  // Lets a test make one particular text fail to convert while others go through. An empty setting
  // switches this off.
  if (!failingConversion.empty() && wide == failingConversion) {
    return static_cast<int>(Fail(ERROR_NO_UNICODE_TRANSLATION));
  }
  std::string bytes;
  const bool exact = Encode(named, wide, (flags & WC_NO_BEST_FIT_CHARS) == 0, bytes);
  // Without the flag, a lone surrogate converts to U+FFFD and the call succeeds; with it, the same
  // text fails.
  if (utf8 && !exact && (flags & WC_ERR_INVALID_CHARS) != 0) {
    return static_cast<int>(Fail(ERROR_NO_UNICODE_TRANSLATION));
  }
  // A size of 0 asks the length alone, and leaves the buffer alone.
  if (size != 0 && bytes.size() > static_cast<std::size_t>(size)) {
    return static_cast<int>(Fail(ERROR_INSUFFICIENT_BUFFER));
  }
  if (usedDefaultChar) *usedDefaultChar = exact ? FALSE : TRUE;
  if (size != 0) std::memcpy(buffer, bytes.data(), bytes.size());
  return static_cast<int>(bytes.size());
}

BOOL FakePlatform::SetConsoleTitleA(LPCSTR title) {
  if (recordingCalls) Record("SetConsoleTitleA(" + Text(title) + ")");
  this->title = title;
  return TRUE;
}

// Returns the full number of processes even when the array holds fewer: with a count of 1 and
// three processes, one id is written and 3 returned.
DWORD FakePlatform::GetConsoleProcessList(DWORD* processIds, DWORD count) {
  if (recordingCalls) Record("GetConsoleProcessList(" + std::to_string(count) + ")");
  for (DWORD i = 0; i < count && i < consoleProcessCount; ++i) processIds[i] = 100 + i;
  return consoleProcessCount;
}

BOOL FakePlatform::SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) {
  if (recordingCalls) {
    Record("SetConsoleCtrlHandler(" + std::string(handler ? "handler" : "NULL") + ", " + Bool(add) +
           ")");
  }
  // Removing a handler that is not set fails.
  if (!add && handler != controlHandler) return Fail(ERROR_INVALID_PARAMETER);
  // One handler is kept at a time, and adding another replaces it. DeliverConsoleEvent calls
  // whichever is set when the event comes.
  controlHandler = add ? handler : nullptr;
  return TRUE;
}

HWND FakePlatform::GetConsoleWindow() {
  if (recordingCalls) Record("GetConsoleWindow()");
  return consoleWindow ? ConsoleWindowHandle : nullptr;
}

int FakePlatform::GetClassNameW(HWND window, LPWSTR name, int size) {
  if (recordingCalls) Record("GetClassNameW(" + NameOf(window) + ", " + std::to_string(size) + ")");
  if (window != ConsoleWindowHandle) return Fail(ERROR_INVALID_WINDOW_HANDLE);
  // As Windows: as much of the name as fits, and its terminator.
  const int length = std::min(static_cast<int>(consoleWindowClass.size()), size - 1);
  // The size must be at least 1, since a unit is kept for the terminator: a size of 5 gives four
  // units of the name and returns 4.
  std::copy(consoleWindowClass.begin(), consoleWindowClass.begin() + length, name);
  name[length] = L'\0';
  return length;
}

HWINSTA FakePlatform::GetProcessWindowStation() {
  if (recordingCalls) Record("GetProcessWindowStation()");
  return WindowStationHandle;
}

BOOL FakePlatform::GetUserObjectInformationW(HANDLE object, int index, void* information,
                                             DWORD size, DWORD* needed) {
  if (recordingCalls) {
    Record("GetUserObjectInformationW(" + NameOf(object) + ", " + std::to_string(index) + ", " +
           std::to_string(size) + ")");
  }
  if (object != WindowStationHandle || index != UOI_FLAGS) return Fail(ERROR_INVALID_PARAMETER);
  *needed = sizeof(USEROBJECTFLAGS);
  // The size needed has been stored before this check, so a caller whose buffer is too small
  // learns what would do.
  if (size < sizeof(USEROBJECTFLAGS)) return Fail(ERROR_INSUFFICIENT_BUFFER);
  *static_cast<USEROBJECTFLAGS*>(information) = USEROBJECTFLAGS{FALSE, FALSE, windowStationFlags};
  return TRUE;
}

BOOL FakePlatform::IsWindowVisible(HWND window) {
  if (recordingCalls) Record("IsWindowVisible(" + NameOf(window) + ")");
  return window == ConsoleWindowHandle && consoleWindowVisible ? TRUE : FALSE;
}

int FakePlatform::MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  if (recordingCalls) {
    Record("MessageBoxA(" + NameOf(owner) + ", " + Text(text) + ", " + Text(caption) + ", " +
           Hex(type) + ")");
  }
  if (boxError != ERROR_SUCCESS) return static_cast<int>(Fail(boxError));
  // The texts are decoded from the code page and kept as UTF-8, so boxes from this function and
  // from MessageBoxW compare alike. A box that fails through boxError is recorded as a call but
  // not added here. Neither text may be null.
  boxes.push_back(Box{Utf8(Decode(text)), Utf8(Decode(caption)), type});
  return 1;  // IDOK
}

int FakePlatform::MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) {
  if (recordingCalls) {
    Record("MessageBoxW(" + NameOf(owner) + ", " + Text(text) + ", " + Text(caption) + ", " +
           Hex(type) + ")");
  }
  if (boxError != ERROR_SUCCESS) return static_cast<int>(Fail(boxError));
  boxes.push_back(Box{Utf8(text), Utf8(caption), type});
  return 1;  // IDOK
}

HANDLE FakePlatform::GetStdHandle(DWORD which) {
  if (which == STD_OUTPUT_HANDLE) {
    if (recordingCalls) Record("GetStdHandle(STD_OUTPUT_HANDLE)");
    // A missing output is a null handle, not INVALID_HANDLE_VALUE.
    return standardOutputMissing ? nullptr : StandardOutputHandle;
  }
  if (which == STD_INPUT_HANDLE) {
    if (recordingCalls) Record("GetStdHandle(STD_INPUT_HANDLE)");
    return StandardInputHandle;
  }
  if (recordingCalls) Record("GetStdHandle(STD_ERROR_HANDLE)");
  return StandardErrorHandle;
}

DWORD FakePlatform::GetFileType(HANDLE file) {
  if (recordingCalls) Record("GetFileType(" + NameOf(file) + ")");
  return file == StandardOutputHandle ? standardOutputType : FILE_TYPE_CHAR;
}

BOOL FakePlatform::WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                             OVERLAPPED*) {
  // Built from the count, so zero bytes inside the output are kept.
  const std::string text(static_cast<const char*>(bytes), count);
  if (recordingCalls) Record("WriteFile(" + NameOf(file) + ", " + Quoted(text) + ")");
  *written = 0;
  if (file == StandardOutputHandle) {
    // A failing output leaves written at 0 and adds nothing to standardOutput, so what tests find
    // there is what really went out.
    if (standardOutputError != ERROR_SUCCESS) return Fail(standardOutputError);
    standardOutput += text;
    // Kept apart as well as joined, so that a test can see how the output was split into writes.
    standardOutputWrites.push_back(text);
  } else {
    standardError += text;
  }
  *written = count;
  return TRUE;
}

BOOL FakePlatform::GetConsoleMode(HANDLE console, DWORD* mode) {
  if (recordingCalls) Record("GetConsoleMode(" + NameOf(console) + ")");
  // A handle that is neither output nor input is answered as standard error.
  const bool isConsole = console == StandardOutputHandle  ? standardOutputIsConsole
                         : console == StandardInputHandle ? standardInputIsConsole
                                                          : standardErrorIsConsole;
  if (!isConsole) return Fail(ERROR_INVALID_HANDLE);
  *mode = 3;  // ENABLE_PROCESSED_OUTPUT | ENABLE_WRAP_AT_EOL_OUTPUT
  return TRUE;
}

BOOL FakePlatform::WriteConsoleW(HANDLE console, const void* text, DWORD count, DWORD* written,
                                 void*) {
  // The count is in UTF-16 units. Each write is converted by itself, so a surrogate pair split
  // between two writes would show as two U+FFFD.
  const std::string shown = Utf8(std::wstring_view(static_cast<LPCWSTR>(text), count));
  if (recordingCalls) Record("WriteConsoleW(" + NameOf(console) + ", " + Quoted(shown) + ")");
  *written = 0;
  if (console == StandardOutputHandle) {
    if (standardOutputError != ERROR_SUCCESS) return Fail(standardOutputError);
    standardOutput += shown;
    standardOutputWrites.push_back(shown);
  } else {
    standardError += shown;
  }
  *written = count;
  return TRUE;
}

BOOL FakePlatform::FlushConsoleInputBuffer(HANDLE console) {
  if (recordingCalls) Record("FlushConsoleInputBuffer(" + NameOf(console) + ")");
  if (console != StandardInputHandle || !standardInputIsConsole) return Fail(ERROR_INVALID_HANDLE);
  // Drops what is in the buffer now; what waits in arrivingInput has not arrived yet and still
  // comes with later waits.
  consoleInput.clear();
  return TRUE;
}

// As Windows: it waits until the buffer holds a record, then hands out as many as there are, up to
// count; the launcher reads only after a wait said that there are some.
BOOL FakePlatform::ReadConsoleInputW(HANDLE console, INPUT_RECORD* records, DWORD count,
                                     DWORD* read) {
  if (recordingCalls) {
    Record("ReadConsoleInputW(" + NameOf(console) + ", " + std::to_string(count) + ")");
  }
  if (console != StandardInputHandle || !standardInputIsConsole) return Fail(ERROR_INVALID_HANDLE);
  if (consoleInput.empty()) {
    // Windows would block here for good. The fake notes it and fails instead, so that a test ends
    // and can check the flag.
    waitedPastTheInput = true;
    return Fail(ERROR_INVALID_HANDLE);
  }
  *read = 0;
  for (; *read < count && !consoleInput.empty(); ++*read) {
    records[*read] = consoleInput.front();
    consoleInput.pop_front();
  }
  return TRUE;
}

// Plays one step of the scripted console input for each wait. The time limit given to
// WaitForSingleObject plays no part.
DWORD FakePlatform::WaitForConsoleInput() {
  if (!standardInputIsConsole || endedByConsoleEvent) {
    lastError_ = ERROR_INVALID_HANDLE;
    return WAIT_FAILED;
  }
  // With nothing buffered and nothing due, the wait could not end by input, so it is flagged in
  // the same way as a read of an empty buffer.
  if (consoleInput.empty() && arrivingInput.empty()) {
    waitedPastTheInput = true;
    lastError_ = ERROR_INVALID_HANDLE;
    return WAIT_FAILED;
  }
  if (!arrivingInput.empty()) {
    // One arrival is taken per wait, even when records are already buffered, and its records join
    // the end of the buffer. They are in place before its event is delivered.
    Arrival arrival = std::move(arrivingInput.front());
    arrivingInput.pop_front();
    consoleInput.insert(consoleInput.end(), arrival.records.begin(), arrival.records.end());
    if (arrival.event) DeliverConsoleEvent(*arrival.event);
  }
  // An arrival may hold an event and no records; the wait then times out, and the caller has to
  // wait again for input.
  return consoleInput.empty() ? WAIT_TIMEOUT : WAIT_OBJECT_0;
}

// Stores the decoded path in wide whether or not it fits. The limit counts UTF-16 units and leaves
// room for a terminator: with a limit of 260, 259 units pass and 260 fail. Turning ansiPathLimit
// off lifts it.
bool FakePlatform::AnsiPathFits(LPCSTR path, std::wstring& wide, std::size_t limit) {
  wide = Decode(path);
  if (!ansiPathLimit || wide.size() < limit) return true;
  lastError_ = ERROR_FILENAME_EXCED_RANGE;
  return false;
}

// The key is the function's name as its caller spells it here. Callers ask after recording and
// before using the file system, so a forced failure changes nothing there.
bool FakePlatform::LookupFails(const char* function) {
  const auto failing = failingLookups.find(function);
  if (failing == failingLookups.end()) return false;
  lastError_ = failing->second;
  return true;
}

// The last parameter is ignored: the pointer to the file part is not written, so the launcher
// cannot use it. The size comes before the buffer, unlike in the short and long path calls.
DWORD FakePlatform::GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR*) {
  if (recordingCalls) Record("GetFullPathNameW(" + Text(path) + ", " + std::to_string(size) + ")");
  if (*path == L'\0') return Fail(ERROR_INVALID_PARAMETER);
  return Answer(files.FullPath(path), buffer, size);
}

DWORD FakePlatform::GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) {
  if (recordingCalls) Record("GetShortPathNameW(" + Text(path) + ", " + std::to_string(size) + ")");
  if (LookupFails("GetShortPathNameW")) return 0;
  const std::optional<std::wstring> shortForm = files.ShortPath(path);
  if (!shortForm) return Fail(ERROR_FILE_NOT_FOUND);
  return Answer(*shortForm, buffer, size);
}

DWORD FakePlatform::GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) {
  if (recordingCalls) Record("GetLongPathNameW(" + Text(path) + ", " + std::to_string(size) + ")");
  if (LookupFails("GetLongPathNameW")) return 0;
  const std::optional<std::wstring> longForm = files.LongPath(path);
  if (!longForm) return Fail(ERROR_FILE_NOT_FOUND);
  return Answer(*longForm, buffer, size);
}

BOOL FakePlatform::SetCurrentDirectoryA(LPCSTR folder) {
  if (recordingCalls) Record("SetCurrentDirectoryA(" + Text(folder) + ")");
  if (LookupFails("SetCurrentDirectoryA")) return FALSE;
  std::wstring wide;
  if (!AnsiPathFits(folder, wide)) return FALSE;
  // Windows keeps the form it was given, and reports it without a trailing backslash; with that
  // backslash it must fit in MAX_PATH characters.
  std::wstring full = files.FullPath(wide);
  if (full.size() > 3 && full.back() == L'\\') full.pop_back();
  // The 2 is for the backslash and the terminator. With MAX_PATH at 260, a folder of 258 units is
  // accepted and one of 259 is refused.
  if (ansiPathLimit && full.size() + 2 > MAX_PATH) return Fail(ERROR_FILENAME_EXCED_RANGE);
  // The entry found serves to check that the folder exists. The folder stored below is the full
  // form of what was given, so short names and letter case stay as typed.
  const std::optional<std::wstring> found = files.Find(wide);
  if (!found || !files.IsFolder(*found)) return Fail(ERROR_FILE_NOT_FOUND);
  files.workingFolder = full;
  return TRUE;
}

// The launcher declares itself aware of long paths, and the wide function takes any length.
BOOL FakePlatform::SetCurrentDirectoryW(LPCWSTR folder) {
  if (recordingCalls) Record("SetCurrentDirectoryW(" + Text(folder) + ")");
  if (LookupFails("SetCurrentDirectoryW")) return FALSE;
  std::wstring full = files.FullPath(folder);
  if (full.size() > 3 && full.back() == L'\\') full.pop_back();
  const std::optional<std::wstring> found = files.Find(folder);
  if (!found || !files.IsFolder(*found)) return Fail(ERROR_FILE_NOT_FOUND);
  files.workingFolder = full;
  return TRUE;
}

DWORD FakePlatform::GetCurrentDirectoryW(DWORD size, LPWSTR buffer) {
  if (recordingCalls) Record("GetCurrentDirectoryW(" + std::to_string(size) + ")");
  return Answer(files.workingFolder, buffer, size);
}

DWORD FakePlatform::GetFileAttributesA(LPCSTR path) {
  if (recordingCalls) Record("GetFileAttributesA(" + Text(path) + ")");
  if (LookupFails("GetFileAttributesA")) return INVALID_FILE_ATTRIBUTES;
  std::wstring wide;
  if (!AnsiPathFits(path, wide)) return INVALID_FILE_ATTRIBUTES;
  DWORD error = ERROR_SUCCESS;
  const DWORD attributes = files.Attributes(wide, error);
  // The last error is set on failure alone, so a successful call leaves an earlier error readable.
  if (attributes == INVALID_FILE_ATTRIBUTES) lastError_ = error;
  return attributes;
}

DWORD FakePlatform::GetFileAttributesW(LPCWSTR path) {
  if (recordingCalls) Record("GetFileAttributesW(" + Text(path) + ")");
  if (LookupFails("GetFileAttributesW")) return INVALID_FILE_ATTRIBUTES;
  DWORD error = ERROR_SUCCESS;
  const DWORD attributes = files.Attributes(path, error);
  if (attributes == INVALID_FILE_ATTRIBUTES) lastError_ = error;
  return attributes;
}

// Lists a folder: the pattern is the folder and \*, which is all the launcher asks.
HANDLE FakePlatform::FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) {
  if (recordingCalls) Record("FindFirstFileW(" + Text(pattern) + ")");
  const std::wstring text = pattern;
  if (text.size() < 2 || text.compare(text.size() - 2, 2, L"\\*") != 0) {
    Fail(ERROR_INVALID_PARAMETER);
    return INVALID_HANDLE_VALUE;
  }
  if (LookupFails("FindFirstFileW")) return INVALID_HANDLE_VALUE;
  DWORD error = ERROR_SUCCESS;
  // Cuts off the star but keeps the backslash. For C:\* that leaves the root C:\, whereas C: alone
  // would mean the working folder of that drive.
  std::optional<std::vector<FakeFileSystem::Listed>> listing =
      files.List(text.substr(0, text.size() - 1), error);
  if (!listing) {
    Fail(error);
    return INVALID_HANDLE_VALUE;
  }
  // A folder below a root has at least its . and .. entries, so this is the case of an empty root.
  if (listing->empty()) {
    Fail(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The listing is fixed at this point: later changes to files do not alter a search under way.
  // There is room for one search, and a new one replaces it.
  listing_ = std::move(*listing);
  listed_ = 0;
  // The handle must be open before FindNextFileW is called, because that refuses a search that is
  // not. The call then fills in the first entry, which the check above has shown to exist.
  openHandles.insert("search");
  FindNextFileW(SearchHandle, found);
  return SearchHandle;
}

BOOL FakePlatform::FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) {
  if (search != SearchHandle || openHandles.count("search") == 0) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  if (listed_ == listing_.size()) return Fail(ERROR_NO_MORE_FILES);
  // Comes after the first entry, so the search is already open when the exception passes through
  // the launcher. If nothing closes it, "search" stays in openHandles for a test to find.
  if (listingThrows && listed_ > 0) throw std::bad_alloc();
  const FakeFileSystem::Listed& entry = listing_[listed_++];
  *found = WIN32_FIND_DATAW{};
  found->dwFileAttributes = entry.folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  // The structure was cleared above, so copying at most one unit less than the array holds leaves
  // a terminator in place. The short name's 13 follow the same rule.
  std::copy(entry.name.begin(), entry.name.begin() + std::min<std::size_t>(entry.name.size(), MAX_PATH - 1),
            found->cFileName);
  std::copy(entry.shortName.begin(), entry.shortName.begin() + std::min<std::size_t>(entry.shortName.size(), 13),
            found->cAlternateFileName);
  return TRUE;
}

BOOL FakePlatform::FindClose(HANDLE search) {
  if (recordingCalls) Record("FindClose(" + NameOf(search) + ")");
  // Erasing doubles as the check that the search is open, so closing it a second time fails.
  if (search != SearchHandle || openHandles.erase("search") == 0) return Fail(ERROR_INVALID_HANDLE);
  return TRUE;
}

int FakePlatform::CompareStringOrdinal(LPCWSTR first, int firstLength, LPCWSTR second,
                                       int secondLength, BOOL ignoreCase) {
  // A negative length means that the name ends at its terminator; any other length is taken as it
  // is.
  const std::wstring a = firstLength < 0 ? std::wstring(first) : std::wstring(first, firstLength);
  const std::wstring b =
      secondLength < 0 ? std::wstring(second) : std::wstring(second, secondLength);
  // Ignoring case, the names are compared in upper case, unit by unit.
  const auto folded = [&](std::wstring text) {
    if (ignoreCase) std::transform(text.begin(), text.end(), text.begin(), UpperCaseOf);
    return text;
  };
  const int order = folded(a).compare(folded(b));
  // Equality is CSTR_EQUAL, not 0, since 0 is how the function reports failure.
  return order == 0 ? CSTR_EQUAL : order < 0 ? CSTR_LESS_THAN : CSTR_GREATER_THAN;
}

BOOL FakePlatform::CreateProcessA(LPCSTR application, LPSTR commandLine,
                                  SECURITY_ATTRIBUTES* processAttributes,
                                  SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                                  DWORD creationFlags, void* environment, LPCSTR currentFolder,
                                  STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) {
  // Put together even when calls are not recorded, because the child's entry keeps it too.
  const std::string settings = Describe(processAttributes) + ", " + Describe(threadAttributes) +
                               ", " + Bool(inheritHandles) + ", " + Hex(creationFlags) + ", " +
                               (environment ? "environment" : "NULL") + ", " +
                               Text(currentFolder) + ", " + Describe(startupInfo);
  if (recordingCalls) {
    Record("CreateProcessA(" + Text(application) + ", " + Text(commandLine) + ", " + settings +
           ")");
  }
  std::wstring wide;
  if (application == nullptr || !AnsiPathFits(application, wide)) return FALSE;
  const std::optional<std::wstring> file = files.Find(wide);
  if (!file || files.IsFolder(*file)) return Fail(ERROR_FILE_NOT_FOUND);
  // Checked after the file, so a forced error shows up only for a program that exists; a missing
  // one still gives ERROR_FILE_NOT_FOUND.
  if (createProcessError != ERROR_SUCCESS) return Fail(createProcessError);
  std::optional<DWORD> jobLimit;
  for (const Job& job : jobs) {
    // A child starts in the job that holds the launcher, unless the test has it start outside.
    // With several such jobs, the latest one's limits count.
    if (job.holdsLauncher && !startsOutsideTheJob) jobLimit = job.limitFlags;
  }
  const bool suspended = (creationFlags & CREATE_SUSPENDED) != 0;
  // The values follow the order of Child's fields. Standard output goes in as it stands at the
  // start, which shows what the launcher had written by then. A child that starts unsuspended and
  // in no job has already run outside a job.
  children.push_back(Child{application, *file, commandLine, files.workingFolder, settings,
                           standardOutput, jobLimit, !suspended && !jobLimit, suspended, std::nullopt});
  openHandles.insert({"process", "thread"});
  *processInfo = PROCESS_INFORMATION{ProcessHandle, ThreadHandle, 1000, 1001};
  return TRUE;
}

DWORD FakePlatform::ResumeThread(HANDLE thread) {
  if (recordingCalls) Record("ResumeThread(" + NameOf(thread) + ")");
  const DWORD error = thread != ThreadHandle || children.empty() || openHandles.count("thread") == 0
                          ? ERROR_INVALID_HANDLE
                          : resumeError;
  if (error != ERROR_SUCCESS) {
    Fail(error);
    // Failure is -1, since 0 is a proper answer: the thread was not suspended.
    return static_cast<DWORD>(-1);
  }
  Child& child = children.back();
  const DWORD count = child.suspended ? 1 : 0;
  // A suspended child has to be assigned to a job before this call. If it has no job when it first
  // runs, the mark is set, and a later assignment does not clear it.
  if (child.suspended && !child.jobLimit) child.ranOutsideAJob = true;
  child.suspended = false;
  return count;
}

BOOL FakePlatform::TerminateProcess(HANDLE process, UINT exitCode) {
  if (recordingCalls) {
    Record("TerminateProcess(" + NameOf(process) + ", " + std::to_string(exitCode) + ")");
  }
  if (process != ProcessHandle || children.empty() || openHandles.count("process") == 0) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  if (terminateError != ERROR_SUCCESS) return Fail(terminateError);
  // Notes the code without closing the handle or changing childExitCode, which GetExitCodeProcess
  // goes on returning.
  children.back().terminatedWith = exitCode;
  return TRUE;
}

DWORD FakePlatform::WaitForSingleObject(HANDLE handle, DWORD milliseconds) {
  if (recordingCalls) {
    Record("WaitForSingleObject(" + NameOf(handle) + ", " + std::to_string(milliseconds) + ")");
  }
  if (handle == StandardInputHandle) return WaitForConsoleInput();
  // The exchange empties the setting before the event is delivered, so the event comes once, on
  // the first wait for something other than console input.
  if (consoleEvent) DeliverConsoleEvent(*std::exchange(consoleEvent, std::nullopt));
  // With no scripted results left, the handle counts as signalled at once, so a plain test needs
  // no set-up for the child to end.
  if (waitResults.empty()) return WAIT_OBJECT_0;
  const DWORD result = waitResults.front();
  waitResults.pop_front();
  if (result == WAIT_FAILED) lastError_ = waitError;
  return result;
}

// A handler that returns true has dealt with the event and nothing else happens. Otherwise the
// launcher's end is noted in flags; the code under test keeps running, but its later waits for
// console input fail.
void FakePlatform::DeliverConsoleEvent(DWORD event) {
  if (controlHandler != nullptr && controlHandler(event)) return;
  // Windows' own handler ends the launcher: its handles close, the job's among them.
  endedByConsoleEvent = true;
  for (Job& job : jobs) {
    // Closing a job ends the launcher through it when the job is open, holds the launcher and has
    // the kill limit. All jobs are marked closed either way.
    if (job.open && job.holdsLauncher &&
        (job.limitFlags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) != 0) {
      endedByJob = true;
    }
    job.open = false;
  }
}

BOOL FakePlatform::GetExitCodeProcess(HANDLE process, DWORD* exitCode) {
  if (recordingCalls) Record("GetExitCodeProcess(" + NameOf(process) + ")");
  if (process != ProcessHandle || openHandles.count("process") == 0) {
    return Fail(ERROR_INVALID_HANDLE);
  }
  if (exitCodeError != ERROR_SUCCESS) return Fail(exitCodeError);
  *exitCode = childExitCode;
  return TRUE;
}

BOOL FakePlatform::CloseHandle(HANDLE handle) {
  if (recordingCalls) Record("CloseHandle(" + NameOf(handle) + ")");
  // A forced failure leaves the handle in openHandles, as it was not closed.
  if (failingCloses.count(NameOf(handle)) != 0) return Fail(ERROR_INVALID_HANDLE);
  openHandles.erase(NameOf(handle));
  if (handle == JobHandle && !jobs.empty()) {
    Job& job = jobs.back();
    job.open = false;
    // Closing the job takes the launcher with it if the limit is still set. Clearing the limit
    // with SetInformationJobObject first avoids this, since limitFlags is then 0.
    if ((job.limitFlags & JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE) != 0 && job.holdsLauncher) {
      endedByJob = true;
    }
  }
  return TRUE;
}

HANDLE FakePlatform::GetCurrentProcess() {
  if (recordingCalls) Record("GetCurrentProcess()");
  return CurrentProcessHandle;
}

HANDLE FakePlatform::CreateJobObjectW(SECURITY_ATTRIBUTES* attributes, LPCWSTR name) {
  if (recordingCalls) Record("CreateJobObjectW(" + Describe(attributes) + ", " + Text(name) + ")");
  if (createJobError != ERROR_SUCCESS) {
    lastError_ = createJobError;
    return nullptr;
  }
  // The new job becomes the one that calls on the job handle act on, since they use the last entry
  // of jobs.
  jobs.emplace_back();
  openHandles.insert("job");
  return JobHandle;
}

BOOL FakePlatform::SetInformationJobObject(HANDLE job, JOBOBJECTINFOCLASS informationClass,
                                           void* information, DWORD size) {
  if (recordingCalls) {
    Record("SetInformationJobObject(" + NameOf(job) + ", " + std::to_string(informationClass) +
           ", " + std::to_string(size) + ")");
  }
  if (job != JobHandle || jobs.empty() || !jobs.back().open) return Fail(ERROR_INVALID_HANDLE);
  if (informationClass != JobObjectExtendedLimitInformation ||
      size != sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION)) {
    return Fail(ERROR_INVALID_PARAMETER);
  }
  if (setJobError != ERROR_SUCCESS) return Fail(setJobError);
  // Applies once limits are in force, so a test can let the first call set them and have the next
  // one, which would lift them, fail.
  if (liftJobError != ERROR_SUCCESS && jobs.back().limitFlags != 0) return Fail(liftJobError);
  jobs.back().limitFlags =
      static_cast<const JOBOBJECT_EXTENDED_LIMIT_INFORMATION*>(information)->BasicLimitInformation.LimitFlags;
  return TRUE;
}

BOOL FakePlatform::AssignProcessToJobObject(HANDLE job, HANDLE process) {
  if (recordingCalls) {
    Record("AssignProcessToJobObject(" + NameOf(job) + ", " + NameOf(process) + ")");
  }
  if (job != JobHandle || jobs.empty() || !jobs.back().open) return Fail(ERROR_INVALID_HANDLE);
  if (assignJobError != ERROR_SUCCESS) return Fail(assignJobError);
  // Nothing in the calls here takes the launcher out of a job again, so from now on children start
  // in it and closing it may end the launcher.
  if (process == CurrentProcessHandle) jobs.back().holdsLauncher = true;
  // The child takes the limits the job has at this moment. Even limits of 0 count as being in a
  // job, since what IsProcessInJob and ResumeThread look at is whether there is a value.
  if (process == ProcessHandle && !children.empty()) children.back().jobLimit = jobs.back().limitFlags;
  return TRUE;
}

BOOL FakePlatform::IsProcessInJob(HANDLE process, HANDLE job, BOOL* result) {
  if (recordingCalls) Record("IsProcessInJob(" + NameOf(process) + ", " + NameOf(job) + ")");
  if (job != JobHandle || jobs.empty() || !jobs.back().open) return Fail(ERROR_INVALID_HANDLE);
  // The launcher is known here by its pseudo-handle and the child by its process handle; any other
  // process fails and leaves result unwritten.
  if (process == CurrentProcessHandle) {
    *result = jobs.back().holdsLauncher;
  } else if (process == ProcessHandle && !children.empty()) {
    *result = children.back().jobLimit.has_value();
  } else {
    return Fail(ERROR_INVALID_HANDLE);
  }
  return TRUE;
}
