#include "launcher/near_miss.h"

#include "launcher/trace.h"
#include "platform/path_syntax.h"

namespace {

bool SameName(Platform& platform, std::wstring_view first, std::wstring_view second) {
  return platform.CompareStringOrdinal(first.data(), static_cast<int>(first.size()), second.data(),
                                       static_cast<int>(second.size()), TRUE) == CSTR_EQUAL;
}

}  // namespace

std::vector<NearMissFile> NearMissesOf(Platform& platform, const std::wstring& folder,
                                       const std::wstring& name) {
  std::vector<NearMissFile> nearMisses;
  WIN32_FIND_DATAW found{};
  // The whole listing, since a pattern would match short names too.
  const std::wstring pattern = ExtendedLengthPathOf(folder) + L"*";
  const HANDLE search = platform.FindFirstFileW(pattern.c_str(), &found);
  if (search == INVALID_HANDLE_VALUE) return nearMisses;
  // A listing that ends early leaves out what it did not list: these are advice only.
  do {
    const std::wstring_view entry = found.cFileName;
    if (entry.size() < name.size() || !SameName(platform, entry.substr(0, name.size()), name)) {
      continue;
    }
    const bool isFolder = (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    NearMiss kind = NearMiss::Folder;
    if (entry.size() > name.size()) {
      if (isFolder) continue;
      // Explorer names a shortcut "Tolvane.exe - Shortcut.lnk".
      const std::wstring_view lnk = L".lnk";
      kind = entry.size() >= name.size() + lnk.size() &&
                     SameName(platform, entry.substr(entry.size() - lnk.size()), lnk)
                 ? NearMiss::Shortcut
                 : NearMiss::OtherName;
    } else if (!isFolder) {
      continue;
    }
    // In the order of their names, whatever the order of the listing.
    std::wstring path = folder + found.cFileName;
    auto at = nearMisses.begin();
    while (at != nearMisses.end() && at->path < path) ++at;
    nearMisses.insert(at, {kind, std::move(path)});
  } while (platform.FindNextFileW(search, &found));
  platform.FindClose(search);
  for (const NearMissFile& nearMiss : nearMisses) {
    if (nearMiss.kind == NearMiss::Folder) continue;  // the search has said so
    Trace(platform, {L"interpreter: ", nearMiss.path, L" (the launcher's folder): not taken: ",
                     nearMiss.kind == NearMiss::Shortcut ? L"a shortcut, which is not followed, to "
                                                         : L"its name is not ",
                     name});
  }
  return nearMisses;
}
