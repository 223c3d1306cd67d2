"""Sessions where nobody can answer a box: started with CREATE_NO_WINDOW, as a program that reads
the launcher's output through pipes starts it, or in a window station that is not visible, as a
service or a task run while nobody is logged on gets, the launcher shows no box. The usage notice's
lines go to standard error and it ends at once with status 0; a refusal's words likewise, with
status 2. On this session's display a box would appear and wait for ever, so a launcher that showed
one fails its time limit. (A console window of its own on the display still shows both boxes:
test_windows and test_refusal_box.)"""

import os
import signal
import subprocess
import unittest

from wine_session import (BUILD, CODEC, USAGE_LINES, Layout, environment, usage_command_lines,
                          windows_path)

SESSIONS = ("desktop",)

CREATE_NEW_CONSOLE = 0x10
CREATE_NO_WINDOW = 0x08000000

# How each kind of session is made, through process_tool.exe, and the reason the trace gives for
# showing no box there.
UNSEEN = {
    "CREATE_NO_WINDOW": (("--flags", f"{CREATE_NO_WINDOW:x}"), "the console has no window"),
    "a window station that is not visible": (
        ("--station", "TolvaneUnseen", "--flags", f"{CREATE_NEW_CONSOLE:x}"),
        "the launcher's window station is not the one on the screen"),
}


class SessionsTest(unittest.TestCase):
    def setUp(self):
        self.layout = Layout(self)
        self.demo, self.work = windows_path(self.layout.demo), windows_path(self.layout.work)

    def start(self, session, line):
        """Runs the launcher with the command line line in such a session, with pipes for its
        standard handles and the trace on; one that has not ended within 10 seconds is ended, and
        the test fails. (It ends in well under a second.) Returns its exit status, standard output
        and standard error less the trace, once the trace has told why it showed no box."""
        options, why = UNSEEN[session]
        command = ["wine", str(BUILD / "process_tool.exe"), "start", *options,
                   "--std-handles", windows_path(self.layout.launcher), line.encode(CODEC).hex()]
        with subprocess.Popen(command, cwd=self.layout.start,
                              env=environment(TOLVANE_LAUNCHER_TRACE="1"),
                              stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, start_new_session=True) as launcher:
            try:
                stdout, stderr = launcher.communicate(timeout=10)
            except subprocess.TimeoutExpired:
                # The pipes are closed unread: a program of the session may still hold them.
                os.killpg(launcher.pid, signal.SIGKILL)
                self.fail(f"the launcher waited on a box that nobody can see ({session})")
        lines = stderr.split(b"\r\n")
        self.assertIn(f"trace: no box: {why}".encode(), lines)
        return (launcher.returncode, stdout,
                b"".join(line + b"\r\n" for line in lines[:-1] if not line.startswith(b"trace: ")))

    def test_the_usage_notice_goes_to_standard_error_and_the_launcher_ends_at_once(self):
        for session in UNSEEN:
            for what, line in usage_command_lines(self.demo):
                with self.subTest(session=session, line=what):
                    self.assertEqual(self.start(session, line), (0, b"", USAGE_LINES))

    def test_a_refusal_goes_to_standard_error_and_the_launcher_ends_at_once_with_status_2(self):
        (self.layout.bin / "Tolvane.exe").unlink()
        where = windows_path(self.layout.bin) + "\\"
        words = (f"Cannot find Tolvane.exe: it was looked for in the launcher's folder, {where}, and "
                 f"in the folders on PATH. Put Tolvane.exe in {where} or in a folder on PATH.\r\n")
        for session in UNSEEN:
            with self.subTest(session):
                self.assertEqual(self.start(session, f"TolvaneLauncher.exe {self.demo}"),
                                 (2, self.layout.header(self.demo, self.work),
                                  words.encode(CODEC)))


if __name__ == "__main__":
    unittest.main()
