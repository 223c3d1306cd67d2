"""A file dropped onto the launcher: the lines on standard output, the interpreter's command line,
folder, environment and exit status, as the real TolvaneLauncher.exe produces them under Wine."""

import subprocess
import time
import unittest

from wine_session import Layout, environment, windows_path

SESSIONS = ("1252", "932", "win64", "win64-with-a-64-bit-interpreter")


class DropTest(unittest.TestCase):
    def test_writes_the_folders_and_path_then_runs_the_interpreter_in_the_files_folder(self):
        layout = Layout(self)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(demo)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         layout.header(demo, work) + layout.report(demo, work, Layout.PROGRAM))
        self.assertEqual(result.stderr, b"")

    def test_the_interpreter_gets_the_launchers_environment(self):
        layout = Layout(self)
        result = layout.run(windows_path(layout.demo), STANDIN_SHOW_VARIABLE="DROP_TEST_VALUE",
                            DROP_TEST_VALUE="seen by the interpreter")
        self.assertIn(b"\r\nDROP_TEST_VALUE: seen by the interpreter\r\n", result.stdout)

    def test_a_path_with_spaces_is_one_parameter_quoted_again_whole(self):
        layout = Layout(self)
        folder = layout.folder("my programs")
        (folder / "demo.bas").write_bytes(Layout.PROGRAM.encode())
        demo = windows_path(folder / "demo.bas")
        result = layout.run(demo)
        self.assertEqual(result.stdout, layout.header(demo, windows_path(folder)) +
                         layout.report(demo, windows_path(folder), Layout.PROGRAM))

    def test_a_relative_path_moves_below_the_start_folder_and_reaches_the_interpreter_whole(self):
        layout = Layout(self)
        sub = layout.folder("start/sub")
        (sub / "demo.bas").write_bytes(Layout.PROGRAM.encode())
        for relative in ("sub\\demo.bas", "..\\start\\sub\\demo.bas"):
            with self.subTest(relative):
                result = layout.run(relative)
                # The echo shows the path as given. The interpreter runs in sub\, where the relative
                # path would name sub\sub\demo.bas, so it gets the absolute one.
                demo = windows_path(sub / "demo.bas")
                self.assertEqual(result.stdout, layout.header(relative, windows_path(sub)) +
                                 layout.report(demo, windows_path(sub), Layout.PROGRAM))

    def test_a_bare_name_is_passed_unchanged(self):
        layout = Layout(self)
        (layout.start / "demo.bas").write_bytes(Layout.PROGRAM.encode())
        start = windows_path(layout.start)
        result = layout.run("demo.bas")
        self.assertEqual(result.stdout, layout.header("demo.bas", start) +
                         layout.report("demo.bas", start, Layout.PROGRAM))

    def test_a_folder_that_does_not_exist_leaves_the_start_folder(self):
        layout = Layout(self)
        missing = windows_path(layout.root / "nowhere" / "demo.bas")
        result = layout.run(missing)
        start = windows_path(layout.start)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(result.stdout, layout.header(missing, start) + layout.report(missing, start))

    def test_the_interpreters_exit_status_is_not_the_launchers(self):
        layout = Layout(self)
        interpreter = subprocess.run(["wine", str(layout.bin / "Tolvane.exe"), "x"],
                                     env=environment(STANDIN_EXIT_STATUS="3"),
                                     stdout=subprocess.DEVNULL, check=False)
        self.assertEqual(interpreter.returncode, 3)
        result = layout.run(windows_path(layout.demo), STANDIN_EXIT_STATUS="3")
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.endswith(Layout.PROGRAM.encode()))

    def test_waits_until_the_interpreter_has_ended(self):
        layout = Layout(self)
        began = time.monotonic()
        result = layout.run(windows_path(layout.demo), STANDIN_DELAY_MS="1500")
        self.assertGreaterEqual(time.monotonic() - began, 1.5)
        self.assertEqual(result.returncode, 0)
        self.assertTrue(result.stdout.endswith(Layout.PROGRAM.encode()))

    def test_in_a_file_the_lines_come_before_the_interpreters_output(self):
        layout = Layout(self)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        log = layout.root / "log.txt"
        with open(log, "wb") as stdout:
            result = layout.run(demo, stdout=stdout)
        self.assertEqual(result.returncode, 0)
        self.assertEqual(log.read_bytes(),
                         layout.header(demo, work) + layout.report(demo, work, Layout.PROGRAM))


if __name__ == "__main__":
    unittest.main()
