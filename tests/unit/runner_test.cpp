#include "launcher/runner.h"

#include <gtest/gtest.h>

#include <optional>

#include <set>
#include <string>
#include <vector>

#include "launcher/console_events.h"
#include "tests/unit/fake_platform.h"

namespace {

const char* const ProgramFile = R"(C:\bin\Tolvane.exe)";

// The job's limits while the program runs, and once it has ended by itself.
constexpr DWORD RunningLimit = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE | JOB_OBJECT_LIMIT_BREAKAWAY_OK;
constexpr DWORD ReleasedLimit = JOB_OBJECT_LIMIT_BREAKAWAY_OK;

std::string Failure(const std::optional<RunFailure>& failure) {
  if (!failure) return "none";
  const char* step = failure->step == RunFailure::Step::Start        ? "start"
                     : failure->step == RunFailure::Step::Wait       ? "wait"
                     : failure->step == RunFailure::Step::WaitInJob  ? "wait in the job"
                                                                     : "exit status";
  return std::string(step) + " error " + std::to_string(failure->error);
}

TEST(RunProgramAndWaitTest, StartsTheProgramFileWaitsAndReportsItsExitStatus) {
  FakePlatform platform;
  platform.childExitCode = 3;
  DWORD exitStatus = 0;
  EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, R"(Tolvane.exe "C:\work\demo.bas")",
                                       exitStatus)),
            "none");
  EXPECT_EQ(exitStatus, 3u);
  ASSERT_EQ(platform.children.size(), 1u);
  const FakePlatform::Child& child = platform.children.front();
  EXPECT_EQ(child.application, ProgramFile);
  EXPECT_EQ(child.commandLine, R"(Tolvane.exe "C:\work\demo.bas")");
  // In the same console, working folder and environment, with the inheritable handles; suspended
  // until it is in the job, then resumed.
  EXPECT_EQ(child.settings, "inheritable, inheritable, TRUE, 0x24, NULL, NULL, default startup");
  EXPECT_FALSE(child.suspended);
  EXPECT_EQ(child.workingFolder, LR"(C:\start)");
  EXPECT_TRUE(platform.openHandles.empty());
}

// The statuses with which the loader ends a process it refuses stand for errors; any other status,
// a crash's among them, is the program's own. Either way the program was started.
TEST(RunProgramAndWaitTest, ALoadersStatusIsTheProgramsExitStatusAndStandsForAnError) {
  struct Case {
    DWORD exitCode;
    DWORD loaderError;
  };
  const Case cases[] = {
      {0xC0000135, ERROR_MOD_NOT_FOUND},    // STATUS_DLL_NOT_FOUND
      {0xC0000139, ERROR_PROC_NOT_FOUND},   // STATUS_ENTRYPOINT_NOT_FOUND
      {0xC0000138, ERROR_INVALID_ORDINAL},  // STATUS_ORDINAL_NOT_FOUND
      {0xC000007B, ERROR_BAD_EXE_FORMAT},   // STATUS_INVALID_IMAGE_FORMAT
      {0xC0000142, ERROR_DLL_INIT_FAILED},  // STATUS_DLL_INIT_FAILED
      {0, ERROR_SUCCESS},
      {1, ERROR_SUCCESS},
      {0xC0000005, ERROR_SUCCESS},          // STATUS_ACCESS_VIOLATION: the program ran and crashed
      {0xC000013A, ERROR_SUCCESS},          // STATUS_CONTROL_C_EXIT
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.exitCode);
    FakePlatform platform;
    platform.childExitCode = c.exitCode;
    DWORD exitStatus = 0;
    EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)), "none");
    EXPECT_EQ(exitStatus, c.exitCode);
    EXPECT_EQ(LoaderErrorOf(exitStatus), c.loaderError);
    EXPECT_TRUE(platform.openHandles.empty());
  }
}

TEST(RunProgramAndWaitTest, WaitsInSlicesForAsLongAsTheProgramRuns) {
  FakePlatform platform;
  platform.waitResults = {WAIT_TIMEOUT, WAIT_TIMEOUT, WAIT_TIMEOUT};
  DWORD exitStatus = 0;
  RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus);
  EXPECT_EQ(platform.CallsTo({"WaitForSingleObject"}),
            std::vector<std::string>(4, "WaitForSingleObject(process, 100)"));
}

// After a failed wait the program may still run: it is left to run on, out of reach of the
// launcher's end, and the launch says why it ended.
TEST(RunProgramAndWaitTest, AFailedWaitLeavesTheProgramRunningAndSaysWhy) {
  FakePlatform platform;
  platform.waitResults = {WAIT_TIMEOUT, WAIT_FAILED, WAIT_TIMEOUT};
  platform.waitError = ERROR_ACCESS_DENIED;
  DWORD exitStatus = 0;
  EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)),
            "wait error 5");
  EXPECT_EQ(platform.CallsTo({"WaitForSingleObject"}).size(), 2u);
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_EQ(platform.jobs.front().limitFlags, ReleasedLimit);
  EXPECT_FALSE(platform.jobs.front().open);
  EXPECT_FALSE(platform.endedByJob);
  EXPECT_TRUE(platform.openHandles.empty());
}

// The program ran and ended: an exit status that cannot be read is the run's failure, with the
// platform's reason, rather than a status that would read as success or as a crash. What the program
// left running goes on, as after any end.
TEST(RunProgramAndWaitTest, AnExitStatusThatCannotBeReadIsTheRunsFailure) {
  FakePlatform platform;
  platform.exitCodeError = ERROR_ACCESS_DENIED;
  DWORD exitStatus = 0;
  EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)),
            "exit status error 5");
  EXPECT_EQ(exitStatus, ExitStatusNotStarted);
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_EQ(platform.jobs.front().limitFlags, ReleasedLimit);
  EXPECT_TRUE(platform.openHandles.empty());
}

// The program starts in a job that holds the launcher and ends everything in it when the launcher
// ends; only the launcher holds its handle. Once the program has ended by itself, the kill-on-close
// limit is gone before the handle is closed, so that what the program left running goes on, and can
// still break away.
TEST(RunProgramAndWaitTest, TheProgramStartsInAJobThatEndsWithTheLauncherUntilItHasEnded) {
  FakePlatform platform;
  platform.waitResults = {WAIT_TIMEOUT};
  DWORD exitStatus = 0;
  EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)), "none");
  ASSERT_EQ(platform.children.size(), 1u);
  // A program it starts may leave it by asking to (CREATE_BREAKAWAY_FROM_JOB), and only so.
  EXPECT_EQ(platform.children.front().jobLimit, RunningLimit);
  EXPECT_FALSE(platform.children.front().ranOutsideAJob);
  EXPECT_EQ(platform.CallsTo({"CreateJobObjectW"}),
            std::vector<std::string>{"CreateJobObjectW(NULL, NULL)"});
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_TRUE(platform.jobs.front().holdsLauncher);
  EXPECT_EQ(platform.jobs.front().limitFlags, ReleasedLimit);
  EXPECT_FALSE(platform.jobs.front().open);
  EXPECT_FALSE(platform.endedByJob);
  EXPECT_TRUE(platform.openHandles.empty());
}

// Without a job (Windows 7 does not let a process in a job that forbids breaking away join another)
// the program starts as it would otherwise, and nothing of the job is left open.
TEST(RunProgramAndWaitTest, WithoutAJobTheProgramStartsAllTheSame) {
  struct Case {
    const char* what;
    DWORD createJobError;
    DWORD setJobError;
    DWORD assignJobError;
  };
  const Case cases[] = {
      {"no job can be made", ERROR_ACCESS_DENIED, ERROR_SUCCESS, ERROR_SUCCESS},
      {"its limit cannot be set", ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS},
      {"the launcher cannot join it", ERROR_SUCCESS, ERROR_SUCCESS, ERROR_ACCESS_DENIED},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.createJobError = c.createJobError;
    platform.setJobError = c.setJobError;
    platform.assignJobError = c.assignJobError;
    platform.childExitCode = 3;
    DWORD exitStatus = 0;
    EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)), "none");
    EXPECT_EQ(exitStatus, 3u);
    ASSERT_EQ(platform.children.size(), 1u);
    EXPECT_EQ(platform.children.front().jobLimit, std::nullopt);
    EXPECT_FALSE(platform.endedByJob);
    EXPECT_TRUE(platform.openHandles.empty());
    EXPECT_EQ(platform.standardError, "");
  }
}

// A limit that cannot be cleared leaves the handle open: closing it would end the launcher too.
// What the program left running then ends with the launcher.
TEST(RunProgramAndWaitTest, ALimitThatCannotBeClearedStaysUntilTheLauncherEnds) {
  // The limit is set; clearing it after the end fails.
  FakePlatform platform;
  platform.liftJobError = ERROR_ACCESS_DENIED;
  platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
  DWORD exitStatus = 0;
  EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)), "none");
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_EQ(platform.jobs.front().limitFlags, RunningLimit);
  EXPECT_TRUE(platform.jobs.front().open);
  EXPECT_FALSE(platform.endedByJob);
  EXPECT_NE(platform.standardError.find("trace: job: cannot lift its limit"), std::string::npos)
      << platform.standardError;
  EXPECT_EQ(platform.standardError.find("limit lifted"), std::string::npos) << platform.standardError;
}

// A start that fails, at CreateProcessA or at the resume of its suspended thread, returns the
// platform's reason and leaves nothing open or running: a program that cannot be resumed is ended,
// not left suspended for ever. One that cannot be ended either stays in the job, whose limit
// stands, so that the launcher's end, which closes the job's handle, ends it.
TEST(RunProgramAndWaitTest, AFailedStartReturnsThePlatformsReasonAndLeavesNothingRunning) {
  struct Case {
    const char* what;
    DWORD createProcessError;
    DWORD resumeError;
    DWORD terminateError;
    const char* failure;
  };
  const Case cases[] = {
      {"CreateProcessA fails", ERROR_BAD_EXE_FORMAT, ERROR_SUCCESS, ERROR_SUCCESS,
       "start error 193"},
      {"the thread cannot be resumed", ERROR_SUCCESS, ERROR_ACCESS_DENIED, ERROR_SUCCESS,
       "start error 5"},
      {"the thread cannot be resumed nor the process ended", ERROR_SUCCESS, ERROR_ACCESS_DENIED,
       ERROR_INVALID_HANDLE, "start error 5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakePlatform platform;
    platform.createProcessError = c.createProcessError;
    platform.resumeError = c.resumeError;
    platform.terminateError = c.terminateError;
    DWORD exitStatus = 0;
    EXPECT_EQ(Failure(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus)),
              c.failure);
    EXPECT_EQ(exitStatus, ExitStatusNotStarted);
    EXPECT_EQ(exitStatus, static_cast<DWORD>(-57005));
    // Created only to be ended, where the thread cannot be resumed.
    ASSERT_EQ(platform.children.size(), c.resumeError == ERROR_SUCCESS ? 0u : 1u);
    const bool ended = c.terminateError == ERROR_SUCCESS;
    for (const FakePlatform::Child& child : platform.children) {
      EXPECT_EQ(child.terminatedWith.has_value(), ended);
    }
    EXPECT_TRUE(platform.CallsTo({"WaitForSingleObject"}).empty());
    ASSERT_EQ(platform.jobs.size(), 1u);
    EXPECT_EQ(platform.jobs.front().limitFlags, ended ? ReleasedLimit : RunningLimit);
    EXPECT_EQ(platform.jobs.front().open, !ended);
    EXPECT_EQ(platform.openHandles, ended ? std::set<std::string>{} : std::set<std::string>{"job"});
    EXPECT_FALSE(platform.endedByJob);
  }
}

// Ctrl+C and Ctrl+Break are the program's to answer: the launcher stays, and so does the job. When
// the console closes, the user logs off or Windows shuts down, Windows ends the launcher; the
// program, which receives the same event, then has the time Windows gives it to end by itself,
// rather than being ended with the launcher's job in the middle of its own handler.
TEST(RunProgramAndWaitTest, AConsoleEventEndsTheLauncherWithoutEndingTheProgram) {
  struct Case {
    DWORD event;
    bool launcherEnds;
    const char* trace;
  };
  const Case cases[] = {
      {CTRL_C_EVENT, false, nullptr},
      {CTRL_BREAK_EVENT, false, nullptr},
      {CTRL_CLOSE_EVENT, true, "trace: console event: the console is closing: "},
      {CTRL_LOGOFF_EVENT, true, "trace: console event: the user is logging off: "},
      {CTRL_SHUTDOWN_EVENT, true, "trace: console event: Windows is shutting down: "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.event);
    FakePlatform platform;
    platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
    platform.consoleEvent = c.event;
    DWORD exitStatus = 0;
    const ConsoleEventHandler handler(platform);
    RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus);
    EXPECT_EQ(platform.endedByConsoleEvent, c.launcherEnds);
    EXPECT_FALSE(platform.endedByJob);
    ASSERT_EQ(platform.jobs.size(), 1u);
    EXPECT_EQ(platform.jobs.front().limitFlags, ReleasedLimit);
    if (c.trace) {
      EXPECT_NE(platform.standardError.find(c.trace), std::string::npos) << platform.standardError;
    }
  }
}

// A job around the launcher that lets its programs break away silently may let the program start
// outside the launcher's job: it is then put in, so that it still ends with the launcher.
TEST(RunProgramAndWaitTest, AProgramStartedOutsideTheJobIsPutIn) {
  for (const bool outside : {false, true}) {
    SCOPED_TRACE(outside);
    FakePlatform platform;
    platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
    platform.startsOutsideTheJob = outside;
    platform.waitResults = {WAIT_TIMEOUT};
    DWORD exitStatus = 0;
    RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus);
    ASSERT_EQ(platform.children.size(), 1u);
    EXPECT_EQ(platform.children.front().jobLimit, RunningLimit);
    // Put in before it ran a single instruction, and so before it could start anything.
    EXPECT_FALSE(platform.children.front().ranOutsideAJob);
    EXPECT_FALSE(platform.children.front().suspended);
    EXPECT_NE(platform.standardError.find(outside ? "trace: job: the interpreter started outside it"
                                                  : "trace: job: the interpreter is in it"),
              std::string::npos)
        << platform.standardError;
  }
}

}  // namespace
