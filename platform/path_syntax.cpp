#include "platform/path_syntax.h"

namespace {

constexpr std::wstring_view ExtendedLengthShare = LR"(\\?\UNC\)";

bool HasDriveRoot(std::wstring_view path) {
  return path.size() >= 3 && path[1] == L':' && IsSeparator(path[2]);
}

// The length of server\share\ at the start of path (or of server\share when nothing follows); 0
// when it has no server or no share.
std::size_t ShareLengthOf(std::wstring_view path) {
  std::size_t server = 0;
  while (server < path.size() && !IsSeparator(path[server])) ++server;
  if (server == 0 || server + 1 >= path.size()) return 0;
  std::size_t share = server + 1;
  while (share < path.size() && !IsSeparator(path[share])) ++share;
  if (share == server + 1) return 0;
  return share < path.size() ? share + 1 : share;
}

}  // namespace

std::size_t RootLengthOf(std::wstring_view path) {
  if (StartsWith(path, ExtendedLengthShare)) {
    const std::size_t share = ShareLengthOf(path.substr(ExtendedLengthShare.size()));
    return share == 0 ? 0 : ExtendedLengthShare.size() + share;
  }
  if (StartsWith(path, ExtendedLengthPrefix)) {
    return HasDriveRoot(path.substr(ExtendedLengthPrefix.size())) ? ExtendedLengthPrefix.size() + 3
                                                                   : 0;
  }
  if (HasDriveRoot(path)) return 3;
  if (path.size() >= 2 && IsSeparator(path[0]) && IsSeparator(path[1])) {
    const std::size_t share = ShareLengthOf(path.substr(2));
    return share == 0 ? 0 : 2 + share;
  }
  return 0;
}

bool IsFullyQualified(std::wstring_view path) { return RootLengthOf(path) != 0; }

std::wstring ExtendedLengthPathOf(std::wstring_view path) {
  if (StartsWith(path, ExtendedLengthPrefix) || !IsFullyQualified(path)) return std::wstring(path);
  if (HasDriveRoot(path)) return std::wstring(ExtendedLengthPrefix) + std::wstring(path);
  return std::wstring(ExtendedLengthShare) + std::wstring(path.substr(2));
}

std::vector<std::wstring_view> PartsOf(std::wstring_view path) {
  std::vector<std::wstring_view> parts;
  std::size_t start = RootLengthOf(path);
  for (std::size_t at = start; at <= path.size(); ++at) {
    if (at == path.size() || IsSeparator(path[at])) {
      if (at > start) parts.push_back(path.substr(start, at - start));
      start = at + 1;
    }
  }
  return parts;
}

std::wstring_view NormalisedPart(std::wstring_view part, bool last) {
  if (part == L"." || part == L"..") return part;
  if (!last) return !part.empty() && part.back() == L'.' ? part.substr(0, part.size() - 1) : part;
  while (!part.empty() && (part.back() == L'.' || part.back() == L' ')) part.remove_suffix(1);
  return part;
}

std::wstring JoinedLiterally(std::wstring_view folder, std::wstring_view relative) {
  const std::size_t root = RootLengthOf(folder);
  std::wstring path(folder.substr(0, root));
  if (!path.empty() && !IsSeparator(path.back())) path += L'\\';
  std::vector<std::size_t> starts;  // where each part after the root begins in path
  const auto add = [&](std::wstring_view part) {
    if (part == L".") return;
    if (part == L"..") {
      if (!starts.empty()) {
        path.resize(starts.back());
        starts.pop_back();
      }
      return;
    }
    starts.push_back(path.size());
    path += part;
    path += L'\\';
  };
  for (const std::wstring_view part : PartsOf(folder)) add(part);
  std::size_t start = 0;
  for (std::size_t at = 0; at <= relative.size(); ++at) {
    if (at == relative.size() || IsSeparator(relative[at])) {
      if (at > start) add(relative.substr(start, at - start));
      start = at + 1;
    }
  }
  if (path.size() > root && !(!relative.empty() && IsSeparator(relative.back()))) path.pop_back();
  return path;
}
