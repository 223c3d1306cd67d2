// Text between the system's ANSI code page and UTF-16, the form in which Windows keeps names.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

// How a conversion to the code page keeps to exact images. In a UTF-8 code page neither the
// no-best-fit flag nor the used-default question is allowed; it has no best fit, and only ill-formed
// UTF-16 (a lone surrogate) has no image, which WC_ERR_INVALID_CHARS makes a failure.
struct ExactConversion {
  DWORD flags;
  bool asksUsedDefault;
};

ExactConversion ExactConversionFor(UINT codePage);

// Text of the code page in UTF-16; empty when it is empty or does not convert.
std::wstring WideOf(Platform& platform, std::string_view text);

// The bytes that read back as exactly these characters, with no best-fit look-alike and no default
// character among them; none when the code page cannot hold the text.
std::optional<std::string> ExactAnsiOf(Platform& platform, std::wstring_view text);

// Whether the code page named (a console's, say, which may not be the ANSI one) has every character of
// the text, each as itself.
bool CodePageHolds(Platform& platform, UINT codePage, std::wstring_view text);

// How many bytes ExactAnsiOf makes of text: whether the code page holds it, and how long an ANSI
// program finds it; none when the code page cannot hold it.
std::optional<std::size_t> ExactAnsiLengthOf(Platform& platform, std::wstring_view text);

// A number in decimal digits, for reports.
std::wstring DecimalText(unsigned long number);

// A 32-bit value in eight hexadecimal digits after 0x, as Windows' statuses are written.
std::wstring HexText(DWORD number);

// The text for reading in the code page: a question mark for each character it lacks, never a
// look-alike. For reports to a file or pipe.
std::string ReadableAnsiOf(Platform& platform, std::wstring_view text);
