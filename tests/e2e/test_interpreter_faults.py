"""An interpreter that crashes or runs long: the launcher waits for it without using the processor,
and ends normally once it has gone, however it went."""

import os
import time
import unittest

from wine_session import Layout, windows_path

SESSIONS = ("1252", "932", "win64")


def processor_seconds(pid):
    """The user and system time the process has used so far."""
    with open(f"/proc/{pid}/stat") as stat:
        # The fields after the parenthesised program name; utime and stime are the 14th and 15th.
        fields = stat.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


class InterpreterFaultsTest(unittest.TestCase):
    def test_an_interpreter_that_crashes_ends_the_launch_normally(self):
        layout = Layout(self)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(demo, STANDIN_CRASH="1")
        self.assertIn(b"Unhandled page fault on write access to 00000000", result.stderr)
        self.assertEqual(result.returncode, 0)
        # Wine's debugger writes its account of the crash on the same console, after the report.
        self.assertTrue(result.stdout.startswith(
            layout.header(demo, work) + layout.report(demo, work, Layout.PROGRAM) +
            b"Unhandled exception: page fault"), result.stdout[:1000])

    def test_waiting_for_a_long_run_uses_no_processor_time_to_speak_of(self):
        layout = Layout(self)
        with layout.launch(windows_path(layout.demo), STANDIN_DELAY_MS="3000") as launcher:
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
