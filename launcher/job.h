// The job that holds the launcher, the interpreter and every program the interpreter starts, and
// ends them all when the launcher ends, however it ends: so that the interpreter never outlives the
// launcher, orphaned in a console, or holding a caller's pipes open after the caller has ended it.
// A program that asks to leave the job (CREATE_BREAKAWAY_FROM_JOB, as browsers start their own
// processes) may; nothing leaves it silently.
#pragma once

#include "launcher/owned_handle.h"
#include "platform/platform.h"

// Makes a job that ends its processes when its last handle closes, and puts the launcher in it, so
// that the interpreter, started after, is in it from its first instruction, and so is all it
// starts: no program started with the job's handle in it, since that handle is not inheritable and
// only the launcher holds it. Returns the job's handle, or null when there is no job (Windows 7 does
// not let a process in a job that forbids breaking away join another): the launch then goes on
// without one. While the limit stands the handle must stay open, since closing it ends the launcher
// too: it is closed only after LiftKillOnClose, or given up open (OwnedHandle::Detach).
OwnedHandle JoinKillOnCloseJob(Platform& platform);

// Puts the started process in the job where it is not there yet: a job around the launcher that
// lets its programs break away silently may have let it start outside the launcher's.
void KeepInJob(Platform& platform, HANDLE job, HANDLE process);

// Lifts the job's kill-on-close limit, so that the launcher's end no longer ends the programs in
// it; breaking away stays allowed. Lifting it again does no harm. False, traced, when it cannot be
// lifted: the programs then end with the launcher.
bool LiftKillOnClose(Platform& platform, HANDLE job);
