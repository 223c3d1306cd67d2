// The whole launch, from the caller's UTF-16 command line to the start of the interpreter, against the
// fake platform over a small file system that the input draws: folders and files whose names code
// page 1252 or 932 lacks, beside their best-fit twins and beside folders that bear the short name
// Windows computes for them; Tolvane.exe in the launcher's folder, in such twins, beside the dropped
// file and in folders of PATH; parameters in every form of a relative or absolute path, in code
// pages 1252, 932 and UTF-8. Whenever the launcher starts a program, it is a Tolvane.exe in the
// launcher's own folder or in a folder that PATH names in full, and its argument names, from the
// folder it starts in, the file that the caller's parameter named from the start folder.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cwctype>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "launcher/launcher_main.h"
#include "platform/command_line.h"
#include "platform/runtime.h"
#include "tests/unit/fake_platform.h"

namespace {

// The input, read a choice at a time; zeros once it has run out.
class Choices {
 public:
  Choices(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  std::size_t Pick(std::size_t count) { return at_ < size_ ? data_[at_++] % count : 0; }
  bool Flip() { return Pick(2) == 1; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t at_ = 0;
};

bool IsAscii(const std::wstring& text) {
  for (const WCHAR c : text) {
    if (c >= 0x80) return false;
  }
  return true;
}

// The short name that Wine computes from a long one, ignoring what else the folder holds: the name
// itself when it is a plain 8.3 name, otherwise up to four of its characters and a hash.
std::wstring ShortNameOf(const std::wstring& name) {
  const std::size_t dot = name.rfind(L'.');
  const std::wstring base = name.substr(0, dot);
  const std::wstring extension = dot == std::wstring::npos ? L"" : name.substr(dot + 1);
  if (IsAscii(name) && name.find(L' ') == std::wstring::npos && base.size() <= 8 &&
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

std::vector<std::wstring> NamesOf(const std::wstring& full) {  // after the drive
  std::vector<std::wstring> names;
  for (std::size_t at = 3; at <= full.size();) {
    const std::size_t end = std::min(full.find(L'\\', at), full.size());
    if (end > at) names.push_back(full.substr(at, end - at));
    at = end + 1;
  }
  return names;
}

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// The fake platform over a file system of drive C:, whose entries are long paths. A path names an
// entry name by name: a name is the entry of that long name, or else the one whose short name it
// is, as Windows looks them up.
class FileSystemPlatform : public FakePlatform {
 public:
  std::map<std::wstring, bool> entries;  // long path: is a folder

  void Add(const std::wstring& path, bool folder) {
    for (std::wstring parent = FolderOf(path); parent.size() > 2; parent = FolderOf(parent)) {
      entries[parent] = true;
    }
    entries[path] = folder;
  }

  // The long path of the entry that path names from the working folder, or empty when none.
  std::wstring Resolve(const std::wstring& path) const {
    std::wstring current = L"C:";
    const std::wstring full = FullPathFromWorkingFolder(path);
    if (full.rfind(L"C:\\", 0) != 0) return {};
    for (const std::wstring& name : NamesOf(full)) {
      std::wstring found;
      if (entries.count(current + L"\\" + name) != 0) {
        found = current + L"\\" + name;
      } else {
        for (const auto& [entry, folder] : entries) {
          if (FolderOf(entry) == current && ShortNameOf(NameOf(entry)) == name) found = entry;
        }
      }
      if (found.empty()) return {};
      current = found;
    }
    return current == L"C:" ? L"C:\\" : current;
  }

  // The path textually, from the working folder: for what does not exist, the name it would have.
  std::wstring Meaning(const std::wstring& path) const {
    const std::wstring resolved = Resolve(path);
    return resolved.empty() ? L"missing:" + FullPathFromWorkingFolder(path) : resolved;
  }

  bool IsFile(const std::wstring& path) const {
    const auto entry = entries.find(Resolve(path));
    return entry != entries.end() && !entry->second;
  }

  std::wstring startedProgram;  // what CreateProcessA was given, as meant from its working folder
  std::wstring startedArgument;

  DWORD GetShortPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) override {
    Record("GetShortPathNameW");
    const std::wstring resolved = Resolve(path);
    if (resolved.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    std::wstring shortForm = L"C:";
    for (const std::wstring& name : NamesOf(resolved)) shortForm += L"\\" + ShortNameOf(name);
    return Answer(shortForm, buffer, size);
  }
  DWORD GetLongPathNameW(LPCWSTR path, LPWSTR buffer, DWORD size) override {
    Record("GetLongPathNameW");
    const std::wstring resolved = Resolve(path);
    if (resolved.empty()) return Fail(ERROR_FILE_NOT_FOUND);
    return Answer(resolved, buffer, size);
  }
  DWORD GetFileAttributesA(LPCSTR path) override {
    Record("GetFileAttributesA");
    const auto entry = entries.find(Resolve(Decode(path)));
    if (entry == entries.end()) {
      Fail(ERROR_FILE_NOT_FOUND);
      return INVALID_FILE_ATTRIBUTES;
    }
    return entry->second ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
  }
  BOOL SetCurrentDirectoryA(LPCSTR folder) override {
    Record("SetCurrentDirectoryA");
    const std::wstring wide = Decode(folder);
    const auto entry = entries.find(Resolve(wide));
    if (entry == entries.end() || !entry->second) return Fail(ERROR_FILE_NOT_FOUND);
    workingFolder = FullPathFromWorkingFolder(wide);
    if (workingFolder.size() > 3 && workingFolder.back() == L'\\') workingFolder.pop_back();
    return TRUE;
  }
  BOOL CreateProcessA(LPCSTR application, LPSTR commandLine, SECURITY_ATTRIBUTES* processAttributes,
                      SECURITY_ATTRIBUTES* threadAttributes, BOOL inheritHandles,
                      DWORD creationFlags, void* environment, LPCSTR currentFolder,
                      STARTUPINFOA* startupInfo, PROCESS_INFORMATION* processInfo) override {
    startedProgram = Resolve(Decode(application));
    const std::vector<std::wstring> arguments = CommandParameters(std::wstring(Decode(commandLine)));
    if (arguments.size() != 1) std::abort();
    startedArgument = Meaning(arguments.front());
    return FakePlatform::CreateProcessA(application, commandLine, processAttributes,
                                        threadAttributes, inheritHandles, creationFlags,
                                        environment, currentFolder, startupInfo, processInfo);
  }
};

// Names of folders and files, among them what code pages 1252 and 932 lack, the look-alikes their
// best fit makes, and characters that end a parameter once best fit has made them quotes or spaces.
const std::wstring FolderNames[] = {
    L"work", L"sub", L"\u0141ukasz", L"Lukasz", L"\u8868", L"x\u00a5tools", L"x\\tools",
    L"a b", L"a\u2002b", L"a\u3000b", L"\u6771\u4eac"};
const std::wstring FileNames[] = {
    L"demo.bas", L"b.bas", L"x\uff02 y.bas", L"x y.bas", L"a\u2002b.bas", L"a b.bas",
    L"\u0141.bas", L"L.bas"};
// How a parameter may start before its last name, relative or absolute.
const std::wstring Forms[] = {L"", L".\\", L"./", L"C:", L"..\\", L"\\", L"C:\\", L"C:/"};

std::wstring FolderName(Choices& choices) {
  const std::wstring& name = FolderNames[choices.Pick(std::size(FolderNames))];
  // Or a folder that bears another's short name as its own long one.
  return choices.Pick(4) == 0 ? ShortNameOf(name) : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(data, size);
  FileSystemPlatform platform;
  switch (choices.Pick(3)) {
    case 0:
      platform.codePage = 1252;
      break;
    case 1:
      platform.codePage = 932;
      platform.leadByteRanges = {{0x81, 0x9F}, {0xE0, 0xFC}};
      platform.characters = {{L'\u8868', "\x95\x5C"}, {L'\u3000', "\x81\x40"},
                             {L'\uff02', "\xfa\x57"}, {L'\u6771', "\x93\x8c"},
                             {L'\u4eac', "\x8b\x9e"}};
      platform.bestFit = {{L'\u0141', "L"}, {L'\u00a5', "\\"}, {L'\u2002', " "}};
      break;
    default:
      platform.codePage = CP_UTF8;
  }
  if (platform.codePage == 1252) {
    platform.bestFit.insert({{L'\u2002', " "}, {L'\u3000', " "}, {L'\u00a5', "\xa5"}});
  }

  // The file system: a few folders, each with some files in it, one or two deep.
  std::vector<std::wstring> folders = {L"C:\\start"};
  platform.Add(L"C:\\start", true);
  for (std::size_t count = 1 + choices.Pick(5); count > 0; --count) {
    std::wstring folder = L"C:\\" + FolderName(choices);
    if (choices.Flip()) folder += L"\\" + FolderName(choices);
    platform.Add(folder, true);
    folders.push_back(folder);
    for (std::size_t files = choices.Pick(3); files > 0; --files) {
      platform.Add(folder + L"\\" + FileNames[choices.Pick(std::size(FileNames))], false);
    }
    if (choices.Pick(3) == 0) platform.Add(folder + L"\\Tolvane.exe", false);
  }
  const std::wstring launcherFolder = folders[choices.Pick(folders.size())];
  platform.moduleFileName = launcherFolder + L"\\TolvaneLauncher.exe";
  platform.Add(platform.moduleFileName, false);
  std::vector<std::wstring> pathFolders;
  std::wstring pathVariable;
  for (std::size_t count = choices.Pick(3); count > 0; --count) {
    const std::wstring entry = choices.Pick(4) == 0 ? L"." : folders[choices.Pick(folders.size())];
    pathVariable += (pathVariable.empty() ? L"" : L";") + entry;
    if (entry != L".") pathFolders.push_back(entry);
  }
  if (!pathVariable.empty()) platform.environment[L"PATH"] = pathVariable;
  platform.workingFolder = folders[choices.Pick(folders.size())];

  // The parameter: a form, perhaps a folder, and a file name.
  std::wstring parameter = Forms[choices.Pick(std::size(Forms))];
  if (choices.Flip()) parameter += FolderName(choices) + (choices.Flip() ? L"\\" : L"/");
  parameter += FileNames[choices.Pick(std::size(FileNames))];
  // The shell quotes a path with a space in it, and only then.
  const bool quoted = parameter.find(L' ') != std::wstring::npos;
  platform.callersCommandLine =
      L"TolvaneLauncher.exe " + (quoted ? L"\"" + parameter + L"\"" : parameter);
  const std::wstring meant = platform.Meaning(parameter);

  RunWithRuntime(platform, LauncherMain);
  if (platform.CallsTo({"CreateProcessA"}).empty()) return 0;

  // The program started is a Tolvane.exe of the launcher's folder or of a folder PATH names.
  if (platform.startedProgram.empty() || NameOf(platform.startedProgram) != L"Tolvane.exe" ||
      !platform.IsFile(platform.startedProgram)) {
    std::abort();
  }
  std::set<std::wstring> allowed = {platform.Resolve(launcherFolder)};
  for (const std::wstring& folder : pathFolders) allowed.insert(platform.Resolve(folder));
  if (allowed.count(FolderOf(platform.startedProgram)) == 0) std::abort();
  // It is given the file the caller named, never another.
  if (platform.startedArgument != meant) std::abort();
  return 0;
}
