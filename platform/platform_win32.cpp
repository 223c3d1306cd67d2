// The real platform: every member forwards to the Windows function of the same name.
#include "platform/platform.h"

#include <string>

// The records have the sizes that 32-bit Windows gives them.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12, "a 32-bit build");
static_assert(sizeof(STARTUPINFOA) == 68, "a 32-bit build");

namespace {

class Win32Platform final : public Platform {
 public:
  LPSTR GetCommandLineA() override { return ::GetCommandLineA(); }
  DWORD GetLastError() override { return ::GetLastError(); }
  DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) override {
    return ::GetModuleFileNameA(module, buffer, size);
  }
  DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size) override {
    return ::GetEnvironmentVariableA(name, buffer, size);
  }
  DWORD FormatMessageA(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                       LPSTR buffer, DWORD size, va_list* arguments) override {
    return ::FormatMessageA(flags, source, messageId, languageId, buffer, size, arguments);
  }
  BOOL GetCPInfo(UINT codePage, CPINFO* info) override { return ::GetCPInfo(codePage, info); }

  BOOL SetConsoleTitleA(LPCSTR title) override { return ::SetConsoleTitleA(title); }
  DWORD GetConsoleProcessList(DWORD* processIds, DWORD count) override {
    return ::GetConsoleProcessList(processIds, count);
  }
  BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) override {
    return ::SetConsoleCtrlHandler(handler, add);
  }
  // USER32 is bound only when a box is shown: loading it at start-up makes every drop slower and
  // larger, for a box that a drop never shows. It is loaded from the system folder by its full path.
  // Without it there is no box, as when MessageBoxA fails: the result is 0.
  int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override {
    char folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    const HMODULE user32 = ::LoadLibraryA((std::string(folder, length) + "\\user32.dll").c_str());
    if (user32 == nullptr) return 0;
    using MessageBoxFunction = int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT);
    // Through the generic function type, which any function pointer may be cast to and from.
    const auto messageBox = reinterpret_cast<MessageBoxFunction>(
        reinterpret_cast<void (*)()>(::GetProcAddress(user32, "MessageBoxA")));
    return messageBox != nullptr ? messageBox(owner, text, caption, type) : 0;
  }

  HANDLE GetStdHandle(DWORD which) override { return ::GetStdHandle(which); }
  DWORD GetFileType(HANDLE file) override { return ::GetFileType(file); }
  BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                 OVERLAPPED* overlapped) override {
    return ::WriteFile(file, bytes, count, written, overlapped);
  }

  DWORD GetFullPathNameA(LPCSTR path, DWORD size, LPSTR buffer, LPSTR* filePart) override {
    return ::GetFullPathNameA(path, size, buffer, filePart);
  }
  BOOL SetCurrentDirectoryA(LPCSTR folder) override { return ::SetCurrentDirectoryA(folder); }
  DWORD GetCurrentDirectoryA(DWORD size, LPSTR buffer) override {
    return ::GetCurrentDirectoryA(size, buffer);
  }
  DWORD GetFileAttributesA(LPCSTR path) override { return ::GetFileAttributesA(path); }

  BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                      SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, void* environment, LPCSTR currentFolder,
                      STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) override {
    return ::CreateProcessA(application, commandLine, processAttributes, threadAttributes,
                            inheritHandles, creationFlags, environment, currentFolder, startupInfo,
                            processInfo);
  }
  DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) override {
    return ::WaitForSingleObject(handle, milliseconds);
  }
  BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) override {
    return ::GetExitCodeProcess(process, exitCode);
  }
  BOOL CloseHandle(HANDLE handle) override { return ::CloseHandle(handle); }
};

}  // namespace

Platform& WindowsPlatform() {
  static Win32Platform platform;
  return platform;
}
