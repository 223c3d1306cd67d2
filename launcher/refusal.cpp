#include "launcher/refusal.h"

#include "launcher/launcher_main.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The words of each reason, where %n stands for the subject, %i for the interpreter's name, %c for
// the code page, %e for the platform's description of the error and %s for the exit status.
struct Words {
  Reason reason;
  const wchar_t* text;
};

constexpr Words Table[] = {
    {Reason::NoShortName,
     L"Cannot run %n: its name cannot be written in code page %c, and it has no short name"},
    {Reason::ShortNameUnreadable,
     L"Cannot run %n: its name cannot be written in code page %c, and its short name cannot be "
     L"read: %e"},
    {Reason::ShortNameOfAnother,
     L"Cannot run %n: its name cannot be written in code page %c, and its short name names another "
     L"file"},
    {Reason::ShortNameNotExact,
     L"Cannot run %n: its name cannot be written in code page %c, nor can its short name"},
    {Reason::DriveWithoutShortNames,
     L"Cannot run %n: its name cannot be written in code page %c, and its drive keeps no short "
     L"names. Copy it into a folder such as C:\\BASIC, or give it a name of the code page's "
     L"characters"},
    {Reason::DroppedDotOrSpace,
     L"Cannot run %n: its name ends in a dot or a space, which Windows drops"},
    {Reason::Device, L"Cannot run %n: it names a device, not a file"},
    {Reason::LookupFailed, L"Cannot run %n: Windows cannot tell which file it names: %e"},
    {Reason::FileTooDeep,
     L"Cannot run %n: its path is too long for the interpreter, and it has no short form"},
    {Reason::NotFound,
     L"Cannot find %i: it was looked for in the launcher's folder, %n, and in the folders on PATH. "
     L"Put %i in %n or in a folder on PATH."},
    {Reason::NotFoundOnPath,
     L"Cannot find %i: it was looked for in the folders on PATH, the launcher's own folder having "
     L"no name that can be searched. Put %i in a folder on PATH."},
    {Reason::ProgramTooDeep,
     L"Cannot start %n: its path is too long for the ANSI functions, and it has no short form"},
    {Reason::StartFailed, L"Cannot start %n: %e"},
    {Reason::LoaderStatus, L"%n ended with %s: %e"},
};

// Added when a program was passed over, where %p stands for it.
constexpr const wchar_t* PassedOverWords =
    L" The %i beside the program, %p, was passed over: the launcher never runs one that came with a "
    L"program.";

}  // namespace

std::wstring WordsOf(Platform& platform, const Refusal& refusal) {
  std::wstring words;
  for (const Words& entry : Table) {
    if (entry.reason == refusal.reason) words = entry.text;
  }
  if (!refusal.passedOver.empty()) words += PassedOverWords;
  std::wstring result;
  for (const wchar_t* text = words.c_str(); *text != L'\0'; ++text) {
    if (*text != L'%' || text[1] == L'\0') {
      result += *text;
      continue;
    }
    switch (*++text) {
      case L'n': result += refusal.subject; break;
      case L'i': result += WideOf(platform, InterpreterProgram); break;
      case L'p': result += refusal.passedOver; break;
      case L'c': result += DecimalText(platform.GetACP()); break;
      case L'e': result += ErrorText(platform, refusal.error, refusal.subject); break;
      case L's': result += HexText(refusal.status); break;
      default: result += *text;
    }
  }
  return result;
}

DWORD Report(Platform& platform, const Refusal& refusal) {
  const std::wstring text = WordsOf(platform, refusal);
  WriteErrorLine(platform, text);
  DWORD processId;
  if (platform.GetConsoleProcessList(&processId, 1) != 1) return ExitStatusRefused;
  const HWND window = platform.GetConsoleWindow();
  if (window == nullptr || !platform.IsWindowVisible(window)) {
    Trace(platform, {L"no box: the console the launcher is alone on has no window on the screen"});
    return ExitStatusRefused;
  }
  platform.MessageBoxW(nullptr, text.c_str(), WideOf(platform, ConsoleTitle).c_str(), MB_ICONWARNING);
  return ExitStatusRefused;
}
