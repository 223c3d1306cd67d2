"""The message boxes as a user sees them, in real windows on a virtual display: found by caption, read,
and dismissed with OK by window_inspector.exe, while the launcher waits on them."""

import subprocess
import unittest

from PIL import Image

from pictures import save_picture
from wine_session import BUILD, CODEC, Layout, environment, usage_command_lines, windows_path

SESSIONS = ("desktop",)

USAGE_NOTICE = (b"    Drop your basic program    \r"
                b"    onto the icon to run it    \r"
                b"    with Tolvane    ")
SCREENSHOT = BUILD / "usage-notice.png"
CREATE_NEW_CONSOLE = 0x10
# Where Wine keeps the common controls of version 6, which the launcher's manifest asks for; the old
# ones are in system32.
COMMON_CONTROLS_6 = "c:\\windows\\winsxs\\x86_microsoft.windows.common-controls_6595b64144ccf1df_6.0."


class BoxInspection:
    """For test cases that show the launcher's boxes and read them."""

    def start_with_flags(self, layout, flags, line, cwd=None, **variables):
        """Starts the launcher with the command line line (text) in start/ or in cwd, through
        process_tool.exe with these creation flags (CREATE_NEW_CONSOLE gives it a console window of
        its own, as the graphical shell does) and its standard handles, pipes, in the start-up
        record; it is ended with a failed test. The stand-in writes its report to trace.txt."""
        command = ["wine", str(BUILD / "process_tool.exe"), "start", "--flags", f"{flags:x}",
                   "--std-handles", windows_path(layout.launcher), line.encode(CODEC).hex()]
        variables.setdefault("STANDIN_TRACE", windows_path(layout.trace))
        launcher = subprocess.Popen(command, cwd=cwd or layout.start, env=environment(**variables),
                                    stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                                    stderr=subprocess.PIPE)
        self.addCleanup(launcher.communicate)
        self.addCleanup(launcher.kill)
        return launcher

    def inspect(self, caption, picture=None, box=False):
        """What window_inspector.exe read off the box with that caption, which it then dismissed:
        the window class, the text, the icon and how many of its pixels differ, and the buttons.
        With box, a message box among windows of the same caption (a console's)."""
        command = ["wine", str(BUILD / "window_inspector.exe"), caption, *(["box"] if box else [])]
        if picture:
            command.append(windows_path(picture))
        found = subprocess.run(command, env=environment(), stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60, check=False)
        self.assertEqual(found.returncode, 0, f"no window called {caption!r}")
        report = {"button": [], "icon": "none"}
        for line in found.stdout.decode().splitlines():
            key, value = line.split(": ", 1)
            if key == "button":
                report["button"].append(value)
            else:
                report[key] = value
        return report

    def assertCurrentStyle(self, box):
        """The box's process drew it with the common controls of version 6."""
        path = box["comctl32"].lower()
        self.assertTrue(path.startswith(COMMON_CONTROLS_6) and path.endswith("\\comctl32.dll"),
                        box["comctl32"])


class WindowsTest(BoxInspection, unittest.TestCase):

    def test_the_usage_notice_appears_and_the_launcher_ends_when_it_is_dismissed(self):
        layout = Layout(self)
        demo = windows_path(layout.demo)
        for what, line in usage_command_lines(demo):
            with self.subTest(what):
                picture = layout.root / "notice.bmp"
                # In a console window of its own, as a double-click gives it.
                launcher = self.start_with_flags(layout, CREATE_NEW_CONSOLE, line)
                box = self.inspect("Information", picture)
                stdout, stderr = launcher.communicate(timeout=60)
                self.assertEqual((box["class"], box["caption"]), ("#32770", "Information"))
                self.assertEqual(bytes.fromhex(box["text"]), USAGE_NOTICE)
                self.assertEqual(box["icon"], "information 0")
                self.assertEqual(box["button"], ["OK 1"])
                self.assertCurrentStyle(box)
                self.assertEqual((launcher.returncode, stdout, stderr), (0, b"", b""))
                self.assertFalse(layout.trace.exists())
        save_picture(self, picture, SCREENSHOT.name, box["caption"],
                     [bytes.fromhex(box["text"]).decode("cp1252")], box["button"])
        with Image.open(SCREENSHOT) as shot:
            self.assertGreater(shot.width * shot.height, 100 * 50, "the picture is no dialog")


if __name__ == "__main__":
    unittest.main()
