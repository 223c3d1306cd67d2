"""Exact command lines, as the shell or another program may pass them, given to the real launcher
through raw_start.exe: how many parameters it sees and what the one parameter is."""

import unittest

from wine_session import CODE_PAGE, USAGE_LINES, Layout, usage_command_lines, windows_path

SESSIONS = ("1252", "932", "win64")

PARAMETER_LIMIT = 4096


class CommandLineTest(unittest.TestCase):
    def test_one_parameter_is_echoed_and_passed_on_as_read(self):
        layout = Layout(self)
        folder = layout.folder("my programs")
        (folder / "demo.bas").write_bytes(Layout.PROGRAM.encode())
        demo = windows_path(folder / "demo.bas")
        parent = windows_path(folder)
        cases = [
            ("quoted path with spaces", f'TolvaneLauncher.exe "{demo}"'),
            ("quoted stretch inside", f'TolvaneLauncher.exe {parent[:6]}"{parent[6:]}"\\demo.bas'),
            ("pairs of quotes before it", f'TolvaneLauncher.exe "" ""  "{demo}"'),
            ("tab and control separators", f'TolvaneLauncher.exe\t\x01"{demo}"\t'),
            ("quoted program name", f'"{windows_path(layout.launcher)}" "{demo}"'),
            ("unbalanced quote runs to the end", f'TolvaneLauncher.exe "{demo}'),
        ]
        for what, line in cases:
            with self.subTest(what):
                result = layout.run(raw=line.encode())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, layout.header(demo, parent) +
                                 layout.report(demo, parent, Layout.PROGRAM))

    def test_any_other_count_gives_the_usage_notice_and_writes_nothing_on_standard_output(self):
        # Started with pipes and no console window, as a program that reads its output starts it,
        # the launcher has no box that anyone could answer: the notice goes to standard error.
        layout = Layout(self)
        demo = windows_path(layout.demo)
        cases = usage_command_lines(demo) + [
            ("lone quote", 'TolvaneLauncher.exe "'),
            ("one byte over the longest parameter",
             f"TolvaneLauncher.exe {demo}".ljust(len("TolvaneLauncher.exe ") + PARAMETER_LIMIT + 1,
                                                 "x")),
        ]
        for what, line in cases:
            with self.subTest(what):
                result = layout.run(raw=line.encode())
                self.assertEqual((result.returncode, result.stdout, result.stderr),
                                 (0, b"", USAGE_LINES))
                self.assertFalse(layout.trace.exists())

    def test_a_parameter_of_the_longest_length_is_passed_on_whole(self):
        layout = Layout(self)
        parameter = (windows_path(layout.work) + "\\").ljust(PARAMETER_LIMIT, "x")
        result = layout.run(raw=f"TolvaneLauncher.exe {parameter}".encode())
        # The folder is entered, and the file, which does not exist, has no short form to be given.
        work = windows_path(layout.work)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, layout.header(parameter, work) + layout.report(parameter, work))

    def test_bytes_from_128_up_are_echoed_and_passed_on_as_the_launcher_reads_them(self):
        layout = Layout(self)
        work = windows_path(layout.work).encode()
        parameter = work + b"\\" + bytes(range(128, 256)) + b".bas"
        result = layout.run(raw=b"TolvaneLauncher.exe " + parameter)
        self.assertEqual(result.returncode, 0, result.stderr)
        lines = result.stdout.split(b"\r\n")
        echoed = lines[4]
        # The platform hands a program its command line converted through Unicode: in code page 932
        # the bytes that are no character there arrive changed, before the launcher reads them.
        if CODE_PAGE == 1252:
            self.assertEqual(echoed, parameter)
        self.assertEqual(lines[2], work)
        self.assertIn(b'command line: Tolvane.exe "' + echoed + b'"', lines)


if __name__ == "__main__":
    unittest.main()
