// The whole launch, from the caller's UTF-16 command line to the start of the interpreter, against the
// fake platform over a small file system that the input draws: folders and files whose names code
// page 1252 or 932 lacks, beside their best-fit twins and beside folders that bear the short name
// Windows computes for them; names ending in a dot or a space beside the twins Windows reads in
// their place, devices' names, folders deep enough for paths past MAX_PATH; Tolvane.exe in the
// launcher's folder, in such twins, beside the dropped file and in folders of PATH; the launcher on
// a share, its module path as Windows gives it or as UNC\srv\bin\..., a relative path, with a
// Tolvane.exe planted where that would lead from the file's folder; parameters in every form of a relative or absolute path, in code pages
// 1252, 932 and UTF-8; an interpreter that ends with a loader's status; lookups that fail with an
// error other than "not found" (a folder one may enter but not list). Whenever the launcher starts
// a program, it is a Tolvane.exe in the launcher's own folder or in a folder that PATH names in full,
// and its argument names, from the folder it starts in, the file that the caller's parameter spelled
// from the start folder (or, when none is spelled so, the one Windows reads), never a device, by a
// path an ANSI program can open whenever the file has one; and a report after the start never says
// that it did not start. It refuses a file only when it names a device, when a lookup failed, or
// when no path that an ANSI program can open names the file. The interpreter runs in the file's
// folder whenever the file is there; and no sentence names a short name that the user did not
// type, only long names, as the user knows them.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "launcher/launcher_main.h"
#include "platform/command_line.h"
#include "platform/runtime.h"
#include "platform/text.h"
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

std::wstring FolderOf(const std::wstring& path) { return path.substr(0, path.rfind(L'\\')); }

std::wstring NameOf(const std::wstring& path) { return path.substr(path.rfind(L'\\') + 1); }

// The file a path names from the working folder, or, for one that does not exist, the full path
// it would have.
std::wstring Meaning(const FakeFileSystem& files, const std::wstring& path) {
  return files.Find(path).value_or(L"missing:" + files.FullPath(path));
}

// Names of folders and files, among them what code pages 1252 and 932 lack, the look-alikes their
// best fit makes, and characters that end a parameter once best fit has made them quotes or spaces.
const std::wstring FolderNames[] = {
    L"work", L"sub", L"\u0141ukasz", L"Lukasz", L"\u8868", L"x\u00a5tools", L"x\\tools",
    L"a b", L"a\u2002b", L"a\u3000b", L"\u6771\u4eac", L"dir.", L"dir", L"dir ",
    std::wstring(120, L'd'), L"dir..", L"\u0142UKASZ"};
const std::wstring FileNames[] = {
    L"demo.bas", L"b.bas", L"x\uff02 y.bas", L"x y.bas", L"a\u2002b.bas", L"a b.bas",
    L"\u0141.bas", L"L.bas", L"prog.bas.", L"prog.bas ", L"prog.bas", L"nul.bas", L"aux.bas",
    L"con", L"conin$.bas", std::wstring(20, L'n') + L".bas", L"Case.bas.", L"CASE.BAS.",
    L"\u0142.bas"};
const DWORD ExitStatuses[] = {0, 3, STATUS_DLL_NOT_FOUND, 0xC0000005};
const char* const Lookups[] = {"GetShortPathNameW", "GetLongPathNameW", "GetFileAttributesW",
                               "FindFirstFileW"};
// Errors that say nothing of whether the file is there. ("Not found" for a file that is there would
// be a wrong answer, not a failure.)
const DWORD LookupErrors[] = {ERROR_ACCESS_DENIED, ERROR_BAD_NETPATH};
const std::wstring Share = LR"(\\srv\bin)";
// How a parameter may start before its last name, relative or absolute.
const std::wstring Forms[] = {L"", L".\\", L"./", L"C:", L"..\\", L"\\", L"C:\\", L"C:/"};

// Whether a path that an ANSI program can open names the file: its long or its short path, held
// exactly by the code page, shorter than MAX_PATH bytes, and read back by Windows as that file.
bool OpenableByAnAnsiProgram(Platform& platform, const FakeFileSystem& files,
                             const std::wstring& file) {
  const std::optional<std::wstring> shortForm = files.ShortPath(file);
  for (const std::wstring& form : {file, shortForm.value_or(L"")}) {
    const std::optional<std::string> exact = ExactAnsiOf(platform, form);
    if (!form.empty() && exact && exact->size() < MAX_PATH && files.Find(form) == file) return true;
  }
  return false;
}

std::wstring FolderName(Choices& choices) {
  const std::wstring& name = FolderNames[choices.Pick(std::size(FolderNames))];
  // Or a folder that bears another's short name as its own long one.
  return choices.Pick(4) == 0 ? FakeFileSystem::ComputedShortName(name) : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Choices choices(data, size);
  FakePlatform platform;
  platform.recordingCalls = false;  // nothing here reads them
  // Standard output is a pipe, as for a caller that keeps a log: the lines go out in one write.
  platform.standardOutputType = FILE_TYPE_PIPE;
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
  FakeFileSystem& files = platform.files;
  files.Remove(LR"(C:\bin)");
  std::vector<std::wstring> folders = {L"C:\\start"};
  std::vector<std::wstring> added = folders;  // every folder and file, for their short names
  for (std::size_t count = 1 + choices.Pick(5); count > 0; --count) {
    std::wstring folder = L"C:\\" + FolderName(choices);
    if (choices.Flip()) folder += L"\\" + FolderName(choices);
    files.AddFolder(folder);
    folders.push_back(folder);
    // The folder and every folder above it: a name may hold a backslash, two folders deep.
    for (std::size_t end = folder.find(L'\\', 3); end != std::wstring::npos;
         end = folder.find(L'\\', end + 1)) {
      added.push_back(folder.substr(0, end));
    }
    added.push_back(folder);
    for (std::size_t count = choices.Pick(3); count > 0; --count) {
      added.push_back(folder + L"\\" + FileNames[choices.Pick(std::size(FileNames))]);
      files.AddFile(added.back());
    }
    if (choices.Pick(3) == 0) files.AddFile(folder + L"\\Tolvane.exe");
  }
  // The launcher in one of the folders, or on a share, by its path or by a relative UNC\srv\bin\,
  // which is never to be searched from the working folder.
  const bool onShare = choices.Pick(4) == 0;
  const std::wstring launcherFolder = onShare ? Share : folders[choices.Pick(folders.size())];
  files.AddFile(launcherFolder + L"\\TolvaneLauncher.exe");
  platform.moduleFileName = (onShare && choices.Flip() ? LR"(UNC\srv\bin)" : launcherFolder) +
                            std::wstring(L"\\TolvaneLauncher.exe");
  if (onShare) {
    if (choices.Flip()) files.AddFile(Share + L"\\Tolvane.exe");
    for (const std::wstring& folder : folders) {
      if (choices.Flip()) files.AddFile(folder + LR"(\UNC\srv\bin\Tolvane.exe)");
    }
  }
  platform.childExitCode = ExitStatuses[choices.Pick(std::size(ExitStatuses))];
  std::vector<std::wstring> pathFolders;
  std::wstring pathVariable;
  for (std::size_t count = choices.Pick(3); count > 0; --count) {
    const std::wstring entry = choices.Pick(4) == 0 ? L"." : folders[choices.Pick(folders.size())];
    pathVariable += (pathVariable.empty() ? L"" : L";") + entry;
    if (entry != L".") pathFolders.push_back(entry);
  }
  if (!pathVariable.empty()) platform.environment[L"PATH"] = pathVariable;
  files.workingFolder = folders[choices.Pick(folders.size())];

  // The parameter: a form, perhaps a folder, and a file name.
  std::wstring parameter = Forms[choices.Pick(std::size(Forms))];
  if (choices.Flip()) parameter += FolderName(choices) + (choices.Flip() ? L"\\" : L"/");
  parameter += FileNames[choices.Pick(std::size(FileNames))];
  // The shell quotes a path with a space in it, and only then.
  const bool quoted = parameter.find(L' ') != std::wstring::npos;
  platform.callersCommandLine =
      L"TolvaneLauncher.exe " + (quoted ? L"\"" + parameter + L"\"" : parameter);
  // Now and then a lookup fails, and with an error other than "not found" it says nothing of
  // whether the file is there. Drawn late, so that inputs that end before it fail none.
  if (choices.Pick(4) == 3) {
    platform.failingLookups[Lookups[choices.Pick(std::size(Lookups))]] =
        LookupErrors[choices.Pick(std::size(LookupErrors))];
  }
  const bool lookupFailed = !platform.failingLookups.empty();
  // Windows 11 reads fewer names as devices, and a drive may keep no short names: a file called
  // con may then be one that the interpreter, given its name alone, would open as the keyboard.
  files.windows11 = choices.Flip();
  files.shortNames = !choices.Flip();
  // The file spelled, dots and spaces and all, or the one Windows reads when none is spelled so.
  const std::wstring meant =
      files.FindLiterally(parameter).value_or(Meaning(files, parameter));
  const bool device = files.FullPath(parameter).rfind(LR"(\\.\)", 0) == 0;
  // A launch changes nothing of the file system but its working folder.
  const std::wstring startFolder = files.workingFolder;
  const bool fileThere = files.Find(parameter).has_value();

  RunWithRuntime(platform, LauncherMain);
  files.workingFolder = startFolder;
  // The words name no short name that differs from every long name and that the user did not type.
  for (const std::wstring& path : added) {
    const std::optional<std::wstring> shortForm = files.ShortPath(path);
    const std::optional<std::wstring> longForm = files.Find(path);
    if (!shortForm || !longForm) continue;
    const std::wstring shortName = NameOf(*shortForm);
    const bool ownName = std::any_of(added.begin(), added.end(), [&](const std::wstring& other) {
      return FakeFileSystem::SameName(NameOf(other), shortName);
    });
    if (ownName || parameter.find(shortName) != std::wstring::npos) continue;
    const std::optional<std::string> bytes = ExactAnsiOf(platform, L"\\" + shortName);
    if (bytes && platform.standardError.find(*bytes) != std::string::npos) std::abort();
  }
  // A refusal of the file is right only for a device, after a failed lookup, or where no path that
  // an ANSI program can open names the file.
  if (platform.standardError.rfind("Cannot run", 0) == 0 && !device && !lookupFailed &&
      OpenableByAnAnsiProgram(platform, files, meant)) {
    std::abort();
  }
  if (platform.children.empty()) return 0;
  if (platform.children.size() != 1 || device) std::abort();
  const FakePlatform::Child& child = platform.children.front();

  // The program started is a Tolvane.exe of the launcher's folder or of a folder PATH names, each
  // read as the folder of a file, where a trailing space of its name stays.
  std::set<std::wstring> allowed;
  for (const std::wstring& folder : pathFolders) {
    allowed.insert(files.Find(folder + L"\\").value_or(L""));
  }
  allowed.insert(files.Find(launcherFolder + L"\\").value_or(L""));
  for (std::wstring folder : std::set<std::wstring>(allowed)) {
    if (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    allowed.insert(folder);
  }
  if (NameOf(child.file) != L"Tolvane.exe" || allowed.count(FolderOf(child.file)) == 0) std::abort();
  // It is given the file the caller named, never another, as read from the folder it starts in...
  const std::vector<std::wstring> arguments = CommandParameters(platform.Decode(child.commandLine));
  if (arguments.size() != 1) std::abort();
  const std::optional<std::wstring> shortForm = files.ShortPath(meant);
  files.workingFolder = child.workingFolder;
  if (Meaning(files, arguments.front()) != meant) std::abort();
  // It runs in the file's folder, whenever the file is there.
  if (!lookupFailed && fileThere &&
      files.FindLiterally(child.workingFolder) != files.FindLiterally(FolderOf(meant))) {
    std::abort();
  }
  // ...by a path that an ANSI program can open, when the file has one.
  if (files.FullPath(arguments.front()).size() >= MAX_PATH && shortForm &&
      shortForm->size() < MAX_PATH) {
    std::abort();
  }
  // It was started: a report of its end never says that it was not.
  if (platform.standardError.rfind("Cannot start", 0) == 0) std::abort();
  return 0;
}
