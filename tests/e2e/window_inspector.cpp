// Finds a dialog, a message box or an installer's page, by its caption, reports what it shows, saves a
// picture of it, and acts on it as a user would. For the end-to-end tests, in the same Wine prefix as
// the launcher:
//   window_inspector.exe CAPTION [box] [wait=TEXT] [PICTURE.bmp] [click=ID] [type=ID=TEXT] [keep|close]
// It waits up to 20 s for a visible window with that caption (with "box", one that shows a message,
// where other windows have the same caption; with wait=TEXT, one that shows that text, as an
// installer's page shows its title), then writes one "key: value" line each:
//   class    the window class
//   caption  the window's caption, as it reads it back
//   text     the message text, in hex, so that CR and LF are seen exactly
//   icon     which of the system's message-box icons the icon control shows, and how many of its
//            pixels differ from that icon drawn on the dialog's background (0 for a match)
//   button   the text and ID of each push button, one line each
//   choice   the ID, "checked" or "unchecked", and the text of each check box and radio button
//   label    the ID and, in hex, the text of each other static control that has one
//   drawn    for each such label, its ID, how many pixels of its text fall below it (0 or less when
//            it shows it all), and on how many lines it draws each line of the text
//   edit     the ID and, in hex, the text of each edit control
//   picture  the ID of each static control that shows a bitmap, and where its part that shows is in
//            the window: left, top, width and height in pixels
//   comctl32 the full path of the common controls DLL loaded in the box's process, or "none"
// Then, in the order given, it saves the picture, types TEXT into the control with that ID, or
// clicks the control with that ID, and exits with 0; with 1 when no such window appears, with 4 when
// it does not show the text waited for, and with 3
// when a control named is not there. Unless told "keep", it then presses the window's OK button, or
// with "close", closes the window and waits up to 20 s until it is gone (exit status 5 if not).
#include <windows.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr int MessageTextId = 0xFFFF;  // the static control that holds a message box's text

struct WindowSearch {
  const char* caption;
  bool box;
  HWND found;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM search) {
  auto& wanted = *reinterpret_cast<WindowSearch*>(search);
  char caption[256] = "";
  GetWindowTextA(window, caption, sizeof caption);
  if (!IsWindowVisible(window) || lstrcmpA(caption, wanted.caption) != 0) return TRUE;
  if (wanted.box && GetDlgItem(window, MessageTextId) == nullptr) return TRUE;
  wanted.found = window;
  return FALSE;
}

HWND WaitForVisibleWindow(const char* caption, bool box) {
  for (int tries = 0; tries < 400; ++tries) {
    WindowSearch search{caption, box, nullptr};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&search));
    if (search.found != nullptr) return search.found;
    Sleep(50);
  }
  return nullptr;
}

std::string TextOf(HWND window) {
  char text[4096] = "";
  const LRESULT length = SendMessageA(window, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
  return std::string(text, static_cast<std::size_t>(length));
}

std::string Hex(const std::string& text) {
  std::string hex;
  char digits[3];
  for (const unsigned char c : text) {
    std::snprintf(digits, sizeof digits, "%02x", c);
    hex += digits;
  }
  return hex;
}

// The pixels of a screen rectangle, as 32-bit values, top row first.
std::vector<DWORD> Pixels(HDC source, int x, int y, int width, int height) {
  const HDC memory = CreateCompatibleDC(source);
  const HBITMAP bitmap = CreateCompatibleBitmap(source, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  BitBlt(memory, 0, 0, width, height, source, x, y, SRCCOPY);
  SelectObject(memory, old);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = -height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  info.bmiHeader.biCompression = BI_RGB;
  std::vector<DWORD> pixels(static_cast<std::size_t>(width) * height);
  GetDIBits(memory, bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return pixels;
}

// The icon as the control draws it: on the dialog's background, at the system's icon size.
std::vector<DWORD> DrawnIcon(HDC screen, HICON icon, int width, int height) {
  const HDC memory = CreateCompatibleDC(screen);
  const HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
  const HGDIOBJ old = SelectObject(memory, bitmap);
  const RECT all{0, 0, width, height};
  FillRect(memory, &all, GetSysColorBrush(COLOR_BTNFACE));
  DrawIconEx(memory, 0, 0, icon, 0, 0, 0, nullptr, DI_NORMAL | DI_DEFAULTSIZE);
  std::vector<DWORD> drawn = Pixels(memory, 0, 0, width, height);
  SelectObject(memory, old);
  DeleteObject(bitmap);
  DeleteDC(memory);
  return drawn;
}

struct IconMatch {
  const char* name;
  std::size_t differing;
};

// The system icon closest to what the control shows, compared pixel by pixel.
IconMatch ClosestIcon(HDC screen, const RECT& rect) {
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const std::vector<DWORD> shown = Pixels(screen, rect.left, rect.top, width, height);
  const struct {
    const char* name;
    LPCSTR id;
  } icons[] = {{"information", IDI_INFORMATION}, {"warning", IDI_WARNING}, {"error", IDI_ERROR},
               {"question", IDI_QUESTION}};
  IconMatch best{"none", shown.size() + 1};
  for (const auto& icon : icons) {
    const std::vector<DWORD> drawn = DrawnIcon(screen, LoadIconA(nullptr, icon.id), width, height);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < shown.size(); ++i) {
      differing += (shown[i] & 0xFFFFFF) != (drawn[i] & 0xFFFFFF);
    }
    if (differing < best.differing) best = {icon.name, differing};
  }
  return best;
}

void ReportIcon(HWND control) {
  RECT rect;
  GetWindowRect(control, &rect);
  const HDC screen = GetDC(nullptr);
  // On a busy machine a message box may not have painted its icon yet: look again for up to 3 s.
  // Other windows' icons are not the system's, and are read once.
  const bool box = GetDlgItem(GetParent(control), MessageTextId) != nullptr;
  IconMatch match = ClosestIcon(screen, rect);
  for (int tries = 0; box && tries < 30 && match.differing != 0; ++tries) {
    Sleep(100);
    match = ClosestIcon(screen, rect);
  }
  ReleaseDC(nullptr, screen);
  std::printf("icon: %s %u\n", match.name, static_cast<unsigned>(match.differing));
}

// The window as the screen shows it, once what it painted has reached the screen: the same in two
// looks a tenth of a second apart, for up to 3 s.
void SavePicture(HWND window, const char* path) {
  RECT rect;
  GetWindowRect(window, &rect);
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  const HDC screen = GetDC(nullptr);
  std::vector<DWORD> pixels = Pixels(screen, rect.left, rect.top, width, height);
  for (int tries = 0; tries < 30; ++tries) {
    Sleep(100);
    std::vector<DWORD> again = Pixels(screen, rect.left, rect.top, width, height);
    if (again == pixels) break;
    pixels = std::move(again);
  }
  ReleaseDC(nullptr, screen);
  BITMAPINFOHEADER header{};
  header.biSize = sizeof header;
  header.biWidth = width;
  header.biHeight = -height;
  header.biPlanes = 1;
  header.biBitCount = 32;
  header.biCompression = BI_RGB;
  const DWORD imageSize = static_cast<DWORD>(pixels.size() * sizeof(DWORD));
  BITMAPFILEHEADER file{};
  file.bfType = 0x4D42;  // "BM"
  file.bfOffBits = sizeof file + sizeof header;
  file.bfSize = file.bfOffBits + imageSize;
  if (FILE* out = std::fopen(path, "wb")) {
    std::fwrite(&file, sizeof file, 1, out);
    std::fwrite(&header, sizeof header, 1, out);
    std::fwrite(pixels.data(), imageSize, 1, out);
    std::fclose(out);
  }
}

// Which common controls the process that shows the window has loaded: the version its manifest asks
// for comes from the side-by-side store, the old one from the system folder.
void ReportCommonControls(HWND window) {
  DWORD processId = 0;
  GetWindowThreadProcessId(window, &processId);
  std::string path = "none";
  const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
  if (snapshot != INVALID_HANDLE_VALUE) {
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    for (BOOL more = Module32First(snapshot, &module); more; more = Module32Next(snapshot, &module)) {
      if (lstrcmpiA(module.szModule, "comctl32.dll") == 0) path = module.szExePath;
    }
    CloseHandle(snapshot);
  }
  std::printf("comctl32: %s\n", path.c_str());
}

bool IsChoice(LONG style) {
  switch (style & BS_TYPEMASK) {
    case BS_CHECKBOX: case BS_AUTOCHECKBOX: case BS_RADIOBUTTON: case BS_AUTORADIOBUTTON:
      return true;
    default:
      return false;
  }
}

// How a label lays out its text, as it draws it, wrapped at its width: how many pixels of the text
// fall below it, and on how many lines it draws each of the text's own lines. A font handle is its
// process's own, so the label's cannot be used here: the text is measured in the font of the
// dialogs that the labels are in, "MS Shell Dlg" at 8 points, as Windows and the setup make it.
void ReportLayout(HWND label, int id, LONG style) {
  RECT client;
  GetClientRect(label, &client);
  const HDC dc = GetDC(label);
  if (dc == nullptr) return;  // no line then, which a test that reads it reports
  const HFONT font = CreateFontA(-MulDiv(8, GetDeviceCaps(dc, LOGPIXELSY), 72), 0, 0, 0, FW_NORMAL,
                                 FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, "MS Shell Dlg");
  const HGDIOBJ old = font != nullptr ? SelectObject(dc, font) : nullptr;
  TEXTMETRICA metrics;
  if (old == nullptr || !GetTextMetricsA(dc, &metrics) || metrics.tmHeight <= 0) {
    if (old != nullptr) SelectObject(dc, old);
    if (font != nullptr) DeleteObject(font);
    ReleaseDC(label, dc);
    return;
  }
  const UINT flags = DT_CALCRECT | DT_WORDBREAK | DT_EXPANDTABS |
                     ((style & SS_NOPREFIX) != 0 ? DT_NOPREFIX : 0);
  const auto drawnHeight = [&](const std::string& text) {
    RECT needed{0, 0, client.right, 0};
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &needed, flags);
    return needed.bottom;
  };
  const std::string text = TextOf(label);
  std::printf("drawn: %d %ld", id, drawnHeight(text) - client.bottom);
  for (std::size_t start = 0;;) {
    const std::size_t end = text.find("\r\n", start);
    const std::string line = text.substr(start, end - start);
    // An empty line takes a line's height too.
    std::printf(" %ld", line.empty() ? 1 : drawnHeight(line) / metrics.tmHeight);
    if (end == std::string::npos) break;
    start = end + 2;
  }
  std::printf("\n");
  SelectObject(dc, old);
  DeleteObject(font);
  ReleaseDC(label, dc);
}

BOOL CALLBACK ReportChild(HWND child, LPARAM dialog) {
  char className[64] = "";
  GetClassNameA(child, className, sizeof className);
  const int id = GetDlgCtrlID(child);
  const LONG style = GetWindowLongA(child, GWL_STYLE);
  if (lstrcmpiA(className, "Button") == 0 && IsChoice(style)) {
    const bool checked = SendMessageA(child, BM_GETCHECK, 0, 0) == BST_CHECKED;
    std::printf("choice: %d %s %s\n", id, checked ? "checked" : "unchecked", TextOf(child).c_str());
  } else if (lstrcmpiA(className, "Button") == 0) {
    std::printf("button: %s %d\n", TextOf(child).c_str(), id);
  } else if (lstrcmpiA(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_BITMAP &&
             IsWindowVisible(child)) {
    // The part of it that shows: a picture can be larger than the page that holds it.
    RECT rect, page, window;
    GetWindowRect(child, &rect);
    GetWindowRect(GetParent(child), &page);
    IntersectRect(&rect, &rect, &page);
    GetWindowRect(reinterpret_cast<HWND>(dialog), &window);
    std::printf("picture: %d %ld %ld %ld %ld\n", id, rect.left - window.left, rect.top - window.top,
                rect.right - rect.left, rect.bottom - rect.top);
  } else if (lstrcmpiA(className, "Static") == 0 && (style & SS_TYPEMASK) == SS_ICON) {
    ReportIcon(child);
  } else if (lstrcmpiA(className, "Edit") == 0) {
    std::printf("edit: %d %s\n", id, Hex(TextOf(child)).c_str());
  } else if (id == MessageTextId) {
    std::printf("text: %s\n", Hex(TextOf(child)).c_str());
  } else if (lstrcmpiA(className, "Static") == 0 && IsWindowVisible(child) &&
             !TextOf(child).empty()) {
    std::printf("label: %d %s\n", id, Hex(TextOf(child)).c_str());
    ReportLayout(child, id, style);
  }
  return TRUE;
}

struct ControlSearch {
  int id;
  HWND found;
};

BOOL CALLBACK MatchControl(HWND child, LPARAM search) {
  auto& wanted = *reinterpret_cast<ControlSearch*>(search);
  if (GetDlgCtrlID(child) != wanted.id || !IsWindowVisible(child)) return TRUE;
  wanted.found = child;
  return FALSE;
}

struct TextSearch {
  const char* text;
  bool found;
};

BOOL CALLBACK MatchText(HWND child, LPARAM search) {
  auto& wanted = *reinterpret_cast<TextSearch*>(search);
  char className[64] = "";
  GetClassNameA(child, className, sizeof className);
  if (lstrcmpiA(className, "Static") != 0 || !IsWindowVisible(child) || TextOf(child) != wanted.text) {
    return TRUE;
  }
  wanted.found = true;
  return FALSE;
}

// Waits up to 20 s until a visible static control anywhere in the window shows text.
bool WaitForText(HWND window, const char* text) {
  for (int tries = 0; tries < 400; ++tries) {
    TextSearch search{text, false};
    EnumChildWindows(window, MatchText, reinterpret_cast<LPARAM>(&search));
    if (search.found) return true;
    Sleep(50);
  }
  return false;
}

// The visible control with that ID anywhere in the window: an installer's page is a dialog inside it.
HWND VisibleControl(HWND dialog, int id) {
  ControlSearch search{id, nullptr};
  EnumChildWindows(dialog, MatchControl, reinterpret_cast<LPARAM>(&search));
  return search.found;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) return 2;
  const bool box = argc > 2 && std::string(argv[2]) == "box";
  const HWND dialog = WaitForVisibleWindow(argv[1], box);
  if (dialog == nullptr) return 1;
  int first = box ? 3 : 2;
  if (first < argc && std::string(argv[first]).rfind("wait=", 0) == 0) {
    if (!WaitForText(dialog, argv[first] + 5)) return 4;
    ++first;
  }
  char className[64] = "";
  GetClassNameA(dialog, className, sizeof className);
  std::printf("class: %s\n", className);
  std::printf("caption: %s\n", TextOf(dialog).c_str());
  // The dialog paints itself after it becomes visible: what it shows is read once it has.
  UpdateWindow(dialog);
  EnumChildWindows(dialog, ReportChild, reinterpret_cast<LPARAM>(dialog));
  ReportCommonControls(dialog);
  std::fflush(stdout);
  bool keep = false, close = false;
  for (int i = first; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "keep") {
      keep = true;
    } else if (argument == "close") {
      close = true;
    } else if (argument.rfind("click=", 0) == 0 || argument.rfind("type=", 0) == 0) {
      const bool click = argument[0] == 'c';
      const std::string rest = argument.substr(click ? 6 : 5);
      const std::size_t equals = rest.find('=');
      const HWND control = VisibleControl(dialog, std::atoi(rest.c_str()));
      if (control == nullptr) return 3;
      if (click) {
        SendMessageA(control, BM_CLICK, 0, 0);
      } else {
        SendMessageA(control, WM_SETTEXT, 0,
                     reinterpret_cast<LPARAM>(rest.substr(equals + 1).c_str()));
      }
    } else {
      SavePicture(dialog, argv[i]);
    }
  }
  if (close) {
    // Once closed, the window's process lets go of what it showed (Explorer, of its folder).
    PostMessageA(dialog, WM_CLOSE, 0, 0);
    for (int tries = 0; IsWindow(dialog); ++tries) {
      if (tries == 400) return 5;
      Sleep(50);
    }
  } else if (!keep) {
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
  }
  return 0;
}
