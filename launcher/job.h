// The job that holds the launcher, the interpreter and every program the interpreter starts, and
// ends them all when the launcher ends, however it ends: so that the interpreter never outlives the
// launcher, orphaned in a console, or holding a caller's pipes open after the caller has ended it.
#pragma once

#include "platform/platform.h"

// Makes a job that ends its processes when its last handle closes, and puts the launcher in it, so
// that the interpreter, started after, is in it from its first instruction, and so is all it
// starts: no program started with the job's handle in it, since that handle is not inheritable and
// only the launcher holds it. Returns the job's handle, or null when there is no job (Windows 7 does
// not let a process in a job that forbids breaking away join another): the launch then goes on
// without one.
HANDLE JoinKillOnCloseJob(Platform& platform);

// After the interpreter has ended by itself: clears the job's limit and closes it, so that a
// program the interpreter started to go on running does so. While the limit stands the handle is
// never closed, since that would end the launcher too; when it cannot be cleared, the programs end
// with the launcher.
void ReleaseJob(Platform& platform, HANDLE job);
