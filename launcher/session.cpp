#include "launcher/session.h"

#include <iterator>
#include <string_view>

#include "launcher/trace.h"

namespace {

// The class of the window that a pseudo console gives GetConsoleWindow: created hidden, it stands
// for the terminal's own window, which is on the screen.
constexpr std::wstring_view PseudoConsoleClass = L"PseudoConsoleWindow";

bool NoBox(Platform& platform, const wchar_t* why) {
  Trace(platform, {L"no box: ", why});
  return false;
}

}  // namespace

bool PersonCanAnswerBox(Platform& platform) {
  const HWND window = platform.GetConsoleWindow();
  if (window == nullptr) return NoBox(platform, L"the console has no window");
  DWORD session = 0;
  if (platform.ProcessIdToSessionId(platform.GetCurrentProcessId(), &session) && session == 0) {
    return NoBox(platform, L"the launcher runs in session 0, where no one sees a window");
  }
  USEROBJECTFLAGS station{};
  DWORD needed = 0;
  if (!platform.GetUserObjectInformationW(platform.GetProcessWindowStation(), UOI_FLAGS, &station,
                                          sizeof station, &needed) ||
      (station.dwFlags & WSF_VISIBLE) == 0) {
    return NoBox(platform, L"the launcher's window station is not the one on the screen");
  }
  if (platform.IsWindowVisible(window)) {
    Trace(platform, {L"box: the console's window is on the screen"});
    return true;
  }
  WCHAR name[PseudoConsoleClass.size() + 2] = L"";
  const int length = platform.GetClassNameW(window, name, static_cast<int>(std::size(name)));
  if (std::wstring_view(name, length > 0 ? length : 0) == PseudoConsoleClass) {
    Trace(platform, {L"box: the console is a terminal's, which shows it"});
    return true;
  }
  return NoBox(platform, L"the console's window is not on the screen");
}
