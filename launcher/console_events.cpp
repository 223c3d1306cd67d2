#include "launcher/console_events.h"

#include <atomic>

#include "launcher/job.h"
#include "launcher/trace.h"

namespace {

std::atomic<Platform*> eventPlatform{nullptr};
std::atomic<HANDLE> jobForHandler{nullptr};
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

void HandJobToHandler(HANDLE job) {
  jobForHandler = job;
  programEnded = false;
}

HANDLE TakeJobBack() { return jobForHandler.exchange(nullptr); }

void NoteProgramEnded(bool ended) { programEnded = ended; }
