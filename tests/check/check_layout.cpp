#include "tests/check/check_layout.h"

#include <winioctl.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

#include "tests/check/check_output.h"

namespace {

constexpr const wchar_t* Drive = L"X:";

std::wstring Extended(const std::wstring& path) { return LR"(\\?\)" + path; }

// Wine's mount manager, which makes a drive letter of a Unix folder as winecfg does: Wine's file
// calls do not follow a drive that DefineDosDeviceW defines.
struct WineUnixDrive {
  ULONG size;
  ULONG type;
  ULONG fsType;
  DWORD serial;
  ULONGLONG unixDevice;
  WCHAR letter;
  USHORT mountPointOffset;
  USHORT deviceOffset;
  USHORT labelOffset;
};
constexpr DWORD DefineUnixDrive =
    CTL_CODE('m', 32, METHOD_BUFFERED, FILE_READ_ACCESS | FILE_WRITE_ACCESS);

// Points X: at the Unix folder, or takes it away when unixFolder is empty.
bool SetWineDrive(const std::string& unixFolder) {
  const HANDLE manager =
      CreateFileW(LR"(\\.\MountPointManager)", GENERIC_READ | GENERIC_WRITE,
                  FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
  if (manager == INVALID_HANDLE_VALUE) return false;
  std::vector<char> request(sizeof(WineUnixDrive) + unixFolder.size() + 1, '\0');
  WineUnixDrive drive{};
  drive.size = static_cast<ULONG>(request.size());
  // Of no declared type, so that Wine records none for it among its drives.
  drive.type = DRIVE_UNKNOWN;
  drive.letter = L'x';
  drive.mountPointOffset = unixFolder.empty() ? 0 : sizeof drive;
  std::memcpy(request.data(), &drive, sizeof drive);
  std::memcpy(request.data() + sizeof drive, unixFolder.c_str(), unixFolder.size());
  DWORD returned = 0;
  const BOOL done = DeviceIoControl(manager, DefineUnixDrive, request.data(),
                                    static_cast<DWORD>(request.size()), nullptr, 0, &returned,
                                    nullptr);
  CloseHandle(manager);
  return done != FALSE;
}

// The volume and file index of a folder, which name it whatever path it is reached by.
std::optional<std::pair<DWORD, ULONGLONG>> FolderIdentity(const std::wstring& folder) {
  const HANDLE handle = CreateFileW(folder.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return std::nullopt;
  BY_HANDLE_FILE_INFORMATION information{};
  const BOOL read = GetFileInformationByHandle(handle, &information);
  CloseHandle(handle);
  if (!read) return std::nullopt;
  return std::pair(information.dwVolumeSerialNumber,
                   (ULONGLONG{information.nFileIndexHigh} << 32) | information.nFileIndexLow);
}

bool DriveReaches(const std::wstring& folder) {
  const auto identity = FolderIdentity(LR"(X:\)");
  return identity && identity == FolderIdentity(folder);
}

// Whatever X: names already, a drive, a share, a folder, or a name that Windows keeps for one.
std::wstring DriveInUse() {
  WCHAR target[1024];
  if (QueryDosDeviceW(Drive, target, 1024) != 0) return target;
  if (GetLogicalDrives() & (1u << (L'X' - L'A'))) return L"a drive";
  if (GetFileAttributesW(LR"(X:\)") != INVALID_FILE_ATTRIBUTES) return L"a folder";
  return {};
}

std::string UnixFolderOf(const std::wstring& folder) {
  using Function = char*(CDECL*)(LPCWSTR);
  const auto unixName = reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
      GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (unixName == nullptr) return {};
  char* name = unixName(folder.c_str());
  if (name == nullptr) return {};
  std::string result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

void RemoveTree(const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  const HANDLE search = FindFirstFileW(Extended(folder + L"\\*").c_str(), &found);
  if (search != INVALID_HANDLE_VALUE) {
    do {
      const std::wstring name = found.cFileName;
      if (name == L"." || name == L"..") continue;
      const std::wstring path = folder + L"\\" + name;
      if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
        RemoveTree(path);
      } else {
        SetFileAttributesW(Extended(path).c_str(), FILE_ATTRIBUTE_NORMAL);
        DeleteFileW(Extended(path).c_str());
      }
    } while (FindNextFileW(search, &found));
    FindClose(search);
  }
  RemoveDirectoryW(Extended(folder).c_str());
}

}  // namespace

bool MakeLayoutDrive(CheckLayout& layout, std::wstring& why) {
  if (const std::wstring target = DriveInUse(); !target.empty()) {
    why = L"drive X: is in use (" + target +
          L"): the check lays out its files on a drive X: of its own; run it where X: is free";
    return false;
  }
  WCHAR temp[MAX_PATH + 1];
  const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
  if (length == 0 || length > MAX_PATH) {
    why = L"GetTempPathW: " + ErrorWords(GetLastError());
    return false;
  }
  // A name of its own: the process's ID, and a count where another check left one so.
  for (unsigned count = 0;; ++count) {
    const std::wstring folder = std::wstring(temp, length) + L"windows-check-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(count);
    if (CreateDirectoryW(Extended(folder).c_str(), nullptr)) {
      layout.folder = folder;
      break;
    }
    if (GetLastError() != ERROR_ALREADY_EXISTS) {
      why = L"CreateDirectoryW " + folder + L": " + ErrorWords(GetLastError());
      return false;
    }
  }
  if (DefineDosDeviceW(DDD_NO_BROADCAST_SYSTEM, Drive, layout.folder.c_str())) {
    if (DriveReaches(layout.folder)) {
      layout.madeBy = L"DefineDosDeviceW";
      return true;
    }
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_NO_BROADCAST_SYSTEM, Drive, nullptr);
  }
  const DWORD error = GetLastError();
  const std::string unixFolder = UnixFolderOf(layout.folder);
  if (!unixFolder.empty() && SetWineDrive(unixFolder)) {
    layout.wineDrive = true;
    if (DriveReaches(layout.folder)) {
      layout.madeBy = L"Wine's mount manager (Wine's file calls do not follow DefineDosDeviceW)";
      return true;
    }
  }
  why = L"drive X: cannot be made for " + layout.folder + L": " + ErrorWords(error);
  RemoveLayout(layout);
  return false;
}

bool MakeLayoutEntry(const std::wstring& path, const std::wstring& copiedFrom, std::wstring& why) {
  // Each folder on the way, then the entry itself.
  for (std::size_t at = path.find(L'\\', 3); at != std::wstring::npos;
       at = path.find(L'\\', at + 1)) {
    const std::wstring folder = path.substr(0, at);
    if (!CreateDirectoryW(Extended(folder).c_str(), nullptr) &&
        GetLastError() != ERROR_ALREADY_EXISTS) {
      why = L"CreateDirectoryW " + folder + L": " + ErrorWords(GetLastError());
      return false;
    }
  }
  if (path.back() == L'\\') return true;
  if (!copiedFrom.empty()) {
    if (CopyFileW(copiedFrom.c_str(), Extended(path).c_str(), TRUE)) return true;
    why = L"CopyFileW " + copiedFrom + L" to " + path + L": " + ErrorWords(GetLastError());
    return false;
  }
  const HANDLE file = CreateFileW(Extended(path).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) {
    why = L"CreateFileW " + path + L": " + ErrorWords(GetLastError());
    return false;
  }
  const std::string text = ProgramTextOf(path);
  DWORD written = 0;
  const BOOL wrote =
      WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  const DWORD error = GetLastError();
  CloseHandle(file);
  if (wrote && written == text.size()) return true;
  why = L"WriteFile " + path + L": " + ErrorWords(error);
  return false;
}

std::string ProgramTextOf(const std::wstring& path) {
  std::string text = "10 PRINT \"";
  for (const wchar_t c : path) {
    if (c >= 0x20 && c < 0x7f && c != L'"') {
      text += static_cast<char>(c);
    } else {
      char code[16];
      std::snprintf(code, sizeof code, "{U+%04X}", static_cast<unsigned>(c));
      text += code;
    }
  }
  return text + "\"\r\n";
}

void RemoveLayout(CheckLayout& layout) {
  if (layout.folder.empty()) return;
  // The rows leave the check in a folder of the layout, which could not be removed.
  WCHAR temp[MAX_PATH + 1];
  if (GetTempPathW(MAX_PATH + 1, temp)) SetCurrentDirectoryW(temp);
  if (layout.wineDrive) {
    // Wine's mount manager leaves the drive's name, for a device that is gone, while its server runs.
    if (SetWineDrive({})) DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_NO_BROADCAST_SYSTEM, Drive, nullptr);
  } else if (!layout.madeBy.empty()) {
    // The latest definition of X:, which is the check's: X: was free before it.
    DefineDosDeviceW(DDD_REMOVE_DEFINITION | DDD_NO_BROADCAST_SYSTEM, Drive, nullptr);
  }
  // A program that the check ended may hold a file for a moment yet, and so may a virus scanner.
  for (int attempt = 0; attempt < 100; ++attempt) {
    RemoveTree(layout.folder);
    if (GetFileAttributesW(Extended(layout.folder).c_str()) == INVALID_FILE_ATTRIBUTES) break;
    Sleep(50);
  }
  layout = CheckLayout{};
}
