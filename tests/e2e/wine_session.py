"""The Wine session that the end-to-end tests share, and the layout each test drops a file in.

As a command: `wine_session.py BUILD CODE_PAGE start` makes a throwaway Wine prefix whose programs run
in that ANSI code page (1252 or 932) and keeps its server running; `wine_session.py BUILD CODE_PAGE
stop` ends the server and removes the prefix. BUILD is the Windows build folder, which holds
TolvaneLauncher.exe, the stand-in Tolvane.exe and raw_start.exe. The tests run in the session that
LAUNCHER_CODE_PAGE names.
"""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile

BUILD = pathlib.Path(os.environ.get("LAUNCHER_BUILD", "."))
CODE_PAGE = int(os.environ.get("LAUNCHER_CODE_PAGE", "1252"))
CODEC = f"cp{CODE_PAGE}"  # how the programs' ANSI texts are encoded
CLOSED = "closed"  # as Layout.run's stdout: the launcher starts with standard output closed

# Wine takes the ANSI code page from LC_CTYPE and the language of system messages from LC_MESSAGES, so
# the messages stay English in both.
LOCALES = {
    1252: {"LANG": "C.UTF-8"},
    932: {"LANG": "C.UTF-8", "LC_CTYPE": "ja_JP.UTF-8", "LC_MESSAGES": "en_US.UTF-8"},
}


def state_file(build, code_page):
    """The file in BUILD that holds the path of the running session's prefix."""
    return build / f"e2e-wine-prefix-{code_page}"


def wine_environment(prefix, code_page):
    """The environment for Wine: quiet, no display, no Mono or Gecko installers, nothing inherited."""
    return {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": os.environ.get("HOME", "/root"),
        **LOCALES[code_page],
        "WINEPREFIX": str(prefix),
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=",
    }


def start(build, code_page):
    prefix = pathlib.Path(tempfile.mkdtemp(prefix="launcher-wine-"))
    environment = wine_environment(prefix, code_page)
    # Wine's server and services outlive these commands: they must not hold the caller's output open.
    quiet = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}
    subprocess.run(["wineboot", "-i"], env=environment, check=True, **quiet)
    subprocess.run(["wineserver", "-w"], env=environment, check=True, **quiet)
    # A server that stays up makes each run cost a few tens of milliseconds instead of most of a second.
    subprocess.run(["wineserver", "-p"], env=environment, check=True, **quiet)
    # The first program on a new server starts Wine's services, which would inherit its output.
    subprocess.run(["wine", str(build / "Tolvane.exe")], env=environment, check=True, **quiet)
    state_file(build, code_page).write_text(str(prefix))


def stop(build, code_page):
    state = state_file(build, code_page)
    if not state.exists():
        return
    prefix = pathlib.Path(state.read_text())
    subprocess.run(["wineserver", "-k"], env=wine_environment(prefix, code_page), check=False)
    shutil.rmtree(prefix, ignore_errors=True)
    state.unlink()


def environment(**extra):
    """The running session's Wine environment, with extra variables for the programs."""
    state = state_file(BUILD, CODE_PAGE)
    if not state.exists():
        raise RuntimeError("no Wine session: run the end-to-end tests through ctest")
    result = wine_environment(state.read_text(), CODE_PAGE)
    result.update(extra)
    return result


def windows_path(path):
    """The Windows form of a Unix path, through Wine's drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


class Layout:
    """A throwaway tree for one test: bin/ with the launcher and (unless told not to) the stand-in,
    start/ to start in, and work/demo.bas to drop."""

    PROGRAM = '10 PRINT "HELLO"\r\n20 END\r\n'

    def __init__(self, test, interpreter=True):
        self.root = pathlib.Path(tempfile.mkdtemp(prefix="launcher-e2e-"))
        test.addCleanup(shutil.rmtree, self.root, True)
        self.bin = self.folder("bin")
        self.start = self.folder("start")
        self.work = self.folder("work")
        self.launcher = self.bin / "TolvaneLauncher.exe"
        shutil.copy(BUILD / "TolvaneLauncher.exe", self.launcher)
        if interpreter:
            self.add_interpreter(self.bin)
        self.demo = self.work / "demo.bas"
        self.demo.write_bytes(self.PROGRAM.encode())
        self.trace = self.root / "trace.txt"

    def folder(self, relative):
        path = self.root / relative
        path.mkdir(parents=True, exist_ok=True)
        return path

    @staticmethod
    def add_interpreter(folder):
        shutil.copy(BUILD / "Tolvane.exe", folder / "Tolvane.exe")

    def launch(self, *parameters, raw=None, stdout=subprocess.PIPE, **variables):
        """Starts the launcher in start/, with the parameters as a Unix shell would pass them, or with
        the exact command line raw. Returns the running process, whose process ID is the launcher's
        when it is started without raw; standard output is a pipe unless redirected (to a file, or
        CLOSED). The stand-in writes its report to trace.txt as well."""
        variables.setdefault("STANDIN_TRACE", windows_path(self.trace))
        if raw is None:
            command = ["wine", str(self.launcher), *parameters]
        else:
            command = ["wine", str(BUILD / "raw_start.exe"), windows_path(self.launcher), raw.hex()]
        if stdout == CLOSED:
            # Python cannot start a program with a descriptor closed; a shell can.
            command = ["sh", "-c", 'exec "$@" >&-', "sh", *command]
            stdout = None
        return subprocess.Popen(command, cwd=self.start, env=environment(**variables), stdout=stdout,
                                stderr=subprocess.PIPE)

    def run(self, *parameters, timeout=60, **options):
        """Runs the launcher as launch() does, to its end. Returns the completed process, with standard
        output and error as bytes."""
        with self.launch(*parameters, **options) as process:
            try:
                stdout, stderr = process.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                process.kill()
                raise
        return subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)

    def header(self, parameter, folder):
        """The six lines the launcher writes before the interpreter's output."""
        return (f"{windows_path(self.start)}\r\n\r\n{folder}\r\n\r\n{parameter}\r\n\r\n").encode(CODEC)

    def report(self, parameter, folder, program_text=None, title="", interpreter=None):
        """The stand-in's report when started on parameter in folder."""
        interpreter = interpreter or windows_path(self.bin / "Tolvane.exe")
        lines = [
            f"stand-in file: {interpreter}",
            f'command line: Tolvane.exe "{parameter}"',
            f"working folder: {folder}",
            f"console title: {title}",
        ]
        text = "\r\n".join(lines) + "\r\n"
        if program_text is None:
            return (text + f"cannot open: {parameter}\r\n").encode(CODEC)
        return (text + f"program file: {parameter}\r\n" + program_text).encode(CODEC)


if __name__ == "__main__":
    {"start": start, "stop": stop}[sys.argv[3]](pathlib.Path(sys.argv[1]), int(sys.argv[2]))
