// The one way the launcher reaches Windows: each member is the Windows function of that name, with its
// own arguments and results, so that the launcher's use of it reads as Windows code and the unit tests
// can hand the launcher a fake that records every call. Members never throw; failures show in results.
#pragma once

#include "platform/windows_types.h"

class Platform {
 public:
  virtual ~Platform() = default;

  // Process and runtime
  // Where SetDefaultDllDirectories is missing (Windows 7 without update KB2533623), it fails with
  // ERROR_PROC_NOT_FOUND.
  virtual BOOL SetDefaultDllDirectories(DWORD directoryFlags) = 0;
  virtual BOOL SetDllDirectoryW(LPCWSTR folder) = 0;
  virtual LPSTR GetCommandLineA() = 0;
  virtual LPWSTR GetCommandLineW() = 0;
  virtual DWORD GetLastError() = 0;
  virtual DWORD GetCurrentProcessId() = 0;
  virtual BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) = 0;
  // A program on a share has the path \\server\share\..., as Windows gives it, under Wine too.
  virtual DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) = 0;
  virtual DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) = 0;
  virtual DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                               LPWSTR buffer, DWORD size, va_list* arguments) = 0;
  virtual HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) = 0;
  // The resource in exactly the language asked: Wine ignores a thread's preferred UI languages, and
  // a block tagged neutral would answer FindResourceW before the user's own.
  virtual HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) = 0;
  virtual DWORD SizeofResource(HMODULE module, HRSRC resource) = 0;
  virtual HGLOBAL LoadResource(HMODULE module, HRSRC resource) = 0;
  virtual void* LockResource(HGLOBAL data) = 0;
  // The version that Windows tells a program that declares itself made for Windows 7 to 11.
  virtual BOOL GetVersionExW(OSVERSIONINFOW* version) = 0;
  virtual BOOL IsWow64Process(HANDLE process, BOOL* wow64) = 0;

  // The user's UI languages, Windows' display language first: with MUI_LANGUAGE_NAME, names such
  // as de-AT, each ended by a null and the list by another. A null buffer asks for the size.
  virtual BOOL GetUserPreferredUILanguages(DWORD flags, ULONG* count, LPWSTR buffer,
                                           ULONG* size) = 0;

  // Code pages
  virtual UINT GetACP() = 0;
  virtual int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length,
                                  LPWSTR buffer, int size) = 0;
  virtual int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length,
                                  LPSTR buffer, int size, LPCSTR defaultChar,
                                  BOOL* usedDefaultChar) = 0;

  // Console and user interface
  virtual BOOL SetConsoleTitleA(LPCSTR title) = 0;
  virtual UINT GetConsoleOutputCP() = 0;
  virtual DWORD GetConsoleProcessList(DWORD* processIds, DWORD count) = 0;
  virtual BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) = 0;
  virtual HWND GetConsoleWindow() = 0;
  // The USER32 functions fail where USER32 cannot be had: FALSE, null or 0, as for a window that
  // is not shown or a window station that is not visible.
  virtual BOOL IsWindowVisible(HWND window) = 0;
  virtual int GetClassNameW(HWND window, LPWSTR name, int size) = 0;
  virtual HWINSTA GetProcessWindowStation() = 0;
  virtual BOOL GetUserObjectInformationW(HANDLE object, int index, void* information, DWORD size,
                                         DWORD* needed) = 0;
  virtual int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) = 0;
  virtual int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) = 0;

  // Standard handles
  virtual HANDLE GetStdHandle(DWORD which) = 0;
  virtual DWORD GetFileType(HANDLE file) = 0;
  virtual BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                         OVERLAPPED* overlapped) = 0;
  virtual BOOL GetConsoleMode(HANDLE console, DWORD* mode) = 0;
  virtual BOOL WriteConsoleW(HANDLE console, const void* text, DWORD count, DWORD* written,
                             void* reserved) = 0;
  // Standard input, when it is the console's: its waits end when it holds input records, and these
  // empty it and read them.
  virtual BOOL FlushConsoleInputBuffer(HANDLE console) = 0;
  virtual BOOL ReadConsoleInputW(HANDLE console, INPUT_RECORD* records, DWORD count,
                                 DWORD* read) = 0;

  // Files and folders
  virtual DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) = 0;
  virtual DWORD GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) = 0;
  virtual DWORD GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) = 0;
  virtual BOOL SetCurrentDirectoryA(LPCSTR folder) = 0;
  virtual BOOL SetCurrentDirectoryW(LPCWSTR folder) = 0;
  virtual DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) = 0;
  virtual DWORD GetFileAttributesA(LPCSTR path) = 0;
  virtual DWORD GetFileAttributesW(LPCWSTR path) = 0;
  virtual HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) = 0;
  virtual BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) = 0;
  virtual BOOL FindClose(HANDLE search) = 0;
  // Compares two names as the file system does, case ignored when asked: CSTR_EQUAL when they are
  // the same, and 0 on failure.
  virtual int CompareStringOrdinal(LPCWSTR first, int firstLength, LPCWSTR second, int secondLength,
                                   BOOL ignoreCase) = 0;

  // Processes
  virtual BOOL CreateProcessA(LPCSTR application, LPSTR commandLine,
                              SECURITY_ATTRIBUTES* processAttributes,
                              SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                              DWORD creationFlags, void* environment, LPCSTR currentFolder,
                              STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) = 0;
  virtual DWORD ResumeThread(HANDLE thread) = 0;
  virtual BOOL TerminateProcess(HANDLE process, UINT exitCode) = 0;
  virtual DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) = 0;
  virtual BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) = 0;
  virtual BOOL CloseHandle(HANDLE handle) = 0;

  // Jobs
  virtual HANDLE GetCurrentProcess() = 0;
  virtual HANDLE CreateJobObjectW(SECURITY_ATTRIBUTES* attributes, LPCWSTR name) = 0;
  virtual BOOL SetInformationJobObject(HANDLE job, JOBOBJECTINFOCLASS informationClass,
                                       void* information, DWORD size) = 0;
  virtual BOOL AssignProcessToJobObject(HANDLE job, HANDLE process) = 0;
  virtual BOOL IsProcessInJob(HANDLE process, HANDLE job, BOOL* result) = 0;
};

// The real Windows (Windows build only).
Platform& WindowsPlatform();
