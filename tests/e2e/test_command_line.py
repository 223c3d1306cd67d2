"""Exact command lines, as the shell or another program may pass them, given to the real launcher
through raw_start.exe: how many parameters it sees and what the one parameter is."""

import unittest

from wine_session import Layout, windows_path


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
        ]
        for what, line in cases:
            with self.subTest(what):
                result = layout.run(raw=line.encode())
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, layout.header(demo, parent) +
                                 layout.report(demo, parent, Layout.PROGRAM))

    def test_any_other_count_shows_the_usage_notice_and_writes_nothing(self):
        # Without a display the notice cannot appear, and the launcher ends as after dismissing it.
        layout = Layout(self)
        demo = windows_path(layout.demo)
        cases = [
            ("no parameter", "TolvaneLauncher.exe"),
            ("two files", f"TolvaneLauncher.exe {demo} {demo}"),
            ("only a pair of quotes", 'TolvaneLauncher.exe ""'),
            ("lone quote", 'TolvaneLauncher.exe "'),
        ]
        for what, line in cases:
            with self.subTest(what):
                result = layout.run(raw=line.encode())
                self.assertEqual((result.returncode, result.stdout, result.stderr), (0, b"", b""))
                self.assertFalse(layout.trace.exists())


if __name__ == "__main__":
    unittest.main()
