/* The least a launcher can do: start Tolvane.exe (found beside it) on the dropped file, in the
   file's folder, and wait for it. The benchmark's lower bound; it checks nothing. */
#include <windows.h>
#include <stdio.h>
#include <string.h>

int main(int argc, char** argv) {
  char folder[MAX_PATH], command[MAX_PATH + 16];
  STARTUPINFOA startup = {sizeof startup};
  PROCESS_INFORMATION process;
  if (argc != 2) return 1;
  strcpy(folder, argv[1]);
  *(strrchr(folder, '\\') + 1) = '\0';
  sprintf(command, "Tolvane.exe \"%s\"", argv[1]);
  if (!CreateProcessA(NULL, command, NULL, NULL, TRUE, 0, NULL, folder, &startup, &process)) return 2;
  WaitForSingleObject(process.hProcess, INFINITE);
  return 0;
}
