// Reports of what went wrong, on standard error.
#pragma once

#include <string>

#include "platform/language.h"
#include "platform/platform.h"

// The system's description of an error code, with what it is about filled in where the description
// has a place for it (its %1), and the code itself, e.g. "Access is denied. (error 5)".
std::wstring ErrorText(Platform& platform, DWORD error, const std::wstring& subject);

// The same for the user's words: Windows' description in the language spoken, or, where Windows
// lacks that language, in its own default, left out where the code page spoken through cannot
// hold it; and the code in the launcher's words, e.g. "Zugriff verweigert (Fehler 5)".
std::wstring ErrorWordsOf(Platform& platform, DWORD error, const std::wstring& subject,
                          const Speech& speech);

// Writes text and CR LF to standard error at once: as characters on a console, otherwise in the code
// page, with a question mark for each character it lacks.
void WriteErrorLine(Platform& platform, const std::wstring& text);
