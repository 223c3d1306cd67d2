#include "launcher/paths.h"

#include "launcher/owned_handle.h"
#include "launcher/trace.h"
#include "platform/fetch_text.h"
#include "platform/path_syntax.h"
#include "platform/text.h"

bool CannotBeThere(DWORD error) {
  return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
         error == ERROR_INVALID_NAME || error == ERROR_BAD_PATHNAME ||
         error == ERROR_FILENAME_EXCED_RANGE;
}

bool SameName(Platform& platform, std::wstring_view first, std::wstring_view second) {
  return platform.CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                       static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

AnsiForm ShortAnsiPathOf(Platform& platform, const std::wstring& path) {
  // A short form longer than any path that Windows holds is as unreadable as one it will not give.
  DWORD error = ERROR_FILENAME_EXCED_RANGE;
  const std::wstring shortForm = FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    const DWORD length = platform.GetShortPathNameW(path.c_str(), buffer, size);
    if (length == 0) error = platform.GetLastError();
    return length;
  });
  if (shortForm.empty()) return NoAnsiForm{Reason::ShortNameUnreadable, {error}};
  // A volume that keeps no short names gives the long form back, each part in the case the file
  // system keeps it, which may not be the case it was typed in: the names are compared as the file
  // system compares them.
  if (SameName(platform, shortForm, path)) return NoAnsiForm{Reason::NoShortName, {}};
  // Windows computes a short name from the long one, and another file may bear it as its own long
  // name (one unpacked from an archive, say): then the short form names that file. It is taken only
  // when it reads back as the same file as the path itself.
  const std::wstring longForm = PlatformLongPathOf(platform, shortForm);
  // Names are compared as the file system compares them: GetLongPathNameW keeps as typed each part
  // that is not shaped as a short name, in the case it was typed in.
  if (longForm.empty() || !SameName(platform, longForm, PlatformLongPathOf(platform, path))) {
    if (Tracing(platform)) {
      Trace(platform, {L"short name ", shortForm, L" not taken for ", path, L": it names ",
                       longForm.empty() ? std::wstring_view(L"no file that can be read back")
                                        : std::wstring_view(longForm),
                       longForm.empty() ? L"" : L", another file"});
    }
    return NoAnsiForm{Reason::ShortNameOfAnother, {}};
  }
  const std::optional<std::size_t> bytes = ExactAnsiLengthOf(platform, shortForm);
  if (!bytes) return NoAnsiForm{Reason::ShortNameNotExact, {}};
  return AnsiPath{shortForm, *bytes};
}

std::wstring PlatformFullPathOf(Platform& platform, const std::wstring& path) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    return platform.GetFullPathNameW(path.c_str(), size, buffer, nullptr);
  });
}

std::wstring PlatformLongPathOf(Platform& platform, const std::wstring& path, DWORD* error) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    const DWORD length = platform.GetLongPathNameW(path.c_str(), buffer, size);
    if (length == 0 && error != nullptr) *error = platform.GetLastError();
    return length;
  });
}

AnsiForm AnsiPathOf(Platform& platform, const std::wstring& path) {
  if (const std::optional<std::size_t> bytes = ExactAnsiLengthOf(platform, path)) {
    return AnsiPath{path, *bytes};
  }
  return ShortAnsiPathOf(platform, path);
}

std::optional<AnsiPath> FullPathOf(Platform& platform, const std::wstring& path) {
  if (path.empty()) return std::nullopt;
  const std::wstring full = PlatformFullPathOf(platform, path);
  if (full.empty()) return std::nullopt;
  AnsiForm form = AnsiPathOf(platform, full);
  if (AnsiPath* found = std::get_if<AnsiPath>(&form)) return std::move(*found);
  return std::nullopt;
}

ShownPath ShownPathOf(Platform& platform, const std::wstring& path) {
  std::wstring longForm = PlatformLongPathOf(platform, path);
  return ShownPath(longForm.empty() ? path : std::move(longForm));
}

std::wstring FolderPartOf(std::wstring_view path) {
  const std::size_t last = path.find_last_of(FolderDelimiters);
  return std::wstring(path.substr(0, last == std::wstring_view::npos ? 0 : last + 1));
}

DWORD ChangeWorkingFolder(Platform& platform, const std::wstring& folder) {
  const auto enter = [&](const std::wstring& form) -> DWORD {
    const std::optional<std::string> bytes = ExactAnsiOf(platform, form);
    if (!bytes) return ERROR_NO_UNICODE_TRANSLATION;
    return platform.SetCurrentDirectoryA(bytes->c_str()) ? ERROR_SUCCESS : platform.GetLastError();
  };
  const DWORD error = enter(folder);
  if (error == ERROR_SUCCESS || folder.empty()) return error;
  const AnsiForm shortForm = ShortAnsiPathOf(platform, folder);
  const AnsiPath* entered = std::get_if<AnsiPath>(&shortForm);
  return entered != nullptr && enter(entered->path) == ERROR_SUCCESS ? ERROR_SUCCESS : error;
}

std::wstring WorkingFolderShown(Platform& platform) {
  const std::wstring folder = FetchText<WCHAR>(
      [&](LPWSTR buffer, DWORD size) { return platform.GetCurrentDirectoryW(size, buffer); });
  if (folder.empty()) return {};
  AnsiForm shown = AnsiPathOf(platform, folder);
  if (AnsiPath* exact = std::get_if<AnsiPath>(&shown)) return std::move(exact->path);
  return folder;
}

std::variant<std::vector<ListedEntry>, ListingFailed> ListingOf(Platform& platform,
                                                                const std::wstring& folder) {
  WIN32_FIND_DATAW found{};
  // The whole listing, since a pattern would match short names too.
  const std::wstring pattern =
      ExtendedLengthPathOf(folder) + (IsSeparator(folder.back()) ? L"*" : L"\\*");
  const OwnedFindHandle search(platform, platform.FindFirstFileW(pattern.c_str(), &found),
                               L"the folder's listing");
  if (!search.valid()) return ListingFailed{platform.GetLastError()};
  std::vector<ListedEntry> entries;
  do {
    entries.push_back({found.cFileName, found.cAlternateFileName,
                       (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (platform.FindNextFileW(search.get(), &found));
  const DWORD end = platform.GetLastError();
  if (end != ERROR_NO_MORE_FILES) return ListingFailed{end};
  return entries;
}
