// How Windows reads the text of a path, with no call to Windows: roots, parts, separators, the
// extended-length form, and the rules by which GetFullPathNameW rewrites a part, as the launcher reads
// them. The tests' in-memory file system has rules of its own, which the table of path calls holds
// to the platform, so that a mistake here shows against it.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/windows_types.h"

// The prefix of an extended-length path (\\?\C:\..., \\?\UNC\server\share\...), which Windows takes
// as it stands: no part is rewritten, and no device's name is read.
constexpr std::wstring_view ExtendedLengthPrefix = LR"(\\?\)";
// The prefix of GetFullPathNameW's answer for a device's name (\\.\nul).
constexpr std::wstring_view DevicePrefix = LR"(\\.\)";

constexpr bool IsSeparator(WCHAR c) { return c == L'\\' || c == L'/'; }

constexpr bool StartsWith(std::wstring_view text, std::wstring_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

// The length of the root of path, its separator included: C:\ (3), \\server\share\ (or the whole of
// \\server\share), and the same after \\?\ or \\?\UNC\. 0 for a path that has no such root:
// relative, drive-relative (C:x) or rooted on the working folder's drive (\x).
std::size_t RootLengthOf(std::wstring_view path);

// A drive and its root, or a server and its share: a path that names the same file from any
// working folder.
bool IsFullyQualified(std::wstring_view path);

// The extended-length form of a fully qualified path. A path already in that form, or not fully
// qualified, is returned as it is.
std::wstring ExtendedLengthPathOf(std::wstring_view path);

// The parts of path after its root, between separators; empty ones (of doubled separators) left out.
std::vector<std::wstring_view> PartsOf(std::wstring_view path);

// What GetFullPathNameW keeps of a part: of the last part of a path, every trailing dot and space is
// dropped; of a part before a separator, one trailing dot. . and .. stand as they are.
std::wstring_view NormalisedPart(std::wstring_view part, bool last);

// The path of the folder or file that relative names from the fully qualified folder, with . and ..
// taken as folders' own and every other part kept as spelled; .. never climbs above the root. A
// separator at the end of relative stays.
std::wstring JoinedLiterally(std::wstring_view folder, std::wstring_view relative);
