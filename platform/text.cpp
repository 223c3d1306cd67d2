#include "platform/text.h"

namespace {

// The most bytes one UTF-16 unit takes in any code page Windows runs in (3 in UTF-8, 2 in a
// double-byte one), so that one call always has room.
constexpr std::size_t LongestImage = 4;

// The length of text's image in the code page named (CP_ACP for the ANSI one), and the image itself
// into bytes when bytes is given (a size of 0 asks the length alone); none when the call fails.
std::optional<std::size_t> ConvertedLength(Platform& platform, UINT codePage,
                                           std::wstring_view text, DWORD flags,
                                           BOOL* usedDefaultChar, std::string* bytes) {
  // Windows refuses to convert nothing.
  if (text.empty()) return 0;
  if (bytes != nullptr) bytes->assign(LongestImage * text.size(), '\0');
  const int length = platform.WideCharToMultiByte(
      codePage, flags, text.data(), static_cast<int>(text.size()),
      bytes != nullptr ? bytes->data() : nullptr,
      bytes != nullptr ? static_cast<int>(bytes->size()) : 0, nullptr, usedDefaultChar);
  if (length <= 0) return std::nullopt;
  if (bytes != nullptr) bytes->resize(static_cast<std::size_t>(length));
  return static_cast<std::size_t>(length);
}

// text in the code page, or none when the call fails.
std::optional<std::string> AnsiOf(Platform& platform, std::wstring_view text, DWORD flags,
                                  BOOL* usedDefaultChar) {
  std::string bytes;
  if (!ConvertedLength(platform, CP_ACP, text, flags, usedDefaultChar, &bytes)) return std::nullopt;
  return bytes;
}

// The exact image's length in the code page named, and the image into bytes when it is given; none
// when the code page cannot hold text.
std::optional<std::size_t> ExactImage(Platform& platform, UINT codePage, std::wstring_view text,
                                      std::string* bytes) {
  const ExactConversion conversion =
      ExactConversionFor(codePage == CP_ACP ? platform.GetACP() : codePage);
  BOOL usedDefaultChar = FALSE;
  const std::optional<std::size_t> length =
      ConvertedLength(platform, codePage, text, conversion.flags,
                      conversion.asksUsedDefault ? &usedDefaultChar : nullptr, bytes);
  if (usedDefaultChar) return std::nullopt;
  return length;
}

}  // namespace

ExactConversion ExactConversionFor(UINT codePage) {
  if (codePage == CP_UTF8) return {WC_ERR_INVALID_CHARS, false};
  return {WC_NO_BEST_FIT_CHARS, true};
}

std::wstring WideOf(Platform& platform, std::string_view text) {
  if (text.empty()) return {};
  // No byte gives more than one UTF-16 unit.
  std::wstring wide(text.size(), L'\0');
  const int length = platform.MultiByteToWideChar(CP_ACP, 0, text.data(), static_cast<int>(text.size()),
                                                  wide.data(), static_cast<int>(wide.size()));
  wide.resize(length > 0 ? static_cast<std::size_t>(length) : 0);
  return wide;
}

std::optional<std::string> ExactAnsiOf(Platform& platform, std::wstring_view text) {
  std::string bytes;
  if (!ExactImage(platform, CP_ACP, text, &bytes)) return std::nullopt;
  return bytes;
}

bool CodePageHolds(Platform& platform, UINT codePage, std::wstring_view text) {
  return ExactImage(platform, codePage, text, nullptr).has_value();
}

std::optional<std::size_t> ExactAnsiLengthOf(Platform& platform, std::wstring_view text) {
  return ExactImage(platform, CP_ACP, text, nullptr);
}

// Widened from std::to_string: std::to_wstring would bring the C runtime's wide formatting into the
// file, a sixth of its size, for a few digits.
std::wstring DecimalText(unsigned long number) {
  const std::string digits = std::to_string(number);
  return std::wstring(digits.begin(), digits.end());
}

std::wstring HexText(DWORD number) {
  std::wstring digits = L"0x";
  for (int shift = 28; shift >= 0; shift -= 4) digits += L"0123456789ABCDEF"[(number >> shift) & 0xF];
  return digits;
}

std::string ReadableAnsiOf(Platform& platform, std::wstring_view text) {
  if (text.empty()) return {};
  const DWORD flags = platform.GetACP() == CP_UTF8 ? 0 : WC_NO_BEST_FIT_CHARS;
  return AnsiOf(platform, text, flags, nullptr).value_or(std::string());
}
