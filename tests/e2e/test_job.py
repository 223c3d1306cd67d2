"""The launcher's job: the interpreter, and what it starts, never outlive the launcher when it is
ended from outside (a kill of Wine's process, TerminateProcess), also when the launcher itself was
started in a job that forbids breaking away or in one that lets its programs break away, silently
too; a program that the interpreter started and left running goes on after the interpreter's own
end; and a program that asks to leave the job (CREATE_BREAKAWAY_FROM_JOB) can, while the interpreter
runs and after its end."""

import shutil
import subprocess
import time
import unittest

from wine_session import BUILD, Layout, environment, windows_path

SESSIONS = ("1252", "win64")

PROCESS_TOOL = BUILD / "process_tool.exe"
CREATE_BREAKAWAY_FROM_JOB = 0x01000000
DETACHED_PROCESS = 0x8
# The limits of a job around the launcher that lets its programs break away, on request and silently.
JOB_OBJECT_LIMIT_BREAKAWAY_OK = 0x800
JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK = 0x1000


def quoted(path):
    """The Windows form of a Unix path, quoted for a command line."""
    return f'"{windows_path(path)}"'


def process_tool(*arguments):
    """process_tool.exe's exit status for those arguments."""
    return subprocess.run(["wine", str(PROCESS_TOOL), *arguments], env=environment(),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=60,
                          check=False).returncode


class JobTest(unittest.TestCase):
    def setUp(self):
        self.layout = Layout(self)
        # A copy in the layout, whose path the code page holds, for the command lines that the
        # stand-in and process_tool.exe hand to CreateProcessA: the build's own path can hold any
        # letter, as the clone's can.
        self.tool = self.layout.bin / PROCESS_TOOL.name
        shutil.copy(PROCESS_TOOL, self.tool)
        self.ids = self.layout.root / "ids.txt"
        self.end_stamp = self.layout.root / "end-stamp.txt"
        # The stand-in starts a program and leaves it running, writes both process IDs, and waits a
        # minute before its last act, the end stamp.
        self.variables = {
            "STANDIN_DELAY_MS": "60000",
            "STANDIN_END_STAMP": windows_path(self.end_stamp),
            "STANDIN_PROCESS_IDS": windows_path(self.ids),
            "STANDIN_START": f"{quoted(self.tool)} sleep 60000",
        }

    def started(self, launcher=None):
        """The IDs of the interpreter and of the program it started, once both run."""
        deadline = time.monotonic() + 30
        while len(self.ids.read_text().split() if self.ids.exists() else []) < 2:
            self.assertLess(time.monotonic(), deadline, "the interpreter did not start its program")
            if launcher is not None:
                self.assertIsNone(launcher.poll(), "the launcher ended before its interpreter ran")
            time.sleep(0.02)
        ids = self.ids.read_text().split()
        # Whatever a failed test leaves running ends with it.
        for pid in ids:
            self.addCleanup(process_tool, "end", pid)
        return ids

    def assertGoneWithinASecond(self, interpreter, program):
        for what, pid in (("the interpreter", interpreter), ("the program it started", program)):
            self.assertEqual(process_tool("gone", pid, "1000"), 0, f"{what} runs on")
        # Gone, it writes nothing more: the end stamp, its last act, never comes.
        self.assertEqual(self.end_stamp.read_bytes(), b"")

    def test_a_kill_of_the_launchers_wine_process_ends_the_interpreter_and_what_it_started(self):
        launcher = self.layout.launch(windows_path(self.layout.demo), stdout=subprocess.DEVNULL,
                                      **self.variables)
        self.addCleanup(launcher.stderr.close)
        self.addCleanup(launcher.kill)
        interpreter, program = self.started(launcher)
        launcher.kill()
        launcher.wait(timeout=30)
        self.assertGoneWithinASecond(interpreter, program)

    def test_terminating_the_launcher_ends_the_interpreter_and_what_it_started(self):
        line = f"TolvaneLauncher.exe {windows_path(self.layout.demo)}".encode().hex()
        allowing = JOB_OBJECT_LIMIT_BREAKAWAY_OK | JOB_OBJECT_LIMIT_SILENT_BREAKAWAY_OK
        for how, options in (("started as usual", ()),
                             ("started in a job that forbids breaking away", ("--job", "0")),
                             ("started in a job that lets programs break away, silently too",
                              ("--job", f"{allowing:x}"))):
            with self.subTest(how):
                self.ids.unlink(missing_ok=True)
                # process_tool.exe ends the launcher once the stand-in has written the IDs. Its output
                # goes to a file, which an interpreter left running cannot keep from its end.
                errors = self.layout.root / "errors.txt"
                with errors.open("wb") as stderr:
                    ended = subprocess.run(
                        ["wine", str(PROCESS_TOOL), "start", *options, "--terminate-when",
                         windows_path(self.ids), windows_path(self.layout.launcher), line],
                        cwd=self.layout.start, env=environment(**self.variables),
                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=stderr,
                        timeout=60, check=False)
                # TerminateProcess's status
                self.assertEqual(ended.returncode, 9, errors.read_text())
                self.assertGoneWithinASecond(*self.started())

    def test_a_program_the_interpreter_left_running_runs_on_after_its_end(self):
        del self.variables["STANDIN_DELAY_MS"]
        # Under Wine the program holds the launcher's Unix output open, so the launcher's end is
        # its process's, not that of its output.
        launcher = self.layout.launch(windows_path(self.layout.demo), stdout=subprocess.DEVNULL,
                                      **self.variables)
        self.addCleanup(launcher.stderr.close)
        self.assertEqual(launcher.wait(timeout=60), 0)
        interpreter, program = self.started()
        self.assertEqual(process_tool("gone", interpreter, "1000"), 0)
        self.assertNotEqual(self.end_stamp.read_bytes(), b"")
        # Still running after the launcher's end.
        self.assertEqual(process_tool("gone", program, "500"), 1, "the program was ended")

    def test_a_program_that_asks_to_leave_the_job_can_while_the_interpreter_runs_and_after(self):
        report, go = self.layout.root / "report.txt", self.layout.root / "go.txt"

        def breaking_away(*options):
            """The command line of a program that starts another with CREATE_BREAKAWAY_FROM_JOB,
            writes its ID to report.txt and waits for it."""
            sleeper = f"{quoted(self.tool)} sleep 60000".encode().hex()
            flags = CREATE_BREAKAWAY_FROM_JOB | DETACHED_PROCESS
            return (f"{quoted(self.tool)} start {' '.join(options)} --report {quoted(report)} "
                    f"--flags {flags:x} {quoted(self.tool)} {sleeper}")

        def broken_away():
            """The ID of the program that left the job, once it runs."""
            deadline = time.monotonic() + 30
            while not report.exists() or not report.read_text().endswith("\n"):
                self.assertLess(time.monotonic(), deadline, "no program was started")
                time.sleep(0.02)
            how, pid = report.read_text().split()
            self.assertEqual(how, "started", "the program could not leave the job")
            self.addCleanup(process_tool, "end", pid)
            return pid

        with self.subTest("while the interpreter runs, and then the launcher is ended"):
            self.variables["STANDIN_START"] = breaking_away()
            line = f"TolvaneLauncher.exe {windows_path(self.layout.demo)}".encode().hex()
            ended = subprocess.run(
                ["wine", str(PROCESS_TOOL), "start", "--terminate-when", windows_path(report),
                 windows_path(self.layout.launcher), line],
                cwd=self.layout.start, env=environment(**self.variables), stdin=subprocess.DEVNULL,
                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60, check=False)
            self.assertEqual(ended.returncode, 9)
            left = broken_away()
            # The interpreter and the program that started the other, both in the job, are gone.
            self.assertGoneWithinASecond(*self.started())
            self.assertEqual(process_tool("gone", left, "500"), 1, "the program was ended")

        with self.subTest("after the interpreter's own end"):
            for stale in (report, self.ids, self.end_stamp):
                stale.unlink(missing_ok=True)
            del self.variables["STANDIN_DELAY_MS"]
            self.variables["STANDIN_START"] = breaking_away("--wait-for", quoted(go))
            launcher = self.layout.launch(windows_path(self.layout.demo),
                                          stdout=subprocess.DEVNULL, **self.variables)
            self.addCleanup(launcher.stderr.close)
            self.assertEqual(launcher.wait(timeout=60), 0)
            self.started()
            go.write_text("go\n")
            left = broken_away()
            self.assertEqual(process_tool("gone", left, "500"), 1, "the program was ended")


if __name__ == "__main__":
    unittest.main()
