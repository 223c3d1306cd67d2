#include "launcher/refusal.h"

#include "launcher/fixed_names.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The words of each reason, where %n stands for the subject, %i for the interpreter's name, %c for
// the code page, %e for the platform's description of the error, %s for the exit status and %x for
// the exception it stands for. Each begins as its heading in README.txt, which explains it.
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
     L"Cannot start %n: its path is 260 characters or more, and it has no short form to start it "
     L"by"},
    {Reason::StartFailed, L"Cannot start %n: %e"},
    {Reason::NotAProgram,
     L"Cannot start %n: it is not a program that Windows can run. Put the Tolvane interpreter "
     L"for 32-bit Windows in its place."},
    {Reason::LoaderStatus, L"%n ended with %s: %e"},
    {Reason::Crashed, L"%n crashed with exception %s, %x, while it ran the program"},
    {Reason::WaitFailed, L"Cannot wait for %n to end, so it is left running: %e"},
    {Reason::WaitFailedInJob, L"Cannot wait for %n to end, and it ends with the launcher: %e"},
    {Reason::ExitStatusUnread,
     L"Cannot tell how %n ended: its exit status cannot be read, so a failure or a crash may have "
     L"gone untold: %e"},
    {Reason::FolderNotEntered,
     L"Cannot enter %n, the program's folder: %e Copy the program into a folder such as C:\\BASIC, "
     L"and drop the copy."},
    {Reason::ProgramUnreachable,
     L"Cannot reach %n: %e Ask whoever looks after the computer for access to it, or put %i in a "
     L"folder that you can read."},
    {Reason::ArgumentNotExact,
     L"Cannot run %n: its name cannot be written in code page %c, in any form that the interpreter "
     L"can be given"},
};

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

// Added when a program was passed over, where %p stands for it.
constexpr const wchar_t* PassedOverWords =
    L" The %i beside the program, %p, was passed over: the launcher never runs one that came with a "
    L"program.";

// Added for each near miss, where %m stands for it.
struct NearMissWords {
  NearMiss kind;
  const wchar_t* text;
};

constexpr NearMissWords NearMissTable[] = {
    {NearMiss::OtherName,
     L" %m is there, but its name is not %i: if it is the interpreter, rename it to %i (Explorer "
     L"can hide the .exe at the end of a name)."},
    {NearMiss::Folder,
     L" %m is a folder, not the program: rename or remove the folder, and put the file %i there in "
     L"its place."},
    {NearMiss::Shortcut,
     L" %m is a shortcut, which the launcher does not follow: put the file %i itself there."},
};

// The words with each % and letter replaced by what it stands for, %m by nearMiss.
std::wstring Filled(Platform& platform, const Refusal& refusal, const std::wstring& words,
                    const std::wstring& nearMiss) {
  std::wstring result;
  for (const wchar_t* text = words.c_str(); *text != L'\0'; ++text) {
    if (*text != L'%' || text[1] == L'\0') {
      result += *text;
      continue;
    }
    switch (*++text) {
      case L'n': result += refusal.subject; break;
      case L'i': result += InterpreterProgram; break;
      case L'p': result += refusal.passedOver; break;
      case L'm': result += nearMiss; break;
      case L'c': result += DecimalText(platform.GetACP()); break;
      case L'e': result += ErrorText(platform, refusal.error, refusal.subject); break;
      case L's': result += HexText(refusal.status); break;
      case L'x': result += ExceptionNameOf(refusal.status); break;
      default: result += *text;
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
  std::wstring words;
  for (const Words& entry : Table) {
    if (entry.reason == refusal.reason) words = entry.text;
  }
  if (!refusal.passedOver.empty()) words += PassedOverWords;
  std::wstring result = Filled(platform, refusal, words, {});
  for (const NearMissFile& nearMiss : refusal.nearMisses) {
    for (const NearMissWords& entry : NearMissTable) {
      if (entry.kind == nearMiss.kind) result += Filled(platform, refusal, entry.text, nearMiss.path);
    }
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
