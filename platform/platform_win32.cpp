// The real platform: every member forwards to the Windows function of the same name.
#include "platform/platform.h"

#include "platform/resource_ids.h"

#include <algorithm>
#include <string>
#include <string_view>

// The records have the sizes that 32-bit Windows gives them.
static_assert(sizeof(SECURITY_ATTRIBUTES) == 12, "a 32-bit build");
static_assert(sizeof(STARTUPINFOA) == 68, "a 32-bit build");
static_assert(sizeof(JOBOBJECT_EXTENDED_LIMIT_INFORMATION) == 112, "a 32-bit build");

namespace {

// USER32, loaded on first need and kept for the rest of the process: it is bound only when a box is
// shown or asked about, since loading it at start-up makes every drop slower and larger, for a box
// that a drop never shows. It is loaded from the system folder by its full path. Null when it
// cannot be had.
// Only the launcher's own thread shows a box or asks about one: the console event handler, on
// Windows' thread, never does.
HMODULE User32() {
  static bool loaded = false;
  static HMODULE user32 = nullptr;
  if (!loaded) {
    loaded = true;
    char folder[MAX_PATH];
    const UINT length = ::GetSystemDirectoryA(folder, MAX_PATH);
    if (length != 0 && length < MAX_PATH) {
      user32 = ::LoadLibraryA((std::string(folder, length) + "\\user32.dll").c_str());
    }
  }
  return user32;
}

// The USER32 function called name; null when it or USER32 cannot be had.
template <typename Function>
Function UserFunction(const char* name) {
  const HMODULE user32 = User32();
  if (user32 == nullptr) {
    ::SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  // Through the generic function type, which any function pointer may be cast to and from.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(::GetProcAddress(user32, name)));
}

// Shows a box with the USER32 function called name. The box takes the current visual style from the
// common controls of version 6, which its own manifest asks for; that manifest is active only around
// the box, since for the whole process it would make every drop slower, for boxes that a drop never
// shows. Without it the box still appears, in the classic style. 0 when there is no box.
template <typename Function, typename... Arguments>
int ShowBox(const char* name, Arguments... arguments) {
  const Function messageBox = UserFunction<Function>(name);
  if (messageBox == nullptr) return 0;
  ACTCTXW manifest{};
  manifest.cbSize = sizeof manifest;
  manifest.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
  manifest.hModule = ::GetModuleHandleW(nullptr);
  manifest.lpResourceName = MAKEINTRESOURCEW(BoxManifestResource);
  const HANDLE context = ::CreateActCtxW(&manifest);
  ULONG_PTR cookie = 0;
  const bool active = context != INVALID_HANDLE_VALUE && ::ActivateActCtx(context, &cookie);
  const int result = messageBox(arguments...);
  // The box's own error, for a box that could not be shown, outlives the manifest's release.
  const DWORD error = ::GetLastError();
  if (active) ::DeactivateActCtx(0, cookie);
  if (context != INVALID_HANDLE_VALUE) ::ReleaseActCtx(context);
  ::SetLastError(error);
  return result;
}

class Win32Platform final : public Platform {
 public:
  // Looked up rather than imported, so that the launcher still starts where KERNEL32 lacks it.
  BOOL SetDefaultDllDirectories(DWORD directoryFlags) override {
    using Function = BOOL(WINAPI*)(DWORD);
    const FARPROC found =
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "SetDefaultDllDirectories");
    if (found == nullptr) {
      ::SetLastError(ERROR_PROC_NOT_FOUND);
      return FALSE;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(found))(directoryFlags);
  }
  BOOL SetDllDirectoryW(LPCWSTR folder) override { return ::SetDllDirectoryW(folder); }
  LPSTR GetCommandLineA() override { return ::GetCommandLineA(); }
  LPWSTR GetCommandLineW() override { return ::GetCommandLineW(); }
  DWORD GetLastError() override { return ::GetLastError(); }
  DWORD GetCurrentProcessId() override { return ::GetCurrentProcessId(); }
  BOOL ProcessIdToSessionId(DWORD processId, DWORD* sessionId) override {
    return ::ProcessIdToSessionId(processId, sessionId);
  }
  // Wine gives a program started from a share the path UNC\server\share\..., which would read as a
  // folder below the working folder; Windows gives \\server\share\..., and so does this.
  DWORD GetModuleFileNameW(HMODULE module, LPWSTR buffer, DWORD size) override {
    DWORD length = ::GetModuleFileNameW(module, buffer, size);
    if (length >= 4 && length < size && std::wstring_view(buffer, 4) == LR"(UNC\)") {
      std::copy(buffer + 3, buffer + length + 1, buffer + 1);
      buffer[0] = L'\\';
      length -= 2;
    }
    return length;
  }
  DWORD GetEnvironmentVariableW(LPCWSTR name, LPWSTR buffer, DWORD size) override {
    return ::GetEnvironmentVariableW(name, buffer, size);
  }
  DWORD FormatMessageW(DWORD flags, const void* source, DWORD messageId, DWORD languageId,
                       LPWSTR buffer, DWORD size, va_list* arguments) override {
    return ::FormatMessageW(flags, source, messageId, languageId, buffer, size, arguments);
  }
  HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) override {
    return ::FindResourceW(module, name, type);
  }
  HRSRC FindResourceExW(HMODULE module, LPCWSTR type, LPCWSTR name, WORD language) override {
    return ::FindResourceExW(module, type, name, language);
  }
  DWORD SizeofResource(HMODULE module, HRSRC resource) override {
    return ::SizeofResource(module, resource);
  }
  HGLOBAL LoadResource(HMODULE module, HRSRC resource) override {
    return ::LoadResource(module, resource);
  }
  void* LockResource(HGLOBAL data) override { return ::LockResource(data); }
  BOOL GetVersionExW(OSVERSIONINFOW* version) override { return ::GetVersionExW(version); }
  BOOL IsWow64Process(HANDLE process, BOOL* wow64) override {
    return ::IsWow64Process(process, wow64);
  }

  BOOL GetUserPreferredUILanguages(DWORD flags, ULONG* count, LPWSTR buffer,
                                   ULONG* size) override {
    return ::GetUserPreferredUILanguages(flags, count, buffer, size);
  }

  UINT GetACP() override { return ::GetACP(); }
  int MultiByteToWideChar(UINT codePage, DWORD flags, LPCSTR text, int length, LPWSTR buffer,
                          int size) override {
    return ::MultiByteToWideChar(codePage, flags, text, length, buffer, size);
  }
  int WideCharToMultiByte(UINT codePage, DWORD flags, LPCWSTR text, int length, LPSTR buffer,
                          int size, LPCSTR defaultChar, BOOL* usedDefaultChar) override {
    return ::WideCharToMultiByte(codePage, flags, text, length, buffer, size, defaultChar,
                                 usedDefaultChar);
  }

  BOOL SetConsoleTitleA(LPCSTR title) override { return ::SetConsoleTitleA(title); }
  UINT GetConsoleOutputCP() override { return ::GetConsoleOutputCP(); }
  DWORD GetConsoleProcessList(DWORD* processIds, DWORD count) override {
    return ::GetConsoleProcessList(processIds, count);
  }
  BOOL SetConsoleCtrlHandler(PHANDLER_ROUTINE handler, BOOL add) override {
    return ::SetConsoleCtrlHandler(handler, add);
  }
  HWND GetConsoleWindow() override { return ::GetConsoleWindow(); }
  BOOL IsWindowVisible(HWND window) override {
    const auto isWindowVisible = UserFunction<BOOL(WINAPI*)(HWND)>("IsWindowVisible");
    return isWindowVisible != nullptr && isWindowVisible(window);
  }
  int GetClassNameW(HWND window, LPWSTR name, int size) override {
    const auto getClassName = UserFunction<int(WINAPI*)(HWND, LPWSTR, int)>("GetClassNameW");
    return getClassName != nullptr ? getClassName(window, name, size) : 0;
  }
  HWINSTA GetProcessWindowStation() override {
    const auto getStation = UserFunction<HWINSTA(WINAPI*)()>("GetProcessWindowStation");
    return getStation != nullptr ? getStation() : nullptr;
  }
  BOOL GetUserObjectInformationW(HANDLE object, int index, void* information, DWORD size,
                                 DWORD* needed) override {
    const auto getInformation =
        UserFunction<BOOL(WINAPI*)(HANDLE, int, void*, DWORD, DWORD*)>("GetUserObjectInformationW");
    return getInformation != nullptr && getInformation(object, index, information, size, needed);
  }
  // Without USER32 there is no box, as when the call itself fails: the result is 0.
  int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) override {
    return ShowBox<int(WINAPI*)(HWND, LPCSTR, LPCSTR, UINT)>("MessageBoxA", owner, text, caption,
                                                               type);
  }
  int MessageBoxW(HWND owner, LPCWSTR text, LPCWSTR caption, UINT type) override {
    return ShowBox<int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT)>("MessageBoxW", owner, text, caption,
                                                                 type);
  }

  HANDLE GetStdHandle(DWORD which) override { return ::GetStdHandle(which); }
  DWORD GetFileType(HANDLE file) override { return ::GetFileType(file); }
  BOOL WriteFile(HANDLE file, const void* bytes, DWORD count, DWORD* written,
                 OVERLAPPED* overlapped) override {
    return ::WriteFile(file, bytes, count, written, overlapped);
  }
  BOOL GetConsoleMode(HANDLE console, DWORD* mode) override {
    return ::GetConsoleMode(console, mode);
  }
  BOOL WriteConsoleW(HANDLE console, const void* text, DWORD count, DWORD* written,
                     void* reserved) override {
    return ::WriteConsoleW(console, text, count, written, reserved);
  }
  BOOL FlushConsoleInputBuffer(HANDLE console) override {
    return ::FlushConsoleInputBuffer(console);
  }
  BOOL ReadConsoleInputW(HANDLE console, INPUT_RECORD* records, DWORD count,
                         DWORD* read) override {
    return ::ReadConsoleInputW(console, records, count, read);
  }

  DWORD GetFullPathNameW(LPCWSTR path, DWORD size, LPWSTR buffer, LPWSTR* filePart) override {
    return ::GetFullPathNameW(path, size, buffer, filePart);
  }
  DWORD GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) override {
    return ::GetShortPathNameW(path, buffer, size);
  }
  DWORD GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) override {
    return ::GetLongPathNameW(path, buffer, size);
  }
  BOOL SetCurrentDirectoryA(LPCSTR folder) override { return ::SetCurrentDirectoryA(folder); }
  BOOL SetCurrentDirectoryW(LPCWSTR folder) override { return ::SetCurrentDirectoryW(folder); }
  DWORD GetCurrentDirectoryW(DWORD size, LPWSTR buffer) override {
    return ::GetCurrentDirectoryW(size, buffer);
  }
  DWORD GetFileAttributesA(LPCSTR path) override { return ::GetFileAttributesA(path); }
  DWORD GetFileAttributesW(LPCWSTR path) override { return ::GetFileAttributesW(path); }
  HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* found) override {
    return ::FindFirstFileW(pattern, found);
  }
  BOOL FindNextFileW(HANDLE search, WIN32_FIND_DATAW* found) override {
    return ::FindNextFileW(search, found);
  }
  BOOL FindClose(HANDLE search) override { return ::FindClose(search); }
  int CompareStringOrdinal(LPCWSTR first, int firstLength, LPCWSTR second, int secondLength,
                           BOOL ignoreCase) override {
    return ::CompareStringOrdinal(first, firstLength, second, secondLength, ignoreCase);
  }

  BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                      SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, void* environment, LPCSTR currentFolder,
                      STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) override {
    return ::CreateProcessA(application, commandLine, processAttributes, threadAttributes,
                            inheritHandles, creationFlags, environment, currentFolder, startupInfo,
                            processInfo);
  }
  DWORD ResumeThread(HANDLE thread) override { return ::ResumeThread(thread); }
  BOOL TerminateProcess(HANDLE process, UINT exitCode) override {
    return ::TerminateProcess(process, exitCode);
  }
  DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds) override {
    return ::WaitForSingleObject(handle, milliseconds);
  }
  BOOL GetExitCodeProcess(HANDLE process, DWORD* exitCode) override {
    return ::GetExitCodeProcess(process, exitCode);
  }
  BOOL CloseHandle(HANDLE handle) override { return ::CloseHandle(handle); }

  HANDLE GetCurrentProcess() override { return ::GetCurrentProcess(); }
  HANDLE CreateJobObjectW(SECURITY_ATTRIBUTES* attributes, LPCWSTR name) override {
    return ::CreateJobObjectW(attributes, name);
  }
  BOOL SetInformationJobObject(HANDLE job, JOBOBJECTINFOCLASS informationClass, void* information,
                               DWORD size) override {
    return ::SetInformationJobObject(job, informationClass, information, size);
  }
  BOOL AssignProcessToJobObject(HANDLE job, HANDLE process) override {
    return ::AssignProcessToJobObject(job, process);
  }
  BOOL IsProcessInJob(HANDLE process, HANDLE job, BOOL* result) override {
    return ::IsProcessInJob(process, job, result);
  }
};

}  // namespace

Platform& WindowsPlatform() {
  static Win32Platform platform;
  return platform;
}
