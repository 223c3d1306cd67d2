"""The file the user means, whatever form its path has, and the interpreter the launcher finds,
wherever it lies. Each case plants a twin with other contents where a launcher that took the wrong
form would find it, so that a wrong run shows: a file below the file's own folder for a relative
path, a folder literally called by the short name that Windows computes for another, a Tolvane.exe
in such a folder. Each runs in code page 1252 and again in 932, and through the three ways a
command line arrives: rebuilt by Wine from a Unix shell, as exact ANSI bytes, and in UTF-16 as the
shell passes it."""

import re
import shutil
import unittest

from test_names import LOOK_ALIKE, REAL, short_path
from wine_session import BUILD, CODE_PAGE, CODEC, Layout, windows_path

SESSIONS = ("1252", "932", "win64")

PLANTED = LOOK_ALIKE


def routes(parameter):
    """The ways a command line with this one parameter reaches the launcher: as launch() options.
    A parameter with a space is quoted, as the shell quotes it."""
    line = f'TolvaneLauncher.exe {f"{chr(34)}{parameter}{chr(34)}" if " " in parameter else parameter}'
    return [("from a Unix shell", (parameter,), {}),
            ("as exact ANSI bytes", (), {"raw": line.encode(CODEC)}),
            ("in UTF-16, as the shell passes it", (), {"wide": line})]


def exact_in_code_page(text):
    try:
        text.encode(CODEC)
        return True
    except UnicodeEncodeError:
        return False


class PathFormsTest(unittest.TestCase):
    def test_a_relative_path_with_forward_slashes_names_the_file_from_the_start_folder(self):
        for parameter in ("sub/demo.bas", "./sub/demo.bas", "sub\\..\\sub/demo.bas"):
            for route, parameters, options in routes(parameter):
                with self.subTest(parameter=parameter, route=route):
                    layout = Layout(self)
                    sub = layout.folder("start/sub")
                    (sub / "demo.bas").write_bytes(REAL)
                    # Where the relative path leads from the file's own folder.
                    layout.folder("start/sub/sub")
                    (sub / "sub" / "demo.bas").write_bytes(PLANTED)
                    result = layout.run(*parameters, **options)
                    folder = windows_path(sub)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stdout, layout.header(parameter, folder) + layout.report(
                        windows_path(sub / "demo.bas"), folder, REAL.decode()))

    def test_a_short_form_that_another_folder_bears_as_its_name_is_never_taken(self):
        layout = Layout(self)
        folder = layout.folder("work/\u0141ukasz")
        (folder / "b.bas").write_bytes(REAL)
        twin = layout.work / short_path(folder).rsplit("\\", 1)[1]
        twin.mkdir()
        (twin / "b.bas").write_bytes(PLANTED)
        # Wine computes the short name from the long one, whatever bears it already.
        self.assertEqual(short_path(folder).rsplit("\\", 1)[1], twin.name)
        program = windows_path(folder / "b.bas")
        result = layout.run(wide=f'TolvaneLauncher.exe "{program}"')
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, b"")
        self.assertEqual(result.stderr, (
            f"Cannot run {program.replace(chr(0x141), '?')}: its name cannot be written in code page "
            f"{CODE_PAGE}, and its short name names another file\r\n").encode())
        self.assertFalse(layout.trace.exists())

    def test_a_relative_name_from_a_start_folder_that_another_folder_bears_the_short_name_of(self):
        # From the start folder, sub\b.bas has a full path that neither its ANSI form nor its short
        # form names: it is refused as the full path is, whichever way it is given.
        layout = Layout(self)
        start = layout.folder("work/\u0141ukasz")
        program = start / "sub" / "b.bas"
        program.parent.mkdir()
        program.write_bytes(REAL)
        twin = layout.work / short_path(start).rsplit("\\", 1)[1]
        for look_alike in (twin, layout.work / "Lukasz"):
            (look_alike / "sub").mkdir(parents=True)
            (look_alike / "sub" / "b.bas").write_bytes(PLANTED)
        self.assertEqual(short_path(start).rsplit("\\", 1)[1], twin.name)
        outcomes = []
        for given in (windows_path(program), "sub\\b.bas"):
            with self.subTest(given=given):
                layout.trace.unlink(missing_ok=True)
                result = layout.run(wide=f'TolvaneLauncher.exe "{given}"', cwd=start)
                outcomes.append((result.returncode, result.stdout, result.stderr))
                self.assertEqual((result.returncode, result.stdout), (2, b""), result.stderr)
                self.assertFalse(layout.trace.exists(), "the interpreter ran")
        self.assertEqual(outcomes[1], outcomes[0])

    def test_the_launchers_folder_is_not_taken_by_a_short_form_that_names_another(self):
        layout = Layout(self, interpreter=False)
        tools = layout.folder("bin/\u0141tools")
        launcher = tools / "TolvaneLauncher.exe"
        launcher.write_bytes(layout.launcher.read_bytes())
        Layout.add_interpreter(tools)
        # The twin holds a launcher as well, so that the short form of the launcher's own path names
        # a file in it.
        twin = layout.bin / short_path(tools).rsplit("\\", 1)[1]
        twin.mkdir()
        (twin / "TolvaneLauncher.exe").write_bytes(layout.launcher.read_bytes())
        Layout.add_interpreter(twin)
        self.assertEqual(short_path(launcher).rsplit("\\", 2)[1], twin.name)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(wide=f'TolvaneLauncher.exe "{demo}"', launcher=launcher)
        # Neither Tolvane.exe runs: the launcher's folder has no form that names it alone.
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, layout.header(demo, work))
        self.assertEqual(result.stderr, b"Cannot find Tolvane.exe: it was looked for in the folders "
                         b"on PATH, the launcher's own folder having no name that can be searched. "
                         b"Put Tolvane.exe in a folder on PATH.\r\n")
        self.assertFalse(layout.trace.exists())

    def test_a_name_that_best_fit_would_split_is_one_file(self):
        for what, name, quoted in (("a fullwidth quote, then a space", "x\uff02 y.bas", True),
                                   ("an en space", "a\u2002b.bas", False),
                                   ("an ideographic space", "a\u3000b.bas", False)):
            with self.subTest(what):
                layout = Layout(self)
                program = layout.work / name
                program.write_bytes(REAL)
                # What a best fit of the name could be taken for.
                (layout.work / "x\"").mkdir()
                (layout.work / "a b.bas").write_bytes(PLANTED)
                (layout.work / "a").write_bytes(PLANTED)
                path = windows_path(program)
                result = layout.run(wide=f'TolvaneLauncher.exe {f"{chr(34)}{path}{chr(34)}" if quoted else path}')
                if exact_in_code_page(name):
                    echoed, folder = path, windows_path(layout.work)
                else:
                    echoed, folder = short_path(program), short_path(layout.work)
                self.assertEqual(result.returncode, 0, result.stderr)
                # Compared as text: Windows writes U+FF02 in code page 932 as FA 57, where Python
                # writes EE FC, and reads both back alike.
                self.assertEqual(result.stdout.decode(CODEC), (
                    layout.header(echoed, folder) +
                    layout.report(echoed, folder, REAL.decode())).decode(CODEC))

    def test_an_interpreter_deep_in_a_folder_of_path_is_found_and_named(self):
        # Windows starts a program whose full path is 260 characters or more by its short form (the
        # row "a deep program by its short form" of the table of path calls): the launcher takes it
        # by that form, on every platform. What Wine 8's CreateProcessA then starts is decided by
        # what the caller's stack holds where Wine reads the program's name: a probe that filled
        # its stack before the call saw the program start over zeros, error 2 over the long form
        # and error 3 over the short form; path_calls.exe gets error 2 (the row's Wine answer), and
        # launchers built from other sources have started it and got errors 2 and 123. Whichever
        # it is, the user sees the file that was found, by its long path in the words.
        for length in (250, 260, 271):
            with self.subTest(length=length):
                layout = Layout(self, interpreter=False)
                base = windows_path(layout.root)
                deep = layout.root / "p"
                while len(windows_path(deep)) < length:
                    # Parts of 60 at most, none left empty however long the temporary folder is.
                    left = length - len(windows_path(deep)) - 1
                    deep = deep / ("d" * (left if left <= 60 else min(60, left - 2)))
                deep.mkdir(parents=True)
                self.assertEqual(len(windows_path(deep)), length, base)
                Layout.add_interpreter(deep)
                demo, work = windows_path(layout.demo), windows_path(layout.work)
                result = layout.run(demo, WINEPATH=windows_path(deep), TOLVANE_LAUNCHER_TRACE="1")
                interpreter = windows_path(deep / "Tolvane.exe")
                short = short_path(deep / "Tolvane.exe")
                lines = result.stderr.decode(CODEC).split("\r\n")
                self.assertIn(f"trace: interpreter: {interpreter} (on PATH): taken, by its short "
                              f"form {short}", lines)
                self.assertTrue(result.stdout.startswith(layout.header(demo, work)), result.stdout)
                words = [line for line in lines[:-1] if not line.startswith("trace: ")]
                if result.returncode == 0:
                    self.assertEqual(words, [])
                    self.assertEqual(result.stdout, layout.header(demo, work) + layout.report(
                        demo, work, Layout.PROGRAM, interpreter=short))
                else:
                    self.assertEqual((result.returncode, result.stdout),
                                     (2, layout.header(demo, work)))
                    self.assertEqual(len(words), 1, words)
                    self.assertRegex(words[0], f"^Cannot start {re.escape(interpreter)}: .* "
                                               r"\(error \d+\)$")

    def test_an_interpreter_whose_short_form_is_too_long_to_start_is_named_not_missed(self):
        # Below a folder with a short name of its own, folders named by their own short names, 32
        # deep: whatever the temporary folder's short form, the Tolvane.exe's has 300 characters
        # below it. Windows' ANSI functions take no path so long (error 206: the rows of the table
        # of path calls for GetFileAttributesA and CreateProcessA of a deep file), nor does Wine 8's
        # CreateProcessW take the long form (error 2), so no form of it starts here.
        layout = Layout(self, interpreter=False)
        deep = layout.root.joinpath("Program Tools", *["deepdeep"] * 32)
        deep.mkdir(parents=True)
        Layout.add_interpreter(deep)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(demo, WINEPATH=windows_path(deep))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, layout.header(demo, work))
        self.assertIn(layout.shown(deep / "Tolvane.exe"), result.stderr)
        self.assertNotIn(b"Cannot find", result.stderr)
        self.assertFalse(layout.names_a_short_form(result.stderr), result.stderr)
        self.assertFalse(layout.trace.exists(), "the interpreter ran")

    def test_an_interpreter_that_the_loader_refuses_is_reported_by_its_status(self):
        layout = Layout(self, interpreter=False)
        shutil.copy(BUILD / "loader" / "refused.exe", layout.bin / "Tolvane.exe")
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(demo)
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, layout.header(demo, work))
        # Named by the path that ran.
        interpreter = windows_path(layout.bin / "Tolvane.exe")
        self.assertEqual(result.stderr, f"{interpreter} ended with 0xC0000135: Module not found. "
                                        "(error 126)\r\n".encode())


if __name__ == "__main__":
    unittest.main()
