/*
 * Matches the user's preferred UI languages, in their order, against the WordLanguages table, and
 * settles which language can be shown where the words will go. SpeechOn picks the stream's code
 * page and leaves to SpeechThrough the fall back to English; SpeechInBox needs no such test.
 */
#include "platform/language.h"

#include <string_view>

#include "platform/text.h"

namespace {

WCHAR LowerOf(WCHAR c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; }

// Tags compared as Windows compares them, case ignored.
bool SameLetters(std::wstring_view one, std::wstring_view other) {
  if (one.size() != other.size()) return false;
  for (std::size_t i = 0; i < one.size(); ++i) {
    if (LowerOf(one[i]) != LowerOf(other[i])) return false;
  }
  return true;
}

// With no hyphen, find gives npos and the whole tag is kept: de-AT and de both give de.
std::wstring_view PrimaryOf(std::wstring_view tag) { return tag.substr(0, tag.find(L'-')); }

// The user's preferred UI languages, each ended by a null; empty when Windows names none.
std::wstring PreferredLanguages(Platform& platform) {
  ULONG count = 0;
  ULONG size = 0;
  if (!platform.GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, nullptr, &size) ||
      size == 0) {
    return {};
  }
  std::wstring names(size, L'\0');
  if (!platform.GetUserPreferredUILanguages(MUI_LANGUAGE_NAME, &count, names.data(), &size)) {
    return {};
  }
  // The first null of the closing pair ends the last name and is kept, since UserLanguageChoice
  // looks for a null after every name. The view's length is given because a bare literal would end
  // at its first null.
  const std::size_t end = names.find(std::wstring_view(L"\0\0", 2));
  names.resize(end == std::wstring::npos ? 0 : end + 1);
  return names;
}

}  // namespace

LanguageChoice UserLanguageChoice(Platform& platform) {
  const std::wstring names = PreferredLanguages(platform);
  for (std::size_t start = 0, end; start < names.size(); start = end + 1) {
    end = names.find(L'\0', start);
    const std::wstring_view name = std::wstring_view(names).substr(start, end - start);
    // Both passes run on one name before the next is tried, so de-AT followed by fr-FR gives
    // German by primary language, not French exactly.
    for (const bool primary : {false, true}) {
      for (const WordLanguage& language : WordLanguages) {
        if (primary ? SameLetters(PrimaryOf(name), PrimaryOf(language.tag))
                    : SameLetters(name, language.tag)) {
          return {&language, std::wstring(name), primary};
        }
      }
    }
  }
  return {&WordLanguages[0], {}, false};
}

Speech SpeechThrough(Platform& platform, WORD language, UINT codePage) {
  // Every sentence, so that none of them reaches the user with a character the code page lacks.
  bool shown = true;
  for (unsigned number = 1; shown && number <= LastWord; ++number) {
    const std::wstring sentence = SentenceOf(platform, static_cast<Word>(number), language);
    shown = CodePageHolds(platform, codePage, sentence);
  }
  return {shown ? language : EnglishLanguage, codePage};
}

Speech SpeechOn(Platform& platform, WORD language, HANDLE stream) {
  DWORD mode = 0;
  // Only success counts here: the call fails for a file or pipe, and the mode itself is not used.
  const bool console = platform.GetConsoleMode(stream, &mode);
  return SpeechThrough(platform, language,
                       console ? platform.GetConsoleOutputCP() : platform.GetACP());
}

Speech SpeechInBox(WORD language) { return {language, CP_UTF8}; }
