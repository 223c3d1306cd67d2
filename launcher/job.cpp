#include "launcher/job.h"

#include "launcher/trace.h"
#include "platform/error_report.h"

namespace {

// Sets the job's limit flags, and nothing else.
BOOL SetLimitFlags(Platform& platform, HANDLE job, DWORD flags) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = flags;
  return platform.SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                          sizeof limits);
}

void TraceFailure(Platform& platform, const wchar_t* what, DWORD error) {
  if (Tracing(platform)) Trace(platform, {what, ErrorText(platform, error, L"the job")});
}

}  // namespace

HANDLE JoinKillOnCloseJob(Platform& platform) {
  // No security attributes: the handle is not inheritable. An inherited one would keep the job open
  // for as long as the interpreter, and so never end it.
  const HANDLE job = platform.CreateJobObjectW(nullptr, nullptr);
  if (job == nullptr) {
    TraceFailure(platform,
                 L"job: none, the interpreter may outlive the launcher: cannot make one: ",
                 platform.GetLastError());
    return nullptr;
  }
  // Neither breaking away nor silent breaking away is allowed: a program the interpreter starts
  // stays in the job.
  if (!SetLimitFlags(platform, job, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE)) {
    TraceFailure(platform,
                 L"job: none, the interpreter may outlive the launcher: cannot set its limit: ",
                 platform.GetLastError());
    platform.CloseHandle(job);
    return nullptr;
  }
  if (!platform.AssignProcessToJobObject(job, platform.GetCurrentProcess())) {
    TraceFailure(platform, L"job: none, the interpreter may outlive the launcher: cannot join it: ",
                 platform.GetLastError());
    // The launcher is not in the job, so closing it ends nothing.
    platform.CloseHandle(job);
    return nullptr;
  }
  Trace(platform,
        {L"job: the launcher is in a job that ends the interpreter and all it starts when "
         L"the launcher ends"});
  return job;
}

void ReleaseJob(Platform& platform, HANDLE job) {
  if (job == nullptr) return;
  if (!SetLimitFlags(platform, job, 0)) {
    TraceFailure(platform, L"job: cannot clear its limit, so programs left running end with the "
                           L"launcher: ", platform.GetLastError());
    return;
  }
  Trace(platform, {L"job: limit cleared, so programs left running go on"});
  platform.CloseHandle(job);
}
