#include "launcher/job.h"

#include "launcher/trace.h"

namespace {

// Sets the job's limit flags, and nothing else.
BOOL SetLimitFlags(Platform& platform, HANDLE job, DWORD flags) {
  JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
  limits.BasicLimitInformation.LimitFlags = flags;
  return platform.SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits,
                                          sizeof limits);
}

}  // namespace

OwnedHandle JoinKillOnCloseJob(Platform& platform) {
  // No security attributes: the handle is not inheritable. An inherited one would keep the job open
  // for as long as the interpreter, and so never end it.
  OwnedHandle job(platform, platform.CreateJobObjectW(nullptr, nullptr), L"the job");
  const wchar_t* failed = nullptr;
  if (job.get() == nullptr) {
    failed = L"job: none, the interpreter may outlive the launcher: cannot make one: ";
  } else if (!SetLimitFlags(platform, job.get(),
                            JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK)) {
    failed = L"job: none, the interpreter may outlive the launcher: cannot set its limit: ";
  } else if (!platform.AssignProcessToJobObject(job.get(), platform.GetCurrentProcess())) {
    // The launcher is not in the job, so closing it ends nothing.
    failed = L"job: none, the interpreter may outlive the launcher: cannot join it: ";
  }
  if (failed != nullptr) {
    TraceLastError(platform, {failed}, L"the job");
    job.Close();
    return job;
  }
  Trace(platform,
        {L"job: the launcher is in a job that ends the interpreter and all it starts when "
         L"the launcher ends"});
  return job;
}

void KeepInJob(Platform& platform, HANDLE job, HANDLE process) {
  BOOL inJob = FALSE;
  if (!platform.IsProcessInJob(process, job, &inJob)) {
    TraceLastError(platform,
                   {L"job: cannot tell whether the interpreter is in it, so it is put in: "},
                   L"the job");
  } else if (inJob) {
    Trace(platform, {L"job: the interpreter is in it"});
    return;
  }
  if (!platform.AssignProcessToJobObject(job, process)) {
    TraceLastError(platform, {L"job: the interpreter started outside it and cannot be put in, so "
                              L"it may outlive the launcher: "}, L"the job");
    return;
  }
  Trace(platform, {L"job: the interpreter started outside it, as a job around the launcher lets "
                   L"programs break away silently, and was put in"});
}

bool LiftKillOnClose(Platform& platform, HANDLE job) {
  if (SetLimitFlags(platform, job, JOB_OBJECT_LIMIT_BREAKAWAY_OK)) return true;
  TraceLastError(platform, {L"job: cannot lift its limit, so the programs in it end with the "
                            L"launcher: "}, L"the job");
  return false;
}
