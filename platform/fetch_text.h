// Texts that a platform call copies into a buffer of the caller's, fetched whole at any length.
#pragma once

#include <string>

#include "platform/platform.h"

// The first buffer handed to the platform for a path or folder; a longer result is fetched again with
// the size the platform asks for.
constexpr DWORD PathBufferSize = 1024;

// Longer than any path or environment variable Windows can hold.
constexpr DWORD LongestText = 32768;

// Fetches a text that a platform call copies into a buffer of the caller's. The call returns the
// text's length, or, when the buffer is too small, the size it needs (GetModuleFileNameW returns the
// buffer's own size then), and is made again with a buffer that size, or twice the size. A result is
// never read out of a buffer too small for it.
template <typename Char, typename Fill>
inline std::basic_string<Char> FetchText(Fill fill) {
  std::basic_string<Char> buffer(PathBufferSize, Char());
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = fill(buffer.data(), size);
    if (length < size) {
      buffer.resize(length);
      return buffer;
    }
    const DWORD needed = length > size ? length : 2 * size;
    if (needed > LongestText) return {};
    buffer.resize(needed);
  }
}

