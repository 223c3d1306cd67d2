#include "launcher/refusal.h"

#include "launcher/fixed_names.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The words of each reason, with named inserts: {file}, {program} and {folder} stand for the subject,
// named for what it is in that sentence, {interpreter} for the interpreter's name, {code page} for
// the code page, {error} for Windows' description of the error, {status} for the exit status and
// {exception} for the exception it stands for. Each begins as its heading in README.txt, which
// explains it. A reason without words does not build.
const wchar_t* WordsOf(Reason reason) {
  switch (reason) {
    case Reason::NoShortName:
      return L"Cannot run {file}: its name cannot be written in code page {code page}, and it has no "
             L"short name. Copy it into a folder such as C:\\BASIC, or give it a name of the code "
             L"page's characters";
    case Reason::ShortNameUnreadable:
      return L"Cannot run {file}: its name cannot be written in code page {code page}, and its short "
             L"name cannot be read: {error}";
    case Reason::ShortNameOfAnother:
      return L"Cannot run {file}: its name cannot be written in code page {code page}, and its short "
             L"name names another file";
    case Reason::ShortNameNotExact:
      return L"Cannot run {file}: its name cannot be written in code page {code page}, nor can its "
             L"short name";
    case Reason::DroppedDotOrSpace:
      return L"Cannot run {file}: its name ends in a dot or a space, which Windows drops";
    case Reason::Device: return L"Cannot run {file}: it names a device, not a file";
    case Reason::LookupFailed: return L"Cannot run {file}: Windows cannot tell which file it names: {error}";
    case Reason::FileTooDeep:
      return L"Cannot run {file}: its path is too long for the interpreter, and it has no short form";
    case Reason::NotFound:
      return L"Cannot find {interpreter}: it was looked for in the launcher's folder, {folder}, and "
             L"in the folders on PATH. Put {interpreter} in {folder} or in a folder on PATH.";
    case Reason::NotFoundOnPath:
      return L"Cannot find {interpreter}: it was looked for in the folders on PATH, the launcher's "
             L"own folder having no name that can be searched. Put {interpreter} in a folder on "
             L"PATH.";
    case Reason::ProgramTooDeep:
      return L"Cannot start {program}: its path is 260 characters or more in every form that Windows "
             L"has for it, too long to start it by. Put {interpreter} in a folder with a shorter "
             L"path, such as C:\\Tolvane, or in a folder on PATH.";
    case Reason::StartFailed: return L"Cannot start {program}: {error}";
    case Reason::NotAProgram:
      return L"Cannot start {program}: it is not a program that Windows can run. Put the Tolvane "
             L"interpreter for 32-bit Windows in its place.";
    case Reason::LoaderStatus: return L"{program} ended with {status}: {error}";
    case Reason::Crashed:
      return L"{program} crashed with exception {status}, {exception}, while it ran the program";
    case Reason::WaitFailed: return L"Cannot wait for {program} to end, so it is left running: {error}";
    case Reason::WaitFailedInJob:
      return L"Cannot wait for {program} to end, and it ends with the launcher: {error}";
    case Reason::ExitStatusUnread:
      return L"Cannot tell how {program} ended: its exit status cannot be read, so a failure or a "
             L"crash may have gone untold: {error}";
    case Reason::FolderNotEntered:
      return L"Cannot enter {folder}, the program's folder: {error} Copy the program into a folder "
             L"such as C:\\BASIC, and drop the copy.";
    case Reason::ProgramUnreachable:
      return L"Cannot reach {program}: {error} Ask whoever looks after the computer for access to "
             L"it, or put {interpreter} in a folder that you can read.";
    case Reason::ArgumentNotExact:
      return L"Cannot run {file}: its name cannot be written in code page {code page}, in any form "
             L"that the interpreter can be given";
  }
  return L"";  // not reached: every reason is a case above
}

// The statuses with which Windows ends a program that an exception stopped.
struct Exception {
  DWORD status;
  const wchar_t* name;
};

constexpr Exception Exceptions[] = {
    {0x80000002, L"a misaligned access"},
    {0x80000003, L"a breakpoint"},
    {0xC0000005, L"an access violation"},
    {0xC0000006, L"a page that could not be read in"},
    {0xC000001D, L"an illegal instruction"},
    {0xC0000025, L"an exception that cannot be continued"},
    {0xC000008C, L"an array index out of bounds"},
    {0xC000008D, L"a floating-point denormal operand"},
    {0xC000008E, L"a floating-point division by zero"},
    {0xC000008F, L"an inexact floating-point result"},
    {0xC0000090, L"an invalid floating-point operation"},
    {0xC0000091, L"a floating-point overflow"},
    {0xC0000092, L"a floating-point stack check"},
    {0xC0000093, L"a floating-point underflow"},
    {0xC0000094, L"an integer division by zero"},
    {0xC0000095, L"an integer overflow"},
    {0xC0000096, L"a privileged instruction"},
    {0xC00000FD, L"a stack overflow"},
    {0xC0000374, L"a corrupted heap"},
    {0xC0000409, L"a stack buffer overrun or a fast fail"},
    {0xC0000417, L"an invalid parameter passed to the C runtime"},
    {0xC0000420, L"an assertion failure"},
};

// Added when a program was passed over, where {passed over} stands for it.
constexpr const wchar_t* PassedOverWords =
    L" The {interpreter} beside the program, {passed over}, was passed over: the launcher never runs "
    L"one that came with a program.";

// Added for each near miss, where {near miss} stands for it.
const wchar_t* WordsOf(NearMiss nearMiss) {
  switch (nearMiss) {
    case NearMiss::OtherName:
      return L" {near miss} is there, but its name is not {interpreter}: if it is the interpreter, "
             L"rename it to {interpreter} (Explorer can hide the .exe at the end of a name).";
    case NearMiss::Folder:
      return L" {near miss} is a folder, not the program: rename or remove the folder, and put the "
             L"file {interpreter} there in its place.";
    case NearMiss::Shortcut:
      return L" {near miss} is a shortcut, which the launcher does not follow: put the file "
             L"{interpreter} itself there.";
  }
  return L"";  // not reached: every near miss is a case above
}

// The words with each insert replaced by what it stands for; {passed over} and {near miss} by
// found. An insert the words do not name is left as it stands.
std::wstring Filled(Platform& platform, const Refusal& refusal, std::wstring_view words,
                    const std::wstring& found = {}) {
  std::wstring result;
  while (!words.empty()) {
    const std::size_t open = words.find(L'{');
    const std::size_t close = words.find(L'}', open);
    result += words.substr(0, open);
    if (close == std::wstring_view::npos) break;
    const std::wstring_view insert = words.substr(open + 1, close - open - 1);
    words.remove_prefix(close + 1);
    if (insert == L"file" || insert == L"program" || insert == L"folder") {
      result += refusal.subject.text();
    } else if (insert == L"interpreter") {
      result += InterpreterProgram;
    } else if (insert == L"passed over" || insert == L"near miss") {
      result += found;
    } else if (insert == L"code page") {
      result += DecimalText(platform.GetACP());
    } else if (insert == L"error") {
      result += ErrorText(platform, refusal.error.code, refusal.subject.text());
    } else if (insert == L"status") {
      result += HexText(refusal.status.value);
    } else if (insert == L"exception") {
      result += ExceptionNameOf(refusal.status.value);
    } else {
      result += L'{';
      result += insert;
      result += L'}';
    }
  }
  return result;
}

}  // namespace

const wchar_t* ExceptionNameOf(DWORD status) {
  for (const Exception& exception : Exceptions) {
    if (exception.status == status) return exception.name;
  }
  return nullptr;
}

std::wstring WordsOf(Platform& platform, const Refusal& refusal) {
  std::wstring result = Filled(platform, refusal, WordsOf(refusal.reason));
  const SearchFindings& findings = refusal.findings;
  if (findings.passedOver) {
    result += Filled(platform, refusal, PassedOverWords, findings.passedOver->text());
  }
  for (const NearMissFile& nearMiss : findings.nearMisses) {
    result += Filled(platform, refusal, WordsOf(nearMiss.kind), nearMiss.path.text());
  }
  return result;
}

DWORD Report(Platform& platform, const Refusal& refusal) {
  const std::wstring text = WordsOf(platform, refusal);
  WriteErrorLine(platform, text);
  if (AloneOnConsole(platform, L"box") && PersonCanAnswer(platform, L"box")) {
    platform.MessageBoxW(nullptr, text.c_str(), WideOf(platform, ConsoleTitle).c_str(),
                         MB_ICONWARNING);
  }
  return ExitStatusRefused;
}
