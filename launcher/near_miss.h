// What a folder holds under a name close to a program's, which a user may take for the program
// itself: a name that Explorer shows without its last extension (Tolvane.exe.exe shows as
// Tolvane.exe), a folder of the program's name (an archive unpacked into one), a shortcut to it.
#pragma once

#include <string>
#include <vector>

#include "launcher/refusal.h"
#include "platform/platform.h"

// The near misses of the program called name in folder (which ends in a separator), in the order of
// their names; none when the folder cannot be listed.
std::vector<NearMissFile> NearMissesOf(Platform& platform, const std::wstring& folder,
                                       const std::wstring& name);
