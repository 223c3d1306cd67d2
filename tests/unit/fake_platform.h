// A platform that answers from its fields and records every call, in order, as one line of text:
// the function's name and its arguments, strings in double quotes with control characters shown
// as \r, \n, \t or \xHH (backslashes stay as they are, so paths read as paths).
#pragma once

#include <deque>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/platform.h"

class FakePlatform : public Platform {
 public:
  // What the platform answers.
  std::string commandLine = "TolvaneLauncher.exe";
  std::string workingFolder = R"(C:\start)";
  // Folders that exist, as SetCurrentDirectoryA and GetFileAttributesA are given them.
  std::set<std::string> folders;
  std::set<std::string> files = {R"(C:\bin\Tolvane.exe)"};
  // GetFullPathNameA's answers; any other path fails.
  std::map<std::string, std::string> fullPaths;
  std::string moduleFileName = R"(C:\bin\TolvaneLauncher.exe)";
  std::map<std::string, std::string> environment;
  std::vector<std::pair<BYTE, BYTE>> leadByteRanges;
  DWORD consoleProcessCount = 0;
  bool standardOutputMissing = false;
  DWORD standardOutputType = FILE_TYPE_CHAR;
  DWORD standardOutputError = ERROR_SUCCESS;  // when set, every write to standard output fails so
  DWORD createProcessError = ERROR_SUCCESS;   // when set, CreateProcessA fails so
  std::deque<DWORD> waitResults;              // WaitForSingleObject's answers, then WAIT_OBJECT_0
  DWORD childExitCode = 0;
  std::set<std::string> failingCloses;        // "process", "thread"

  // What the launcher did.
  std::vector<std::string> calls;
  std::string standardOutput;
  std::string standardError;
  PHANDLER_ROUTINE controlHandler = nullptr;

  // The recorded calls to the functions named, in order.
  std::vector<std::string> CallsTo(std::initializer_list<std::string_view> names) const;

  LPSTR GetCommandLineA() override;
  DWORD GetLastError() override;
  DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) override;
  DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) override;
  DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                       LPSTR buffer, DWORD size, va_list* arguments) override;
  BOOL GetCPInfo(UINT codePage, CPINFO* info) override;
  BOOL SetConsoleTitleA(LPCSTR title) override;
  DWORD GetConsoleProcessList(DWORD* processIds, DWORD count) override;
  BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) override;
  int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override;
  HANDLE GetStdHandle(DWORD which) override;
  DWORD GetFileType(HANDLE file) override;
  BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                 OVERLAPPED* overlapped) override;
  DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) override;
  BOOL SetCurrentDirectoryA(LPCSTR folder) override;
  DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) override;
  DWORD GetFileAttributesA(LPCSTR path) override;
  BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                      SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, void* environment, LPCSTR currentFolder,
                      STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) override;
  DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) override;
  BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) override;
  BOOL CloseHandle(HANDLE handle) override;

 private:
  void Record(std::string call) { calls.push_back(std::move(call)); }
  DWORD Fail(DWORD error) {
    lastError_ = error;
    return 0;
  }
  // Copies text into a caller's buffer as GetFullPathNameA does, or returns the size it needs.
  DWORD Answer(const std::string& text, LPSTR buffer, DWORD size);

  DWORD lastError_ = ERROR_SUCCESS;
};

// The forms in which FakePlatform records arguments, for building expected calls.
std::string Quoted(std::string_view text);
