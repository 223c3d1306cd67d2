"""Where a refusal's box is shown: on a console window of the launcher's own, as the graphical shell
gives it, the words are in a warning box too, in the code page's characters; on a console that has no
window on the screen (a terminal's, one made with CREATE_NO_WINDOW for a service or a scheduled task
that pipes the output) they go to standard error only, and the launcher ends at once."""

import os
import pty
import time
import unittest

from test_windows import CREATE_NEW_CONSOLE, BoxInspection
from wine_session import CODE_PAGE, CODEC, Layout, windows_path

SESSIONS = ("desktop", "desktop-932")

# A launcher's folder with a character beyond ASCII that the code page holds.
FOLDER = {1252: "tools J\u00fcrgen", 932: "tools \u8868"}

CREATE_NO_WINDOW = 0x08000000


class RefusalBoxTest(BoxInspection, unittest.TestCase):
    def setUp(self):
        # No Tolvane.exe anywhere it is looked for.
        self.layout = Layout(self, interpreter=False)
        folder = self.layout.folder(FOLDER[CODE_PAGE])
        self.layout.launcher = folder / "TolvaneLauncher.exe"
        self.layout.launcher.write_bytes((self.layout.bin / "TolvaneLauncher.exe").read_bytes())
        self.demo, self.work = windows_path(self.layout.demo), windows_path(self.layout.work)
        where = windows_path(folder) + "\\"
        self.words = (f"Cannot find Tolvane.exe: it was looked for in the launcher's folder, {where}, "
                      f"and in the folders on PATH. Put Tolvane.exe in {where} or in a folder on "
                      "PATH.").encode(CODEC)

    def start(self, flags):
        return self.start_with_flags(self.layout, flags, f"TolvaneLauncher.exe {self.demo}")

    def assertRefusedAtOnce(self, launcher, began):
        stdout, stderr = launcher.communicate(timeout=30)
        self.assertLess(time.monotonic() - began, 15, "the launcher waited")
        self.assertEqual(launcher.returncode, 2)
        self.assertEqual(stdout, self.layout.header(self.demo, self.work))
        self.assertEqual(stderr, self.words + b"\r\n")

    def test_on_a_console_window_of_its_own_the_words_are_in_a_warning_box_too(self):
        launcher = self.start(CREATE_NEW_CONSOLE)
        box = self.inspect("Win32 Tolvane", box=True)
        stdout, stderr = launcher.communicate(timeout=60)
        self.assertEqual((box["class"], box["caption"]), ("#32770", "Win32 Tolvane"))
        self.assertEqual(bytes.fromhex(box["text"]), self.words)
        self.assertEqual(box["icon"], "warning 0")
        self.assertEqual(box["button"], ["OK 1"])
        self.assertCurrentStyle(box)
        self.assertEqual(launcher.returncode, 2)
        self.assertEqual(stdout, self.layout.header(self.demo, self.work))
        self.assertEqual(stderr, self.words + b"\r\n")

    def test_on_a_console_without_a_window_the_launcher_ends_at_once_with_status_2(self):
        began = time.monotonic()
        launcher = self.start(CREATE_NO_WINDOW)
        self.assertRefusedAtOnce(launcher, began)

    def test_on_a_terminal_the_launcher_ends_at_once_with_status_2(self):
        # A terminal as standard input gives the launcher a console, whose window Wine never shows:
        # the terminal shows the words on standard error, and stays.
        terminal, console = pty.openpty()
        self.addCleanup(os.close, terminal)
        began = time.monotonic()
        launcher = self.layout.launch(self.demo, stdin=console)
        os.close(console)
        self.addCleanup(launcher.kill)
        self.assertRefusedAtOnce(launcher, began)


if __name__ == "__main__":
    unittest.main()
