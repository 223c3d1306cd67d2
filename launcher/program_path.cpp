#include "launcher/program_path.h"

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "launcher/fixed_names.h"
#include "launcher/paths.h"
#include "launcher/trace.h"
#include "platform/command_line.h"
#include "platform/error_report.h"
#include "platform/path_syntax.h"
#include "platform/text.h"

namespace {

// Where the first part of path that GetFullPathNameW rewrites begins (a last part ending in a dot
// or a space, a part before a separator ending in a dot), or npos. A drive is no part.
std::size_t FirstRewrittenPart(std::wstring_view path) {
  std::size_t start = RootLengthOf(path);
  if (start == 0 && path.size() >= 2 && path[1] == L':') start = 2;
  for (std::size_t at = start; at <= path.size(); ++at) {
    if (at < path.size() && !IsSeparator(path[at])) continue;
    const std::wstring_view part = path.substr(start, at - start);
    if (NormalisedPart(part, at == path.size()) != part) return start;
    start = at + 1;
  }
  return std::wstring_view::npos;
}

// The entry that a name stands for in its folder's listing, as the file system reads it: its long
// name or, failing that, its short name.
struct NamedEntry {
  bool folder;
  std::wstring name;       // its true name, which folder names below it go by
  std::wstring shortName;  // its own name when it has no other
  bool shortNameBorne;     // another entry bears that short name as its long name
};

// The entry called name in a folder's listing; none when the listing holds none.
std::optional<NamedEntry> EntryOf(Platform& platform, const std::vector<ListedEntry>& entries,
                                  const std::wstring& name) {
  const ListedEntry* named = nullptr;
  for (const ListedEntry& entry : entries) {
    if (SameName(platform, entry.name, name)) {
      named = &entry;
      break;
    }
    if (SameName(platform, entry.shortName, name)) named = &entry;
  }
  if (named == nullptr) return std::nullopt;
  NamedEntry entry{named->folder, named->name,
                   named->shortName.empty() ? named->name : named->shortName, false};
  for (const ListedEntry& other : entries) {
    entry.shortNameBorne = entry.shortNameBorne ||
                           (other.name != entry.name &&
                            SameName(platform, other.name, entry.shortName));
  }
  return entry;
}

// The absolute path that name spells, with its parts as they are: the full path of what comes
// before its first part that Windows rewrites, then the parts as typed; full itself when Windows
// rewrites none. None when the full path of what comes before cannot be had. "" and "C:" name a
// working folder only as "." and "C:.".
std::optional<std::wstring> SpelledPathOf(Platform& platform, const std::wstring& name,
                                          const std::wstring& full) {
  const std::size_t rewritten = FirstRewrittenPart(name);
  if (rewritten == std::wstring::npos) return full;
  std::wstring before = name.substr(0, rewritten);
  if (before.empty() || before.back() == L':') before += L'.';
  const std::wstring base = PlatformFullPathOf(platform, before);
  if (base.empty()) return std::nullopt;
  return JoinedLiterally(base, std::wstring_view(name).substr(rewritten));
}

// What Windows reads when it is given spelled, where that is another path; none when it reads
// spelled as it stands (a .. after a rewritten part can undo the rewriting).
std::optional<std::wstring> RewrittenPathOf(Platform& platform, const std::wstring& spelled) {
  if (FirstRewrittenPart(spelled) == std::wstring::npos) return std::nullopt;
  std::wstring read = PlatformFullPathOf(platform, spelled);
  if (read == spelled) return std::nullopt;
  return read;
}

// What the exact lookup of the file spelled answers, of its extended-length path, which the
// platform takes as it stands: there; missing (no file is, or can be, so called); or the platform
// cannot tell, for the error.
struct ExactLookup {
  enum class Answer { There, Missing, CannotTell } answer;
  DWORD error = ERROR_SUCCESS;
};

ExactLookup ExactLookupOf(Platform& platform, const std::wstring& spelled) {
  if (platform.GetFileAttributesW(ExtendedLengthPathOf(spelled).c_str()) !=
      INVALID_FILE_ATTRIBUTES) {
    return {ExactLookup::Answer::There};
  }
  const DWORD error = platform.GetLastError();
  if (CannotBeThere(error)) return {ExactLookup::Answer::Missing};
  return {ExactLookup::Answer::CannotTell, error};
}

// The short form of a file that is there, which names it alone and which the code page holds.
struct ShortForm {
  std::wstring path;
};

// A part of the path that its folder's listing does not hold: the platform found the name by another
// spelling than any the listing holds, which is the file it reads.
struct NotListed {};

// The short form of spelled, a file that is there, from the listings of its folders, since a short
// name that another entry bears as its long name names that entry (_UKA~INY unpacked from an
// archive beside Łukasz); or why it has none that names it alone.
std::variant<ShortForm, NotListed, Refusal> ShortFormFromListingsOf(Platform& platform,
                                                                   const std::wstring& name,
                                                                   const std::wstring& spelled) {
  const std::size_t root = RootLengthOf(spelled);
  std::wstring folder = spelled.substr(0, root);
  std::wstring shortForm = folder;
  const std::vector<std::wstring_view> parts = PartsOf(spelled);
  for (std::size_t i = 0; i < parts.size(); ++i) {
    const std::wstring part(parts[i]);
    const auto listing = ListingOf(platform, folder);
    if (const ListingFailed* failed = std::get_if<ListingFailed>(&listing)) {
      return Refusal{Reason::LookupFailed, ShownPath::AsTyped(name), WindowsError{failed->error}};
    }
    const std::optional<NamedEntry> found =
        EntryOf(platform, *std::get_if<std::vector<ListedEntry>>(&listing), part);
    const bool last = i + 1 == parts.size();
    if (!found || (!last && !found->folder)) return NotListed{};
    const NamedEntry& entry = *found;
    // A volume without short names lists none, and the name itself would be rewritten again.
    if (entry.shortNameBorne || NormalisedPart(entry.shortName, last) != entry.shortName) {
      return Refusal{Reason::DroppedDotOrSpace, ShownPath::AsTyped(name)};
    }
    folder += entry.name + L'\\';
    shortForm += entry.shortName + L'\\';
  }
  if (!IsSeparator(spelled.back())) shortForm.pop_back();
  if (!ExactAnsiLengthOf(platform, shortForm)) {
    return Refusal{Reason::DroppedDotOrSpace, ShownPath::AsTyped(name)};
  }
  Trace(platform, {L"a file called exactly ", spelled, L" is there: given by its short form ",
                   shortForm, L", from its folders' listings, which names it alone"});
  return ShortForm{std::move(shortForm)};
}

// The name stands for the file that Windows reads, and is given as it is; fullPath is the path that
// the file calls open for it.
struct AsTyped {
  std::wstring fullPath;
};

// What Windows makes of a name whose parts, or the working folder's parts that its full path keeps,
// it rewrites: as typed when it reads the file spelled after all, or when no file is spelled so and
// it reads the name as the file it does read (demo.bas. typed for demo.bas); otherwise the short
// form that names the file spelled alone, or why there is none.
using Rewriting = std::variant<AsTyped, ShortForm, Refusal>;

Rewriting RewritingOf(Platform& platform, const std::wstring& name, const std::wstring& full) {
  const Refusal dropped{Reason::DroppedDotOrSpace, ShownPath::AsTyped(name)};
  const std::optional<std::wstring> spelled = SpelledPathOf(platform, name, full);
  if (!spelled) return dropped;
  const std::optional<std::wstring> read = RewrittenPathOf(platform, *spelled);
  if (!read) return AsTyped{full};
  Trace(platform, {L"Windows would open ", *read, L" for ", *spelled,
                   L", since it drops a dot or a space at the end of a name: looking for a file "
                   L"called exactly ", *spelled});
  // Only a file of the name's own spelling can be missing harmlessly; below a folder whose own
  // name Windows rewrites, which the full path keeps, it would be a file of its twin.
  const auto missing = [&]() -> Rewriting {
    const bool readAsSpelled = FirstRewrittenPart(full) == std::wstring::npos;
    Trace(platform, {L"no file is called exactly ", *spelled, L": ",
                     readAsSpelled ? L"the name stands for " : L"Windows would open ", *read,
                     readAsSpelled ? L", which Windows opens"
                                   : L", in a folder whose name it reads otherwise"});
    if (readAsSpelled) return AsTyped{full};
    return dropped;
  };
  const ExactLookup lookup = ExactLookupOf(platform, *spelled);
  switch (lookup.answer) {
    case ExactLookup::Answer::CannotTell:
      return Refusal{Reason::LookupFailed, ShownPath::AsTyped(name), WindowsError{lookup.error}};
    case ExactLookup::Answer::Missing: return missing();
    case ExactLookup::Answer::There: break;
  }
  std::variant<ShortForm, NotListed, Refusal> listed =
      ShortFormFromListingsOf(platform, name, *spelled);
  if (std::holds_alternative<NotListed>(listed)) return missing();
  if (Refusal* refusal = std::get_if<Refusal>(&listed)) {
    // The file calls take an extended-length name as it stands (GetFullPathNameW alone rewrites
    // it): one that spells the file exactly names it alone, as it came, where no short form does
    // (a drive that keeps no short names).
    if (*spelled == name && StartsWith(name, ExtendedLengthPrefix)) {
      Trace(platform, {L"no short form names it alone: the extended-length name, which the file "
                       L"calls take as it stands, is given as it came"});
      return AsTyped{name};
    }
    return std::move(*refusal);
  }
  return std::move(std::get<ShortForm>(listed));
}

// A file whose path neither the code page nor a short form can name, at the path full (a drive that
// keeps no short names, or a file or folder without one): when the code page holds the file's own
// name, the interpreter is given that name, from its folder, which the launcher enters by its
// characters; otherwise nothing can name it to the interpreter.
Found<ProgramPath> ThroughItsFolder(Platform& platform, const std::wstring& name,
                                    const std::wstring& full) {
  const ShownPath shown = ShownPath::AsTyped(name);
  const std::size_t cut = full.rfind(L'\\') + 1;
  std::wstring fileName = full.substr(cut);
  if (fileName.empty() || !ExactAnsiLengthOf(platform, fileName)) {
    return Refusal{Reason::NoShortName, shown};
  }
  // The interpreter opens the name alone, which Windows reads by the rules for a bare name in any
  // folder: a device's name may be the device there where the full path is a file (con on Windows
  // 11, aux.bas on a share), and a trailing dot or space of an extended-length name goes.
  const std::wstring read = PlatformFullPathOf(platform, fileName);
  if (StartsWith(read, DevicePrefix)) return Refusal{Reason::Device, shown};
  if (read.substr(read.rfind(L'\\') + 1) != fileName) {
    return Refusal{Reason::DroppedDotOrSpace, shown};
  }
  // The interpreter's own full path of it must fit an ANSI program.
  if (full.size() >= MAX_PATH) return Refusal{Reason::FileTooDeep, shown};
  Trace(platform, {L"no short form: the interpreter is given the file's name from its folder, ",
                   L"which is entered by its characters"});
  return ProgramPath{name, std::move(fileName), std::nullopt, std::nullopt, full.substr(0, cut),
                     true};
}

// The parameter as it came, and whether the command line was the exact image of the caller's.
struct Parameter {
  std::wstring name;
  bool exact;
};

std::variant<Usage, Parameter> ParameterOf(Platform& platform) {
  const char* commandLine = platform.GetCommandLineA();
  const std::wstring callersLine = platform.GetCommandLineW();
  const bool exact = ExactAnsiOf(platform, callersLine) == commandLine;
  if (Tracing(platform)) {
    if (exact) {
      Trace(platform, {L"command line: ", callersLine});
    } else {
      Trace(platform, {L"command line as the caller passed it: ", callersLine});
      Trace(platform, {L"command line in code page ", DecimalText(platform.GetACP()), L": ",
                       WideOf(platform, commandLine), L" (not the same: the caller's is read)"});
    }
  }
  const auto usage = [&](std::size_t count) {
    Trace(platform, {DecimalText(count), L" parameters, not one: the usage notice"});
    return Usage{};
  };
  if (exact) {
    const std::vector<std::string> parameters = CommandParameters(commandLine);
    if (parameters.size() != 1) return usage(parameters.size());
    return Parameter{WideOf(platform, parameters.front()), true};
  }
  std::vector<std::wstring> parameters = CommandParameters(callersLine);
  if (parameters.size() != 1) return usage(parameters.size());
  return Parameter{std::move(parameters.front()), false};
}

// The forms of the file that the parameter names, as the interpreter can be given it; or why it
// cannot be run.
Found<ProgramPath> FormsOf(Platform& platform, const Parameter& parameter) {
  const std::wstring& name = parameter.name;
  const std::wstring full = PlatformFullPathOf(platform, name);
  Trace(platform, {L"parameter: ", name});
  Trace(platform, {L"Windows reads it as ", full});
  if (StartsWith(full, DevicePrefix)) return Refusal{Reason::Device, ShownPath::AsTyped(name)};
  Rewriting rewriting = RewritingOf(platform, name, full);
  if (Refusal* refusal = std::get_if<Refusal>(&rewriting)) return std::move(*refusal);
  const AsTyped* asTyped = std::get_if<AsTyped>(&rewriting);
  std::wstring file = name;
  if (ShortForm* shortForm = std::get_if<ShortForm>(&rewriting)) {
    file = std::move(shortForm->path);
  } else if (!parameter.exact) {
    AnsiForm ansi = AnsiPathOf(platform, name);
    if (const NoAnsiForm* none = std::get_if<NoAnsiForm>(&ansi)) {
      if (none->reason == Reason::NoShortName) {
        return ThroughItsFolder(platform, name, asTyped->fullPath);
      }
      return Refusal{none->reason, ShownPath::AsTyped(name), none->error};
    }
    file = std::move(std::get<AnsiPath>(ansi).path);
    if (file != name) Trace(platform, {L"taken as ", file, L": the code page cannot hold the name"});
  }
  // The name as it came has the full path asked for already; another form is asked again. A
  // relative name's full path keeps the working folder, which the code page may not hold: then
  // the name goes as its full path would, through its folder or not at all.
  const bool asCame = asTyped != nullptr && parameter.exact;
  const std::wstring fullOfFile = asCame ? asTyped->fullPath : PlatformFullPathOf(platform, file);
  // Windows gives no full path longer than it can hold: nothing names such a file to the interpreter.
  if (fullOfFile.empty()) return Refusal{Reason::FileTooDeep, ShownPath::AsTyped(name)};
  AnsiForm fullPath = AnsiPathOf(platform, fullOfFile);
  if (const NoAnsiForm* none = std::get_if<NoAnsiForm>(&fullPath)) {
    Trace(platform, {L"the full path ", fullOfFile, L" has no form of the code page's"});
    if (none->reason == Reason::NoShortName) return ThroughItsFolder(platform, name, fullOfFile);
    return Refusal{none->reason, ShownPathOf(platform, fullOfFile), none->error};
  }
  return ProgramPath{name, std::move(file), std::move(std::get<AnsiPath>(fullPath)), std::nullopt,
                     FolderPartOf(fullOfFile)};
}

// What the interpreter opens is the full path, whatever form it is given. An ANSI program opens no
// path of MAX_PATH bytes or more (bytes, which are never fewer than the characters): such a file is
// given by its short form, or not at all. One that is not there, or that no file can be, is the
// interpreter's to report.
std::optional<Refusal> AddDeepForm(Platform& platform, ProgramPath& program) {
  if (!program.fullPath || program.fullPath->bytes < MAX_PATH) return std::nullopt;
  AnsiForm shortForm = ShortAnsiPathOf(platform, program.fullPath->path);
  const ShownPath shown = ShownPath::AsTyped(program.name);
  if (AnsiPath* deep = std::get_if<AnsiPath>(&shortForm)) {
    if (deep->bytes >= MAX_PATH) return Refusal{Reason::FileTooDeep, shown};
    Trace(platform, {L"the full path is too long for the interpreter: it is given the short form"});
    program.deepForm = std::move(*deep);
    return std::nullopt;
  }
  const NoAnsiForm& none = std::get<NoAnsiForm>(shortForm);
  if (none.reason != Reason::ShortNameUnreadable) return Refusal{Reason::FileTooDeep, shown};
  if (!CannotBeThere(none.error.code)) return Refusal{Reason::LookupFailed, shown, none.error};
  Trace(platform, {L"no file is there: the interpreter is given the name, and reports it missing"});
  return std::nullopt;
}

// What the interpreter is given, once the working folder is the file's: the file as given when from
// there it names what it named from the start folder, the full path otherwise, and the deep form
// when that is too long.
std::wstring InterpreterArgumentOf(Platform& platform, const ProgramPath& program) {
  if (program.deepForm) return program.deepForm->path;
  if (!program.fullPath || program.file == program.fullPath->path) return program.file;
  const std::optional<AnsiPath> fromHere = FullPathOf(platform, program.file);
  if (fromHere && fromHere->path == program.fullPath->path) return program.file;
  Trace(platform, {L"from the program's folder the path as given names another file: the "
                   L"interpreter is given its full path"});
  return program.fullPath->path;
}

}  // namespace

std::variant<Usage, ProgramPath, Refusal> ProgramPathOf(Platform& platform) {
  std::variant<Usage, Parameter> parameter = ParameterOf(platform);
  if (std::holds_alternative<Usage>(parameter)) return Usage{};
  Found<ProgramPath> forms = FormsOf(platform, std::get<Parameter>(parameter));
  if (Refusal* refusal = std::get_if<Refusal>(&forms)) return std::move(*refusal);
  ProgramPath& program = std::get<ProgramPath>(forms);
  if (std::optional<Refusal> refusal = AddDeepForm(platform, program)) return std::move(*refusal);
  return std::move(program);
}

std::optional<Refusal> EnterProgramFolder(Platform& platform, const ProgramPath& program) {
  const std::wstring& outside = program.folder;
  if (program.byCharacters) {
    if (!platform.SetCurrentDirectoryW(outside.c_str())) {
      const DWORD error = TraceLastError(
          platform, {L"cannot enter the folder by its characters: ", outside, L": "}, outside);
      return Refusal{Reason::FolderNotEntered, ShownPathOf(platform, outside), WindowsError{error}};
    }
    Trace(platform, {L"entered the folder by its characters: ", outside});
    return std::nullopt;
  }
  const AnsiPath& fullPath = *program.fullPath;
  Trace(platform, {L"full path: ", fullPath.path});
  const std::wstring folder = FolderPartOf(fullPath.path);
  const DWORD error = ChangeWorkingFolder(platform, folder);
  if (error == ERROR_SUCCESS) {
    Trace(platform, {L"entered the folder ", folder});
  } else if (Tracing(platform)) {
    TraceError(platform, {L"cannot enter the folder ", folder, L": "}, error, folder,
               L"; the interpreter runs in " + WorkingFolderShown(platform));
  }
  return std::nullopt;
}

Found<LaunchPlan> LaunchPlanOf(Platform& platform, ProgramPath program, std::wstring startFolder) {
  LaunchPlan plan;
  plan.startFolder = std::move(startFolder);
  plan.programFolder = program.folder;
  plan.workingFolder = WorkingFolderShown(platform);
  plan.commandLine = std::wstring(InterpreterProgram) + L" \"" +
                     InterpreterArgumentOf(platform, program) + L"\"";
  plan.file = std::move(program.file);
  // The line's bytes, for the interpreter, a program of the code page: each form on it is one that
  // the code page holds (the parameter as it came, when the whole command line was held exactly);
  // should the line not be held all the same, the file cannot be given to the interpreter.
  std::optional<std::string> bytes = ExactAnsiOf(platform, plan.commandLine);
  if (!bytes) return Refusal{Reason::ArgumentNotExact, ShownPath::AsTyped(std::move(program.name))};
  plan.commandLineBytes = std::move(*bytes);
  return plan;
}
