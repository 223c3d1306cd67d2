#include "launcher/paths.h"

#include "launcher/fetch_text.h"
#include "launcher/trace.h"
#include "platform/path_syntax.h"
#include "platform/text.h"

AnsiPath ShortAnsiPathOf(Platform& platform, const std::wstring& path) {
  const std::wstring shortForm = PlatformShortPathOf(platform, path);
  if (shortForm.empty()) {
    return {{}, {Reason::ShortNameUnreadable, path, platform.GetLastError()}};
  }
  // A volume that keeps no short names gives the long form back, each part in the case the file
  // system keeps it, which may not be the case it was typed in: the names are compared as the file
  // system compares them.
  if (platform.CompareStringOrdinal(shortForm.c_str(), static_cast<int>(shortForm.size()),
                                    path.c_str(), static_cast<int>(path.size()),
                                    TRUE) == CSTR_EQUAL) {
    return {{}, {Reason::NoShortName, path}};
  }
  // Windows computes a short name from the long one, and another file may bear it as its own long
  // name (one unpacked from an archive, say): then the short form names that file. It is taken only
  // when it reads back as the same file as the path itself.
  const std::wstring longForm = PlatformLongPathOf(platform, shortForm);
  // Names are compared as the file system compares them: GetLongPathNameW keeps as typed each part
  // that is not shaped as a short name, in the case it was typed in.
  const std::wstring pathsLongForm = PlatformLongPathOf(platform, path);
  if (longForm.empty() ||
      platform.CompareStringOrdinal(longForm.c_str(), static_cast<int>(longForm.size()),
                                    pathsLongForm.c_str(), static_cast<int>(pathsLongForm.size()),
                                    TRUE) != CSTR_EQUAL) {
    if (Tracing(platform)) {
      Trace(platform, {L"short name ", shortForm, L" not taken for ", path, L": it names ",
                       longForm.empty() ? std::wstring_view(L"no file that can be read back")
                                        : std::wstring_view(longForm),
                       longForm.empty() ? L"" : L", another file"});
    }
    return {{}, {Reason::ShortNameOfAnother, path}};
  }
  const std::optional<std::size_t> bytes = ExactAnsiLengthOf(platform, shortForm);
  if (!bytes) return {{}, {Reason::ShortNameNotExact, path}};
  return {shortForm, {}, *bytes};
}

namespace {

std::wstring EnvironmentVariable(Platform& platform, const WCHAR* name) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    return platform.GetEnvironmentVariableW(name, buffer, size);
  });
}

// The launcher's own folder: path in the form of AnsiPathOf, to search, and name as the user knows
// it, to tell; both empty when it is not searched.
struct LauncherFolder {
  std::wstring path;
  std::wstring name;
};

// The launcher's own folder, when it is a fully qualified one. Anything else is left out, never
// looked for from the working folder.
LauncherFolder LauncherFolderOf(Platform& platform) {
  const std::wstring launcher = FetchText<WCHAR>(
      [&](LPWSTR buffer, DWORD size) { return platform.GetModuleFileNameW(nullptr, buffer, size); });
  const std::wstring name = launcher.substr(0, launcher.find_last_of(L"\\/") + 1);
  if (!IsFullyQualified(launcher)) {
    Trace(platform, {L"interpreter: the launcher's folder ", name, L" is left out: not a full path"});
    return {};
  }
  const std::wstring path = FolderPartOf(AnsiPathOf(platform, launcher).path);
  if (path.empty()) {
    Trace(platform, {L"interpreter: the launcher's folder ", name,
                     L" is left out: the code page cannot name it exactly, nor its short form"});
    return {};
  }
  return {path, name};
}

// The entries of a PATH value, in order and without their quotes.
std::vector<std::wstring_view> PathEntries(std::wstring_view pathVariable) {
  std::vector<std::wstring_view> entries;
  while (!pathVariable.empty()) {
    const std::size_t end = pathVariable.find(L';');
    std::wstring_view entry = pathVariable.substr(0, end);
    pathVariable.remove_prefix(end == std::wstring_view::npos ? pathVariable.size() : end + 1);
    if (entry.size() >= 2 && entry.front() == L'"' && entry.back() == L'"') {
      entry = entry.substr(1, entry.size() - 2);
    }
    entries.push_back(entry);
  }
  return entries;
}

}  // namespace

std::wstring PlatformFullPathOf(Platform& platform, const std::wstring& path) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    return platform.GetFullPathNameW(path.c_str(), size, buffer, nullptr);
  });
}

std::wstring PlatformShortPathOf(Platform& platform, const std::wstring& path) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    return platform.GetShortPathNameW(path.c_str(), buffer, size);
  });
}

std::wstring PlatformLongPathOf(Platform& platform, const std::wstring& path) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    return platform.GetLongPathNameW(path.c_str(), buffer, size);
  });
}

AnsiPath AnsiPathOf(Platform& platform, const std::wstring& path) {
  if (const std::optional<std::size_t> bytes = ExactAnsiLengthOf(platform, path)) {
    return {path, {}, *bytes};
  }
  return ShortAnsiPathOf(platform, path);
}

std::wstring FullPathOf(Platform& platform, const std::wstring& path) {
  if (path.empty()) return {};
  const std::wstring full = PlatformFullPathOf(platform, path);
  return full.empty() ? std::wstring() : AnsiPathOf(platform, full).path;
}

std::wstring FolderPartOf(std::wstring_view path) {
  const std::size_t last = path.find_last_of(FolderDelimiters);
  return std::wstring(path.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
}

bool ChangeWorkingFolder(Platform& platform, const std::wstring& folder) {
  const auto enter = [&](const std::wstring& form) {
    const std::optional<std::string> bytes = ExactAnsiOf(platform, form);
    return bytes && platform.SetCurrentDirectoryA(bytes->c_str());
  };
  if (enter(folder)) return true;
  const std::wstring shortForm = folder.empty() ? folder : ShortAnsiPathOf(platform, folder).path;
  return !shortForm.empty() && enter(shortForm);
}

std::wstring WorkingFolderShown(Platform& platform) {
  const std::wstring folder = FetchText<WCHAR>(
      [&](LPWSTR buffer, DWORD size) { return platform.GetCurrentDirectoryW(size, buffer); });
  if (folder.empty()) return {};
  AnsiPath ansi = AnsiPathOf(platform, folder);
  return ansi.path.empty() ? folder : std::move(ansi.path);
}

std::vector<std::wstring> PathFolders(std::wstring_view pathVariable) {
  std::vector<std::wstring> folders;
  for (const std::wstring_view entry : PathEntries(pathVariable)) {
    if (IsFullyQualified(entry)) folders.emplace_back(entry);
  }
  return folders;
}

ProgramFile ProgramFileOf(Platform& platform, const std::wstring& name) {
  // where says, for the trace, how the folder came to be searched.
  const auto fileIn = [&](std::wstring folder, const wchar_t* where) -> ProgramFile {
    if (FolderPartOf(folder).size() != folder.size()) folder += L'\\';
    const std::wstring file = folder + name;
    const auto trace = [&](const std::wstring_view what) {
      Trace(platform, {L"interpreter: ", file, L" (", where, L"): ", what});
    };
    // The bytes for the ANSI functions. Too long for them (counted in bytes, which are never fewer
    // than the characters), it is checked and started by its short form.
    std::optional<std::string> path = ExactAnsiOf(platform, file);
    std::wstring shortForm;
    if (!path || path->size() >= MAX_PATH) {
      shortForm = ShortAnsiPathOf(platform, file).path;
      path = shortForm.empty() ? std::nullopt : ExactAnsiOf(platform, shortForm);
    }
    if (!path) {
      // Only a wide function tells whether it is there at all.
      if (PlatformLongPathOf(platform, file).empty()) {
        trace(L"not there");
        return {};
      }
      trace(L"passed over: too long for the ANSI functions, and it has no short form");
      return {{}, file, {Reason::ProgramTooDeep, file}};
    }
    const DWORD attributes = platform.GetFileAttributesA(path->c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
      trace(attributes == INVALID_FILE_ATTRIBUTES ? L"not there" : L"passed over: a folder");
      return {};
    }
    if (Tracing(platform)) {
      trace(shortForm.empty() ? std::wstring(L"taken") : L"taken, by its short form " + shortForm);
    }
    return {std::move(*path), file, {}};
  };
  // PATH is read only when the launcher's folder lacks the file.
  const LauncherFolder launcher = LauncherFolderOf(platform);
  ProgramFile file;
  if (!launcher.path.empty()) file = fileIn(launcher.path, L"the launcher's folder");
  file.launcherFolder = launcher.name;
  if (!file.found.empty()) return file;
  const std::wstring pathVariable = EnvironmentVariable(platform, L"PATH");
  for (const std::wstring_view entry : PathEntries(pathVariable)) {
    if (!IsFullyQualified(entry)) {
      if (!entry.empty()) {
        Trace(platform, {L"interpreter: PATH entry ", entry,
                         L" left out: not a full path, it would name a folder below the "
                         L"program's"});
      }
      continue;
    }
    // Taken as a folder, which the path of a program in it passes through: Windows drops every
    // trailing dot and space of a last part, and one dot of a folder's name.
    std::wstring folderForm(entry);
    if (!IsSeparator(folderForm.back())) folderForm += L'\\';
    const std::wstring folder = AnsiPathOf(platform, folderForm).path;
    if (folder.empty()) {
      Trace(platform, {L"interpreter: PATH entry ", entry,
                       L" left out: the code page cannot name it exactly, nor its short form"});
      continue;
    }
    ProgramFile found = fileIn(folder, L"on PATH");
    if (!found.found.empty()) {
      found.launcherFolder = launcher.name;
      return found;
    }
  }
  return file;
}
