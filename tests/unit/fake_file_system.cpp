#include "tests/unit/fake_file_system.h"

#include <algorithm>
#include <cwctype>

#include "platform/path_syntax.h"

namespace {

// The file system's upper case of a letter, for the scripts that names in the tests are written in:
// Latin with its accents and strokes, Greek, Cyrillic and the fullwidth forms. Never one letter into
// two (ß stays ß), and the dotless and dotted i stay as they are.
WCHAR UpperCaseOf(WCHAR c) {
  const unsigned u = static_cast<unsigned>(c);
  const auto minus = [&](unsigned by) { return static_cast<WCHAR>(u - by); };
  if (u >= L'a' && u <= L'z') return minus(0x20);
  if (u < 0x80) return c;
  if (u >= 0xE0 && u <= 0xFE && u != 0xF7) return minus(0x20);
  if (u == 0xFF) return static_cast<WCHAR>(0x178);
  // Pairs of capital and small letters in Latin Extended-A.
  if ((u >= 0x100 && u <= 0x12F) || (u >= 0x132 && u <= 0x137) || (u >= 0x14A && u <= 0x177)) {
    return u % 2 == 1 ? minus(1) : c;
  }
  if ((u >= 0x139 && u <= 0x148) || (u >= 0x179 && u <= 0x17E)) return u % 2 == 0 ? minus(1) : c;
  if ((u >= 0x3B1 && u <= 0x3C1) || (u >= 0x3C3 && u <= 0x3CB)) return minus(0x20);
  if (u >= 0x430 && u <= 0x44F) return minus(0x20);
  if (u >= 0x450 && u <= 0x45F) return minus(0x50);
  if (u >= 0xFF41 && u <= 0xFF5A) return minus(0x20);
  return c;
}

std::wstring Upper(std::wstring_view text) {
  std::wstring upper(text);
  for (WCHAR& c : upper) c = UpperCaseOf(c);
  return upper;
}

bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The device that a name stands for, when it is one: its part before the first dot, trailing
// spaces dropped, is the name of a device. COM and LPT take the digits 1 to 9 and, on Windows, the
// superscripts ¹, ² and ³.
std::optional<std::wstring> DeviceOf(std::wstring_view name, bool withExtensions) {
  const std::size_t dot = name.find(L'.');
  if (dot != std::wstring_view::npos && !withExtensions) return std::nullopt;
  std::wstring_view base = name.substr(0, dot);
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

std::wstring NameOf(const std::wstring& longPath) {
  return longPath.substr(longPath.rfind(L'\\') + 1);
}

}  // namespace

FakeFileSystem::FakeFileSystem() {
  AddFolder(workingFolder);
  AddFile(LR"(C:\bin\TolvaneLauncher.exe)");
  AddFile(LR"(C:\bin\Tolvane.exe)");
}

bool FakeFileSystem::SameName(const std::wstring& first, const std::wstring& second) {
  return Upper(first) == Upper(second);
}

// The drive (C:) or share (\\server\share) that a fully qualified path starts with.
std::wstring FakeFileSystem::RootOf(const std::wstring& path) const {
  const std::wstring plain = WithoutExtendedLength(path);
  std::size_t root = RootLengthOf(plain);
  if (root == 0) return plain.substr(0, 2);
  if (IsSeparator(plain[root - 1])) --root;
  return plain.substr(0, root);
}

void FakeFileSystem::AddFolder(const std::wstring& path, const std::wstring& shortName) {
  Add(path, shortName, true);
}

void FakeFileSystem::AddFile(const std::wstring& path, const std::wstring& shortName) {
  Add(path, shortName, false);
}

void FakeFileSystem::Add(const std::wstring& path, const std::wstring& shortName, bool folder) {
  const std::wstring root = RootOf(path);
  entries_.insert({Upper(root), Entry{root, root, true}});
  // An entry that is there already, in any case, keeps its name, as a file system keeps it when it
  // is made again; a short name given replaces its own.
  std::wstring at = root;
  const std::vector<std::wstring_view> names = PartsOf(path);
  for (std::size_t i = 0; i < names.size(); ++i) {
    const std::wstring name(names[i]);
    const bool last = i + 1 == names.size();
    Entry& entry = entries_[Upper(at + L"\\" + name)];
    if (entry.longPath.empty()) {
      entry = Entry{at + L"\\" + name, ComputedShortName(name), !last || folder};
    }
    if (last) {
      entry.folder = folder;
      if (!shortName.empty()) entry.shortName = shortName;
    }
    at = entry.longPath;
  }
}

void FakeFileSystem::Remove(const std::wstring& path) {
  const std::optional<std::wstring> found = Find(path);
  if (!found) return;
  std::wstring key = Upper(*found);
  if (IsSeparator(key.back())) key.pop_back();
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const bool below = entry->first == key || StartsWith(entry->first, key + L"\\");
    entry = below ? entries_.erase(entry) : std::next(entry);
  }
}

std::wstring FakeFileSystem::FullPath(const std::wstring& given, bool literally) const {
  if (given.empty() || StartsWith(given, ExtendedLengthPrefix)) return given;
  std::wstring path = given;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (StartsWith(path, DevicePrefix)) return path;
  std::wstring base;  // the folder that the rest of the path starts from
  std::wstring rest = path;
  const bool drive = path.size() >= 2 && path[1] == L':';
  if (const std::size_t root = RootLengthOf(path); root != 0) {
    base = path.substr(0, root);
    rest = path.substr(root);
  } else if (drive) {
    const WCHAR letter = static_cast<WCHAR>(std::towupper(path[0]));
    const auto other = driveFolders.find(letter);
    base = static_cast<WCHAR>(std::towupper(workingFolder[0])) == letter ? workingFolder
           : other != driveFolders.end()             ? other->second
                                                     : std::wstring{letter, L':', L'\\'};
    rest = path.substr(2);
  } else if (path[0] == L'\\') {
    base = RootOf(workingFolder) + L"\\";
    rest = path.substr(1);
  } else {
    base = workingFolder;
  }
  // The base's parts stand as they are: a working folder is taken as the platform keeps it.
  const std::wstring root = RootOf(base);
  std::vector<std::wstring> names;
  for (const std::wstring_view name : PartsOf(base)) names.emplace_back(name);
  const std::vector<std::wstring_view> parts = PartsOf(rest);
  const bool endsInSeparator = !rest.empty() && rest.back() == L'\\';
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const bool last = i + 1 == parts.size() && !endsInSeparator;
    const std::wstring_view name = literally ? parts[i] : NormalisedPart(parts[i], last);
    if (name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    if (!name.empty()) names.emplace_back(name);
  }
  if (!literally && !names.empty()) {
    if (const std::optional<std::wstring> device = DeviceOf(names.back(), devicesWithExtensions)) {
      return std::wstring(DevicePrefix) + *device;
    }
  }
  std::wstring full = root;
  for (const std::wstring& name : names) full += L"\\" + name;
  if (names.empty() || endsInSeparator) full += L'\\';
  return full;
}

FakeFileSystem::Walk FakeFileSystem::Look(const std::wstring& path) const {
  Walk walk;
  if (path.empty() || StartsWith(path, DevicePrefix)) return walk;
  const auto rootEntry = entries_.find(Upper(RootOf(path)));
  if (rootEntry == entries_.end()) return walk;
  const Entry* current = &rootEntry->second;
  const std::wstring plain = WithoutExtendedLength(path);
  const std::vector<std::wstring_view> parts = PartsOf(plain);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::wstring name(parts[i]);
    const Entry* next = nullptr;
    if (current->folder) {
      const auto own = entries_.find(Upper(current->longPath + L"\\" + name));
      if (own != entries_.end()) {
        next = &own->second;
      } else {
        for (const auto& [key, entry] : entries_) {
          if (entry.longPath.size() > current->longPath.size() &&
              SameName(entry.longPath.substr(0, entry.longPath.rfind(L'\\')), current->longPath) &&
              SameName(entry.shortName, name)) {
            next = &entry;
            break;
          }
        }
      }
    }
    if (next == nullptr) {
      walk.lastMissing = current->folder && i + 1 == parts.size();
      return walk;
    }
    walk.entries.push_back(next);
    current = next;
  }
  walk.entries.insert(walk.entries.begin(), &rootEntry->second);
  walk.found = true;
  return walk;
}

std::optional<std::wstring> FakeFileSystem::Find(const std::wstring& path) const {
  return LongPathOf(Look(FullPath(path)));
}

std::optional<std::wstring> FakeFileSystem::FindLiterally(const std::wstring& path) const {
  return LongPathOf(Look(FullPath(path, true)));
}

// The long path of the entry a walk found, a root with its backslash.
std::optional<std::wstring> FakeFileSystem::LongPathOf(const Walk& walk) {
  if (!walk.found) return std::nullopt;
  const std::wstring& found = walk.entries.back()->longPath;
  return walk.entries.size() == 1 ? found + L"\\" : found;
}

bool FakeFileSystem::IsFolder(const std::wstring& longPath) const {
  std::wstring key = Upper(longPath);
  if (key.size() > 1 && key.back() == L'\\') key.pop_back();
  const auto entry = entries_.find(key);
  return entry != entries_.end() && entry->second.folder;
}

// The root as the path has it, then for each part its entry's short name or, for the long form, its
// entry's name where the part is shaped as a short name, and the part as typed otherwise.
std::optional<std::wstring> FakeFileSystem::Form(const std::wstring& path, bool shortForm) const {
  const std::wstring full = FullPath(path);
  const Walk walk = Look(full);
  if (!walk.found) return std::nullopt;
  std::wstring form = full.substr(0, RootLengthOf(full));
  if (!form.empty() && !IsSeparator(form.back())) form += L'\\';
  const std::vector<std::wstring_view> parts = PartsOf(full);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const Entry& entry = *walk.entries[i + 1];
    if (shortForm) {
      form += shortNames ? entry.shortName : NameOf(entry.longPath);
    } else {
      form += ShapedAsShortName(parts[i]) ? NameOf(entry.longPath) : std::wstring(parts[i]);
    }
    form += L'\\';
  }
  if (!parts.empty() && !IsSeparator(full.back())) form.pop_back();
  return form;
}

std::optional<std::wstring> FakeFileSystem::ShortPath(const std::wstring& path) const {
  return Form(path, true);
}

std::optional<std::wstring> FakeFileSystem::LongPath(const std::wstring& path) const {
  return Form(path, false);
}

DWORD FakeFileSystem::Attributes(const std::wstring& path, DWORD& error) const {
  const Walk walk = Look(FullPath(path));
  if (!walk.found) {
    error = walk.lastMissing ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
    return INVALID_FILE_ATTRIBUTES;
  }
  return walk.entries.back()->folder ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

std::optional<std::vector<FakeFileSystem::Listed>> FakeFileSystem::List(const std::wstring& folder,
                                                                        DWORD& error) const {
  const Walk walk = Look(FullPath(folder));
  if (!walk.found || !walk.entries.back()->folder) {
    error = ERROR_PATH_NOT_FOUND;
    return std::nullopt;
  }
  const std::wstring& at = walk.entries.back()->longPath;
  std::vector<Listed> listed;
  if (walk.entries.size() > 1) listed = {{L".", L"", true}, {L"..", L"", true}};
  std::vector<Listed> names;
  for (const auto& [key, entry] : entries_) {
    if (entry.longPath.size() <= at.size() || !SameName(entry.longPath.substr(0, at.size()), at) ||
        entry.longPath[at.size()] != L'\\' ||
        entry.longPath.find(L'\\', at.size() + 1) != std::wstring::npos) {
      continue;
    }
    const std::wstring name = NameOf(entry.longPath);
    const bool own = !shortNames || entry.shortName == name;
    names.push_back({name, own ? L"" : entry.shortName, entry.folder});
  }
  std::sort(names.begin(), names.end(),
            [](const Listed& a, const Listed& b) { return Upper(a.name) < Upper(b.name); });
  listed.insert(listed.end(), names.begin(), names.end());
  return listed;
}

std::wstring FakeFileSystem::ComputedShortName(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  const std::wstring base = name.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
  const bool ascii = std::all_of(name.begin(), name.end(), [](WCHAR c) { return c < 0x80; });
  if (ascii && name.find(L' ') == std::wstring::npos && !base.empty() && base.size() <= 8 &&
      extension.size() <= 3 && base.find(L'.') == std::wstring::npos) {
    return name;
  }
  unsigned hash = 0;
  for (const WCHAR c : name) hash = hash * 31 + static_cast<unsigned>(c);
  std::wstring result;
  for (std::size_t i = 0; i < base.size() && result.size() < 4; ++i) {
    const WCHAR c = base[i];
    result += (c < 0x80 && std::iswalnum(c)) ? static_cast<WCHAR>(std::towupper(c)) : L'_';
  }
  result += L'~';
  for (int i = 0; i < 3; ++i, hash /= 36) {
    result += static_cast<WCHAR>(L"0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ"[hash % 36]);
  }
  if (!extension.empty()) result += L'.' + extension.substr(0, 3);
  return result;
}
