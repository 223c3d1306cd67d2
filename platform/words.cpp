/*
 * Fetches sentences by number from the module's string tables, fills their named inserts and joins
 * them into running text. SentenceOf tries the asked language, then English, walking the counted
 * strings of one block. Its result is a copy, which callers pass through Filled and AddSentence;
 * no state is kept between calls.
 */
#include "platform/words.h"

namespace {

// A string table's block holds 16 strings, each a count of UTF-16 units and the units; block n
// (from 1) holds the strings numbered 16 * (n - 1) to 16 * n - 1.
constexpr UINT StringsInBlock = 16;

constexpr WCHAR IdeographicFullStop = 0x3002;

}  // namespace

std::wstring SentenceOf(Platform& platform, Word word, WORD language) {
  const UINT number = static_cast<UINT>(word);
  // Number 35, for example, is in block 35 / 16 + 1 = 3, behind 35 % 16 = 3 other strings.
  for (const WORD asked : {language, EnglishLanguage}) {
    const HRSRC block = platform.FindResourceExW(
        nullptr, MAKEINTRESOURCEW(StringTableType), MAKEINTRESOURCEW(number / StringsInBlock + 1), asked);
    if (block == nullptr) continue;
    const DWORD size = platform.SizeofResource(nullptr, block) / sizeof(WORD);
    const HGLOBAL loaded = platform.LoadResource(nullptr, block);
    const auto* units = static_cast<const WORD*>(loaded ? platform.LockResource(loaded) : nullptr);
    if (units == nullptr) continue;
    DWORD at = 0;
    for (UINT before = number % StringsInBlock; before > 0 && at < size; --before) {
      at += 1 + units[at];
    }
    // Testing at < size first keeps size - at - 1 from wrapping below zero.
    if (at < size && units[at] <= size - at - 1) {
      return std::wstring(units + at + 1, units + at + 1 + units[at]);
    }
  }
  return {};
}

std::wstring Filled(std::wstring_view sentence, std::initializer_list<Insert> inserts) {
  std::wstring result;
  std::size_t at = 0;
  while (at < sentence.size()) {
    const std::size_t open = sentence.find(L'{', at);
    const std::size_t close = sentence.find(L'}', open);
    // With no opening brace, the search for a closing one starts at npos and fails too. The rest
    // is then copied as it stands.
    if (open == std::wstring_view::npos || close == std::wstring_view::npos) break;
    result.append(sentence.substr(at, open - at));
    const std::wstring_view name = sentence.substr(open + 1, close - open - 1);
    const Insert* insert = nullptr;
    for (const Insert& candidate : inserts) {
      // The search goes on after a match, so the last of two inserts with one name wins.
      if (candidate.name == name) insert = &candidate;
    }
    if (insert != nullptr) {
      result.append(insert->value);
    } else {
      result.append(sentence.substr(open, close + 1 - open));
    }
    at = close + 1;
  }
  result.append(sentence.substr(at < sentence.size() ? at : sentence.size()));
  return result;
}

void AddSentence(std::wstring& text, std::wstring_view sentence) {
  if (!text.empty() && text.back() != IdeographicFullStop) text += L' ';
  text.append(sentence);
}
