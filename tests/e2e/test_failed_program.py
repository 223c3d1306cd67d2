"""A program that fails, in a console window of the launcher's own as a drop gives it: the window
stays, with the interpreter's words and a line with its status, until a key is pressed in it; the
launcher then ends with status 0, also inside a job of another program's. A program that succeeded
or that Ctrl+C ended, a console without a window, a window station that nobody sees and output to
files from a shell end at once, as before."""

import os
import signal
import subprocess
import time
import unittest

from test_windows import CREATE_NEW_CONSOLE
from wine_session import BUILD, CODEC, Layout, environment, windows_path

SESSIONS = ("desktop",)

CREATE_NO_WINDOW = 0x08000000
VK_A = 0x41
STATUS_CONTROL_C_EXIT = 0xC000013A
# The limits of a job around the launcher that lets its programs break away, on request and silently.
JOB_OBJECT_LIMIT_BREAKAWAY_OK = 0x800
JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK = 0x1000


def rows_of(text, width):
    """The rows that text, lines ended by CR LF, fills on a console screen of that width, each
    without the spaces after its last character, down to the row of the cursor after it."""
    rows = []
    for line in text.split("\r\n"):
        rows += [line[at:at + width] for at in range(0, len(line), width)] or [""]
        if line and len(line) % width == 0:
            rows.append("")  # the cursor went on to the next row before the line's end moved it
    return rows


class FailedProgramTest(unittest.TestCase):
    def setUp(self):
        self.layout = Layout(self)
        self.demo, self.work = windows_path(self.layout.demo), windows_path(self.layout.work)
        self.started = self.layout.root / "started.txt"
        self.ids = self.layout.root / "ids.txt"

    def tool(self, *arguments, timeout=60):
        """Runs process_tool.exe with the arguments; returns its exit status and output."""
        done = subprocess.run(["wine", str(BUILD / "process_tool.exe"), *arguments],
                              env=environment(), stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=timeout, check=False)
        return done.returncode, done.stdout.decode()

    def start(self, flags, status, *options):
        """Starts the launcher on demo.bas with these creation flags and process_tool's options (a
        job around it, a window station), its standard handles its console's, the stand-in ending
        with status; returns process_tool's process, which ends with the launcher's exit status. A
        launcher left waiting by a failed test is ended."""
        for stale in (self.started, self.ids):
            stale.unlink(missing_ok=True)
        command = ["wine", str(BUILD / "process_tool.exe"), "start", *options, "--flags", f"{flags:x}",
                   "--report", windows_path(self.started), windows_path(self.layout.launcher),
                   f"TolvaneLauncher.exe {self.demo}".encode(CODEC).hex()]
        starter = subprocess.Popen(
            command, cwd=self.layout.start, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
            stderr=subprocess.DEVNULL, process_group=0,
            env=environment(STANDIN_TRACE=windows_path(self.layout.trace),
                            STANDIN_PROCESS_IDS=windows_path(self.ids),
                            STANDIN_EXIT_STATUS=str(status)))
        self.addCleanup(self.end, starter)
        return starter

    def end(self, starter):
        if starter.poll() is not None:
            return
        if self.started.exists() and self.started.read_bytes().startswith(b"started "):
            self.tool("end", self.started.read_bytes().split()[1].decode())
        try:
            starter.wait(timeout=30)
        except subprocess.TimeoutExpired:
            os.killpg(starter.pid, signal.SIGKILL)
            starter.wait()

    def first_line(self, path, what):
        """The first line of the file at path, once it holds one."""
        deadline = time.monotonic() + 30
        while not (path.exists() and b"\n" in path.read_bytes()):
            self.assertLess(time.monotonic(), deadline, f"no {what}")
            time.sleep(0.02)
        return path.read_bytes().decode().splitlines()[0]

    def screen(self, pid):
        """The console screen of process pid: its width, and its rows down to the cursor's."""
        status, output = self.tool("screen", pid)
        self.assertEqual(status, 0, "the console cannot be read")
        lines = output.splitlines()
        width = int(lines[0].split()[1])
        return width, [bytes.fromhex(line.split(" ", 1)[1] if " " in line else "")
                       .decode("utf-16-le").rstrip(" ") for line in lines[1:]]

    def assertEndsAtOnce(self, starter):
        try:
            self.assertEqual(starter.wait(timeout=30), 0)
        except subprocess.TimeoutExpired:
            self.fail("the launcher waited")

    def test_the_window_stays_with_the_interpreters_words_until_a_key_is_pressed(self):
        # As a drop starts it, and inside a job of another program's, as schedulers and services
        # start programs: the launcher's own job, and its console handler, then stand beside it.
        allowing = JOB_OBJECT_LIMIT_BREAKAWAY_OK | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK
        for what, options in (("as a drop starts it", ()),
                              ("in a job that forbids breaking away", ("--job", "0")),
                              ("in a job that lets programs break away, silently too",
                               ("--job", f"{allowing:x}"))):
            with self.subTest(what):
                self.assertWaitsForAKey(self.start(CREATE_NEW_CONSOLE, 18, *options))

    def assertWaitsForAKey(self, starter):
        launcher = self.first_line(self.started, "start of the launcher").split()[1]
        interpreter = self.first_line(self.ids, "start of the interpreter")
        self.assertEqual(self.tool("gone", interpreter, "30000")[0], 0, "the interpreter runs on")
        # The six lines, the interpreter's words, and the status's.
        text = (self.layout.header(self.demo, self.work) +
                self.layout.report(self.demo, self.work, Layout.PROGRAM, title="Win32 Tolvane")
                ).decode(CODEC)
        text += "Tolvane.exe ended with status 18. Press a key to close this window.\r\n"
        deadline = time.monotonic() + 30
        while (screen := self.screen(launcher))[1] != rows_of(text, screen[0]):
            self.assertLess(time.monotonic(), deadline, screen)
            time.sleep(0.05)
        # Seconds after the interpreter's end, it still waits.
        self.assertEqual(self.tool("gone", launcher, "2000")[0], 1, "the launcher ended")
        self.assertIsNone(starter.poll())
        self.assertEqual(self.tool("key", launcher, f"{VK_A:x}")[0], 0)
        self.assertEndsAtOnce(starter)

    def test_a_program_that_succeeded_or_that_ctrl_c_ended_closes_the_window_at_once(self):
        for status in (0, STATUS_CONTROL_C_EXIT):
            with self.subTest(f"{status:#x}"):
                self.assertEndsAtOnce(self.start(CREATE_NEW_CONSOLE, status))

    def test_a_failed_program_where_nobody_can_see_the_window_ends_at_once(self):
        for what, flags, options in (
                ("a console without a window", CREATE_NO_WINDOW, ()),
                ("a window station that is not visible", CREATE_NEW_CONSOLE,
                 ("--station", "TolvaneUnseen"))):
            with self.subTest(what):
                self.assertEndsAtOnce(self.start(flags, 18, *options))

    def test_a_failed_program_from_a_shell_with_output_to_files_ends_at_once(self):
        output = self.layout.root / "output.txt"
        with output.open("wb") as file:
            result = self.layout.run(self.demo, stdout=file, timeout=30, STANDIN_EXIT_STATUS="18")
        self.assertEqual((result.returncode, result.stderr), (0, b""))
        self.assertEqual(output.read_bytes(), self.layout.header(self.demo, self.work) +
                         self.layout.report(self.demo, self.work, Layout.PROGRAM))


if __name__ == "__main__":
    unittest.main()
