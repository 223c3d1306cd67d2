// The names that the launcher goes by and looks for: its console's title, which its boxes take for
// their caption, and the interpreter's program file, which its words name.
#pragma once

#include "platform/windows_types.h"

constexpr const char* ConsoleTitle = "Win32 Tolvane";
constexpr const WCHAR* InterpreterProgram = L"Tolvane.exe";
