// A platform over a small in-memory file system, answering from its fields otherwise. It keeps what
// a user or a caller would see (the title, the boxes, the bytes on standard output and error, the
// programs started and how), and records every call, in order, as one line of text: the function's
// name and its arguments, strings in double quotes with control characters shown as \r, \n, \t or
// \xHH (backslashes stay as they are, so paths read as paths). Wide strings are recorded in UTF-8.
#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <ostream>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/language.h"
#include "platform/platform.h"
#include "tests/unit/fake_file_system.h"

// The bytes of a version resource (VS_VERSIONINFO) with this file version, as a resource compiler
// writes its fixed part.
std::string VersionResource(WORD major, WORD minor, WORD patch);

class FakePlatform : public Platform {
 public:
  // What the platform answers.
  // The command line's bytes, the image of the caller's UTF-16 line: callersCommandLine when that is
  // set (the image then is its best fit, as Windows makes it), otherwise the characters of these bytes.
  std::string commandLine = "TolvaneLauncher.exe";
  std::wstring callersCommandLine;
  // The folders and files, and the working folder. It starts with C:\start, the working folder, and
  // C:\bin holding TolvaneLauncher.exe and Tolvane.exe.
  FakeFileSystem files;
  // The ANSI functions refuse a path of MAX_PATH characters or more, as on Windows without long
  // paths enabled, and under Wine.
  bool ansiPathLimit = true;
  // GetModuleFileNameW's answer, as Windows gives it (the platform layer gives Wine's answer for a
  // program on a share, UNC\server\share\..., in Windows' form).
  std::wstring moduleFileName = LR"(C:\bin\TolvaneLauncher.exe)";
  std::map<std::wstring, std::wstring, std::less<>> environment;  // looked up without a copy

  // The code page. In a single-byte one the bytes 0x80 to 0xFF are the characters U+0080 to U+00FF;
  // with leadByteRanges, two-byte characters are those of `characters`, and in 932 and 936 also
  // the kana, CJK ideographs, CJK punctuation and full-width forms, written as their UTF-8 bytes so
  // that a test reads them (the fake reads no such bytes back). CP_UTF8 is UTF-8 itself, which
  // allows none of the no-best-fit flag and the used-default question. A conversion asked in
  // another code page by its number (a console's output code page) follows the same rules for
  // that number: 932 and 936 as above, any other as U+0000 to U+00FF.
  UINT codePage = 1252;
  std::vector<std::pair<BYTE, BYTE>> leadByteRanges;
  std::map<WCHAR, std::string> characters;
  // What a conversion without WC_NO_BEST_FIT_CHARS makes of characters the code page lacks; any
  // other becomes the default character, a question mark.
  std::map<WCHAR, std::string> bestFit = {
      {L'\u0141', "L"}, {L'\uFF02', "\""}, {L'\uFF3C', "\\"}, {L'\u2215', "/"}, {L'\uFF1A', ":"}};

  // The user's preferred UI languages, as GetUserPreferredUILanguages names them, the display
  // language first; none when Windows names none.
  std::vector<std::wstring> preferredLanguages = {L"en-US"};
  // The languages Windows has its messages in (under Wine every one; on Windows, those of the
  // language packs installed), and the one FormatMessageW answers in when asked for none.
  std::set<DWORD> messageLanguages = {0x0409, 0x0407, 0x040C, 0x0C0A, 0x0411, 0x0804};
  DWORD defaultMessageLanguage = 0x0409;

  // The launcher's version resource, a VS_VERSIONINFO (none when empty), and the Windows it runs on:
  // what GetVersionExW and IsWow64Process answer, and GetConsoleOutputCP (0 without a console).
  std::string versionResource = VersionResource(1, 2, 3);
  OSVERSIONINFOW windowsVersion = {sizeof(OSVERSIONINFOW), 10, 0, 19045, 2, {}};
  bool wow64 = false;
  UINT consoleOutputCodePage = 437;
  bool defaultDllDirectoriesMissing = false;  // a Windows 7 without update KB2533623
  DWORD consoleProcessCount = 0;
  bool standardOutputMissing = false;
  DWORD standardOutputType = FILE_TYPE_CHAR;
  bool standardOutputIsConsole = false;  // a character device that is no console, such as NUL
  bool standardErrorIsConsole = false;
  DWORD standardOutputError = ERROR_SUCCESS;  // when set, every write to standard output fails so
  DWORD createProcessError = ERROR_SUCCESS;   // when set, CreateProcessA of an existing file fails so
  std::deque<DWORD> waitResults;              // WaitForSingleObject's answers, then WAIT_OBJECT_0
  DWORD waitError = ERROR_INVALID_HANDLE;     // the error of a WAIT_FAILED
  DWORD resumeError = ERROR_SUCCESS;          // when set, ResumeThread fails so
  DWORD terminateError = ERROR_SUCCESS;       // when set, TerminateProcess fails so
  DWORD childExitCode = 0;
  DWORD exitCodeError = ERROR_SUCCESS;        // when set, GetExitCodeProcess fails so
  // A console event that reaches the launcher during its first wait, as the console's window is
  // closed, say. The handler set for it runs; when no handler takes the event (all answer FALSE),
  // Windows ends the launcher there, and with it the handles it holds: endedByConsoleEvent.
  std::optional<DWORD> consoleEvent;
  bool endedByConsoleEvent = false;
  std::set<std::string> failingCloses;        // "process", "thread"
  // Standard input: the console's (its input handle), or else a file or pipe. The console's
  // input buffer holds the records in consoleInput, the keys typed while the interpreter ran. Each
  // wait on the console's input takes in the next arrival: records typed then, or a console event
  // (Ctrl+C, the window closing) that the handler set for it is given. The wait ends when the
  // buffer holds a record, and times out when it does not. A wait with no arrival left and an
  // empty buffer has nothing to wait for: it fails, and waitedPastTheInput turns true, as for a
  // launcher that would still wait.
  bool standardInputIsConsole = false;
  std::deque<INPUT_RECORD> consoleInput;
  struct Arrival {
    std::vector<INPUT_RECORD> records;
    std::optional<DWORD> event;
  };
  std::deque<Arrival> arrivingInput;
  bool waitedPastTheInput = false;
  // Lookups that fail, by the function's name, with the error: GetShortPathNameW,
  // GetLongPathNameW, GetFileAttributesA, GetFileAttributesW, FindFirstFileW (a folder one may
  // enter but not list, a share's access-based enumeration, a network that has gone), and the
  // folder changes SetCurrentDirectoryA and SetCurrentDirectoryW (a folder one may not enter).
  std::map<std::string, DWORD> failingLookups;
  // A text whose conversion to the code page fails with ERROR_NO_UNICODE_TRANSLATION, whatever its
  // characters: for what the launcher does when a text it took for one the code page holds is not.
  std::wstring failingConversion;
  // The console's window: none (a console made with CREATE_NO_WINDOW), or one that is not shown (a
  // terminal's, under Wine; a pseudo console's, whose class is PseudoConsoleWindow) unless visible.
  bool consoleWindow = true;
  bool consoleWindowVisible = true;
  std::wstring consoleWindowClass = L"ConsoleWindowClass";
  // When set, MessageBoxA and MessageBoxW fail so and show nothing, as on a desktop that the launcher
  // may not use, or without USER32.
  DWORD boxError = ERROR_SUCCESS;
  // The session and window station: session 0 is the services'; a window station without
  // WSF_VISIBLE is one that no one sees (a service's, a task's run while nobody is logged on).
  DWORD sessionId = 1;
  DWORD windowStationFlags = WSF_VISIBLE;
  // Jobs: when set, each call of that kind fails so. A process in a job that forbids breaking away
  // cannot join another on Windows 7: AssignProcessToJobObject fails with ERROR_ACCESS_DENIED.
  DWORD createJobError = ERROR_SUCCESS;
  DWORD setJobError = ERROR_SUCCESS;
  DWORD assignJobError = ERROR_SUCCESS;
  DWORD liftJobError = ERROR_SUCCESS;  // when set, a change of limits once set fails so
  // A job around the launcher that lets its programs break away silently, so that a program the
  // launcher starts may land outside the launcher's own job.
  bool startsOutsideTheJob = false;

  // What the launcher did. What it wrote to a console is kept in UTF-8. Each call is recorded in
  // calls unless recordingCalls is off, as for a fuzz target that reads none.
  bool recordingCalls = true;
  std::vector<std::string> calls;
  std::string title;
  struct Box {
    std::string text;  // in UTF-8
    std::string caption;
    UINT type;
    bool operator==(const Box& other) const {
      return text == other.text && caption == other.caption && type == other.type;
    }
  };
  std::vector<Box> boxes;
  // The jobs made: their limit, whether the launcher is in one, whether the handle is still open.
  // Closing the last handle of a job whose limit ends its processes ends the launcher and every
  // program started in it.
  struct Job {
    DWORD limitFlags = 0;
    bool holdsLauncher = false;
    bool open = true;
  };
  std::vector<Job> jobs;
  bool endedByJob = false;
  std::string standardOutput;
  std::vector<std::string> standardOutputWrites;  // each write as it went out
  std::string standardError;
  PHANDLER_ROUTINE controlHandler = nullptr;  // the console control handler set, until removed
  // A program started: the file named and the one it is, its command line, the folder it starts in,
  // how it was started (handles, flags, environment, folder, start-up record), and what standard
  // output held by then.
  struct Child {
    std::string application;
    std::wstring file;
    std::string commandLine;
    std::wstring workingFolder;
    std::string settings;
    std::string outputBefore;
    // The limit flags of the job it started in or was put in, which it cannot leave; none outside
    // a job.
    std::optional<DWORD> jobLimit;
    // Whether it ran an instruction outside a job: it started outside one and was resumed so.
    bool ranOutsideAJob = false;
    bool suspended = false;
    std::optional<UINT> terminatedWith;
  };
  std::vector<Child> children;
  // When set, FindNextFileW throws after the first entry, as the memory for a listing can run out.
  bool listingThrows = false;
  std::set<std::string> openHandles;  // "process", "thread"

  // The fake code page's characters for bytes.
  std::wstring Decode(std::string_view bytes) const;

  // The recorded calls to the functions named, in order.
  std::vector<std::string> CallsTo(std::initializer_list<std::string_view> names) const;

  BOOL SetDefaultDllDirectories(DWORD directoryFlags) override;
  BOOL SetDllDirectoryW(LPCWSTR folder) override;
  LPSTR GetCommandLineA() override;
  LPWSTR GetCommandLineW() override;
  DWORD GetLastError() override;
  DWORD GetCurrentProcessId() override;
  BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) override;
  DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) override;
  DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) override;
  DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                       LPWSTR buffer, DWORD size, va_list* arguments) override;
  HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) override;
  // The launcher's string tables, made from the same words as the launcher's own.
  HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) override;
  DWORD SizeofResource(HMODULE module, HRSRC resource) override;
  HGLOBAL LoadResource(HMODULE module, HRSRC resource) override;
  void* LockResource(HGLOBAL data) override;
  BOOL GetVersionExW(OSVERSIONINFOW* version) override;
  BOOL IsWow64Process(HANDLE process, BOOL* wow64) override;
  BOOL GetUserPreferredUILanguages(DWORD flags, ULONG* count, LPWSTR buffer,
                                   ULONG* size) override;
  UINT GetACP() override;
  int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                          int size) override;
  int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                          int size, LPCSTR defaultChar, BOOL* usedDefaultChar) override;
  BOOL SetConsoleTitleA(LPCSTR title) override;
  UINT GetConsoleOutputCP() override;
  DWORD GetConsoleProcessList(DWORD* processIds, DWORD count) override;
  BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) override;
  HWND GetConsoleWindow() override;
  BOOL IsWindowVisible(HWND window) override;
  int GetClassNameW(HWND window, LPWSTR name, int size) override;
  HWINSTA GetProcessWindowStation() override;
  BOOL GetUserObjectInformationW(HANDLE object, int index, void* information, DWORD size,
                                 DWORD* needed) override;
  int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override;
  int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override;
  HANDLE GetStdHandle(DWORD which) override;
  DWORD GetFileType(HANDLE file) override;
  BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                 OVERLAPPED* overlapped) override;
  BOOL GetConsoleMode(HANDLE console, DWORD* mode) override;
  BOOL WriteConsoleW(HANDLE console, const void* text, DWORD count, DWORD* written,
                     void* reserved) override;
  BOOL FlushConsoleInputBuffer(HANDLE console) override;
  BOOL ReadConsoleInputW(HANDLE console, INPUT_RECORD* records, DWORD count, DWORD* read) override;
  DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) override;
  DWORD GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) override;
  DWORD GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) override;
  BOOL SetCurrentDirectoryA(LPCSTR folder) override;
  BOOL SetCurrentDirectoryW(LPCWSTR folder) override;
  DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) override;
  DWORD GetFileAttributesA(LPCSTR path) override;
  DWORD GetFileAttributesW(LPCWSTR path) override;
  HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) override;
  BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) override;
  BOOL FindClose(HANDLE search) override;
  int CompareStringOrdinal(LPCWSTR first, int firstLength, LPCWSTR second, int secondLength,
                           BOOL ignoreCase) override;
  BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                      SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, void* environment, LPCSTR currentFolder,
                      STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) override;
  DWORD ResumeThread(HANDLE thread) override;
  BOOL TerminateProcess(HANDLE process, UINT exitCode) override;
  DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) override;
  BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) override;
  BOOL CloseHandle(HANDLE handle) override;
  HANDLE GetCurrentProcess() override;
  HANDLE CreateJobObjectW(SECURITY_ATTRIBUTES* attributes, LPCWSTR name) override;
  BOOL SetInformationJobObject(HANDLE job, JOBOBJECTINFOCLASS informationClass, void* information,
                               DWORD size) override;
  BOOL AssignProcessToJobObject(HANDLE job, HANDLE process) override;
  BOOL IsProcessInJob(HANDLE process, HANDLE job, BOOL* result) override;

 private:
  void Record(std::string call) { calls.push_back(std::move(call)); }
  DWORD Fail(DWORD error) {
    lastError_ = error;
    return 0;
  }
  // Gives the console event to the handler set for it; when none takes it, Windows ends the
  // launcher there, and with it the handles it holds.
  void DeliverConsoleEvent(DWORD event);
  // A wait on the console's input, as WaitForSingleObject answers it.
  DWORD WaitForConsoleInput();
  // Copies text into a caller's buffer as GetFullPathNameW does, or returns the size it needs.
  template <typename Char>
  DWORD Answer(const std::basic_string<Char>& text, Char* buffer, DWORD size);
  // The bytes for text in the code page named (the ANSI one's own, or another's by its number);
  // false when a character has none and takes the default.
  bool Encode(UINT named, std::wstring_view text, bool bestFitAllowed, std::string& bytes) const;
  // A path that an ANSI function is given, as characters; false when it is too long for one,
  // limit characters or more.
  bool AnsiPathFits(LPCSTR path, std::wstring& wide, std::size_t limit = MAX_PATH);
  // True, with the error set, when the lookup called function is to fail.
  bool LookupFails(const char* function);
  // The entries of the open listing, and the next to hand out.
  std::vector<FakeFileSystem::Listed> listing_;
  std::size_t listed_ = 0;

  std::string bestFitImage_;
  std::wstring callersLine_;
  DWORD lastError_ = ERROR_SUCCESS;
};

// Words as they are spoken in English, in a box.
constexpr Speech InEnglish = {EnglishLanguage, CP_UTF8};

// For a failed test's report.
void PrintTo(const FakePlatform::Box& box, std::ostream* out);

// The forms in which FakePlatform records arguments, for building expected calls.
std::string Quoted(std::string_view text);
std::string Utf8(std::wstring_view text);
