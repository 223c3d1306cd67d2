#include "launcher/refusal.h"

#include "launcher/fixed_names.h"
#include "launcher/session.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// The sentence of each reason, by its number in every language's string table (launcher/words),
// with named inserts: {file}, {program} and {folder} stand for the subject, named for what it is in
// that sentence, {interpreter} for the interpreter's name, {code page} for the code page, {error}
// for Windows' words for the error, {status} for the exit status, {passed over} and {near miss}
// for what the search found. Each English sentence begins as its heading in README.txt, which
// explains it. A reason without words does not build; a crash has a sentence for each exception.
Word WordOf(const Refusal& refusal) {
  switch (refusal.reason) {
    case Reason::NoShortName: return Word::NoShortName;
    case Reason::ShortNameUnreadable: return Word::ShortNameUnreadable;
    case Reason::ShortNameOfAnother: return Word::ShortNameOfAnother;
    case Reason::ShortNameNotExact: return Word::ShortNameNotExact;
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
    // Made only for a status that CrashWordsOf names.
    case Reason::Crashed: return *CrashWordsOf(refusal.status.value);
    case Reason::WaitFailed: return Word::WaitFailed;
    case Reason::WaitFailedInJob: return Word::WaitFailedInJob;
    case Reason::ExitStatusUnread: return Word::ExitStatusUnread;
    case Reason::FolderNotEntered: return Word::FolderNotEntered;
    case Reason::ProgramUnreachable: return Word::ProgramUnreachable;
    case Reason::ArgumentNotExact: return Word::ArgumentNotExact;
  }
  return Word::StartFailed;  // not reached: every reason is a case above
}

// Added for each near miss.
Word WordOf(NearMiss nearMiss) {
  switch (nearMiss) {
    case NearMiss::OtherName: return Word::NearMissOtherName;
    case NearMiss::Folder: return Word::NearMissFolder;
    case NearMiss::Shortcut: return Word::NearMissShortcut;
  }
  return Word::NearMissOtherName;  // not reached: every near miss is a case above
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

// The sentence in the language spoken, with each insert replaced by what it stands for, {passed
// over} and {near miss} by found; Windows' words for the error are asked only where the sentence
// has a place for them.
std::wstring SentenceFor(Platform& platform, const Refusal& refusal, const Speech& speech,
                         Word word, const std::wstring& found = {}) {
  const std::wstring sentence = SentenceOf(platform, word, speech.language);
  const std::wstring& subject = refusal.subject.text();
  const std::wstring error =
      sentence.find(L"{error}") != std::wstring::npos
          ? ErrorWordsOf(platform, refusal.error.code, subject, speech)
          : std::wstring();
  return Filled(sentence, {{L"file", subject},
                           {L"program", subject},
                           {L"folder", subject},
                           {L"interpreter", InterpreterProgram},
                           {L"passed over", found},
                           {L"near miss", found},
                           {L"code page", DecimalText(platform.GetACP())},
                           {L"error", error},
                           {L"status", HexText(refusal.status.value)}});
}

}  // namespace

std::optional<Word> CrashWordsOf(DWORD status) {
  for (const Exception& exception : Exceptions) {
    if (exception.status == status) return exception.words;
  }
  return std::nullopt;
}

std::wstring WordsOf(Platform& platform, const Refusal& refusal, const Speech& speech) {
  std::wstring result = SentenceFor(platform, refusal, speech, WordOf(refusal));
  const SearchFindings& findings = refusal.findings;
  if (findings.passedOver) {
    AddSentence(result, SentenceFor(platform, refusal, speech, Word::PassedOver,
                                    findings.passedOver->text()));
  }
  for (const NearMissFile& nearMiss : findings.nearMisses) {
    AddSentence(result,
                SentenceFor(platform, refusal, speech, WordOf(nearMiss.kind), nearMiss.path.text()));
  }
  return result;
}

DWORD Report(Platform& platform, const Refusal& refusal) {
  // The language is chosen once, for the line and the box alike.
  const WORD language = UserLanguageChoice(platform).language->id;
  WriteErrorLine(platform,
                 WordsOf(platform, refusal,
                         SpeechOn(platform, language, platform.GetStdHandle(STD_ERROR_HANDLE))));
  if (AloneOnConsole(platform, L"box") && PersonCanAnswer(platform, L"box")) {
    platform.MessageBoxW(nullptr, WordsOf(platform, refusal, SpeechInBox(language)).c_str(),
                         WideOf(platform, ConsoleTitle).c_str(), MB_ICONWARNING);
  }
  return ExitStatusRefused;
}
