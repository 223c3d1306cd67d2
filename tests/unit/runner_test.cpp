#include "launcher/runner.h"

#include <gtest/gtest.h>

#include <optional>

#include <set>
#include <string>
#include <vector>

#include "tests/unit/fake_platform.h"

namespace {

const char* const ProgramFile = R"(C:\bin\Tolvane.exe)";

TEST(RunProgramAndWaitTest, StartsTheProgramFileWaitsAndReportsItsExitStatus) {
  FakePlatform platform;
  platform.childExitCode = 3;
  DWORD exitStatus = 0;
  EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, R"(Tolvane.exe "C:\work\demo.bas")", exitStatus),
            ERROR_SUCCESS);
  EXPECT_EQ(exitStatus, 3u);
  ASSERT_EQ(platform.children.size(), 1u);
  const FakePlatform::Child& child = platform.children.front();
  EXPECT_EQ(child.application, ProgramFile);
  EXPECT_EQ(child.commandLine, R"(Tolvane.exe "C:\work\demo.bas")");
  // In the same console, working folder and environment, with the inheritable handles.
  EXPECT_EQ(child.settings, "inheritable, inheritable, TRUE, 0x20, NULL, NULL, default startup");
  EXPECT_EQ(child.workingFolder, LR"(C:\start)");
  EXPECT_EQ(platform.controlHandler, &IgnoreInterrupt);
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
    EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus), ERROR_SUCCESS);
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

// The program may still run after a failed wait: its job stays as it is, and ends it with the
// launcher.
TEST(RunProgramAndWaitTest, AFailedWaitEndsTheWaitAndTheHandlesAreStillClosed) {
  FakePlatform platform;
  platform.waitResults = {WAIT_TIMEOUT, WAIT_FAILED, WAIT_TIMEOUT};
  platform.childExitCode = 259;  // STILL_ACTIVE
  DWORD exitStatus = 0;
  EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus), ERROR_SUCCESS);
  EXPECT_EQ(exitStatus, 259u);
  EXPECT_EQ(platform.CallsTo({"WaitForSingleObject"}).size(), 2u);
  EXPECT_EQ(platform.openHandles, std::set<std::string>{"job"});
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_EQ(platform.jobs.front().limitFlags, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
  EXPECT_FALSE(platform.endedByJob);
}

// The program starts in a job that holds the launcher and ends everything in it when the launcher
// ends; only the launcher holds its handle. Once the program has ended by itself, the limit is gone
// before the handle is closed, so that what the program left running goes on.
TEST(RunProgramAndWaitTest, TheProgramStartsInAJobThatEndsWithTheLauncherUntilItHasEnded) {
  FakePlatform platform;
  platform.waitResults = {WAIT_TIMEOUT};
  DWORD exitStatus = 0;
  EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus), ERROR_SUCCESS);
  ASSERT_EQ(platform.children.size(), 1u);
  EXPECT_EQ(platform.children.front().jobLimit, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
  // Its start is as without a job: the same console, flags and handles.
  EXPECT_EQ(platform.children.front().settings,
            "inheritable, inheritable, TRUE, 0x20, NULL, NULL, default startup");
  EXPECT_EQ(platform.CallsTo({"CreateJobObjectW"}),
            std::vector<std::string>{"CreateJobObjectW(NULL, NULL)"});
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_TRUE(platform.jobs.front().holdsLauncher);
  EXPECT_EQ(platform.jobs.front().limitFlags, 0u);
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
    EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus), ERROR_SUCCESS);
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
  struct FailingClear : FakePlatform {
    int sets = 0;
    BOOL SetInformationJobObject(HANDLE job, JOBOBJECTINFOCLASS informationClass, void* information,
                                 DWORD size) override {
      if (++sets == 2) setJobError = ERROR_ACCESS_DENIED;
      return FakePlatform::SetInformationJobObject(job, informationClass, information, size);
    }
  } platform;
  platform.environment[L"TOLVANE_LAUNCHER_TRACE"] = L"1";
  DWORD exitStatus = 0;
  EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus), ERROR_SUCCESS);
  ASSERT_EQ(platform.jobs.size(), 1u);
  EXPECT_EQ(platform.jobs.front().limitFlags, JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE);
  EXPECT_TRUE(platform.jobs.front().open);
  EXPECT_FALSE(platform.endedByJob);
  EXPECT_NE(platform.standardError.find("trace: job: cannot clear its limit"), std::string::npos)
      << platform.standardError;
}

TEST(RunProgramAndWaitTest, AFailedStartReturnsThePlatformsReason) {
  FakePlatform platform;
  platform.createProcessError = ERROR_BAD_EXE_FORMAT;
  DWORD exitStatus = 0;
  EXPECT_EQ(RunProgramAndWait(platform, ProgramFile, "Tolvane.exe x", exitStatus),
            ERROR_BAD_EXE_FORMAT);
  EXPECT_EQ(exitStatus, ExitStatusNotStarted);
  EXPECT_EQ(exitStatus, static_cast<DWORD>(-57005));
  EXPECT_TRUE(platform.children.empty());
  EXPECT_TRUE(platform.openHandles.empty());
  EXPECT_FALSE(platform.endedByJob);
}

TEST(IgnoreInterruptTest, TakesCtrlCAndCtrlBreakAndLeavesTheRest) {
  EXPECT_EQ(IgnoreInterrupt(CTRL_C_EVENT), TRUE);
  EXPECT_EQ(IgnoreInterrupt(CTRL_BREAK_EVENT), TRUE);
  for (const DWORD other : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
    EXPECT_EQ(IgnoreInterrupt(other), FALSE) << other;
  }
}

}  // namespace
