#include "launcher/refusal.h"

#include "launcher/launcher_main.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The words of each reason, where %n stands for the subject, %c for the code page, %e for the
// platform's description of the error and %s for the exit status.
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
    {Reason::DroppedDotOrSpace,
     L"Cannot run %n: its name ends in a dot or a space, which Windows drops"},
    {Reason::Device, L"Cannot run %n: it names a device, not a file"},
    {Reason::LookupFailed, L"Cannot run %n: Windows cannot tell which file it names: %e"},
    {Reason::FileTooDeep,
     L"Cannot run %n: its path is too long for the interpreter, and it has no short form"},
    {Reason::ProgramTooDeep,
     L"Cannot start %n: its path is too long for the ANSI functions, and it has no short form"},
    {Reason::StartFailed, L"Cannot start %n: %e"},
    {Reason::LoaderStatus, L"%n ended with %s: %e"},
};

std::wstring HexText(DWORD number) {
  std::wstring digits = L"0x";
  for (int shift = 28; shift >= 0; shift -= 4) digits += L"0123456789ABCDEF"[(number >> shift) & 0xF];
  return digits;
}

}  // namespace

std::wstring WordsOf(Platform& platform, const Refusal& refusal) {
  const wchar_t* text = L"";
  for (const Words& words : Table) {
    if (words.reason == refusal.reason) text = words.text;
  }
  std::wstring result;
  for (; *text != L'\0'; ++text) {
    if (*text != L'%' || text[1] == L'\0') {
      result += *text;
      continue;
    }
    switch (*++text) {
      case L'n': result += refusal.subject; break;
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
  if (platform.GetConsoleProcessList(&processId, 1) == 1) {
    platform.MessageBoxW(nullptr, text.c_str(), WideOf(platform, ConsoleTitle).c_str(),
                         MB_ICONWARNING);
  }
  return ExitStatusRefused;
}
