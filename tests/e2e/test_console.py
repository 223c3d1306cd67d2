"""On a real console (a terminal, here tmux): the launcher's title reaches the interpreter, which
shares the console, Ctrl+C on it is the interpreter's alone to act on, and the lines show the
characters of their names."""

import subprocess
import time
import unittest

from wine_session import CODE_PAGE, Layout, environment, windows_path

SESSIONS = ("1252", "932", "win64")

# A folder name with a character beyond ASCII in each code page.
FOLDER = {1252: "J\u00fcrgen", 932: "\u8868"}


class ConsoleTest(unittest.TestCase):
    def start_on_terminal(self, layout, program=None, on_screen=False, **variables):
        """Starts the launcher on program (demo.bas unless given) in a tmux pane. Standard input and
        error stay on the terminal, so Wine gives the launcher a console; standard output goes to
        output.txt, to be compared byte for byte, or stays on the screen too. Returns a function that
        sends keys to the pane."""
        self.output, self.status = layout.root / "output.txt", layout.root / "status.txt"
        # The server's socket in the layout, which goes with it: tmux leaves it when it ends.
        self.socket = str(layout.root / "tmux")
        # The shell outlives Ctrl+C to record the status, and then keeps the screen for reading;
        # Wine's console reads the key itself.
        output = "" if on_screen else '>"$2"'
        script = f'trap "" INT; wine "$0" "$1" {output}; echo $? >"$3"; sleep 60'
        variables.setdefault("STANDIN_TRACE", windows_path(layout.trace))
        subprocess.run(["tmux", "-S", self.socket, "-f", "/dev/null", "new-session", "-d", "-x",
                        "200", "sh", "-c", script, str(layout.launcher),
                        windows_path(program or layout.demo), str(self.output), str(self.status)],
                       cwd=layout.start, env=environment(**variables), check=True)
        self.addCleanup(subprocess.run, ["tmux", "-S", self.socket, "kill-server"],
                        stderr=subprocess.DEVNULL, check=False)
        return lambda keys: subprocess.run(["tmux", "-S", self.socket, "send-keys", keys],
                                           check=True)

    def screen(self):
        """The lines the pane shows, as text."""
        return subprocess.run(["tmux", "-S", self.socket, "capture-pane", "-p", "-J"],
                              capture_output=True, check=True).stdout.decode().splitlines()

    def wait_for_the_end(self, limit=60):
        """The launcher's exit status once it has ended, within limit seconds."""
        deadline = time.monotonic() + limit
        while not (self.status.exists() and self.status.read_text().strip()):
            self.assertLess(time.monotonic(), deadline, "the launcher did not end")
            time.sleep(0.02)
        return int(self.status.read_text())

    def test_the_interpreter_sees_the_launchers_console_title(self):
        layout = Layout(self)
        self.start_on_terminal(layout)
        self.assertEqual(self.wait_for_the_end(), 0)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        self.assertEqual(self.output.read_bytes(), layout.header(demo, work) +
                         layout.report(demo, work, Layout.PROGRAM, title="Win32 Tolvane"))

    def test_the_lines_show_the_characters_of_the_names(self):
        # Written as bytes, the console would read them in its own code page, 437 for English.
        layout = Layout(self)
        folder = layout.folder(f"work/{FOLDER[CODE_PAGE]}")
        (folder / "demo.bas").write_bytes(Layout.PROGRAM.encode())
        self.start_on_terminal(layout, folder / "demo.bas", on_screen=True)
        self.assertEqual(self.wait_for_the_end(), 0)
        lines = self.screen()
        self.assertEqual(lines[:6], [windows_path(layout.start), "", windows_path(folder), "",
                                     windows_path(folder / "demo.bas"), ""])
        # The stand-in's lines too, as the demo shows them.
        self.assertIn(f"working folder: {windows_path(folder)}", lines[6:])

    def test_ctrl_c_leaves_the_launcher_waiting_for_the_interpreter(self):
        layout = Layout(self)
        began = time.monotonic()
        send = self.start_on_terminal(layout, STANDIN_DELAY_MS="2500", STANDIN_IGNORE_CTRL_C="1")
        while not layout.trace.exists():
            self.assertLess(time.monotonic() - began, 30, "the interpreter did not start")
            time.sleep(0.02)
        send("C-c")
        self.assertEqual(self.wait_for_the_end(), 0)
        # The interpreter chose to go on; the launcher waited for it to end by itself.
        self.assertGreaterEqual(time.monotonic() - began, 2.5)

    def test_ctrl_c_reaches_the_interpreter_in_the_launchers_job(self):
        layout = Layout(self)
        end_stamp = layout.root / "end-stamp.txt"
        began = time.monotonic()
        send = self.start_on_terminal(layout, STANDIN_DELAY_MS="30000",
                                      STANDIN_END_STAMP=windows_path(end_stamp))
        while not layout.trace.exists():
            self.assertLess(time.monotonic() - began, 30, "the interpreter did not start")
            time.sleep(0.02)
        send("C-c")
        # The interpreter ended by Ctrl+C, its status its own; the launcher then ended too.
        self.assertEqual(self.wait_for_the_end(limit=20), 0)
        self.assertLess(time.monotonic() - began, 25)
        self.assertEqual(end_stamp.read_bytes(), b"")

    def test_without_an_interpreter_the_console_shows_where_it_was_looked_for(self):
        layout = Layout(self, interpreter=False)
        folder = layout.folder(f"tools {FOLDER[CODE_PAGE]}")
        layout.launcher = folder / "TolvaneLauncher.exe"
        layout.launcher.write_bytes((layout.bin / "TolvaneLauncher.exe").read_bytes())
        self.start_on_terminal(layout)
        self.assertEqual(self.wait_for_the_end(limit=15), 2)
        where = windows_path(folder) + "\\"
        self.assertIn(f"Cannot find Tolvane.exe: it was looked for in the launcher's folder, {where}, "
                      f"and in the folders on PATH. Put Tolvane.exe in {where} or in a folder on "
                      "PATH.", "".join(self.screen()))

    def test_con_on_a_console_is_refused_and_the_keyboard_never_read(self):
        # The interpreter would read the keyboard as its program, and never end.
        layout = Layout(self)
        program = layout.work / "con.bas"
        program.write_bytes(Layout.PROGRAM.encode())
        self.start_on_terminal(layout, program)
        self.assertEqual(self.wait_for_the_end(limit=15), 2)
        self.assertEqual(self.output.read_bytes(), b"")
        self.assertIn(f"Cannot run {windows_path(program)}: it names a device, not a file",
                      "".join(self.screen()))
        self.assertFalse(layout.trace.exists())


if __name__ == "__main__":
    unittest.main()
