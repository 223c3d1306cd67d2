#include "tests/unit/fake_file_system.h"

#include <algorithm>
#include <cwctype>
#include <vector>

namespace {

const std::wstring Unrewritten = LR"(\\?\)";
const std::wstring DevicePrefix = LR"(\\.\)";

bool StartsWith(const std::wstring& text, const std::wstring& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::wstring Lower(std::wstring text) {
  for (WCHAR& c : text) c = static_cast<WCHAR>(std::towlower(c));
  return text;
}

// The drive (C:) or share (\\server\share) that an absolute path starts with.
std::wstring RootOf(const std::wstring& path) {
  if (!StartsWith(path, LR"(\\)")) return path.substr(0, 2);
  const std::size_t server = path.find(L'\\', 2);
  if (server == std::wstring::npos) return path;
  return path.substr(0, std::min(path.find(L'\\', server + 1), path.size()));
}

std::vector<std::wstring> NamesOf(const std::wstring& path) {
  std::vector<std::wstring> names;
  for (std::size_t at = 0; at <= path.size();) {
    const std::size_t end = std::min(path.find(L'\\', at), path.size());
    if (end > at) names.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

// The device that a name stands for, when it is one: its part before the first dot, trailing
// spaces dropped, is the name of a device.
std::optional<std::wstring> DeviceOf(const std::wstring& name, bool withExtensions) {
  static const std::wstring devices[] = {
      L"con",  L"prn",  L"aux",  L"nul",  L"com1", L"com2", L"com3", L"com4",  L"com5",   L"com6",
      L"com7", L"com8", L"com9", L"lpt1", L"lpt2", L"lpt3", L"lpt4", L"lpt5",  L"lpt6",   L"lpt7",
      L"lpt8", L"lpt9", L"conin$", L"conout$"};
  const std::size_t dot = name.find(L'.');
  if (dot != std::wstring::npos && !withExtensions) return std::nullopt;
  std::wstring base = name.substr(0, dot);
  while (!base.empty() && base.back() == L' ') base.pop_back();
  for (const std::wstring& device : devices) {
    if (Lower(base) == device) return base;
  }
  return std::nullopt;
}

// An absolute path without its \\?\, in the form of the rest: \\?\UNC\server\share as \\server\share.
std::wstring WithoutUnrewritten(const std::wstring& path) {
  if (!StartsWith(path, Unrewritten)) return path;
  const std::wstring rest = path.substr(Unrewritten.size());
  return StartsWith(rest, LR"(UNC\)") ? L"\\" + rest.substr(3) : rest;
}

std::wstring WithUnrewritten(const std::wstring& path) {
  return StartsWith(path, LR"(\\)") ? Unrewritten + L"UNC" + path.substr(1) : Unrewritten + path;
}

}  // namespace

FakeFileSystem::FakeFileSystem() {
  AddFolder(workingFolder);
  AddFile(LR"(C:\bin\TolvaneLauncher.exe)");
  AddFile(LR"(C:\bin\Tolvane.exe)");
}

void FakeFileSystem::AddFolder(const std::wstring& path, const std::wstring& shortName) {
  Add(path, shortName, true);
}

void FakeFileSystem::AddFile(const std::wstring& path, const std::wstring& shortName) {
  Add(path, shortName, false);
}

void FakeFileSystem::Add(const std::wstring& path, const std::wstring& shortName, bool folder) {
  const std::wstring root = RootOf(path);
  entries_.insert({Lower(root), Entry{root, root, true}});
  std::wstring at = root;
  const std::vector<std::wstring> names = NamesOf(path.substr(root.size()));
  for (std::size_t i = 0; i < names.size(); ++i) {
    at += L"\\" + names[i];
    const bool last = i + 1 == names.size();
    const std::wstring own = last && !shortName.empty() ? shortName : ComputedShortName(names[i]);
    Entry& entry = entries_[Lower(at)];
    if (entry.longPath.empty() || last) entry = Entry{at, own, !last || folder};
  }
}

void FakeFileSystem::Remove(const std::wstring& path) {
  const std::optional<std::wstring> found = Find(path);
  if (!found) return;
  const std::wstring key = Lower(*found);
  for (auto entry = entries_.begin(); entry != entries_.end();) {
    const bool below = entry->first == key || StartsWith(entry->first, key + L"\\");
    entry = below ? entries_.erase(entry) : std::next(entry);
  }
}

std::wstring FakeFileSystem::FullPath(const std::wstring& given, bool literally) const {
  if (given.empty() || StartsWith(given, Unrewritten)) return given;
  std::wstring path = given;
  std::replace(path.begin(), path.end(), L'/', L'\\');
  if (StartsWith(path, DevicePrefix)) return path;
  std::wstring base;  // the folder that the rest of the path starts from
  std::wstring rest = path;
  const bool drive = path.size() >= 2 && path[1] == L':';
  if (StartsWith(path, LR"(\\)")) {
    base = RootOf(path);
    rest = path.substr(base.size());
  } else if (drive && path.size() >= 3 && path[2] == L'\\') {
    base = path.substr(0, 2);
    rest = path.substr(3);
  } else if (drive) {
    const WCHAR letter = static_cast<WCHAR>(std::towupper(path[0]));
    const auto other = driveFolders.find(letter);
    base = static_cast<WCHAR>(std::towupper(workingFolder[0])) == letter ? workingFolder
           : other != driveFolders.end()             ? other->second
                                                     : std::wstring{letter, L':'};
    rest = path.substr(2);
  } else if (path[0] == L'\\') {
    base = RootOf(workingFolder);
    rest = path.substr(1);
  } else {
    base = workingFolder;
  }
  // The base's names stand as they are: a working folder is taken as the platform keeps it.
  const std::wstring root = RootOf(base);
  std::vector<std::wstring> names = NamesOf(base.substr(root.size()));
  for (std::wstring name : NamesOf(rest)) {
    if (name == L".") continue;
    if (name == L"..") {
      if (!names.empty()) names.pop_back();
      continue;
    }
    while (!literally && !name.empty() && (name.back() == L'.' || name.back() == L' ')) {
      name.pop_back();
    }
    if (!name.empty()) names.push_back(name);
  }
  if (!literally && !names.empty()) {
    if (const std::optional<std::wstring> device = DeviceOf(names.back(), devicesWithExtensions)) {
      return DevicePrefix + *device;
    }
  }
  std::wstring full = root;
  for (const std::wstring& name : names) full += L"\\" + name;
  if (names.empty() || (!rest.empty() && rest.back() == L'\\')) full += L'\\';
  return full;
}

std::optional<std::wstring> FakeFileSystem::Look(const std::wstring& path) const {
  if (path.empty() || StartsWith(path, DevicePrefix)) return std::nullopt;
  const std::wstring full = WithoutUnrewritten(path);
  const std::wstring root = RootOf(full);
  const auto rootEntry = entries_.find(Lower(root));
  if (rootEntry == entries_.end()) return std::nullopt;
  std::wstring current = rootEntry->second.longPath;
  for (const std::wstring& name : NamesOf(full.substr(root.size()))) {
    const auto own = entries_.find(Lower(current + L"\\" + name));
    if (own != entries_.end()) {
      current = own->second.longPath;
      continue;
    }
    const auto bearer = std::find_if(entries_.begin(), entries_.end(), [&](const auto& entry) {
      const std::wstring& longPath = entry.second.longPath;
      return Lower(longPath.substr(0, longPath.rfind(L'\\'))) == Lower(current) &&
             Lower(entry.second.shortName) == Lower(name);
    });
    if (bearer == entries_.end()) return std::nullopt;
    current = bearer->second.longPath;
  }
  return current == root ? current + L"\\" : current;
}

std::optional<std::wstring> FakeFileSystem::Find(const std::wstring& path) const {
  return Look(FullPath(path));
}

std::optional<std::wstring> FakeFileSystem::FindLiterally(const std::wstring& path) const {
  return Look(FullPath(path, true));
}

bool FakeFileSystem::IsFolder(const std::wstring& longPath) const {
  std::wstring key = Lower(longPath);
  if (key.size() > 1 && key.back() == L'\\') key.pop_back();
  const auto entry = entries_.find(key);
  return entry != entries_.end() && entry->second.folder;
}

std::optional<std::wstring> FakeFileSystem::Form(const std::wstring& path, bool shortForm) const {
  const std::optional<std::wstring> found = Find(path);
  if (!found) return std::nullopt;
  std::wstring form = *found;
  if (shortForm && shortNames) {
    const std::wstring root = RootOf(*found);
    std::wstring at = root;
    form = root;
    for (const std::wstring& name : NamesOf(found->substr(root.size()))) {
      at += L"\\" + name;
      form += L"\\" + entries_.at(Lower(at)).shortName;
    }
    if (form == root) form += L'\\';
  }
  // The form keeps the trailing backslash it was asked with.
  if (form.back() != L'\\' && !path.empty() && (path.back() == L'\\' || path.back() == L'/')) {
    form += L'\\';
  }
  return StartsWith(path, Unrewritten) ? WithUnrewritten(form) : form;
}

std::optional<std::wstring> FakeFileSystem::ShortPath(const std::wstring& path) const {
  return Form(path, true);
}

std::optional<std::wstring> FakeFileSystem::LongPath(const std::wstring& path) const {
  return Form(path, false);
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
