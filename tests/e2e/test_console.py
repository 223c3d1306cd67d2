"""On a real console (a terminal, here tmux): the launcher's title reaches the interpreter, which
shares the console."""

import os
import subprocess
import time
import unittest

from wine_session import Layout, environment, windows_path


class ConsoleTest(unittest.TestCase):
    def test_the_interpreter_sees_the_launchers_console_title(self):
        layout = Layout(self)
        output, status = layout.root / "output.txt", layout.root / "status.txt"
        socket = f"launcher-e2e-{os.getpid()}"
        # Standard input and error stay on the terminal, so Wine gives the launcher a console;
        # standard output goes to a file, to be compared byte for byte.
        script = 'wine "$0" "$1" >"$2"; echo $? >"$3"'
        subprocess.run(["tmux", "-L", socket, "-f", "/dev/null", "new-session", "-d", "sh", "-c",
                        script, str(layout.launcher), windows_path(layout.demo), str(output),
                        str(status)],
                       cwd=layout.start, env=environment(STANDIN_TRACE=windows_path(layout.trace)),
                       check=True)
        self.addCleanup(subprocess.run, ["tmux", "-L", socket, "kill-server"],
                        stderr=subprocess.DEVNULL, check=False)
        deadline = time.monotonic() + 60
        while not (status.exists() and status.read_text().strip()):
            self.assertLess(time.monotonic(), deadline, "the launcher did not end")
            time.sleep(0.05)
        demo, work = windows_path(layout.demo), windows_path(layout.work)
        self.assertEqual(status.read_text().strip(), "0")
        self.assertEqual(output.read_bytes(), layout.header(demo, work) +
                         layout.report(demo, work, Layout.PROGRAM, title="Win32 Tolvane"))


if __name__ == "__main__":
    unittest.main()
