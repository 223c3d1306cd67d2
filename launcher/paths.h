// Path and folder operations: absolute paths, folder parts, the working folder, and where a program
// file is found.
#pragma once

#include <bitset>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

// The first buffer handed to the platform for a path or folder; a longer result is fetched again with
// the size the platform asks for.
constexpr DWORD PathBufferSize = 1024;

constexpr const char* FolderDelimiters = "\\:";

// The bytes that begin a double-byte character in the system's code page; none in a single-byte one.
using LeadBytes = std::bitset<256>;

LeadBytes SystemLeadBytes(Platform& platform);

// The absolute form of path; empty when the platform cannot make it.
std::string FullPathOf(Platform& platform, const std::string& path);

// The path up to and including its last folder delimiter; empty when it has none. A delimiter byte
// that is the second byte of a double-byte character does not count.
std::string FolderPartOf(std::string_view path, const LeadBytes& leadBytes);

// True when the process's working folder is now folder.
bool ChangeWorkingFolder(Platform& platform, const std::string& folder);

// The process's working folder as the platform reports it; empty when it cannot.
std::string WorkingFolder(Platform& platform);

// The folders searched for a program file, in order: the launcher's own folder, then the folders of
// the PATH variable that are absolute. Relative entries are left out: they would name folders below
// the working folder, which is the dropped file's folder.
std::vector<std::string> ProgramFolders(const std::string& launcherFolder,
                                        std::string_view pathVariable);

// The full path of the file called name in the first of the ProgramFolders that has it; empty when
// none has.
std::string ProgramFileOf(Platform& platform, const std::string& name);
