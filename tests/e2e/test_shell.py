"""Files opened through the shell, as a double-click opens them: a .bas association that starts the
launcher, and Wine's start command, which opens the file with ShellExecuteEx and hands the launcher
its path in UTF-16. The launcher then runs in a console of its own, so the stand-in's report, which it
also writes to trace.txt, is what is read."""

import subprocess
import unittest

from test_names import LOOK_ALIKE, REAL, short_path
from wine_session import Layout, environment, windows_path

SESSIONS = ("desktop",)

PROGRAM_ID = "TolvaneLauncher.TestProgram"


def registry(*arguments, check=True):
    subprocess.run(["wine", "reg", *arguments, "/f"], env=environment(), stdin=subprocess.DEVNULL,
                   capture_output=True, check=check)


class ShellTest(unittest.TestCase):
    def associate(self, launcher):
        """Makes the launcher open .bas files, where Wine's shell reads associations, until the test
        has ended."""
        classes = r"HKLM\Software\Classes"
        for key in (rf"{classes}\{PROGRAM_ID}", rf"{classes}\.bas"):
            self.addCleanup(registry, "delete", key, check=False)
        registry("add", rf"{classes}\.bas", "/ve", "/d", PROGRAM_ID)
        registry("add", rf"{classes}\{PROGRAM_ID}\shell\open\command", "/ve", "/d",
                 f'"{windows_path(launcher)}" "%1"')

    def test_an_opened_file_runs_by_its_short_form_and_never_as_its_look_alike(self):
        cases = [
            ("a letter outside the code page", "\u0141ukasz/b.bas", "Lukasz/b.bas"),
            ("a fullwidth quote", "a\uff02b.bas", "ab.bas"),
        ]
        for what, name, look_alike in cases:
            with self.subTest(what):
                layout = Layout(self)
                self.associate(layout.launcher)
                program, twin = layout.work / name, layout.work / look_alike
                for path, text in ((program, REAL), (twin, LOOK_ALIKE)):
                    path.parent.mkdir(parents=True, exist_ok=True)
                    path.write_bytes(text)
                opened = subprocess.run(
                    ["wine", "start", "/wait", "/unix", str(program)], cwd=layout.start,
                    env=environment(STANDIN_TRACE=windows_path(layout.trace)),
                    stdin=subprocess.DEVNULL, capture_output=True, timeout=120, check=False)
                self.assertEqual(opened.returncode, 0, opened.stderr)
                self.assertEqual(layout.trace.read_bytes(), layout.report(
                    short_path(program), short_path(program.parent), REAL.decode(),
                    title="Win32 Tolvane"))


if __name__ == "__main__":
    unittest.main()
