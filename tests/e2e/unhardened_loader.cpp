// The control of the planted-DLL tests: loads USER32 from the system folder by its full path, as the
// launcher does to show a box, but without restricting the DLL search first. Where the tests' rig
// plants DLLs as Windows would find them, this program loads one; a rig in which it loads none shows
// nothing about the launcher. Exits with 0 once USER32 is loaded, 1 when it cannot be.
#include <windows.h>

int main() {
  char folder[MAX_PATH];
  const UINT length = GetSystemDirectoryA(folder, MAX_PATH);
  if (length == 0 || length >= MAX_PATH - 12) return 1;
  lstrcatA(folder, "\\user32.dll");
  return LoadLibraryA(folder) != nullptr ? 0 : 1;
}
