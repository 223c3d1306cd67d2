#include "platform/command_line.h"

namespace {

constexpr char Quote = '"';

// Reads the command line one parameter at a time. The quote state lives in the reader, not in the
// parameter: when a parameter reaches ParameterLimit inside a quoted stretch, the next one goes on
// inside that stretch.
class ParameterReader {
 public:
  explicit ParameterReader(std::string_view line) : line_(line) {}

  // The next parameter; empty only at the end of the line.
  std::string Next() {
    if (!quoted_) SkipLeadingSeparatorsAndEmptyQuotes();
    std::string parameter;
    while (!AtEnd()) {
      const char c = line_[at_];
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
  static bool IsSeparator(char c) {
    const unsigned char byte = static_cast<unsigned char>(c);
    return byte >= 1 && byte <= 32;
  }

  // A NUL byte ends the line as the platform hands it over.
  bool AtEnd() const { return at_ >= line_.size() || line_[at_] == '\0'; }

  bool IsAt(char c) const { return !AtEnd() && line_[at_] == c; }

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

  std::string_view line_;
  std::size_t at_ = 0;
  bool quoted_ = false;
};

}  // namespace

std::vector<std::string> CommandParameters(std::string_view commandLine) {
  ParameterReader reader(commandLine);
  reader.Next();  // the program's own name
  std::vector<std::string> parameters;
  for (std::string parameter = reader.Next(); !parameter.empty(); parameter = reader.Next()) {
    parameters.push_back(std::move(parameter));
  }
  return parameters;
}
