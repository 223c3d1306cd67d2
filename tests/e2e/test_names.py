"""Names that the system's code page cannot hold, passed as the shell passes them, in UTF-16. The
code page's best-fit image of such a name can name another file, its look-alike: Łukasz as Lukasz, a
fullwidth quote as a quote. Each look-alike is planted with other contents, so that a launcher that
took it would show them. The launcher takes the name's short form instead, or starts nothing, and
its words name a file by its long name."""

import subprocess
import unittest

from wine_session import CODE_PAGE, CODEC, Layout, environment, windows_path

SESSIONS = ("1252", "932", "win64")

REAL = b'10 PRINT "THE FILE THAT WAS DROPPED"\r\n'
LOOK_ALIKE = b'10 PRINT "ITS LOOK-ALIKE"\r\n'
NOT_A_PROGRAM = b"MZ, and nothing that runs"

# Per code page: what the name is, the name below work/, and the look-alike that the code page's
# best fit makes of it, when that can be a file at all.
NAMES = {
    1252: [
        ("a letter outside the code page", "\u0141ukasz/b.bas", "Lukasz/b.bas"),
        ("a fullwidth quote, which would end the quoted path", "a\uff02b.bas", "ab.bas"),
        ("fullwidth backslashes", "q\uff3c..\uff3ct.bas", "t.bas"),
        ("a division slash", "a\u2215b.bas", "a/b.bas"),
        ("a fullwidth colon, which would name a stream", "x\uff1ab.bas", None),
        ("Chinese characters", "\u6771\u4eac/b.bas", None),
        ("an emoji, a surrogate pair", "\U0001f600/b.bas", None),
    ],
    932: [
        ("a letter outside the code page", "\u0141ukasz/b.bas", "Lukasz/b.bas"),
        ("a yen sign, whose look-alike is a backslash", "r\u00a5..\u00a5s.bas", "s.bas"),
        ("a soft hyphen", "a\u00adb.bas", "a-b.bas"),
        ("Hangul", "\ud55c\uae00/b.bas", None),
        ("an emoji, a surrogate pair", "\U0001f600/b.bas", None),
    ],
}

# A letter of each code page's own best fit: the launcher's folder and the start folder are named with
# it, and their look-alikes planted.
OUTSIDE = {1252: ("\u0141", "L"), 932: ("x\u00a5", "x/")}


def short_path(path):
    """The Windows short form of an existing file or folder, as Wine makes it."""
    unix = subprocess.run(["winepath", "-s", str(path)], env=environment(), capture_output=True,
                          check=True).stdout.decode().strip()
    return "Z:" + unix.replace("/", "\\")


class NamesTest(unittest.TestCase):
    def plant(self, folder, name, look_alike):
        """The program file called name below folder, and its look-alike with other contents."""
        program = folder / name
        program.parent.mkdir(parents=True, exist_ok=True)
        program.write_bytes(REAL)
        if look_alike:
            twin = folder / look_alike
            twin.parent.mkdir(parents=True, exist_ok=True)
            twin.write_bytes(LOOK_ALIKE)
        return program

    def assertRanTheRealFile(self, layout, result, echoed, folder, argument):
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, layout.header(echoed, folder) +
                         layout.report(argument, folder, REAL.decode()))
        self.assertEqual(result.stderr, b"")

    def test_a_dropped_name_runs_by_its_short_form_and_never_as_its_look_alike(self):
        for what, name, look_alike in NAMES[CODE_PAGE]:
            with self.subTest(what):
                layout = Layout(self)
                program = self.plant(layout.work, name, look_alike)
                result = layout.run(wide=f'TolvaneLauncher.exe "{windows_path(program)}"')
                self.assertRanTheRealFile(layout, result, short_path(program),
                                          short_path(program.parent), short_path(program))

    def test_a_name_typed_in_another_case_runs_its_file(self):
        # The file system folds case beyond ASCII (ł is Ł), and the long form that Windows reads back
        # keeps each long part in the case it was typed in.
        layout = Layout(self)
        program = self.plant(layout.work, "\u0141ukasz dir/Prog.bas", "Lukasz dir/Prog.bas")
        full, folder = short_path(program), short_path(program.parent)
        typed = windows_path(layout.work) + "\\\u0142ukasz DIR\\PROG.BAS"
        result = layout.run(wide=f'TolvaneLauncher.exe "{typed}"')
        self.assertRanTheRealFile(layout, result, full, folder, full)
        # Typed from the folder above, it is shown as typed, by its short form.
        result = layout.run(wide='TolvaneLauncher.exe "\u0141UKASZ DIR\\prog.bas"', cwd=layout.work)
        self.assertEqual(result.returncode, 0, result.stderr)
        echoed = full[len(windows_path(layout.work)) + 1:]
        self.assertEqual(result.stdout, layout.header(echoed, folder, layout.work) +
                         layout.report(full, folder, REAL.decode()))

    def test_a_name_with_no_short_form_starts_nothing_and_says_why(self):
        layout = Layout(self)
        folder = layout.folder("work/\u0141ukasz")
        missing = windows_path(folder / "missing.bas")
        layout.folder("work/Lukasz")
        (layout.work / "Lukasz" / "missing.bas").write_bytes(LOOK_ALIKE)
        result = layout.run(wide=f'TolvaneLauncher.exe "{missing}"')
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, (
            f"Cannot run {missing.replace(chr(0x141), '?')}: its name cannot be written in code page "
            f"{CODE_PAGE}, and its short name cannot be read: File not found. (error 2)\r\n").encode())
        self.assertFalse(layout.trace.exists())

    def test_the_launchers_own_folder_is_never_taken_as_its_look_alike(self):
        layout = Layout(self, interpreter=False)
        letter, look_alike = OUTSIDE[CODE_PAGE]
        tools = layout.folder(f"bin/{letter}tools")
        launcher = tools / "TolvaneLauncher.exe"
        launcher.write_bytes(layout.launcher.read_bytes())
        Layout.add_interpreter(tools)
        layout.folder(f"bin/{look_alike}tools")
        (layout.bin / f"{look_alike}tools" / "Tolvane.exe").write_bytes(NOT_A_PROGRAM)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(wide=f'TolvaneLauncher.exe "{demo}"', launcher=launcher)
        # Started by its short form; it reports its own file with a question mark for what the code
        # page lacks.
        interpreter = windows_path(tools / "Tolvane.exe").encode(CODEC, "replace").decode(CODEC)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, layout.header(demo, work) + layout.report(
            demo, work, Layout.PROGRAM, interpreter=interpreter))

    def test_a_tolvane_exe_in_a_folder_outside_the_code_page_is_named_by_its_long_name(self):
        # As Explorer shows it, with a question mark for each character that the code page lacks
        # where the words go to a file or a pipe; never by a short form that the user never saw.
        for what, launcher_at, program_at, interpreter_at in (
                ("beside the launcher, and not a program", "\u0141ukasz2/bin", "work",
                 "\u0141ukasz2/bin"),
                ("beside the dropped program, passed over", "bin", "work/\u0141ukasz3",
                 "work/\u0141ukasz3")):
            with self.subTest(what):
                layout = Layout(self, interpreter=False)
                launcher = layout.folder(launcher_at) / "TolvaneLauncher.exe"
                if launcher != layout.launcher:
                    launcher.write_bytes(layout.launcher.read_bytes())
                program = layout.folder(program_at) / "demo.bas"
                program.write_bytes(REAL)
                interpreter = layout.folder(interpreter_at) / "Tolvane.exe"
                interpreter.write_bytes(b"PRINT 1\r\n")
                result = layout.run(wide=f'TolvaneLauncher.exe "{windows_path(program)}"',
                                    launcher=launcher)
                self.assertEqual(result.returncode, 2)
                self.assertIn(layout.shown(interpreter), result.stderr)
                self.assertFalse(layout.names_a_short_form(result.stderr), result.stderr)
                self.assertFalse(layout.trace.exists(), "the interpreter ran")

    def test_a_relative_path_below_a_start_folder_outside_the_code_page(self):
        layout = Layout(self)
        letter, look_alike = OUTSIDE[CODE_PAGE]
        start = layout.folder(f"{letter}start")
        program = self.plant(layout.root, f"{letter}start/sub/demo.bas",
                             f"{look_alike}start/sub/demo.bas")
        result = layout.run(wide="TolvaneLauncher.exe sub\\demo.bas", cwd=start)
        sub = short_path(program.parent)
        # The start folder is shown by its short form too, never as its look-alike.
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout,
                         f"{short_path(start)}\r\n\r\n{sub}\r\n\r\nsub\\demo.bas\r\n\r\n".encode() +
                         layout.report(short_path(program), sub, REAL.decode()))

    def test_a_folder_deeper_than_an_ansi_path_is_entered_by_its_short_form(self):
        layout = Layout(self)
        program = self.plant(layout.work, "/".join(["d" * 60] * 5) + "/demo.bas", None)
        parameter = windows_path(program)
        self.assertGreater(len(parameter), 300)
        result = layout.run(wide=f"TolvaneLauncher.exe {parameter}")
        self.assertRanTheRealFile(layout, result, parameter, short_path(program.parent),
                                  short_path(program))


if __name__ == "__main__":
    unittest.main()
