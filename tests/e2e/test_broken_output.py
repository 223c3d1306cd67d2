"""Standard output that cannot be written: the launcher stops before the interpreter starts, says why
on standard error and ends with status 1."""

import os
import unittest

from wine_session import CLOSED, Layout, windows_path

SESSIONS = ("1252", "932", "win64")


class BrokenOutputTest(unittest.TestCase):
    def check_stopped(self, layout, result, report):
        self.assertEqual(result.returncode, 1)
        self.assertEqual(result.stderr, report)
        self.assertFalse(layout.trace.exists(), "the interpreter was started")

    def test_closed_standard_output(self):
        # Wine gives the program a disk file it cannot write: the lines fail when they go out.
        layout = Layout(self)
        self.check_stopped(layout, layout.run(windows_path(layout.demo), stdout=CLOSED),
                           b"Cannot write to standard output: Invalid handle. (error 6)\r\n")

    def test_full_device(self):
        layout = Layout(self)
        with open("/dev/full", "wb") as full:
            result = layout.run(windows_path(layout.demo), stdout=full)
        self.check_stopped(layout, result,
                           b"Cannot write to standard output: Disk full. (error 112)\r\n")

    def test_a_pipe_whose_reader_has_gone(self):
        layout = Layout(self)
        reader, writer = os.pipe()
        os.close(reader)
        try:
            result = layout.run(windows_path(layout.demo), stdout=writer)
        finally:
            os.close(writer)
        self.check_stopped(layout, result,
                           b"Cannot write to standard output: Pipe not connected. (error 233)\r\n")


if __name__ == "__main__":
    unittest.main()
