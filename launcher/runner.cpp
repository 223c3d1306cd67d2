#include "launcher/runner.h"

#include <atomic>

#include "launcher/job.h"
#include "launcher/owned_handle.h"
#include "launcher/trace.h"
#include "platform/error_report.h"
#include "platform/text.h"

namespace {

// What OnConsoleEvent acts on: Windows calls it on a thread of its own, with the event alone.
std::atomic<Platform*> eventPlatform{nullptr};
// The job whose limit the handler lifts, while the program may run. Whoever takes the handle from
// here decides its end: the handler keeps one it took, open, since Windows is ending the launcher;
// RunProgramAndWait closes one it took back. So the handle is never closed while the handler may
// still use it, and the handler never uses one it has not taken.
std::atomic<HANDLE> jobForHandler{nullptr};
// Whether Ctrl+C or Ctrl+Break has reached the launcher since the handler was set, and whether the
// program has ended since it was started.
std::atomic<bool> interrupted{false};
std::atomic<bool> programEnded{false};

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
  Platform& platform = *eventPlatform;
  // Lifted before anything else, since Windows ends the launcher when its time is up.
  if (const HANDLE job = jobForHandler.exchange(nullptr)) LiftKillOnClose(platform, job);
  Trace(platform, {L"console event: ", ending,
                   programEnded ? L": the launcher ends"
                                : L": the launcher ends, and leaves the interpreter to end by "
                                  L"itself"});
  // Windows' own handler ends the launcher.
  return FALSE;
}

// Once the program has ended by itself, can no longer be waited for, or did not start: lifts the
// job's limit, so that a program left running goes on, and closes the job, unless the handler took
// it first, lifting the limit itself. While the limit stands the handle stays open until the
// launcher ends, since closing it would end the launcher too. True when the job was released.
bool ReleaseJob(Platform& platform, OwnedHandle& job) {
  if (job.get() == nullptr || !LiftKillOnClose(platform, job.get())) {
    job.Detach();
    return false;
  }
  if (jobForHandler.exchange(nullptr) == job.get()) {
    job.Close();
  } else {
    job.Detach();
  }
  return true;
}

// Waits in slices until the program has ended, and reads its exit status into exitStatus; or says
// why its end cannot be waited for, when it may still run, and is left to run on rather than ended
// with the launcher, or why its status cannot be read.
std::optional<RunFailure> WaitForEnd(Platform& platform, HANDLE process, DWORD& exitStatus) {
  DWORD waited;
  do {
    waited = platform.WaitForSingleObject(process, WaitPollInterval);
  } while (waited == WAIT_TIMEOUT);
  if (waited != WAIT_OBJECT_0) return RunFailure{RunFailure::Step::Wait, platform.GetLastError()};
  if (!platform.GetExitCodeProcess(process, &exitStatus)) {
    return RunFailure{RunFailure::Step::ExitStatus, platform.GetLastError()};
  }
  Trace(platform, {L"interpreter ended with exit status ", DecimalText(exitStatus), L" (",
                   HexText(exitStatus), L")"});
  return std::nullopt;
}

}  // namespace

ConsoleEventHandler::ConsoleEventHandler(Platform& platform) : platform_(platform) {
  eventPlatform = &platform;
  interrupted = false;
  // Without a console there are no console events, so the result does not matter.
  platform.SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

// Fails only where the handler was never set, without a console.
ConsoleEventHandler::~ConsoleEventHandler() {
  platform_.SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
}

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

std::optional<RunFailure> RunProgramAndWait(Platform& platform, const std::string& programFile,
                                            std::string commandLine, DWORD& exitStatus) {
  exitStatus = ExitStatusNotStarted;

  SECURITY_ATTRIBUTES attributes{};
  attributes.nLength = sizeof attributes;
  attributes.bInheritHandle = TRUE;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION started{};

  // Joined before the start, so that the program is in the job from its first instruction.
  OwnedHandle job = JoinKillOnCloseJob(platform);
  jobForHandler = job.get();
  programEnded = false;
  // The program file is named in full, so that Windows does not look for it in the working folder.
  // It starts suspended, so that it runs nothing before it is known to be in the job.
  if (!platform.CreateProcessA(programFile.c_str(), commandLine.data(), &attributes, &attributes,
                               TRUE, NORMAL_PRIORITY_CLASS | CREATE_SUSPENDED, nullptr, nullptr,
                               &startup, &started)) {
    const DWORD error = platform.GetLastError();
    ReleaseJob(platform, job);
    return RunFailure{RunFailure::Step::Start, error};
  }
  const OwnedHandle process(platform, started.hProcess, L"the interpreter's process");
  const OwnedHandle thread(platform, started.hThread, L"the interpreter's thread");
  Trace(platform, {L"interpreter started: process ", DecimalText(started.dwProcessId)});
  if (job.get() != nullptr) KeepInJob(platform, job.get(), process.get());
  if (platform.ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const RunFailure failure{RunFailure::Step::Start, platform.GetLastError()};
    // Ended, rather than left suspended for ever; where it cannot be, the job's limit stays, and
    // the launcher's end ends it.
    if (platform.TerminateProcess(process.get(), ExitStatusNotStarted)) {
      ReleaseJob(platform, job);
    } else {
      const DWORD error = platform.GetLastError();
      if (Tracing(platform)) {
        Trace(platform, {L"the interpreter cannot be ended, and stays suspended ",
                         job.get() != nullptr ? L"until the launcher ends, which ends its job: "
                                              : L"for ever, outside a job: ",
                         ErrorText(platform, error, L"the interpreter")});
      }
      job.Detach();
    }
    return failure;
  }
  std::optional<RunFailure> failure = WaitForEnd(platform, process.get(), exitStatus);
  programEnded = !failure || failure->step == RunFailure::Step::ExitStatus;
  const bool inJob = job.get() != nullptr;
  if (ReleaseJob(platform, job)) {
    Trace(platform, {L"job: limit lifted, so programs the interpreter left running go on"});
  } else if (inJob && failure && failure->step == RunFailure::Step::Wait) {
    failure->step = RunFailure::Step::WaitInJob;
  }
  return failure;
}
