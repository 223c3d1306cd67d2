"""Which Tolvane.exe the launcher starts: the one beside it, else one in an absolute folder of PATH,
never one in the dropped file's folder; and what it says when there is none."""

import shutil
import unittest

from wine_session import STANDIN, Layout, windows_path

SESSIONS = ("1252", "932", "win64", "win64-with-a-64-bit-interpreter")



def not_found(layout, passed_over=None):
    """The words when no Tolvane.exe is found, with the one passed over beside the program if any."""
    folder = windows_path(layout.bin) + "\\"
    words = (f"Cannot find Tolvane.exe: it was looked for in the launcher's folder, {folder}, and in "
             f"the folders on PATH. Put Tolvane.exe in {folder} or in a folder on PATH.")
    if passed_over:
        words += (f" The Tolvane.exe beside the program, {windows_path(passed_over)}, was passed "
                  "over: the launcher never runs one that came with a program.")
    return (words + "\r\n").encode()


class InterpreterSearchTest(unittest.TestCase):
    def assertNotStarted(self, layout, result, passed_over=None):
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, layout.header(demo, work))
        self.assertEqual(result.stderr, not_found(layout, passed_over))
        self.assertFalse(layout.trace.exists())

    def test_without_an_interpreter_the_lines_stand_and_the_reason_is_given(self):
        layout = Layout(self, interpreter=False)
        self.assertNotStarted(layout, layout.run(windows_path(layout.demo)))

    def test_a_program_planted_beside_the_dropped_file_is_never_run(self):
        layout = Layout(self, interpreter=False)
        Layout.add_interpreter(layout.work)
        for path in ("", ".", windows_path(layout.work)[:2] + "."):
            with self.subTest(PATH_entry=path):
                variables = {"WINEPATH": path} if path else {}
                self.assertNotStarted(layout, layout.run(windows_path(layout.demo), **variables),
                                      layout.work / "Tolvane.exe")

    def test_an_interpreter_in_a_folder_of_path_is_run(self):
        layout = Layout(self, interpreter=False)
        tools = layout.folder("tools")
        Layout.add_interpreter(tools)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(demo, WINEPATH=windows_path(tools))
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, layout.header(demo, work) + layout.report(
            demo, work, Layout.PROGRAM, interpreter=windows_path(tools / "Tolvane.exe")))

    def test_the_interpreter_on_path_is_run_and_not_one_beside_the_dropped_file(self):
        # Windows, left to search by itself, would look in the working folder before PATH.
        layout = Layout(self, interpreter=False)
        tools = layout.folder("tools")
        Layout.add_interpreter(tools)
        Layout.add_interpreter(layout.work)
        result = layout.run(windows_path(layout.demo), WINEPATH=windows_path(tools))
        expected = f"stand-in file: {windows_path(tools / 'Tolvane.exe')}\r\n".encode()
        self.assertIn(expected, result.stdout)

    def test_a_file_that_is_no_program_is_named_once_with_the_interpreter_to_get(self):
        for what, contents in (("a text file", b"PRINT 1\r\n"),
                               ("a damaged download", b"MZ, and nothing that runs")):
            with self.subTest(what):
                layout = Layout(self, interpreter=False)
                (layout.bin / "Tolvane.exe").write_bytes(contents)
                demo, work = windows_path(layout.demo), windows_path(layout.work)
                result = layout.run(demo)
                interpreter = windows_path(layout.bin / "Tolvane.exe")
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, layout.header(demo, work))
                self.assertEqual(result.stderr, f"Cannot start {interpreter}: it is not a program "
                                                "that Windows can run. Put the Tolvane interpreter "
                                                "for 32-bit Windows in its place.\r\n".encode())

    def test_what_the_launchers_folder_holds_in_place_of_the_interpreter_is_named(self):
        # Explorer shows Tolvane.exe.exe as Tolvane.exe; an archive unpacks into a folder of its name.
        for name, folder, words in (
                ("Tolvane.exe.exe", False, "is there, but its name is not Tolvane.exe: if it is the "
                 "interpreter, rename it to Tolvane.exe (Explorer can hide the .exe at the end of a "
                 "name)."),
                ("Tolvane.exe", True, "is a folder, not the program: rename or remove the folder, "
                 "and put the file Tolvane.exe there in its place."),
                ("Tolvane.exe.lnk", False, "is a shortcut, which the launcher does not follow: put "
                 "the file Tolvane.exe itself there.")):
            with self.subTest(name):
                layout = Layout(self, interpreter=False)
                if folder:
                    (layout.bin / name).mkdir()
                else:
                    shutil.copy(STANDIN, layout.bin / name)
                result = layout.run(windows_path(layout.demo))
                self.assertEqual(result.returncode, 2)
                near_miss = f" {windows_path(layout.bin / name)} {words}\r\n"
                self.assertEqual(result.stderr, not_found(layout)[:-2] + near_miss.encode())
                self.assertFalse(layout.trace.exists())

    def test_the_interpreter_beside_the_launcher_comes_before_path(self):
        layout = Layout(self)
        tools = layout.folder("tools")
        Layout.add_interpreter(tools)
        result = layout.run(windows_path(layout.demo), WINEPATH=windows_path(tools))
        expected = f"stand-in file: {windows_path(layout.bin / 'Tolvane.exe')}\r\n".encode()
        self.assertIn(expected, result.stdout)


if __name__ == "__main__":
    unittest.main()
