// English words that tests of more than one step expect, in one place.
#pragma once

#include <string>

// What the words say of a Tolvane.exe that is there but too deep to start, after its path.
inline const std::string TooDeepToStart =
    ": its path is 260 characters or more in every form that Windows has for it, too long to start "
    "it by. Put Tolvane.exe in a folder with a shorter path, such as C:\\Tolvane, or in a folder on "
    "PATH.";
