// The launcher's own sentences in the languages it speaks: each language's string table, made at
// build time from launcher/words, holds every sentence by its number.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "words/word_ids.h"

// RT_STRING, which <windows.h> spells in its ANSI or its wide form as UNICODE says.
constexpr WORD StringTableType = 6;

// The language of the trace, and of the words wherever the user's own cannot be shown.
constexpr WORD EnglishLanguage = 0x0409;

// The sentence from the string table of the language given, fetched by that language explicitly;
// English where that table lacks it, and empty where the launcher's file has no string table.
std::wstring SentenceOf(Platform& platform, Word word, WORD language);

// An insert's name, as the sentence writes it between braces, and what stands in its place.
struct Insert {
  std::wstring_view name;
  std::wstring_view value;
};

// The sentence with each {name} of the inserts replaced by its value. What a value holds is never
// read for inserts: a file may be named {file}.
std::wstring Filled(std::wstring_view sentence, std::initializer_list<Insert> inserts);

// Sentences one after the other: after a space, or directly after an ideographic full stop, as
// Japanese and Chinese write them.
void AddSentence(std::wstring& text, std::wstring_view sentence);
