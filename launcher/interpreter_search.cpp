#include "launcher/interpreter_search.h"

#include <optional>
#include <string_view>
#include <variant>
#include <vector>

#include "launcher/paths.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/fetch_text.h"
#include "platform/path_syntax.h"
#include "platform/text.h"

namespace {

std::wstring EnvironmentVariable(Platform& platform, const WCHAR* name) {
  return FetchText<WCHAR>([&](LPWSTR buffer, DWORD size) {
    return platform.GetEnvironmentVariableW(name, buffer, size);
  });
}

// The launcher's own folder: path in the form of AnsiPathOf, to search, and written as Windows
// gives it, from which words name it by its long names; none when it is not searched.
struct LauncherFolder {
  AnsiPath path;
  std::wstring written;
};

// The launcher's own folder, when it is a fully qualified one. Anything else is left out, never
// looked for from the working folder.
std::optional<LauncherFolder> LauncherFolderOf(Platform& platform) {
  const std::wstring launcher = FetchText<WCHAR>(
      [&](LPWSTR buffer, DWORD size) { return platform.GetModuleFileNameW(nullptr, buffer, size); });
  const std::wstring folder = launcher.substr(0, launcher.find_last_of(L"\\/") + 1);
  if (!IsFullyQualified(launcher)) {
    Trace(platform,
          {L"interpreter: the launcher's folder ", folder, L" is left out: not a full path"});
    return std::nullopt;
  }
  AnsiForm form = AnsiPathOf(platform, folder);
  AnsiPath* path = std::get_if<AnsiPath>(&form);
  if (path == nullptr) {
    Trace(platform, {L"interpreter: the launcher's folder ", folder,
                     L" is left out: the code page cannot name it exactly, nor its short form"});
    return std::nullopt;
  }
  return LauncherFolder{std::move(*path), folder};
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

// What a folder answers for the program: none there; the program; or why it cannot be had, which
// is one that cannot be started, or one that Windows would not let be looked at.
struct NotThere {};
using Candidate = std::variant<NotThere, ProgramFile, Refusal>;

// The path of the file called name in folder.
std::wstring PathIn(const std::wstring& folder, const std::wstring& name) {
  return FolderPartOf(folder).size() == folder.size() ? folder + name : folder + L'\\' + name;
}

// The file called name in folder, written so in PATH or the launcher's path, which the ANSI
// functions take as ansiFolder; where says, for the trace, how the folder came to be searched.
Candidate CandidateIn(Platform& platform, const AnsiPath& ansiFolder, const std::wstring& folder,
                      const std::wstring& name, const wchar_t* where) {
  std::wstring file = PathIn(ansiFolder.path, name);
  // Words name it by its long names, found from the folder as written, which never goes by a short
  // form that the user did not write.
  std::wstring written = PathIn(folder, name);
  const auto trace = [&](const std::wstring_view what) {
    Trace(platform, {L"interpreter: ", file, L" (", where, L"): ", what});
  };
  // A lookup that failed with error: only an answer that no file can be there says that it is not.
  // A folder that the user may not search, a share that refuses, a network that has gone: the file
  // may well be there, and the user is told so, not sent to put it where it is.
  const auto lookupFailed = [&](DWORD error) -> Candidate {
    if (CannotBeThere(error)) {
      trace(L"not there");
      return NotThere{};
    }
    TraceError(platform, {L"interpreter: ", file, L" (", where, L"): cannot be looked at: "}, error,
               file);
    return Refusal{Reason::ProgramUnreachable, ShownPathOf(platform, written), WindowsError{error}};
  };
  // The bytes for the ANSI functions, which the code page holds as it holds the folder's. Too long
  // for them (counted in bytes, which are never fewer than the characters), it is checked and
  // started by its short form, where that is shorter.
  std::optional<std::string> path = ExactAnsiOf(platform, file);
  if (!path) {
    trace(L"left out: the code page cannot name it exactly");
    return NotThere{};
  }
  std::wstring shortForm;
  if (path->size() >= MAX_PATH) {
    AnsiForm form = ShortAnsiPathOf(platform, file);
    const AnsiPath* shorter = std::get_if<AnsiPath>(&form);
    if (shorter != nullptr && shorter->bytes < path->size()) {
      shortForm = shorter->path;
      path = ExactAnsiOf(platform, shortForm);
    }
  }
  const DWORD attributes = platform.GetFileAttributesA(path->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = platform.GetLastError();
    if (error != ERROR_FILENAME_EXCED_RANGE) return lookupFailed(error);
    // Too long for the ANSI functions in every form that they take, which says nothing of whether
    // it is there: only a wide function tells.
    DWORD longError = ERROR_SUCCESS;
    if (PlatformLongPathOf(platform, file, &longError).empty()) return lookupFailed(longError);
    trace(L"cannot be started: too long for the ANSI functions in every form that Windows has for "
          L"it");
    return Refusal{Reason::ProgramTooDeep, ShownPathOf(platform, written)};
  }
  if ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
    trace(L"passed over: a folder");
    return NotThere{};
  }
  if (Tracing(platform)) {
    trace(shortForm.empty() ? std::wstring(L"taken") : L"taken, by its short form " + shortForm);
  }
  return ProgramFile{std::move(*path), std::move(written)};
}

// The near misses of the program called name in the launcher's folder, in the order of their names;
// none when the folder cannot be listed whole, since they are advice only.
std::vector<NearMissFile> NearMissesOf(Platform& platform, const LauncherFolder& folder,
                                       const ShownPath& shownFolder, const std::wstring& name) {
  std::vector<NearMissFile> nearMisses;
  const auto listing = ListingOf(platform, folder.path.path);
  const auto* entries = std::get_if<std::vector<ListedEntry>>(&listing);
  if (entries == nullptr) return nearMisses;
  for (const ListedEntry& entry : *entries) {
    const std::wstring_view entryName = entry.name;
    if (entryName.size() < name.size() ||
        !SameName(platform, entryName.substr(0, name.size()), name)) {
      continue;
    }
    NearMiss kind = NearMiss::Folder;
    if (entryName.size() > name.size()) {
      if (entry.folder) continue;
      // Explorer names a shortcut "Tolvane.exe - Shortcut.lnk".
      const std::wstring_view lnk = L".lnk";
      kind = entryName.size() >= name.size() + lnk.size() &&
                     SameName(platform, entryName.substr(entryName.size() - lnk.size()), lnk)
                 ? NearMiss::Shortcut
                 : NearMiss::OtherName;
    } else if (!entry.folder) {
      continue;
    }
    // In the order of their names, whatever the order of the listing.
    ShownPath path = ShownPath::AsTyped(shownFolder.text() + entry.name);
    auto at = nearMisses.begin();
    while (at != nearMisses.end() && at->path.text() < path.text()) ++at;
    nearMisses.insert(at, {kind, std::move(path)});
  }
  for (const NearMissFile& nearMiss : nearMisses) {
    if (nearMiss.kind == NearMiss::Folder) continue;  // the search has said so
    Trace(platform,
          {L"interpreter: ", nearMiss.path.text(), L" (the launcher's folder): not taken: ",
           nearMiss.kind == NearMiss::Shortcut ? L"a shortcut, which is not followed, to "
                                               : L"its name is not ",
           name});
  }
  return nearMisses;
}

// The program is in no folder searched: where it was looked for, the one beside the program in
// programFolder that was passed over, when there is one, and what the launcher's folder holds that
// a user may take for it.
Refusal NotFound(Platform& platform, const std::wstring& name,
                 const std::optional<LauncherFolder>& launcher, const std::wstring& programFolder) {
  SearchFindings findings;
  const std::wstring beside = programFolder + name;
  const DWORD attributes =
      programFolder.empty() ? INVALID_FILE_ATTRIBUTES
                            : platform.GetFileAttributesW(ExtendedLengthPathOf(beside).c_str());
  if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) {
    findings.passedOver = ShownPathOf(platform, beside);
    Trace(platform, {L"interpreter: ", beside,
                     L" (beside the program): passed over, the program's folder is not searched"});
  }
  if (!launcher) {
    return Refusal{Reason::NotFoundOnPath, ShownPath::AsTyped({}), std::move(findings)};
  }
  ShownPath shownFolder = ShownPathOf(platform, launcher->written);
  findings.nearMisses = NearMissesOf(platform, *launcher, shownFolder, name);
  return Refusal{Reason::NotFound, std::move(shownFolder), std::move(findings)};
}

}  // namespace

Found<ProgramFile> ProgramFileOf(Platform& platform, const std::wstring& name,
                                 const std::wstring& programFolder) {
  // The first file that Windows would not let be looked at, told when no folder has the program.
  std::optional<Refusal> unreachable;
  // Whether the search ends with what the folder answered: the program, or one that cannot be
  // started.
  const auto ends = [&](Candidate& candidate) {
    Refusal* refusal = std::get_if<Refusal>(&candidate);
    if (refusal != nullptr && refusal->reason == Reason::ProgramUnreachable) {
      if (!unreachable) unreachable = std::move(*refusal);
      return false;
    }
    return !std::holds_alternative<NotThere>(candidate);
  };
  const auto answer = [](Candidate& candidate) -> Found<ProgramFile> {
    if (ProgramFile* file = std::get_if<ProgramFile>(&candidate)) return std::move(*file);
    return std::move(std::get<Refusal>(candidate));
  };
  // PATH is read only when the launcher's folder lacks the file.
  const std::optional<LauncherFolder> launcher = LauncherFolderOf(platform);
  if (launcher) {
    Candidate candidate =
        CandidateIn(platform, launcher->path, launcher->written, name, L"the launcher's folder");
    if (ends(candidate)) return answer(candidate);
  }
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
    const AnsiForm folder = AnsiPathOf(platform, folderForm);
    if (!std::holds_alternative<AnsiPath>(folder)) {
      Trace(platform, {L"interpreter: PATH entry ", entry,
                       L" left out: the code page cannot name it exactly, nor its short form"});
      continue;
    }
    Candidate candidate =
        CandidateIn(platform, std::get<AnsiPath>(folder), folderForm, name, L"on PATH");
    if (ends(candidate)) return answer(candidate);
  }
  if (unreachable) return std::move(*unreachable);
  return NotFound(platform, name, launcher, programFolder);
}
