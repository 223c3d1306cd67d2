#include "launcher/runner.h"

#include <atomic>

#include "launcher/job.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// What OnConsoleEvent acts on: Windows calls it on a thread of its own, with the event alone. The
// job's handle stays valid for as long as the handler can take it.
Platform* eventPlatform = nullptr;
std::atomic<HANDLE> runningJob{nullptr};
// Whether Ctrl+C or Ctrl+Break has reached the launcher, and whether the program has ended, since
// the program was started.
std::atomic<bool> interrupted{false};
std::atomic<bool> programEnded{false};

// Once the program has ended by itself, can no longer be waited for, or did not start: lifts the
// job's limit, so that a program left running goes on, and closes it. The console event handler may
// lift it at the same time, which does no harm; the handle is closed only once the handler can no
// longer take it. While the limit stands the handle is never closed, since that would end the
// launcher too. True when the job was released.
bool ReleaseJob(Platform& platform, HANDLE job) {
  if (job == nullptr || !LiftKillOnClose(platform, job)) return false;
  runningJob = nullptr;
  platform.CloseHandle(job);
  return true;
}

// Waits in slices until the program has ended, and reads its exit status into exitStatus; or says
// why its end cannot be waited for, when it may still run, and is left to run on rather than ended
// with the launcher.
std::optional<RunFailure> WaitForEnd(Platform& platform, HANDLE process, DWORD& exitStatus) {
  DWORD waited;
  do {
    waited = platform.WaitForSingleObject(process, WaitPollInterval);
  } while (waited == WAIT_TIMEOUT);
  if (waited != WAIT_OBJECT_0) return RunFailure{RunFailure::Step::Wait, platform.GetLastError()};
  if (platform.GetExitCodeProcess(process, &exitStatus)) {
    Trace(platform, {L"interpreter ended with exit status ", DecimalText(exitStatus), L" (",
                     HexText(exitStatus), L")"});
  } else if (Tracing(platform)) {
    Trace(platform, {L"the interpreter's exit status cannot be read: ",
                     ErrorText(platform, platform.GetLastError(), L"the interpreter")});
  }
  return std::nullopt;
}

}  // namespace

bool ConsoleInterrupted() { return interrupted; }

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
    case CTRL_BREAK_EVENT: interrupted = true; return TRUE;
    case CTRL_CLOSE_EVENT: ending = L"the console is closing"; break;
    case CTRL_LOGOFF_EVENT: ending = L"the user is logging off"; break;
    case CTRL_SHUTDOWN_EVENT: ending = L"Windows is shutting down"; break;
    default: return FALSE;
  }
  // Lifted before anything else, since Windows ends the launcher when its time is up.
  const HANDLE job = runningJob;
  if (eventPlatform != nullptr) {
    if (job != nullptr) LiftKillOnClose(*eventPlatform, job);
    Trace(*eventPlatform, {L"console event: ", ending,
                           programEnded ? L": the launcher ends"
                                        : L": the launcher ends, and leaves the interpreter to end "
                                          L"by itself"});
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
  interrupted = false;
  programEnded = false;
  // Without a console there are no console events, so the result does not matter.
  platform.SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
  // The program file is named in full, so that Windows does not look for it in the working folder.
  // It starts suspended, so that it runs nothing before it is known to be in the job.
  if (!platform.CreateProcessA(programFile.c_str(), commandLine.data(), &attributes, &attributes,
                               TRUE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &process)) {
    const DWORD error = platform.GetLastError();
    ReleaseJob(platform, job);
    return RunFailure{RunFailure::Step::Start, error};
  }
  Trace(platform, {L"interpreter started: process ", DecimalText(process.dwProcessId)});
  if (job != nullptr) KeepInJob(platform, job, process.hProcess);
  std::optional<RunFailure> failure;
  if (platform.ResumeThread(process.hThread) == static_cast<DWORD>(-1)) {
    // Ended, rather than left suspended for ever.
    failure = RunFailure{RunFailure::Step::Start, platform.GetLastError()};
    platform.TerminateProcess(process.hProcess, ExitStatusNotStarted);
  } else {
    failure = WaitForEnd(platform, process.hProcess, exitStatus);
    programEnded = !failure;
  }
  const bool ran = !failure || failure->step == RunFailure::Step::Wait;
  if (ReleaseJob(platform, job)) {
    if (ran) Trace(platform, {L"job: limit lifted, so programs the interpreter left running go on"});
  } else if (job != nullptr && failure && failure->step == RunFailure::Step::Wait) {
    failure->step = RunFailure::Step::WaitInJob;
  }

  // Each handle is closed whether or not the other one could be.
  platform.CloseHandle(process.hProcess);
  platform.CloseHandle(process.hThread);
  return failure;
}
