"""Names that Windows reads otherwise than they are spelled, each with a twin of other contents
planted where a launcher that took Windows' reading would find it: a part ending in a dot or a
space, which GetFullPathName drops (prog.bas. beside prog.bas), a device's name (nul.bas, aux.bas,
which would hang the interpreter), a launcher on a share (which Wine names UNC\\server\\share\\...),
a bare name whose full path is too long for an ANSI program, and an interpreter that ends with a
loader's status. Each runs through the three ways a command line arrives."""

import pathlib
import shutil
import subprocess
import unittest
import uuid

from test_names import LOOK_ALIKE, REAL
from test_path_forms import routes
from wine_session import BUILD, CODE_PAGE, CODEC, Layout, environment, session_state, windows_path

SESSIONS = ("1252", "932", "win64")

# Long enough for a run, short enough that a hang fails the test and leaves the suite its time.
HANG = 10

# Per code page: the file dropped (below work/, / between folders) and its twin, the name that
# Windows reads in its place.
DROPPED_PARTS = {
    1252: [("J\u00fcrgen.bas.", "J\u00fcrgen.bas")],
    932: [("\u8868.bas.", "\u8868.bas")],
}
# Of a folder's name, Windows drops one trailing dot and keeps its spaces.
DROPPED = [("prog.bas.", "prog.bas"), ("prog.bas ", "prog.bas"), ("dir./demo.bas", "dir/demo.bas"),
           ("dir../demo.bas", "dir./demo.bas"), ("dir /demo.bas", "dir/demo.bas")
           ] + DROPPED_PARTS[CODE_PAGE]

DEVICES = ("nul.bas", "aux.bas", "com1.bas", "con.bas", "prn.bas", "lpt1.bas", "conin$.bas")


def plant(folder, name, contents):
    path = folder / name
    path.parent.mkdir(parents=True, exist_ok=True)
    path.write_bytes(contents)
    return path


def argument_of(stdout):
    """The program file the stand-in was given, from its report."""
    prefix = b'command line: Tolvane.exe "'
    line = next(line for line in stdout.split(b"\r\n") if line.startswith(prefix))
    return line[len(prefix):-1].decode(CODEC)


class RewrittenNamesTest(unittest.TestCase):
    def assertRanTheFileSpelled(self, layout, result, start=None):
        """The file that the interpreter read was the one spelled, not its twin: by its short form
        where Wine reads the name as the twin's (a trailing space on a folder's name it keeps), in its
        folder, and the lines show that form."""
        self.assertEqual(result.returncode, 0, result.stderr)
        argument = argument_of(result.stdout)
        folder = argument.rsplit("\\", 1)[0]
        self.assertEqual(result.stdout, layout.header(argument, folder, start) +
                         layout.report(argument, folder, REAL.decode()))
        self.assertEqual(result.stderr, b"")

    def test_a_name_whose_dot_or_space_windows_drops_runs_the_file_spelled(self):
        for name, twin in DROPPED:
            layout = Layout(self)
            program = plant(layout.work, name, REAL)
            plant(layout.work, twin, LOOK_ALIKE)
            for route, parameters, options in routes(windows_path(program)):
                with self.subTest(name=name, route=route):
                    result = layout.run(*parameters, **options)
                    self.assertRanTheFileSpelled(layout, result)
                    if name.endswith("."):
                        self.assertIn("~", argument_of(result.stdout))

    def test_a_name_with_its_dot_typed_in_another_case_runs_the_file_spelled(self):
        # Wine's own lookup of CASE.BAS. drops the dot and finds the twin; the folder's listing does not.
        layout = Layout(self)
        plant(layout.work, "Case.bas.", REAL)
        plant(layout.work, "Case.bas", LOOK_ALIKE)
        for route, parameters, options in routes(windows_path(layout.work / "CASE.BAS.")):
            with self.subTest(route=route):
                result = layout.run(*parameters, **options)
                self.assertRanTheFileSpelled(layout, result)
                self.assertIn("~", argument_of(result.stdout))

    def test_a_bare_name_with_a_trailing_dot_and_no_twin_runs(self):
        layout = Layout(self)
        plant(layout.work, "only.bas.", REAL)
        result = layout.run("only.bas.", cwd=layout.work)
        self.assertRanTheFileSpelled(layout, result, layout.work)
        self.assertIn("~", argument_of(result.stdout))

    def test_a_dot_typed_for_a_file_that_has_none_runs_that_file(self):
        layout = Layout(self)
        program = plant(layout.work, "typed.bas", REAL)
        parameter = windows_path(program) + "."
        folder = windows_path(layout.work)
        result = layout.run(parameter)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, layout.header(parameter, folder) +
                         layout.report(parameter, folder, REAL.decode()))

    def test_a_name_that_no_file_can_have_is_handed_on_as_a_missing_file(self):
        # Windows' exact lookup of a control character or a bar answers "invalid name": no file is
        # spelled so, and the interpreter reports it missing, with or without the trailing dot.
        for parameter in ("a\x1fb.", "a|b.bas.", "a\x1fb.bas"):
            line = f'TolvaneLauncher.exe "{parameter}"'
            for route, options in (("as exact ANSI bytes", {"raw": line.encode(CODEC)}),
                                   ("in UTF-16, as the shell passes it", {"wide": line})):
                with self.subTest(parameter=parameter, route=route):
                    layout = Layout(self)
                    result = layout.run(**options)
                    start = windows_path(layout.start)
                    self.assertEqual(result.returncode, 0, result.stderr)
                    self.assertEqual(result.stderr, b"")
                    self.assertEqual(result.stdout, layout.header(parameter, start) +
                                     layout.report(parameter, start))

    def test_a_name_whose_dot_has_no_short_form_to_stand_for_it_is_refused(self):
        # A file literally called by the short name that Wine computes for prog.bas. bears it.
        layout = Layout(self)
        program = plant(layout.work, "prog.bas.", REAL)
        plant(layout.work, "prog.bas", LOOK_ALIKE)
        plant(layout.work, "PROG~1EX.BAS", LOOK_ALIKE)
        parameter = windows_path(program)
        for route, parameters, options in routes(parameter):
            with self.subTest(route=route):
                result = layout.run(*parameters, **options)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, b"")
                self.assertEqual(result.stderr, (
                    f"Cannot run {parameter}: its name ends in a dot or a space, which Windows "
                    "drops\r\n").encode(CODEC))
                self.assertFalse(layout.trace.exists())

    def test_a_devices_name_is_refused_and_nothing_starts(self):
        for device in DEVICES:
            layout = Layout(self)
            plant(layout.work, device, REAL)
            for parameter in (windows_path(layout.work / device), device):
                for route, parameters, options in routes(parameter):
                    with self.subTest(parameter=parameter, route=route):
                        result = layout.run(*parameters, cwd=layout.work, timeout=HANG, **options)
                        self.assertEqual(result.returncode, 2)
                        self.assertEqual(result.stdout, b"")
                        self.assertEqual(result.stderr, (
                            f"Cannot run {parameter}: it names a device, not a file\r\n").encode())
                        self.assertFalse(layout.trace.exists())

    def share(self, folder):
        """A share of its own, \\\\server\\share, for folder; removed at the test's end."""
        server = f"srv{uuid.uuid4().hex[:8]}"
        link = pathlib.Path(session_state()["prefix"], "dosdevices", "unc", server, "bin")
        if not link.parent.parent.exists():
            link.parent.parent.mkdir()
            self.addCleanup(link.parent.parent.rmdir)
        link.parent.mkdir()
        self.addCleanup(shutil.rmtree, link.parent, True)
        link.symlink_to(folder)
        return server

    def run_from_share(self, layout, server, wide):
        """Starts the launcher on the share as the shell does (CreateProcessW) or with exact ANSI
        bytes (CreateProcessA), on demo.bas."""
        launcher = f"\\\\{server}\\bin\\TolvaneLauncher.exe"
        line = f"TolvaneLauncher.exe {windows_path(layout.demo)}"
        if wide:
            command = ["-w", launcher.encode("utf-16-le").hex(), line.encode("utf-16-le").hex()]
        else:
            command = [launcher, line.encode(CODEC).hex()]
        return subprocess.run(["wine", str(BUILD / "raw_start.exe"), *command], cwd=layout.start,
                              env=environment(STANDIN_TRACE=windows_path(layout.trace)),
                              stdin=subprocess.DEVNULL, capture_output=True, timeout=HANG)

    def test_the_interpreter_beside_a_launcher_on_a_share_is_the_shares(self):
        for wide in (False, True):
            with self.subTest("in UTF-16" if wide else "as ANSI bytes"):
                layout = Layout(self)
                server = self.share(layout.bin)
                # Where UNC\server\bin\ leads from the working folder, the dropped file's.
                Layout.add_interpreter(layout.folder(f"work/UNC/{server}/bin"))
                result = self.run_from_share(layout, server, wide)
                demo, work = windows_path(layout.demo), windows_path(layout.work)
                self.assertEqual(result.returncode, 0, result.stderr)
                # Wine names the share's stand-in as it names the launcher.
                self.assertEqual(result.stdout, layout.header(demo, work) + layout.report(
                    demo, work, Layout.PROGRAM, interpreter=f"UNC\\{server}\\bin\\Tolvane.exe"))

    def test_a_launcher_on_a_share_without_an_interpreter_never_takes_the_planted_one(self):
        layout = Layout(self, interpreter=False)
        server = self.share(layout.bin)
        Layout.add_interpreter(layout.folder(f"work/UNC/{server}/bin"))
        result = self.run_from_share(layout, server, True)
        self.assertEqual(result.returncode, 2)
        folder = f"\\\\{server}\\bin\\"
        self.assertEqual(result.stderr, (
            f"Cannot find Tolvane.exe: it was looked for in the launcher's folder, {folder}, and in "
            f"the folders on PATH. Put Tolvane.exe in {folder} or in a folder on PATH.\r\n").encode())
        self.assertFalse(layout.trace.exists())

    def test_a_bare_name_whose_full_path_is_too_long_for_an_ansi_program_runs_by_its_short_form(self):
        for length in (259, 261):
            with self.subTest(length=length):
                layout = Layout(self)
                room = length - len(windows_path(layout.work)) - 1
                name = "n" * (room - 4) + ".bas"
                plant(layout.work, name, REAL)
                result = layout.run(name, cwd=layout.work)
                self.assertEqual(result.returncode, 0, result.stderr)
                argument = argument_of(result.stdout)
                folder = windows_path(layout.work)
                if length < 260:
                    self.assertEqual(argument, name)
                else:
                    self.assertIn("~", argument)
                self.assertEqual(result.stdout, layout.header(name, folder, layout.work) +
                                 layout.report(argument, folder, REAL.decode()))

    def test_an_interpreter_that_ran_and_ended_with_a_loaders_status_is_reported_truly(self):
        layout = Layout(self)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        result = layout.run(demo, STANDIN_EXIT_STATUS=str(0xC0000135))
        self.assertEqual(result.returncode, 2)
        self.assertEqual(result.stdout, layout.header(demo, work) +
                         layout.report(demo, work, Layout.PROGRAM))
        # Named by the path that ran.
        interpreter = windows_path(layout.bin / "Tolvane.exe")
        self.assertEqual(result.stderr, f"{interpreter} ended with 0xC0000135: Module not found. "
                                        "(error 126)\r\n".encode())


if __name__ == "__main__":
    unittest.main()
