#include "tests/unit/fake_file_system.h"

#include <algorithm>
#include <cwctype>

#include "tests/unit/upper_case.h"

// The model's own reading of paths, written from Windows' documented behaviour and what the table
// of path calls measured, and shared with nothing of the launcher's: a wrong rule in the launcher
// then shows as a difference, never as two mistakes that agree.
namespace {

constexpr std::wstring_view ExtendedPrefix = LR"(\\?\)";
constexpr std::wstring_view ExtendedSharePrefix = LR"(\\?\UNC\)";
constexpr std::wstring_view DevicePrefix = LR"(\\.\)";

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

std::wstring Upper(std::wstring_view text) {
  std::wstring upper(text);
  for (WCHAR& c : upper) c = UpperCaseOf(c);
  return upper;
}

bool IsDriveLetter(WCHAR c) { return (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z'); }

// The parts of text between backslashes, empty ones (of doubled backslashes) left out.
std::vector<std::wstring_view> PartsBetweenBackslashes(std::wstring_view text) {
  std::vector<std::wstring_view> parts;
  if (text.empty()) return parts;
  parts.reserve(8);  // enough for most paths, in one allocation
  std::size_t start = 0;
  for (std::size_t at = 0; at <= text.size(); ++at) {
    if (at == text.size() || text[at] == L'\\') {
      if (at > start) parts.push_back(text.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

// A fully qualified path, in its plain or its extended-length form, taken apart: the volume (X: or
// \\server\share), the length of the root as the path spells it, its backslash included, and the
// parts after it as they stand, which are the path's own.
struct Split {
  bool qualified = false;
  std::wstring volume;
  std::size_t rootLength = 0;
  std::vector<std::wstring_view> parts;
  bool endsInBackslash = false;
};

// The length of server\share at the start of text, 0 when either is missing.
std::size_t ServerAndShareLength(std::wstring_view text) {
  const std::size_t server = text.find(L'\\');
  if (server == 0 || server == std::wstring_view::npos || server + 1 == text.size()) return 0;
  const std::size_t share = text.find(L'\\', server + 1);
  if (share == server + 1) return 0;
  return share == std::wstring_view::npos ? text.size() : share;
}

// Without withParts, the root alone.
Split SplitOf(std::wstring_view path, bool withParts = true) {
  Split split;
  if (StartsWith(path, ExtendedSharePrefix)) {
    const std::size_t length = ServerAndShareLength(path.substr(ExtendedSharePrefix.size()));
    if (length == 0) return split;
    split.volume = L"\\\\" + std::wstring(path.substr(ExtendedSharePrefix.size(), length));
    split.rootLength = ExtendedSharePrefix.size() + length;
  } else {
    const std::size_t prefix = StartsWith(path, ExtendedPrefix) ? ExtendedPrefix.size() : 0;
    const std::wstring_view plain = path.substr(prefix);
    if (plain.size() >= 3 && IsDriveLetter(plain[0]) && plain[1] == L':' && plain[2] == L'\\') {
      split.volume = std::wstring(plain.substr(0, 2));
      split.rootLength = prefix + 2;
    } else if (prefix == 0 && StartsWith(plain, L"\\\\")) {
      const std::size_t length = ServerAndShareLength(plain.substr(2));
      if (length == 0) return split;
      split.volume = std::wstring(plain.substr(0, 2 + length));
      split.rootLength = 2 + length;
    } else {
      return split;
    }
  }
  const std::wstring_view rest = path.substr(split.rootLength);
  if (!rest.empty()) ++split.rootLength;
  split.qualified = true;
  if (!withParts) return split;
  split.parts = PartsBetweenBackslashes(rest);
  split.endsInBackslash = !split.parts.empty() && rest.back() == L'\\';
  return split;
}

// What GetFullPathNameW keeps of a part of a path: the last part loses every trailing dot and
// space, a part before a backslash one trailing dot. "." and ".." are steps, not names; a part of
// three dots or more is a name, and keeps what remains of it (... before a backslash reads as a
// folder called ..).
std::wstring_view RewrittenPart(std::wstring_view part, bool last) {
  if (last) {
    while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.remove_suffix(1);
  } else if (!part.empty() && part.back() == L'.') {
    part.remove_suffix(1);
  }
  return part;
}

// The device that a name stands for, when it is one: its part before the first dot or colon,
// trailing spaces dropped, is the name of a device. COM and LPT take the digits 1 to 9 and, on
// Windows, the superscripts ¹, ² and ³. Windows 11 reads a name with an extension as a file.
std::optional<std::wstring> DeviceOf(std::wstring_view name, bool withExtensions) {
  const std::size_t end = name.find_first_of(L".:");
  if (end != std::wstring_view::npos && name[end] == L'.' && !withExtensions) return std::nullopt;
  std::wstring_view base = name.substr(0, end);
  while (!base.empty() && base.back() == L' ') base.remove_suffix(1);
  const std::wstring upper = Upper(base);
  static const std::wstring bare[] = {L"CON", L"PRN", L"AUX", L"NUL", L"CONIN$", L"CONOUT$"};
  const bool port = upper.size() == 4 && (StartsWith(upper, L"COM") || StartsWith(upper, L"LPT")) &&
                    ((upper[3] >= L'1' && upper[3] <= L'9') || upper[3] == L'\u00b9' ||
                     upper[3] == L'\u00b2' || upper[3] == L'\u00b3');
  if (port || std::find(std::begin(bare), std::end(bare), upper) != std::end(bare)) {
    return std::wstring(base);
  }
  return std::nullopt;
}

// A name that no file can have: with a character that names may not hold, or a step (. or ..) that
// the path kept as a part.
bool CannotBeAName(std::wstring_view name) {
  if (name == L"." || name == L"..") return true;
  return std::any_of(name.begin(), name.end(), [](WCHAR c) {
    return c < 0x20 || std::wstring_view(L"<>\"|?*").find(c) != std::wstring_view::npos;
  });
}

// Whether a name could be a short name, which GetLongPathNameW then reads as the name it stands
// for; it keeps any other part as typed.
bool ShapedAsShortName(std::wstring_view name) {
  const std::size_t dot = name.find(L'.');
  const std::wstring_view base = name.substr(0, dot);
  const std::wstring_view extension =
      dot == std::wstring_view::npos ? std::wstring_view() : name.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
         extension.find(L'.') == std::wstring_view::npos &&
         name.find(L' ') == std::wstring_view::npos;
}

}  // namespace

FakeFileSystem::FakeFileSystem() {
  AddFolder(workingFolder);
  AddFile(LR"(C:\bin\TolvaneLauncher.exe)");
  AddFile(LR"(C:\bin\Tolvane.exe)");
}

bool FakeFileSystem::SameName(std::wstring_view first, std::wstring_view second) {
  if (first.size() != second.size()) return false;
  for (std::size_t i = 0; i < first.size(); ++i) {
    if (first[i] != second[i] && UpperCaseOf(first[i]) != UpperCaseOf(second[i])) return false;
  }
  return true;
}

FakeFileSystem::Entry* FakeFileSystem::ChildOf(Entry& folder, std::wstring_view name) {
  for (Entry& child : folder.children) {
    if (SameName(child.name, name)) return &child;
  }
  return nullptr;
}

void FakeFileSystem::AddFolder(const std::wstring& path, const std::wstring& shortName) {
  Add(path, shortName, true);
}

void FakeFileSystem::AddFile(const std::wstring& path, const std::wstring& shortName) {
  Add(path, shortName, false);
}

// The tests name entries by their full paths, as they are, dots and spaces and all.
void FakeFileSystem::Add(const std::wstring& path, const std::wstring& shortName, bool folder) {
  const Split split = SplitOf(path);
  if (!split.qualified) return;
  Entry* volume = nullptr;
  for (Entry& root : volumes_) {
    if (SameName(root.name, split.volume)) volume = &root;
  }
  if (volume == nullptr) {
    volume = &volumes_.emplace_back(Entry{split.volume, split.volume, true, {}});
  }
  // An entry that is there already, in any case, keeps its name, as a file system keeps it when it
  // is made again; a short name given replaces its own.
  Entry* at = volume;
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    const bool last = i + 1 == split.parts.size();
    Entry* child = ChildOf(*at, split.parts[i]);
    if (child == nullptr) {
      std::wstring name(split.parts[i]);
      std::wstring computed = ComputedShortName(name);
      child = &at->children.emplace_back(Entry{std::move(name), std::move(computed), true, {}});
    }
    if (last) {
      child->folder = folder;
      if (!shortName.empty()) child->shortName = shortName;
    }
    at = child;
  }
}

void FakeFileSystem::Remove(const std::wstring& path) {
  const Walk walk = Look(OpenedPath(path));
  if (!walk.found || walk.entries.size() < 2) return;
  // The walk's entries are this file system's own.
  Entry& folder = const_cast<Entry&>(*walk.entries[walk.entries.size() - 2]);
  std::vector<Entry>& siblings = folder.children;
  siblings.erase(siblings.begin() + (walk.entries.back() - siblings.data()));
}

std::wstring FakeFileSystem::OpenedPath(const std::wstring& path, bool literally) const {
  // Microsoft's "File path formats on Windows systems" (Skip normalization): the file calls take a
  // path that begins with \\?\ as it stands.
  return StartsWith(path, ExtendedPrefix) ? path : FullPath(path, literally);
}

std::wstring FakeFileSystem::FullPath(const std::wstring& given, bool literally) const {
  if (given.empty()) return given;
  std::wstring withBackslashes;
  std::wstring_view path = given;
  if (given.find(L'/') != std::wstring::npos) {
    withBackslashes = given;
    std::replace(withBackslashes.begin(), withBackslashes.end(), L'/', L'\\');
    path = withBackslashes;
  }
  // The same document: GetFullPathName normalises a \\?\ path passed to it explicitly; Wine's
  // conformance tests of it (dlls/ntdll/tests/path.c) give //?/foo/.. as \\?\ and //./foo/. as
  // \\.\foo on every Windows. The prefix is the root, and what follows it is parts.
  const bool devicePath = StartsWith(path, ExtendedPrefix) || StartsWith(path, DevicePrefix);
  const bool share = !devicePath && StartsWith(path, L"\\\\");
  const bool bare = path.find(L'\\') == std::wstring_view::npos;
  // The folder that the path starts from, whose parts stand as the platform keeps them, and the
  // rest of the path, read from there.
  std::wstring root;  // of a base that is no working folder
  std::wstring_view base = workingFolder;
  std::wstring_view rest = path;
  const bool drive = path.size() >= 2 && IsDriveLetter(path[0]) && path[1] == L':';
  if (devicePath) {
    base = {};
    rest = rest.substr(ExtendedPrefix.size());
  } else if (const Split split = SplitOf(path, false); split.qualified) {
    root = split.volume + L"\\";
    base = root;
    rest = rest.substr(split.volume.size());
  } else if (drive) {
    const WCHAR letter = static_cast<WCHAR>(std::towupper(path[0]));
    const auto other = driveFolders.find(letter);
    if (static_cast<WCHAR>(std::towupper(workingFolder[0])) != letter) {
      root = {letter, L':', L'\\'};
      base = other != driveFolders.end() ? std::wstring_view(other->second) : root;
    }
    rest = rest.substr(2);
  } else if (path[0] == L'\\') {
    root = SplitOf(workingFolder, false).volume + L"\\";
    base = root;
  }
  // The full path is made in place: each name after a backslash, where ".." cuts the last one off.
  const Split from = SplitOf(base);
  const std::vector<std::wstring_view> parts = PartsBetweenBackslashes(rest);
  std::wstring full = devicePath ? std::wstring(path.substr(0, 3)) : from.volume;
  full.reserve(base.size() + rest.size() + 2);
  std::vector<std::size_t> names;  // where each name's backslash stands in full
  names.reserve(from.parts.size() + parts.size());
  const auto add = [&](std::wstring_view name) {
    names.push_back(full.size());
    full += L'\\';
    full += name;
  };
  for (const std::wstring_view name : from.parts) add(name);
  bool endsInBackslash = !rest.empty() && rest.back() == L'\\';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size() && !endsInBackslash;
    if (parts[i] == L".") continue;
    if (parts[i] == L"..") {
      if (!names.empty()) {
        full.resize(names.back());
        names.pop_back();
      }
      continue;
    }
    const std::wstring_view name = literally ? parts[i] : RewrittenPart(parts[i], last);
    // A last part of nothing but dots and spaces leaves the folder before it.
    if (name.empty()) {
      endsInBackslash = true;
      continue;
    }
    add(name);
  }
  // Which last parts are devices, by the path as given. In a share's path none: Wine's tests record
  // \\foo\nul as no device for every Windows they allow. "File path formats" says that the legacy
  // devices held before Windows 11: there a device's name with any extension is the device, as the
  // last part of any other path. On Windows 11 a bare name is the device only without an extension
  // (AUX, COM1, C:NUL), and in a longer path NUL alone: Wine's tests record C:\con\con unchanged
  // there, and C:\nonexistent\nul as \\.\nul everywhere.
  if (!literally && !devicePath && !share && !names.empty() && !endsInBackslash) {
    const std::wstring_view name = std::wstring_view(full).substr(names.back() + 1);
    std::optional<std::wstring> device = DeviceOf(name, !windows11);
    if (device && windows11 && !bare && Upper(*device) != L"NUL") device.reset();
    if (device) return std::wstring(DevicePrefix) + *device;
  }
  if (names.empty() || endsInBackslash) full += L'\\';
  return full;
}

// Walks a full path, plain or extended-length, part by part, taking each as it stands: an entry's
// long name, or failing that its short name where the volume keeps them, case folded.
FakeFileSystem::Walk FakeFileSystem::Look(const std::wstring& path) const {
  Walk walk;
  walk.error = ERROR_PATH_NOT_FOUND;
  const Split split = SplitOf(path);
  if (!split.qualified) return walk;
  const Entry* current = nullptr;
  for (const Entry& volume : volumes_) {
    if (SameName(volume.name, split.volume)) current = &volume;
  }
  if (current == nullptr) return walk;
  walk.entries.reserve(split.parts.size() + 1);
  walk.entries.push_back(current);
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    const std::wstring_view name = split.parts[i];
    const bool last = i + 1 == split.parts.size();
    if (CannotBeAName(name)) {
      walk.error = ERROR_INVALID_NAME;
      return walk;
    }
    const Entry* next = nullptr;
    if (current->folder) {
      for (const Entry& child : current->children) {
        if (SameName(child.name, name)) next = &child;
      }
      // A volume that keeps no short names finds no entry by one.
      for (const Entry& child : current->children) {
        if (next == nullptr && shortNames && SameName(child.shortName, name)) next = &child;
      }
    }
    if (next == nullptr) {
      walk.error = current->folder && last ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
      return walk;
    }
    walk.entries.push_back(next);
    current = next;
  }
  walk.found = true;
  walk.error = ERROR_SUCCESS;
  return walk;
}

std::optional<std::wstring> FakeFileSystem::Find(const std::wstring& path) const {
  return LongPathOf(Look(OpenedPath(path)));
}

std::optional<std::wstring> FakeFileSystem::FindLiterally(const std::wstring& path) const {
  return LongPathOf(Look(OpenedPath(path, true)));
}

// The long path of the entry a walk found, a root with its backslash.
std::optional<std::wstring> FakeFileSystem::LongPathOf(const Walk& walk) {
  if (!walk.found) return std::nullopt;
  std::wstring path = walk.entries.front()->name;
  for (std::size_t i = 1; i < walk.entries.size(); ++i) path += L"\\" + walk.entries[i]->name;
  return walk.entries.size() == 1 ? path + L"\\" : path;
}

bool FakeFileSystem::IsFolder(const std::wstring& longPath) const {
  const Walk walk = Look(longPath);
  return walk.found && walk.entries.back()->folder;
}

// The root as the path has it, then for each part its entry's short name or, for the long form, its
// entry's name where the part is shaped as a short name, and the part as typed otherwise.
std::optional<std::wstring> FakeFileSystem::Form(const std::wstring& path, bool shortForm) const {
  const std::wstring full = OpenedPath(path);
  const Walk walk = Look(full);
  if (!walk.found) return std::nullopt;
  const Split split = SplitOf(full);
  std::wstring form = full.substr(0, split.rootLength);
  if (form.back() != L'\\') form += L'\\';
  for (std::size_t i = 0; i < split.parts.size(); ++i) {
    const Entry& entry = *walk.entries[i + 1];
    if (shortForm) {
      form += shortNames ? entry.shortName : entry.name;
    } else {
      form += ShapedAsShortName(split.parts[i]) ? std::wstring_view(entry.name) : split.parts[i];
    }
    form += L'\\';
  }
  if (!split.parts.empty() && !split.endsInBackslash) form.pop_back();
  return form;
}

std::optional<std::wstring> FakeFileSystem::ShortPath(const std::wstring& path) const {
  return Form(path, true);
}

std::optional<std::wstring> FakeFileSystem::LongPath(const std::wstring& path) const {
  return Form(path, false);
}

DWORD FakeFileSystem::Attributes(const std::wstring& path, DWORD& error) const {
  const Walk walk = Look(OpenedPath(path));
  if (!walk.found) {
    error = walk.error;
    return INVALID_FILE_ATTRIBUTES;
  }
  return walk.entries.back()->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

std::optional<std::vector<FakeFileSystem::Listed>> FakeFileSystem::List(const std::wstring& folder,
                                                                        DWORD& error) const {
  const Walk walk = Look(OpenedPath(folder));
  if (!walk.found) {
    error = walk.error == ERROR_FILE_NOT_FOUND ? ERROR_PATH_NOT_FOUND : walk.error;
    return std::nullopt;
  }
  const Entry& at = *walk.entries.back();
  // Windows will not open a file as a folder.
  if (!at.folder) {
    error = ERROR_DIRECTORY;
    return std::nullopt;
  }
  std::vector<Listed> listed;
  if (walk.entries.size() > 1) listed = {{L".", L"", true}, {L"..", L"", true}};
  std::vector<Listed> names;
  for (const Entry& entry : at.children) {
    const bool own = !shortNames || entry.shortName == entry.name;
    names.push_back({entry.name, own ? L"" : entry.shortName, entry.folder});
  }
  std::sort(names.begin(), names.end(),
            [](const Listed& a, const Listed& b) { return Upper(a.name) < Upper(b.name); });
  listed.insert(listed.end(), names.begin(), names.end());
  return listed;
}

std::wstring FakeFileSystem::ComputedShortName(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  const std::wstring_view base = std::wstring_view(name).substr(0, dot);
  const std::wstring_view extension =
      dot == std::wstring::npos ? std::wstring_view() : std::wstring_view(name).substr(dot + 1);
  const bool ascii = std::all_of(name.begin(), name.end(), [](WCHAR c) { return c < 0x80; });
  if (ascii && name.find(L' ') == std::wstring::npos && !base.empty() && base.size() <= 8 &&
      extension.size() <= 3 && base.find(L'.') == std::wstring::npos) {
    return name;
  }
  unsigned hash = 0;
  for (const WCHAR c : name) hash = hash * 31 + static_cast<unsigned>(c);
  std::wstring result;
  result.reserve(12);
  for (std::size_t i = 0; i < base.size() && result.size() < 4; ++i) {
    const WCHAR c = base[i];
    result += (c < 0x80 && std::iswalnum(c)) ? static_cast<WCHAR>(std::towupper(c)) : L'_';
  }
  result += L'~';
  for (int i = 0; i < 3; ++i, hash /= 36) {
    result += static_cast<WCHAR>(L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[hash % 36]);
  }
  if (!extension.empty()) {
    result += L'.';
    result += extension.substr(0, 3);
  }
  return result;
}
