#include "launcher/rewritten_names.h"

#include <vector>

#include "platform/text.h"

namespace {

// The form of an absolute path that Windows passes through unrewritten, and back.
const std::wstring Unrewritten = LR"(\\?\)";

std::wstring UnrewrittenOf(const std::wstring& path) {
  if (path.rfind(Unrewritten, 0) == 0) return path;
  return path.rfind(LR"(\\)", 0) == 0 ? Unrewritten + L"UNC" + path.substr(1) : Unrewritten + path;
}

std::wstring WithoutUnrewritten(const std::wstring& path) {
  if (path.rfind(Unrewritten, 0) != 0) return path;
  const std::wstring rest = path.substr(Unrewritten.size());
  return rest.rfind(LR"(UNC\)", 0) == 0 ? L"\\" + rest.substr(3) : rest;
}

bool IsSeparator(WCHAR c) { return c == L'\\' || c == L'/'; }

// Where the first part of name that Windows would shorten begins (one ending in a dot or a space,
// other than . and ..), or npos.
std::size_t FirstRewrittenPart(const std::wstring& name) {
  // A drive (C:name.bas.) is not part of the first name.
  for (std::size_t start = name.size() >= 2 && name[1] == L':' ? 2 : 0; start < name.size();) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::wstring part = name.substr(start, end - start);
    const bool navigation = part == L"." || part == L"..";
    if (!part.empty() && !navigation && (part.back() == L'.' || part.back() == L' ')) return start;
    start = end + 1;
  }
  return std::wstring::npos;
}

// The absolute path that name spells, its dots and spaces kept: the platform's full path of what
// comes before its first rewritten part, then the parts as they are, with . and .. taken as folders'
// own. Empty when the platform cannot make the first piece.
std::wstring SpelledFullPathOf(Platform& platform, const std::wstring& name, std::size_t rewritten) {
  std::wstring before = name.substr(0, rewritten);
  // "" and "C:" name a working folder only as "." and "C:.".
  if (before.empty() || before.back() == L':') before += L'.';
  std::wstring base = PlatformFullPathOf(platform, before);
  if (base.empty()) return {};
  if (base.back() != L'\\') base += L'\\';
  // The base's parts below its root (C:\ or \\server\share\) can be climbed out of, the root not.
  const std::size_t root =
      base.rfind(LR"(\\)", 0) == 0 ? base.find(L'\\', base.find(L'\\', 2) + 1) + 1 : 3;
  std::vector<std::size_t> parts;  // where each part after the root begins in the path
  std::wstring path = base.substr(0, root);
  for (std::size_t at = root; at < base.size();) {
    const std::size_t end = base.find(L'\\', at);
    parts.push_back(path.size());
    path += base.substr(at, end + 1 - at);
    at = end + 1;
  }
  for (std::size_t start = rewritten; start <= name.size();) {
    std::size_t end = start;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    const std::wstring part = name.substr(start, end - start);
    if (part == L"..") {
      if (!parts.empty()) {
        path.resize(parts.back());
        parts.pop_back();
      }
    } else if (!part.empty() && part != L".") {
      parts.push_back(path.size());
      path += part + L'\\';
    }
    start = end + 1;
  }
  // A folder's path keeps its last backslash as the name has it.
  if (path.size() > root && !IsSeparator(name.back())) path.pop_back();
  return path;
}

}  // namespace

Rewriting RewritingOf(Platform& platform, const std::wstring& name) {
  const std::wstring full = PlatformFullPathOf(platform, name);
  if (full.rfind(LR"(\\.\)", 0) == 0) return {true, {{}, {Reason::Device, name}}};
  // The name's own parts, or the working folder's that its full path keeps, may end so.
  const std::size_t rewritten = FirstRewrittenPart(name);
  if (rewritten == std::wstring::npos && FirstRewrittenPart(full) == std::wstring::npos) return {};
  const std::wstring spelled =
      rewritten == std::wstring::npos ? full : SpelledFullPathOf(platform, name, rewritten);
  const Rewriting dropped = {true, {{}, {Reason::DroppedDotOrSpace, name}}};
  if (spelled.empty()) return dropped;
  // What Windows reads when it is given the path again; a .. after the part can undo it.
  const std::wstring read = PlatformFullPathOf(platform, spelled);
  if (read == spelled) return {};
  // No file spelled so: a name typed with a dot for a file that has none is the file Windows reads;
  // below a folder whose own name ends so, which the full path keeps, it would be a file of its twin.
  const std::wstring shortForm =
      WithoutUnrewritten(PlatformShortPathOf(platform, UnrewrittenOf(spelled)));
  if (shortForm.empty()) return FirstRewrittenPart(full) == std::wstring::npos ? Rewriting{} : dropped;
  // A volume without short names gives the name back, dot and all.
  if (FirstRewrittenPart(shortForm) != std::wstring::npos) return dropped;
  // What the short form names, as the ANSI functions read it. Wine's lookup of the spelled name can
  // find the file without the dot, which is then the file Windows reads too.
  const std::wstring named = PlatformLongPathOf(platform, shortForm);
  if (!named.empty() && named == PlatformLongPathOf(platform, read)) return {};
  if (named != WithoutUnrewritten(PlatformLongPathOf(platform, UnrewrittenOf(spelled)))) {
    return dropped;
  }
  std::optional<std::string> exact = ExactAnsiOf(platform, shortForm);
  if (!exact) return dropped;
  return {true, {std::move(*exact), {}}};
}
