// A DLL planted under the name of a Windows DLL that is not among the KnownDLLs (built as uxtheme.dll,
// version.dll and others), for the end-to-end tests: when a process loads it, it leaves a file beside
// itself, NAME.dll.PROCESS-ID.loaded, holding the full path of that process's program. It exports none
// of the real DLL's functions; a process that calls one of them crashes, which a test sees too.
#include <windows.h>

#include <string>

BOOL WINAPI DllMain(HINSTANCE self, DWORD reason, void*) {
  if (reason != DLL_PROCESS_ATTACH) return TRUE;
  WCHAR own[MAX_PATH * 4];
  WCHAR program[MAX_PATH * 4];
  const DWORD ownLength = GetModuleFileNameW(self, own, sizeof own / sizeof *own);
  const DWORD programLength = GetModuleFileNameW(nullptr, program, sizeof program / sizeof *program);
  if (ownLength == 0 || programLength == 0) return TRUE;
  const std::wstring marker = std::wstring(own, ownLength) + L"." +
                              std::to_wstring(GetCurrentProcessId()) + L".loaded";
  const HANDLE file = CreateFileW(marker.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return TRUE;
  DWORD written;
  WriteFile(file, program, programLength * sizeof *program, &written, nullptr);
  CloseHandle(file);
  return TRUE;
}
