"""The trace on request: with TOLVANE_LAUNCHER_TRACE set, the launcher's reasoning on standard error,
a line each beginning "trace: ", for each situation the lines that tell it; standard output the same
bytes as without it, and without it (or with it empty or 0) standard error as ever."""

import re
import unittest

from wine_session import CODE_PAGE, CODEC, VERSION, Layout, windows_path

SESSIONS = ("1252", "932")

# A folder name that neither code page holds: Hangul.
OUTSIDE = "\ud55c\uae00"


def trace_lines(stderr):
    return [line for line in stderr.decode(CODEC).split("\r\n") if line.startswith("trace: ")]


class TraceTest(unittest.TestCase):
    def assertLinesInOrder(self, lines, patterns):
        """Each pattern matches a line, after the line that the one before it matched."""
        at = 0
        for pattern in patterns:
            found = next((i for i in range(at, len(lines)) if re.fullmatch(pattern, lines[i])), None)
            self.assertIsNotNone(found, f"no line {pattern!r} in order in:\n" + "\n".join(lines))
            at = found + 1

    def test_standard_output_is_the_same_and_standard_error_only_gains_the_trace(self):
        layout = Layout(self)
        demo = windows_path(layout.demo)
        without = layout.run(demo)
        for value in ("", "0"):
            with self.subTest(off=value):
                off = layout.run(demo, TOLVANE_LAUNCHER_TRACE=value)
                self.assertEqual((off.returncode, off.stdout, off.stderr),
                                 (without.returncode, without.stdout, without.stderr))
        traced = layout.run(demo, TOLVANE_LAUNCHER_TRACE="1")
        self.assertEqual((traced.returncode, traced.stdout), (0, without.stdout))
        self.assertEqual(without.stderr, b"")
        self.assertTrue(traced.stderr.endswith(b"trace: exit status 0\r\n"))
        self.assertTrue(all(line.startswith("trace: ")
                            for line in traced.stderr.decode(CODEC).split("\r\n")[:-1]))

    def test_the_first_line_names_the_launchers_version_the_windows_and_the_code_pages(self):
        layout = Layout(self)
        for parameters in ((windows_path(layout.demo),), ()):
            with self.subTest(parameters=parameters):
                result = layout.run(*parameters, TOLVANE_LAUNCHER_TRACE="1")
                # The version is the version resource's, which the build makes from the project's.
                self.assertRegex(trace_lines(result.stderr)[0], (
                    rf"^trace: Tolvane Launcher {re.escape(VERSION)} on Windows \d+\.\d+ build "
                    rf"\d+, 32-bit; ANSI code page {CODE_PAGE}, (console code page \d+|no console)$"))

    def test_each_situation_is_told(self):
        layout = Layout(self, interpreter=False)
        tools = layout.folder("tools")
        Layout.add_interpreter(tools)
        Layout.add_interpreter(layout.work)
        # Explorer shows it as Tolvane.exe; only a refusal looks at it.
        Layout.add_interpreter(layout.bin)
        (layout.bin / "Tolvane.exe").rename(layout.bin / "Tolvane.exe.exe")
        demo, work, start = (windows_path(layout.demo), windows_path(layout.work),
                             windows_path(layout.start))
        bin_, tools_ = windows_path(layout.bin), windows_path(tools)
        e = re.escape
        situations = {
            "a drop, the interpreter on PATH": (
                {"parameters": (demo,), "WINEPATH": f".;{tools_}"}, [
                    r'trace: command line: "' + e(windows_path(layout.launcher)) + '" ' + e(demo),
                    "trace: parameter: " + e(demo),
                    "trace: Windows reads it as " + e(demo),
                    "trace: entered the folder " + e(work + "\\"),
                    "trace: interpreter: " + e(bin_ + "\\Tolvane.exe") +
                    r" \(the launcher's folder\): not there",
                    r"trace: interpreter: PATH entry \. left out: not a full path.*",
                    "trace: interpreter: " + e(tools_ + "\\Tolvane.exe") + r" \(on PATH\): taken",
                    "trace: interpreter's command line: " + e(f'Tolvane.exe "{demo}"'),
                    "trace: interpreter's folder: " + e(work),
                    "trace: job: the launcher is in a job that ends the interpreter and all it "
                    "starts when the launcher ends",
                    r"trace: interpreter started: process \d+",
                    "trace: job: the interpreter is in it",
                    r"trace: interpreter ended with exit status 0 \(0x00000000\)",
                    "trace: job: limit lifted, so programs the interpreter left running go on",
                    "trace: exit status 0"]),
            "no interpreter where it is looked for, one beside the program": (
                {"parameters": (demo,)}, [
                    "trace: interpreter: " + e(bin_ + "\\Tolvane.exe") +
                    r" \(the launcher's folder\): not there",
                    "trace: interpreter: " + e(work + "\\Tolvane.exe") +
                    r" \(beside the program\): passed over, the program's folder is not searched",
                    "trace: interpreter: " + e(bin_ + "\\Tolvane.exe.exe") +
                    r" \(the launcher's folder\): not taken: its name is not Tolvane\.exe",
                    "trace: exit status 2"]),
            "a folder that cannot be entered": (
                {"parameters": (windows_path(layout.root / "gone" / "demo.bas"),),
                 "WINEPATH": tools_}, [
                    "trace: cannot enter the folder " + e(windows_path(layout.root / "gone") + "\\") +
                    r": .*; the interpreter runs in " + e(start),
                    "trace: interpreter's folder: " + e(start)]),
            # From the layout's root, work\demo.bas would name work\work\demo.bas from work\.
            "a relative path that names another file from the program's folder": (
                {"parameters": ("work\\demo.bas",), "cwd": layout.root, "WINEPATH": tools_}, [
                    "trace: parameter: " + e("work\\demo.bas"),
                    "trace: full path: " + e(demo),
                    "trace: from the program's folder the path as given names another file: the "
                    "interpreter is given its full path",
                    "trace: interpreter's command line: " + e(f'Tolvane.exe "{demo}"')]),
            "the usage notice": (
                {"parameters": (demo, demo)}, [
                    "trace: 2 parameters, not one: the usage notice",
                    "trace: no box: the console has no window", "trace: exit status 0"]),
        }
        for what, (options, patterns) in situations.items():
            with self.subTest(what):
                options = dict(options)
                parameters = options.pop("parameters")
                result = layout.run(*parameters, TOLVANE_LAUNCHER_TRACE="1", **options)
                self.assertLinesInOrder(trace_lines(result.stderr), patterns)

    def test_a_name_outside_the_code_page_shows_both_command_lines_and_the_short_form(self):
        layout = Layout(self)
        folder = layout.folder(f"work/{OUTSIDE}")
        (folder / "demo.bas").write_bytes(Layout.PROGRAM.encode())
        name = windows_path(folder / "demo.bas")
        coded = name.replace(OUTSIDE, "{U+D55C}{U+AE00}")
        result = layout.run(wide=f'TolvaneLauncher.exe "{name}"', TOLVANE_LAUNCHER_TRACE="1")
        self.assertEqual(result.returncode, 0, result.stderr)
        e = re.escape
        self.assertLinesInOrder(trace_lines(result.stderr), [
            "trace: command line as the caller passed it: " + e(f'TolvaneLauncher.exe "{coded}"'),
            f"trace: command line in code page {CODE_PAGE}: " +
            e(f'TolvaneLauncher.exe "{name.replace(OUTSIDE, "??")}"') +
            e(" (not the same: the caller's is read)"),
            "trace: parameter: " + e(coded),
            r"trace: taken as " + e(windows_path(layout.work)) + r"\\[^\\]*~[^\\]*\\demo\.bas: "
            "the code page cannot hold the name",
            r"trace: entered the folder " + e(windows_path(layout.work)) + r"\\[^\\]*~[^\\]*\\",
            "trace: exit status 0"])
        # The trace of this drop, for whoever reads the test's output.
        print("\n".join(trace_lines(result.stderr)))


if __name__ == "__main__":
    unittest.main()
