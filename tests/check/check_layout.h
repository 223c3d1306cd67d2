// The check's own layout: a fresh folder under %TEMP%, made drive X: for the table of path calls, whose
// rows name it, and the files and folders of the table and of the drops on it, made through paths of
// the \\?\ form, so that names ending in dots and spaces and devices' names are made as spelled.
#pragma once

#include <string>

#include <windows.h>

struct CheckLayout {
  std::wstring folder;  // below %TEMP%, by its full path
  std::wstring madeBy;  // how drive X: was made, for the facts
  bool wineDrive = false;
};

// Makes the folder and drive X: for it; false with why when it cannot, leaving nothing behind.
bool MakeLayoutDrive(CheckLayout& layout, std::wstring& why);

// Makes an entry of the layout, a path on X:: a folder where it ends in a backslash, a copy of the file
// copiedFrom where that is given, otherwise a program file whose text is ProgramTextOf(path).
bool MakeLayoutEntry(const std::wstring& path, const std::wstring& copiedFrom, std::wstring& why);

// What the program file at path holds: a BASIC line that names it, in ASCII.
std::string ProgramTextOf(const std::wstring& path);

// Removes every file and folder of the layout and drive X:. It may be called again.
void RemoveLayout(CheckLayout& layout);
