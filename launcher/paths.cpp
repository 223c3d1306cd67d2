#include "launcher/paths.h"

#include <cstring>

namespace {

// Longer than any path or environment variable Windows can hold.
constexpr DWORD LongestText = 32768;

// Fetches a text that a platform call copies into a buffer of the caller's. The call returns the
// text's length, or, when the buffer is too small, the size it needs (GetModuleFileNameA returns the
// buffer's own size then), and is made again with a buffer that size, or twice the size. A result is
// never read out of a buffer too small for it.
template <typename Fill>
std::string FetchText(Fill fill) {
  std::string buffer(PathBufferSize, '\0');
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = fill(buffer.data(), size);
    if (length < size) return buffer.substr(0, length);
    const DWORD needed = length > size ? length : 2 * size;
    if (needed > LongestText) return {};
    buffer.resize(needed);
  }
}

std::string EnvironmentVariable(Platform& platform, const char* name) {
  return FetchText([&](LPSTR buffer, DWORD size) {
    return platform.GetEnvironmentVariableA(name, buffer, size);
  });
}

std::string LauncherFolder(Platform& platform, const LeadBytes& leadBytes) {
  const std::string launcher = FetchText(
      [&](LPSTR buffer, DWORD size) { return platform.GetModuleFileNameA(nullptr, buffer, size); });
  return FolderPartOf(launcher, leadBytes);
}

bool IsAbsoluteFolder(std::string_view folder) {
  const bool drive = folder.size() >= 3 && folder[1] == ':' && (folder[2] == '\\' || folder[2] == '/');
  const bool share = folder.size() >= 2 && folder[0] == '\\' && folder[1] == '\\';
  return drive || share;
}

}  // namespace

LeadBytes SystemLeadBytes(Platform& platform) {
  LeadBytes leadBytes;
  CPINFO info{};
  if (!platform.GetCPInfo(CP_ACP, &info)) return leadBytes;
  // The lead-byte ranges come in pairs of first and last byte, ended by a pair of zeros.
  for (int i = 0; i + 1 < MAX_LEADBYTES && info.LeadByte[i] != 0; i += 2) {
    for (unsigned byte = info.LeadByte[i]; byte <= info.LeadByte[i + 1]; ++byte) leadBytes.set(byte);
  }
  return leadBytes;
}

std::string FullPathOf(Platform& platform, const std::string& path) {
  return FetchText([&](LPSTR buffer, DWORD size) {
    return platform.GetFullPathNameA(path.c_str(), size, buffer, nullptr);
  });
}

std::string FolderPartOf(std::string_view path, const LeadBytes& leadBytes) {
  // Character boundaries in a double-byte code page are known only from the start, so the scan goes
  // forwards and remembers the last delimiter that stands on its own.
  std::size_t end = 0;
  for (std::size_t i = 0; i < path.size(); ++i) {
    const unsigned char byte = static_cast<unsigned char>(path[i]);
    if (leadBytes.test(byte) && i + 1 < path.size() && path[i + 1] != '\0') {
      ++i;
    } else if (byte != 0 && std::strchr(FolderDelimiters, byte) != nullptr) {
      end = i + 1;
    }
  }
  return std::string(path.substr(0, end));
}

bool ChangeWorkingFolder(Platform& platform, const std::string& folder) {
  return platform.SetCurrentDirectoryA(folder.c_str()) != FALSE;
}

std::string WorkingFolder(Platform& platform) {
  return FetchText(
      [&](LPSTR buffer, DWORD size) { return platform.GetCurrentDirectoryA(size, buffer); });
}

std::vector<std::string> ProgramFolders(const std::string& launcherFolder,
                                        std::string_view pathVariable) {
  std::vector<std::string> folders;
  if (!launcherFolder.empty()) folders.push_back(launcherFolder);
  while (!pathVariable.empty()) {
    const std::size_t end = pathVariable.find(';');
    std::string_view entry = pathVariable.substr(0, end);
    pathVariable.remove_prefix(end == std::string_view::npos ? pathVariable.size() : end + 1);
    if (entry.size() >= 2 && entry.front() == '"' && entry.back() == '"') {
      entry = entry.substr(1, entry.size() - 2);
    }
    if (IsAbsoluteFolder(entry)) folders.emplace_back(entry);
  }
  return folders;
}

std::string ProgramFileOf(Platform& platform, const std::string& name) {
  const LeadBytes leadBytes = SystemLeadBytes(platform);
  const std::string launcherFolder = LauncherFolder(platform, leadBytes);
  for (std::string folder : ProgramFolders(launcherFolder, EnvironmentVariable(platform, "PATH"))) {
    if (FolderPartOf(folder, leadBytes).size() != folder.size()) folder += '\\';
    const std::string file = folder + name;
    const DWORD attributes = platform.GetFileAttributesA(file.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
      return file;
    }
  }
  return {};
}
