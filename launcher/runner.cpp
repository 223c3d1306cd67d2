#include "launcher/runner.h"

DWORD LoaderErrorOf(DWORD exitStatus) {
  switch (exitStatus) {
    case STATUS_DLL_NOT_FOUND: return ERROR_MOD_NOT_FOUND;
    case STATUS_ENTRYPOINT_NOT_FOUND: return ERROR_PROC_NOT_FOUND;
    case STATUS_ORDINAL_NOT_FOUND: return ERROR_INVALID_ORDINAL;
    case STATUS_INVALID_IMAGE_FORMAT: return ERROR_BAD_EXE_FORMAT;
    case STATUS_DLL_INIT_FAILED: return ERROR_DLL_INIT_FAILED;
    default: return ERROR_SUCCESS;
  }
}

BOOL WINAPI IgnoreInterrupt(DWORD event) {
  return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? TRUE : FALSE;
}

DWORD RunProgramAndWait(Platform& platform, const std::string& programFile,
                        std::string commandLine, DWORD& exitStatus) {
  exitStatus = ExitStatusNotStarted;

  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};

  // Without a console there are no console events to ignore, so the result does not matter.
  platform.SetConsoleCtrlHandler(IgnoreInterrupt, TRUE);
  // The program file is named in full, so that Windows does not look for it in the working folder.
  if (!platform.CreateProcessA(programFile.c_str(), commandLine.data(), &attributes, &attributes,
                               TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    return platform.GetLastError();
  }

  // A failed wait ends the loop as the program's end does; the exit code then says what it can.
  while (platform.WaitForSingleObject(process.hProcess, WaitPollInterval) == WAIT_TIMEOUT) {
  }
  platform.GetExitCodeProcess(process.hProcess, &exitStatus);

  // Each handle is closed whether or not the other one could be.
  platform.CloseHandle(process.hProcess);
  platform.CloseHandle(process.hThread);
  return ERROR_SUCCESS;
}
