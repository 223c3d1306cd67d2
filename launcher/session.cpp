#include "launcher/session.h"

#include <iterator>

#include "launcher/trace.h"

namespace {

// The class of the window that a pseudo console gives GetConsoleWindow: created hidden, it stands
// for the terminal's own window, which is on the screen.
constexpr std::wstring_view PseudoConsoleClass = L"PseudoConsoleWindow";

}  // namespace

bool DoesWithout(Platform& platform, std::wstring_view what, std::wstring_view why) {
  Trace(platform, {L"no ", what, L": ", why});
  return false;
}

bool PersonCanAnswer(Platform& platform, std::wstring_view what) {
  const HWND window = platform.GetConsoleWindow();
  if (window == nullptr) return DoesWithout(platform, what, L"the console has no window");
  DWORD session = 0;
  if (platform.ProcessIdToSessionId(platform.GetCurrentProcessId(), &session) && session == 0) {
    return DoesWithout(platform, what, L"the launcher runs in session 0, where no one sees a window");
  }
  USEROBJECTFLAGS station{};
  DWORD needed = 0;
  if (!platform.GetUserObjectInformationW(platform.GetProcessWindowStation(), UOI_FLAGS, &station,
                                          sizeof station, &needed) ||
      (station.dwFlags & WSF_VISIBLE) == 0) {
    return DoesWithout(platform, what, L"the launcher's window station is not the one on the screen");
  }
  if (platform.IsWindowVisible(window)) {
    Trace(platform, {what, L": the console's window is on the screen"});
    return true;
  }
  WCHAR name[PseudoConsoleClass.size() + 2] = L"";
  const int length = platform.GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (std::wstring_view(name, length > 0 ? length : 0) == PseudoConsoleClass) {
    Trace(platform, {what, L": the console is a terminal's, which shows it"});
    return true;
  }
  return DoesWithout(platform, what, L"the console's window is not on the screen");
}

bool AloneOnConsole(Platform& platform, std::wstring_view what) {
  DWORD processId;
  const DWORD processes = platform.GetConsoleProcessList(&processId, 1);
  if (processes == 1) return true;
  return DoesWithout(platform, what, processes == 0 ? L"the launcher has no console"
                                           : L"the console is its caller's, and stays");
}
