#include "platform/language.h"

#include <string_view>

#include "platform/text.h"

namespace {

bool SameLetters(std::wstring_view one, std::wstring_view other) {
  if (one.size() != other.size()) return false;
  for (std::size_t i = 0; i < one.size(); ++i) {
    const auto lower = [](WCHAR c) { return c >= L'A' && c <= L'Z' ? c - L'A' + L'a' : c; };
    if (lower(one[i]) != lower(other[i])) return false;
  }
  return true;
}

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
  const std::size_t end = names.find(std::wstring_view(L"\0\0", 2));
  names.resize(end == std::wstring::npos ? 0 : end + 1);
  return names;
}

}  // namespace

LanguageChoice UserLanguageChoice(Platform& platform) {
  const std::wstring names = PreferredLanguages(platform);
  std::wstring listed;
  for (std::size_t start = 0, end; start < names.size(); start = end + 1) {
    end = names.find(L'\0', start);
    const std::wstring_view name = std::wstring_view(names).substr(start, end - start);
    for (const WordLanguage& language : WordLanguages) {
      if (SameLetters(name, language.tag)) {
        return {&language, L"the display language " + std::wstring(name)};
      }
    }
    for (const WordLanguage& language : WordLanguages) {
      if (SameLetters(PrimaryOf(name), PrimaryOf(language.tag))) {
        return {&language, L"the display language " + std::wstring(name) +
                               L", by its primary language"};
      }
    }
    listed += listed.empty() ? L"" : L", ";
    listed += name;
  }
  if (listed.empty()) return {&WordLanguages[0], L"Windows names no display language"};
  return {&WordLanguages[0], L"none of the launcher's languages among the display languages " + listed};
}

Speech SpeechThrough(Platform& platform, UINT codePage) {
  const WORD language = UserLanguageChoice(platform).language->id;
  // Every sentence, so that none of them reaches the user with a character the code page lacks.
  bool shown = true;
  for (unsigned number = 1; shown && number <= LastWord; ++number) {
    shown = CodePageHolds(platform, codePage, SentenceOf(platform, static_cast<Word>(number), language));
  }
  return {shown ? language : EnglishLanguage, codePage};
}

Speech SpeechOn(Platform& platform, HANDLE stream) {
  DWORD mode = 0;
  return SpeechThrough(platform, platform.GetConsoleMode(stream, &mode) ? platform.GetConsoleOutputCP()
                                                                        : platform.GetACP());
}

Speech SpeechInBox(Platform& platform) {
  return {UserLanguageChoice(platform).language->id, CP_UTF8};
}
