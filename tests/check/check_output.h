// The check's report, a line at a time on standard output: as characters on a console, otherwise in
// UTF-8, the form in which a report file is sent.
#pragma once

#include <string>

#include <windows.h>

void Say(const std::wstring& line);

// Windows' description of an error, with its code: "Access is denied. (error 5)".
std::wstring ErrorWords(DWORD error);

// Bytes in the system's code page as characters, for the report.
std::wstring CharactersOf(const std::string& bytes);
