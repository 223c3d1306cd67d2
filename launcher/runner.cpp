#include "launcher/runner.h"

#include "launcher/job.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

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

  // Joined before the start, so that the program is in the job from its first instruction.
  const HANDLE job = JoinKillOnCloseJob(platform);
  // Without a console there are no console events to ignore, so the result does not matter.
  platform.SetConsoleCtrlHandler(IgnoreInterrupt, TRUE);
  // The program file is named in full, so that Windows does not look for it in the working folder.
  if (!platform.CreateProcessA(programFile.c_str(), commandLine.data(), &attributes, &attributes,
                               TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    const DWORD error = platform.GetLastError();
    ReleaseJob(platform, job);
    return error;
  }
  Trace(platform, {L"interpreter started: process ", DecimalText(process.dwProcessId)});

  // A failed wait ends the loop as the program's end does; the exit code then says what it can.
  DWORD waited;
  do {
    waited = platform.WaitForSingleObject(process.hProcess, WaitPollInterval);
  } while (waited == WAIT_TIMEOUT);
  const DWORD waitError = waited == WAIT_OBJECT_0 ? ERROR_SUCCESS : platform.GetLastError();
  const BOOL read = platform.GetExitCodeProcess(process.hProcess, &exitStatus);
  if (read) {
    Trace(platform, {L"interpreter ended with exit status ", DecimalText(exitStatus), L" (",
                     HexText(exitStatus), L")"});
  } else if (Tracing(platform)) {
    Trace(platform, {L"the interpreter's exit status cannot be read: ",
                     ErrorText(platform, platform.GetLastError(), L"the interpreter")});
  }
  // Only a program that has ended by itself leaves the job's programs to go on; after a failed
  // wait it may still run, and then ends with the launcher.
  if (waited == WAIT_OBJECT_0) {
    ReleaseJob(platform, job);
  } else if (Tracing(platform)) {
    Trace(platform, {L"the wait for the interpreter's end failed: ",
                     ErrorText(platform, waitError, L"the interpreter")});
  }

  // Each handle is closed whether or not the other one could be.
  platform.CloseHandle(process.hProcess);
  platform.CloseHandle(process.hThread);
  return ERROR_SUCCESS;
}
