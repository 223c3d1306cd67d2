"""An interpreter that crashes or runs long: the launcher waits for it without using the processor,
and once it has gone says so when it crashed, with the exception's number, so that the window does
not close with no word of why."""

import os
import time
import unittest

from wine_session import CODEC, Layout, windows_path

SESSIONS = ("1252", "932", "win64")


def processor_seconds(pid):
    """The user and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as stat:
        # The fields after the parenthesised program name; utime and stime are the 14th and 15th.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class InterpreterFaultsTest(unittest.TestCase):
    def setUp(self):
        self.layout = Layout(self)
        self.demo, self.work = windows_path(self.layout.demo), windows_path(self.layout.work)

    def crashed(self, status, exception):
        interpreter = windows_path(self.layout.bin / "Tolvane.exe")
        return (f"{interpreter} crashed with exception {status}, {exception}, while it ran the "
                "program\r\n").encode(CODEC)

    def test_an_interpreter_that_crashes_is_told_in_words_after_its_output(self):
        result = self.layout.run(self.demo, STANDIN_CRASH="1")
        self.assertEqual(result.returncode, 2)
        # Wine's debugger writes its account of the crash on the same console, after the report.
        self.assertTrue(result.stdout.startswith(
            self.layout.header(self.demo, self.work) +
            self.layout.report(self.demo, self.work, Layout.PROGRAM) +
            b"Unhandled exception: page fault"), result.stdout[:1000])
        self.assertIn(b"Unhandled page fault on write access to 00000000", result.stderr)
        self.assertTrue(result.stderr.endswith(self.crashed("0xC0000005", "an access violation")),
                        result.stderr[-300:])

    def test_an_exceptions_status_is_told_and_ctrl_cs_and_the_interpreters_own_are_not(self):
        cases = {
            "a stack overflow": (0xC00000FD, 2, self.crashed("0xC00000FD", "a stack overflow")),
            "a fast fail": (0xC0000409, 2,
                            self.crashed("0xC0000409", "a stack buffer overrun or a fast fail")),
            "Ctrl+C's end": (0xC000013A, 0, b""),
            "the interpreter's own status": (3, 0, b""),
        }
        for what, (status, launcher_status, words) in cases.items():
            with self.subTest(what):
                result = self.layout.run(self.demo, STANDIN_EXIT_STATUS=str(status))
                self.assertEqual((result.returncode, result.stderr), (launcher_status, words))
                self.assertEqual(result.stdout, self.layout.header(self.demo, self.work) +
                                 self.layout.report(self.demo, self.work, Layout.PROGRAM))

    def test_waiting_for_a_long_run_uses_no_processor_time_to_speak_of(self):
        layout = self.layout
        with layout.launch(self.demo, STANDIN_DELAY_MS="3000") as launcher:
            deadline = time.monotonic() + 30
            while not layout.trace.exists():
                self.assertLess(time.monotonic(), deadline, "the interpreter did not start")
                time.sleep(0.02)
            before = processor_seconds(launcher.pid)
            time.sleep(2)
            used = processor_seconds(launcher.pid) - before
            launcher.communicate(timeout=60)
        self.assertEqual(launcher.returncode, 0)
        # Twenty wake-ups of a 100 ms wait cost well under a tick; a busy wait would cost 2 s.
        self.assertLessEqual(used, 0.05)


if __name__ == "__main__":
    unittest.main()
