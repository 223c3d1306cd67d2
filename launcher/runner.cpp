#include "launcher/runner.h"

#include "launcher/console_events.h"
#include "launcher/job.h"
#include "launcher/owned_handle.h"
#include "launcher/trace.h"
#include "platform/text.h"

namespace {

// Once the program has ended by itself, can no longer be waited for, or did not start: lifts the
// job's limit, so that a program left running goes on, and closes the job, unless the handler took
// it first, lifting the limit itself. While the limit stands the handle stays open until the
// launcher ends, since closing it would end the launcher too. True when the job was released.
bool ReleaseJob(Platform& platform, OwnedHandle& job) {
  if (!job.valid() || !LiftKillOnClose(platform, job.get())) {
    job.Detach();
    return false;
  }
  if (TakeJobBack() == job.get()) {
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
  HandJobToHandler(job.get());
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
  if (job.valid()) KeepInJob(platform, job.get(), process.get());
  if (platform.ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
    const RunFailure failure{RunFailure::Step::Start, platform.GetLastError()};
    // Ended, rather than left suspended for ever; where it cannot be, the job's limit stays, and
    // the launcher's end ends it.
    if (platform.TerminateProcess(process.get(), ExitStatusNotStarted)) {
      ReleaseJob(platform, job);
    } else {
      TraceLastError(platform,
                     {L"the interpreter cannot be ended, and stays suspended ",
                      job.valid() ? L"until the launcher ends, which ends its job: "
                                  : L"for ever, outside a job: "},
                     L"the interpreter");
      job.Detach();
    }
    return failure;
  }
  std::optional<RunFailure> failure = WaitForEnd(platform, process.get(), exitStatus);
  NoteProgramEnded(!failure || failure->step == RunFailure::Step::ExitStatus);
  const bool inJob = job.valid();
  if (ReleaseJob(platform, job)) {
    Trace(platform, {L"job: limit lifted, so programs the interpreter left running go on"});
  } else if (inJob && failure && failure->step == RunFailure::Step::Wait) {
    failure->step = RunFailure::Step::WaitInJob;
  }
  return failure;
}
