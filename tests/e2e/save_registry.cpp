// Saves registry trees to files, whole and at once, for the installers' tests:
//   save_registry.exe TREE FILE [TREE FILE ...]
// TREE is HKLM\... or HKCU\...; each is written to its FILE by RegSaveKey, which under Wine is the
// server writing the tree out in its own text format in a few milliseconds, where `reg export` takes
// seconds for the same tree. Exits with 0, or with the failing call's error code (and a line on
// standard error naming the tree).
#include <windows.h>

#include <cstdio>
#include <cwchar>

namespace {

// RegSaveKey needs the backup privilege, which an administrator has but must enable first.
DWORD EnableBackupPrivilege() {
  HANDLE token;
  if (!OpenProcessToken(GetCurrentProcess(), TOKEN_ADJUST_PRIVILEGES, &token)) {
    return GetLastError();
  }
  TOKEN_PRIVILEGES privileges{};
  privileges.PrivilegeCount = 1;
  privileges.Privileges[0].Attributes = SE_PRIVILEGE_ENABLED;
  // AdjustTokenPrivileges succeeds without granting a privilege that the token lacks.
  const DWORD error =
      LookupPrivilegeValueW(nullptr, L"SeBackupPrivilege", &privileges.Privileges[0].Luid) &&
              AdjustTokenPrivileges(token, FALSE, &privileges, 0, nullptr, nullptr) &&
              GetLastError() != ERROR_NOT_ALL_ASSIGNED
          ? ERROR_SUCCESS
          : GetLastError();
  CloseHandle(token);
  return error;
}

LONG SaveTree(const wchar_t* tree, const wchar_t* file) {
  HKEY root;
  if (std::wcsncmp(tree, L"HKLM\\", 5) == 0) {
    root = HKEY_LOCAL_MACHINE;
  } else if (std::wcsncmp(tree, L"HKCU\\", 5) == 0) {
    root = HKEY_CURRENT_USER;
  } else {
    return ERROR_INVALID_PARAMETER;
  }
  HKEY key;
  LONG error = RegOpenKeyExW(root, tree + 5, 0, KEY_READ, &key);
  if (error != ERROR_SUCCESS) return error;
  // RegSaveKey will not write over a file.
  if (!DeleteFileW(file) && GetLastError() != ERROR_FILE_NOT_FOUND) {
    error = static_cast<LONG>(GetLastError());
  } else {
    error = RegSaveKeyW(key, file, nullptr);
  }
  RegCloseKey(key);
  return error;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
  if (argc < 3 || argc % 2 == 0) return ERROR_INVALID_PARAMETER;
  const DWORD privilege = EnableBackupPrivilege();
  if (privilege != ERROR_SUCCESS) {
    std::fprintf(stderr, "save_registry: the backup privilege: error %lu\n", privilege);
    return static_cast<int>(privilege);
  }
  for (int i = 1; i < argc; i += 2) {
    const LONG error = SaveTree(argv[i], argv[i + 1]);
    if (error != ERROR_SUCCESS) {
      std::fprintf(stderr, "save_registry: %ls: error %ld\n", argv[i], error);
      return error;
    }
  }
  return 0;
}
