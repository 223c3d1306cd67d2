#include "platform/runtime.h"

#include "platform/error_report.h"
#include "platform/language.h"
#include "platform/words.h"

namespace {

// DLLs that the process loads after its start (USER32's and the common controls' own, for a box)
// come from the system folder only, never from the launcher's folder, which is often Downloads, nor
// from the working folder, which is the dropped file's. Where Windows cannot restrict the search so,
// the working folder at least leaves it. The interpreter, a process of its own, keeps its own search.
void RestrictDllSearch(Platform& platform) {
  if (!platform.SetDefaultDllDirectories(LOAD_LIBRARY_SEARCH_SYSTEM32)) platform.SetDllDirectoryW(L"");
}

}  // namespace

DWORD RunWithRuntime(Platform& platform, ProgramBody body) {
  RestrictDllSearch(platform);
  StandardOutput output(platform);
  try {
    const DWORD status = body(platform, output);
    output.Flush();
    return status;
  } catch (const OutputError& failure) {
    // Standard output is the stream that failed, so the report goes to standard error.
    const Speech speech = SpeechOn(platform, UserLanguageChoice(platform).language->id,
                                   platform.GetStdHandle(STD_ERROR_HANDLE));
    const std::wstring subject = L"standard output";
    WriteErrorLine(platform, Filled(SentenceOf(platform, Word::OutputFailed, speech.language),
                                    {{L"error", ErrorWordsOf(platform, failure.error, subject,
                                                              speech)}}));
    return ExitStatusOutputFailed;
  }
}
