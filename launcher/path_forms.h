// The forms of one path, each a type of its own, so that a form goes only where it is meant: words
// name a path only as the user knows it, and the ANSI functions and the interpreter get only a form
// that the code page holds exactly.
#pragma once

#include <cstddef>
#include <string>
#include <utility>

#include "platform/platform.h"

// A path as the user knows it: as they typed it, or by its long names, in characters, as Explorer
// shows it; never a short form that they did not type. The one form that words name.
class ShownPath {
 public:
  // The user's own spelling: the parameter, a PATH entry, a path they would type.
  static ShownPath AsTyped(std::wstring text) { return ShownPath(std::move(text)); }

  const std::wstring& text() const { return text_; }
  bool operator==(const ShownPath& other) const { return text_ == other.text_; }

 private:
  explicit ShownPath(std::wstring text) : text_(std::move(text)) {}
  friend ShownPath ShownPathOf(Platform& platform, const std::wstring& path);

  std::wstring text_;
};

// path by its long names, as GetLongPathNameW gives them, for a path that exists; one that does
// not, or not yet, as it stands.
ShownPath ShownPathOf(Platform& platform, const std::wstring& path);

// A form of a path that the ANSI functions, and an ANSI program such as the interpreter, take: one
// that the code page holds exactly. It is kept in its characters, with the length of its bytes in
// the code page, which an ANSI program counts; the bytes themselves are made where it leaves the
// launcher, for an ANSI call or the interpreter.
struct AnsiPath {
  std::wstring path;
  std::size_t bytes;
};
