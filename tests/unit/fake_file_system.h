// A small in-memory file system that reads names as Windows does, for the fake platform: drives and
// shares that hold folders and files, each with a long name and a short (8.3) name. The full path of
// a name is made from the working folders, with each part's trailing dots and spaces dropped and a
// device's name read as the device; a name is then looked up part by part, by long or short name,
// case ignored. A \\?\ path is taken as it stands, unrewritten.
#pragma once

#include <map>
#include <optional>
#include <string>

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
  // Windows 10 and Wine read a device's name with any extension (nul.bas) as the device, Windows 11
  // only the bare name.
  bool devicesWithExtensions = true;

  // What GetFullPathNameW makes of path: absolute, with / as \, . and .. gone, each part's trailing
  // dots and spaces dropped, and \\.\NAME for a device's name; a \\?\ path as it is. With literally,
  // the parts keep their dots and spaces and no name is a device: the path as the caller spelled it.
  // Empty for an empty path.
  std::wstring FullPath(const std::wstring& path, bool literally = false) const;

  // The long path of the entry that path names, or none.
  std::optional<std::wstring> Find(const std::wstring& path) const;
  // The same for the path as its caller spelled it, dots and spaces and all.
  std::optional<std::wstring> FindLiterally(const std::wstring& path) const;
  bool IsFolder(const std::wstring& longPath) const;

  // GetShortPathNameW's and GetLongPathNameW's answers: the absolute short or long form of the entry
  // that path names, with its \\?\ when it has one; none when it names none.
  std::optional<std::wstring> ShortPath(const std::wstring& path) const;
  std::optional<std::wstring> LongPath(const std::wstring& path) const;

  // The short name that Wine computes from a long one, whatever else the folder holds: the name
  // itself when it is a plain 8.3 name, otherwise up to four of its characters, ~, and a hash.
  static std::wstring ComputedShortName(const std::wstring& name);

 private:
  struct Entry {
    std::wstring longPath;
    std::wstring shortName;
    bool folder;
  };

  void Add(const std::wstring& path, const std::wstring& shortName, bool folder);
  std::optional<std::wstring> Look(const std::wstring& full) const;
  std::optional<std::wstring> Form(const std::wstring& path, bool shortForm) const;

  // By the lower-case long path.
  std::map<std::wstring, Entry> entries_;
};
