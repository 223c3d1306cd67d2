// A small in-memory file system that reads names as Windows does, for the fake platform: drives and
// shares that hold folders and files, each with a long name and a short (8.3) name. It is a model of
// Windows of its own, with its own reading of paths and none of the launcher's: the full path of a
// name is made from the working folders, its parts rewritten as GetFullPathNameW rewrites them and a
// device's name read as the device; a name is then looked up part by part, by long or short name,
// case folded as the file system folds it. The file calls take an extended-length path (\\?\) as
// it stands; GetFullPathNameW normalises it too.
// The table of path calls (path_calls.h) holds these answers to the platform's own.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/windows_types.h"

class FakeFileSystem {
 public:
  FakeFileSystem();

  // Adds a folder or a file, and the folders above it that are missing. shortName is the entry's own
  // short name; without one it gets the name Wine computes from the long one.
  void AddFolder(const std::wstring& path, const std::wstring& shortName = {});
  void AddFile(const std::wstring& path, const std::wstring& shortName = {});
  // Removes the entry that path names, and whatever it holds.
  void Remove(const std::wstring& path);

  // The process's working folder, and the working folders of other drives (their roots when they
  // have none), from which relative names are read.
  std::wstring workingFolder = LR"(C:\start)";
  std::map<WCHAR, std::wstring> driveFolders;

  // False for a volume that keeps no short names: a path's short form is then the path itself.
  bool shortNames = true;
  // Windows 11 (build 22000 on) reads fewer names as devices than Windows 10 and Wine: see FullPath.
  bool windows11 = false;

  // What GetFullPathNameW makes of path: absolute, with / as \, . and .. gone, its parts rewritten
  // as Windows rewrites them, and \\.\NAME for a device's name. An extended-length path (\\?\)
  // or a device's path (\\.\) is normalised after its prefix, and names no device. With
  // literally, the parts keep their dots and spaces and no name is a device: the path as the
  // caller spelled it. Empty for an empty path.
  std::wstring FullPath(const std::wstring& path, bool literally = false) const;

  // The long path of the entry that path names, or none.
  std::optional<std::wstring> Find(const std::wstring& path) const;
  // The same for the path as its caller spelled it, dots and spaces and all.
  std::optional<std::wstring> FindLiterally(const std::wstring& path) const;
  bool IsFolder(const std::wstring& longPath) const;

  // GetShortPathNameW's and GetLongPathNameW's answers for path, with its \\?\ when it has one; the
  // long form keeps as typed each part that is not shaped as a short name. None when path names
  // nothing, for which both fail with ERROR_FILE_NOT_FOUND, whether a file or a folder is missing.
  std::optional<std::wstring> ShortPath(const std::wstring& path) const;
  std::optional<std::wstring> LongPath(const std::wstring& path) const;
  // GetFileAttributesW's answer, and INVALID_FILE_ATTRIBUTES with the error: ERROR_FILE_NOT_FOUND
  // for a missing last part, ERROR_PATH_NOT_FOUND for a missing folder, ERROR_INVALID_NAME for a
  // part that no name can be (a character names may not hold, a . or .. kept as a part).
  DWORD Attributes(const std::wstring& path, DWORD& error) const;

  // What FindFirstFileW lists of the folder that path names, its true names and short names (empty
  // where a name is its own short name), . and .. first below a root; none, with the error, when
  // it names no folder (ERROR_DIRECTORY for a file).
  struct Listed {
    std::wstring name;
    std::wstring shortName;
    bool folder;
  };
  std::optional<std::vector<Listed>> List(const std::wstring& folder, DWORD& error) const;

  // The short name that Wine computes from a long one, whatever else the folder holds: the name
  // itself when it is a plain 8.3 name, otherwise up to four of its characters, ~, and a hash.
  static std::wstring ComputedShortName(const std::wstring& name);
  // Whether two names are one to the file system: the same once each letter is in upper case.
  static bool SameName(std::wstring_view first, std::wstring_view second);

 private:
  // A volume (X: or \\server\share), a folder or a file, with what it holds.
  struct Entry {
    std::wstring name;
    std::wstring shortName;
    bool folder;
    std::vector<Entry> children;
  };
  // Where a lookup got to: the entries of the volume and of the path's parts, in order; found is
  // false, with the error, when a part named nothing.
  struct Walk {
    std::vector<const Entry*> entries;
    bool found = false;
    DWORD error = ERROR_SUCCESS;
  };

  void Add(const std::wstring& path, const std::wstring& shortName, bool folder);
  // The path that a file call opens for path: an extended-length one as it stands, any other as
  // GetFullPathNameW reads it.
  std::wstring OpenedPath(const std::wstring& path, bool literally = false) const;
  static Entry* ChildOf(Entry& folder, std::wstring_view name);
  Walk Look(const std::wstring& path) const;
  static std::optional<std::wstring> LongPathOf(const Walk& walk);
  std::optional<std::wstring> Form(const std::wstring& path, bool shortForm) const;

  std::vector<Entry> volumes_;
};
