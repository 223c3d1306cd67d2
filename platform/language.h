// The language the launcher speaks to its user: chosen once from Windows' display language, and
// English wherever the words would reach the user as question marks or boxes instead.
#pragma once

#include <string>

#include "platform/platform.h"
#include "platform/words.h"

// A language of the launcher's, and the display language it was chosen for (empty when none was),
// which it matches exactly or by its primary language.
struct LanguageChoice {
  const WordLanguage* language;
  std::wstring displayLanguage;
  bool byPrimaryLanguage;
};

// The first of the user's preferred UI languages that the launcher speaks, exactly (de-DE) or by
// its primary language (de-AT, de-CH: German; es-MX: Spanish; fr-CA: French); English when it
// speaks none of them.
LanguageChoice UserLanguageChoice(Platform& platform);

// How words reach the user: in which language, and through which code page, CP_UTF8 for a box,
// which is drawn in Unicode.
struct Speech {
  WORD language;
  UINT codePage;
};

// Words through the code page given: in the language given, the user's, where the code page holds
// every character of that language's words, otherwise in English.
Speech SpeechThrough(Platform& platform, WORD language, UINT codePage);

// Words written to the stream given: a console shows them in its output code page (the old console
// draws with a font of that code page, even what WriteConsoleW writes); a file or a pipe holds the
// ANSI code page's bytes.
Speech SpeechOn(Platform& platform, WORD language, HANDLE stream);

// Words in a box, which is drawn in Unicode and shows any language.
Speech SpeechInBox(WORD language);
