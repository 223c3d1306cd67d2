#include "launcher/runner.h"

#include <atomic>

#include "launcher/job.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// What OnConsoleEvent acts on: Windows calls it on a thread of its own, with the event alone. The
// job is there only while the program runs in it, and whichever thread takes it first is the one
// that lifts its limit.
Platform* eventPlatform = nullptr;
std::atomic<HANDLE> runningJob{nullptr};

}  // namespace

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

BOOL WINAPI OnConsoleEvent(DWORD event) {
  const wchar_t* ending = nullptr;
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT: return TRUE;
    case CTRL_CLOSE_EVENT: ending = L"the console is closing"; break;
    case CTRL_LOGOFF_EVENT: ending = L"the user is logging off"; break;
    case CTRL_SHUTDOWN_EVENT: ending = L"Windows is shutting down"; break;
    default: return FALSE;
  }
  const HANDLE job = runningJob.exchange(nullptr);
  if (eventPlatform != nullptr) {
    Trace(*eventPlatform, {L"console event: ", ending, L": the launcher ends, and leaves the "
                           L"interpreter to end by itself"});
    if (job != nullptr) LiftKillOnClose(*eventPlatform, job);
  }
  // Windows' own handler ends the launcher.
  return FALSE;
}

std::optional<RunFailure> RunProgramAndWait(Platform& platform, const std::string& programFile,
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
  eventPlatform = &platform;
  runningJob = job;
  // Without a console there are no console events, so the result does not matter.
  platform.SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // The program file is named in full, so that Windows does not look for it in the working folder.
  if (!platform.CreateProcessA(programFile.c_str(), commandLine.data(), &attributes, &attributes,
                               TRUE, NORMAL_PRIORITY_CLASS, nullptr, nullptr, &startup, &process)) {
    const DWORD error = platform.GetLastError();
    ReleaseJob(platform, runningJob.exchange(nullptr));
    return RunFailure{RunFailure::Step::Start, error};
  }
  Trace(platform, {L"interpreter started: process ", DecimalText(process.dwProcessId)});
  if (job != nullptr) KeepInJob(platform, job, process.hProcess);

  DWORD waited;
  do {
    waited = platform.WaitForSingleObject(process.hProcess, WaitPollInterval);
  } while (waited == WAIT_TIMEOUT);
  std::optional<RunFailure> failure;
  if (waited == WAIT_OBJECT_0) {
    if (platform.GetExitCodeProcess(process.hProcess, &exitStatus)) {
      Trace(platform, {L"interpreter ended with exit status ", DecimalText(exitStatus), L" (",
                       HexText(exitStatus), L")"});
    } else if (Tracing(platform)) {
      Trace(platform, {L"the interpreter's exit status cannot be read: ",
                       ErrorText(platform, platform.GetLastError(), L"the interpreter")});
    }
  } else {
    // The program may still run: it is left to run on, rather than ended with the launcher.
    failure = RunFailure{RunFailure::Step::Wait, platform.GetLastError()};
  }
  // Taken back from the console event handler, unless it has already lifted the limit.
  if (runningJob.exchange(nullptr) != nullptr && ReleaseJob(platform, job)) {
    Trace(platform, {L"job: limit lifted, so programs the interpreter left running go on"});
  }

  // Each handle is closed whether or not the other one could be.
  platform.CloseHandle(process.hProcess);
  platform.CloseHandle(process.hThread);
  return failure;
}
