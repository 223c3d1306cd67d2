#include "platform/command_line.h"

#include <type_traits>

namespace {

// Reads the command line one parameter at a time. The quote state lives in the reader, not in the
// parameter: when a parameter reaches ParameterLimit inside a quoted stretch, the next one goes on
// inside that stretch.
template <typename Char>
class ParameterReader {
 public:
  explicit ParameterReader(std::basic_string_view<Char> line) : line_(line) {}

  // The next parameter; empty only at the end of the line.
  std::basic_string<Char> Next() {
    if (!quoted_) SkipLeadingSeparatorsAndEmptyQuotes();
    std::basic_string<Char> parameter;
    while (!AtEnd()) {
      const Char c = line_[at_];
      if (c == Quote) {
        quoted_ = !quoted_;
        ++at_;
        continue;
      }
      if (!quoted_ && IsSeparator(c)) break;
      if (parameter.size() == ParameterLimit) break;
      parameter += c;
      ++at_;
    }
    return parameter;
  }

 private:
  static constexpr Char Quote = '"';

  static bool IsSeparator(Char c) {
    const auto code = static_cast<std::make_unsigned_t<Char>>(c);
    return code >= 1 && code <= 32;
  }

  // A NUL ends the line as the platform hands it over.
  bool AtEnd() const { return at_ >= line_.size() || line_[at_] == 0; }

  bool IsAt(Char c) const { return !AtEnd() && line_[at_] == c; }

  void SkipSeparators() {
    while (!AtEnd() && IsSeparator(line_[at_])) ++at_;
  }

  void SkipLeadingSeparatorsAndEmptyQuotes() {
    SkipSeparators();
    while (IsAt(Quote) && at_ + 1 < line_.size() && line_[at_ + 1] == Quote) {
      at_ += 2;
      SkipSeparators();
    }
  }

  std::basic_string_view<Char> line_;
  std::size_t at_ = 0;
  bool quoted_ = false;
};

template <typename Char>
std::vector<std::basic_string<Char>> ParametersOf(std::basic_string_view<Char> commandLine) {
  ParameterReader<Char> reader(commandLine);
  reader.Next();  // the program's own name
  std::vector<std::basic_string<Char>> parameters;
  for (auto parameter = reader.Next(); !parameter.empty(); parameter = reader.Next()) {
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}

}  // namespace

std::vector<std::string> CommandParameters(std::string_view commandLine) {
  return ParametersOf(commandLine);
}

std::vector<std::wstring> CommandParameters(std::wstring_view commandLine) {
  return ParametersOf(commandLine);
}
