#include "launcher/refusal.h"

#include "launcher/fixed_names.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The sentence of each reason, by its number in every language's string table (launcher/words):
// a reason without words does not build. A crash has a sentence for each exception's status.
Word WordOf(const Refusal& refusal) {
  switch (refusal.reason) {
    case Reason::NoShortName: return Word::NoShortName;
    case Reason::ShortNameUnreadable: return Word::ShortNameUnreadable;
    case Reason::ShortNameOfAnother: return Word::ShortNameOfAnother;
    case Reason::ShortNameNotExact: return Word::ShortNameNotExact;
    case Reason::DriveWithoutShortNames: return Word::DriveWithoutShortNames;
    case Reason::DroppedDotOrSpace: return Word::DroppedDotOrSpace;
    case Reason::Device: return Word::Device;
    case Reason::LookupFailed: return Word::LookupFailed;
    case Reason::FileTooDeep: return Word::FileTooDeep;
    case Reason::NotFound: return Word::NotFound;
    case Reason::NotFoundOnPath: return Word::NotFoundOnPath;
    case Reason::ProgramTooDeep: return Word::ProgramTooDeep;
    case Reason::StartFailed: return Word::StartFailed;
    case Reason::NotAProgram: return Word::NotAProgram;
    case Reason::LoaderStatus: return Word::LoaderStatus;
    case Reason::Crashed: return *CrashWordsOf(refusal.status);
    case Reason::WaitFailed: return Word::WaitFailed;
    case Reason::WaitFailedInJob: return Word::WaitFailedInJob;
    case Reason::ExitStatusUnread: return Word::ExitStatusUnread;
    case Reason::FolderNotEntered: return Word::FolderNotEntered;
    case Reason::ProgramUnreachable: return Word::ProgramUnreachable;
    case Reason::ArgumentNotExact: return Word::ArgumentNotExact;
  }
  return Word::StartFailed;  // no reason has another value
}

Word WordOf(NearMiss kind) {
  switch (kind) {
    case NearMiss::OtherName: return Word::NearMissOtherName;
    case NearMiss::Folder: return Word::NearMissFolder;
    case NearMiss::Shortcut: return Word::NearMissShortcut;
  }
  return Word::NearMissOtherName;  // no near miss has another value
}

// The statuses with which Windows ends a program that an exception stopped.
struct Exception {
  DWORD status;
  Word words;
};

constexpr Exception Exceptions[] = {
    {0x80000002, Word::CrashedMisalignedAccess},
    {0x80000003, Word::CrashedBreakpoint},
    {0xC0000005, Word::CrashedAccessViolation},
    {0xC0000006, Word::CrashedInPageError},
    {0xC000001D, Word::CrashedIllegalInstruction},
    {0xC0000025, Word::CrashedNoncontinuable},
    {0xC000008C, Word::CrashedArrayBounds},
    {0xC000008D, Word::CrashedFloatDenormal},
    {0xC000008E, Word::CrashedFloatDivideByZero},
    {0xC000008F, Word::CrashedFloatInexact},
    {0xC0000090, Word::CrashedFloatInvalid},
    {0xC0000091, Word::CrashedFloatOverflow},
    {0xC0000092, Word::CrashedFloatStackCheck},
    {0xC0000093, Word::CrashedFloatUnderflow},
    {0xC0000094, Word::CrashedIntegerDivideByZero},
    {0xC0000095, Word::CrashedIntegerOverflow},
    {0xC0000096, Word::CrashedPrivilegedInstruction},
    {0xC00000FD, Word::CrashedStackOverflow},
    {0xC0000374, Word::CrashedHeapCorruption},
    {0xC0000409, Word::CrashedStackBufferOverrun},
    {0xC0000417, Word::CrashedInvalidCrtParameter},
    {0xC0000420, Word::CrashedAssertionFailure},
};

// The sentence of a word with every insert a refusal can fill, and Windows' words for its error
// only where the sentence has a place for them.
std::wstring SentenceFor(Platform& platform, const Refusal& refusal, const Speech& speech,
                         Word word, std::wstring_view found) {
  const std::wstring sentence = SentenceOf(platform, word, speech.language);
  const std::wstring reason = sentence.find(L"{reason}") != std::wstring::npos
                                  ? ErrorWordsOf(platform, refusal.error, refusal.subject, speech)
                                  : std::wstring();
  return Filled(sentence, {{L"file", refusal.subject},
                           {L"folder", refusal.subject},
                           {L"program", refusal.subject},
                           {L"interpreter", InterpreterProgram},
                           {L"passedover", refusal.passedOver},
                           {L"found", found},
                           {L"codepage", DecimalText(platform.GetACP())},
                           {L"reason", reason},
                           {L"status", HexText(refusal.status)}});
}

}  // namespace

std::optional<Word> CrashWordsOf(DWORD status) {
  for (const Exception& exception : Exceptions) {
    if (exception.status == status) return exception.words;
  }
  return std::nullopt;
}

std::wstring WordsOf(Platform& platform, const Refusal& refusal, const Speech& speech) {
  std::wstring words = SentenceFor(platform, refusal, speech, WordOf(refusal), {});
  if (!refusal.passedOver.empty()) {
    AddSentence(words, SentenceFor(platform, refusal, speech, Word::PassedOver, {}));
  }
  for (const NearMissFile& nearMiss : refusal.nearMisses) {
    AddSentence(words, SentenceFor(platform, refusal, speech, WordOf(nearMiss.kind), nearMiss.path));
  }
  return words;
}

DWORD Report(Platform& platform, const Refusal& refusal) {
  WriteErrorLine(platform, WordsOf(platform, refusal,
                                   SpeechOn(platform, platform.GetStdHandle(STD_ERROR_HANDLE))));
  if (AloneOnConsole(platform, L"box") && PersonCanAnswer(platform, L"box")) {
    platform.MessageBoxW(nullptr, WordsOf(platform, refusal, SpeechInBox(platform)).c_str(),
                         WideOf(platform, ConsoleTitle).c_str(), MB_ICONWARNING);
  }
  return ExitStatusRefused;
}
