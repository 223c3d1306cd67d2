"""The Wine sessions that the end-to-end tests share, and the layout each test drops a file in.

As a command: `wine_session.py BUILD SESSION start` makes a throwaway Wine prefix and keeps its server
running; `wine_session.py BUILD SESSION stop` ends the server, every program of the prefix and the
display, and removes the prefix. Each start has its end however often ctest repeats the two: a start
again in the same ctest run keeps the session it made (no module has run in it in between), one in a
later run first ends what an interrupted run left, and a stop ends the session whichever start made
it. BUILD is the Windows build folder, which holds TolvaneLauncher.exe, the stand-in Tolvane.exe and
the test tools.
`wine_session.py plan` lists, for CMake, the ctest entries: each test module with each session that
its SESSIONS line names.
Each session has a throwaway home folder too, since Wine links the user's Desktop and Documents there.
The tests run in the session that LAUNCHER_SESSION names.
"""

import ast
import contextlib
import functools
import json
import os
import pathlib
import shutil
import signal
import subprocess
import sys
import tempfile
import time

import pefile

BUILD = pathlib.Path(os.environ.get("LAUNCHER_BUILD", "."))
# The stand-in interpreter the tests run: the 32-bit one unless another build is named.
STANDIN = pathlib.Path(os.environ.get("LAUNCHER_STANDIN") or BUILD / "Tolvane.exe")
SOURCE = pathlib.Path(__file__).resolve().parents[2]
VERSION = os.environ.get("LAUNCHER_VERSION", "")  # the project's, as CMake knows it

# The sessions. Each is a prefix and server of its own, made once before its tests, since first runs in
# a new prefix fail when they start together; each test module names the sessions it runs in. Those
# with a display have a virtual X display of their own, so that windows really appear; a module of a
# session that is "alone" runs while no other module of it does: the desktop's modules show boxes
# that the inspector finds by their caption, and the installers' tests compare the whole registry and
# drive before and after. The modules of the other sessions run side by side, and so change nothing
# of what run_module.py compares, not even for a while. "win64" is a 64-bit prefix, where the 32-bit
# launcher runs under WoW64 as on 64-bit Windows; a session with "prefix" runs in another's, with the
# stand-in built as "standin".
SESSIONS = {
    "1252": {},  # Wine's default ANSI code page
    "932": {"code page": 932},  # a double-byte code page
    "win64": {"arch": "win64"},
    "win64-with-a-64-bit-interpreter": {"prefix": "win64", "standin": "x86_64/Tolvane.exe"},
    "desktop": {"display": True, "alone": True},
    "desktop-932": {"display": True, "alone": True, "code page": 932},
    "installer": {"display": True, "alone": True},
    "installer-pages": {"display": True, "alone": True},
    "installer-pages-again": {"display": True, "alone": True},
    "msi": {"display": True, "alone": True},
    "msi-upgrade": {"alone": True},
    "signing": {"alone": True},
}

# The user's name in the sessions' prefixes, which Wine takes from USER and names the profile after:
# a name of their own, as long as a local Windows account's can be, so that what a test sees of the
# profile is the same for whoever runs it. The setup's finish page, say, breaks the folder it names
# where it is too long for a line, and so would break it elsewhere for a longer or shorter name.
USER_NAME = "basic-programmer-ann"
PROFILE = rf"C:\users\{USER_NAME}"

SESSION = os.environ.get("LAUNCHER_SESSION", "1252")
CODE_PAGE = SESSIONS[SESSION].get("code page", 1252)
CODEC = f"cp{CODE_PAGE}"  # how the programs' ANSI texts are encoded
CLOSED = "closed"  # as Layout.run's stdout: the launcher starts with standard output closed

# Wine takes the ANSI code page from LC_CTYPE and the language of system messages from LC_MESSAGES, so
# the messages stay English in all sessions.
LOCALES = {
    1252: {"LANG": "C.UTF-8"},
    932: {"LANG": "C.UTF-8", "LC_CTYPE": "ja_JP.UTF-8", "LC_MESSAGES": "en_US.UTF-8"},
}

# Wine's server and services outlive the commands that start them: they must not hold the caller's
# output open.
QUIET = {"stdin": subprocess.DEVNULL, "stdout": subprocess.DEVNULL, "stderr": subprocess.DEVNULL}


def state_file(build, session):
    """The file in BUILD that describes the running session: its prefix, and its display if any."""
    return build / f"e2e-wine-{session}.json"


def wine_environment(state, session):
    """The environment for Wine: quiet, no Mono or Gecko installers, no menu entries or desktop
    files written for shortcuts, nothing inherited."""
    result = {
        "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
        "HOME": state["home"],
        "USER": USER_NAME,
        **LOCALES[SESSIONS[session].get("code page", 1252)],
        "WINEPREFIX": state["prefix"],
        "WINEDEBUG": "-all",
        "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d",
        # Named for every prefix: with 64-bit Wine installed, a new prefix is 64-bit by default, and
        # every start in it slower.
        "WINEARCH": SESSIONS[session].get("arch", "win32"),
    }
    if "display" in state:
        result["DISPLAY"] = state["display"]
    return result


def process_start(pid):
    """When the process started, in clock ticks since boot; None when there is no such process, or it
    has ended and waits only to be reaped. With its ID, it names the process: an ID is used again once
    its process has ended."""
    try:
        stat = pathlib.Path(f"/proc/{pid}/stat").read_text()
    except OSError:
        return None
    fields = stat[stat.rindex(")") + 2:].split()  # from the third on, the name being in parentheses
    return None if fields[0] == "Z" else int(fields[19])


def prefix_processes(prefix):
    """The IDs of the processes that run in the Wine prefix: its server, its services and programs,
    each of which has the prefix in its environment."""
    variable = f"WINEPREFIX={prefix}".encode()
    found = []
    for process in pathlib.Path("/proc").iterdir():
        try:
            if process.name.isdigit() and variable in (process / "environ").read_bytes().split(b"\0"):
                found.append(int(process.name))
        except OSError:
            continue  # one that has ended, or another user's
    return found


def start_display():
    """Starts a virtual X display on a free number; returns its name and the server's process ID and
    start."""
    reader, writer = os.pipe()
    server = subprocess.Popen(
        ["Xvfb", "-displayfd", str(writer), "-screen", "0", "2048x1536x24", "-nolisten", "tcp"],
        pass_fds=(writer,), start_new_session=True, **QUIET)
    os.close(writer)
    with os.fdopen(reader) as numbers:
        number = numbers.readline().strip()
    if not number:
        server.kill()
        raise RuntimeError("Xvfb did not start")
    return f":{number}", [server.pid, process_start(server.pid)]


def create(session, state, save, warm_up):
    """Makes a prefix for the session and starts its server, saving the state with save as soon as
    each part exists, so that a stop ends what a start that fails half-way leaves."""
    state["prefix"] = tempfile.mkdtemp(prefix="launcher-wine-")
    state["home"] = tempfile.mkdtemp(prefix="launcher-home-")
    save(state)
    if SESSIONS[session].get("display"):
        # A server must have its display from its first program on: a window shown without one
        # leaves a desktop that never gets one.
        state["display"], state["xvfb"] = start_display()
        save(state)
    environment = wine_environment(state, session)
    subprocess.run(["wineboot", "-i"], env=environment, check=True, **QUIET)
    if SESSIONS[session].get("display"):
        # With no window manager, Wine draws the windows' captions itself, with the symbols of its
        # Marlett font, which this Wine finds only among the prefix's fonts.
        subprocess.run(["wine", "reg", "add", r"HKCU\Software\Wine\X11 Driver", "/v", "Decorated",
                        "/d", "N", "/f"], env=environment, check=True, **QUIET)
        shutil.copy("/usr/share/wine/fonts/marlett.ttf",
                    pathlib.Path(state["prefix"], "drive_c", "windows", "Fonts"))
    subprocess.run(["wineserver", "-w"], env=environment, check=True, **QUIET)
    # A server that stays up makes each run cost a few tens of milliseconds instead of most of a second.
    subprocess.run(["wineserver", "-p"], env=environment, check=True, **QUIET)
    # The first program on a new server starts Wine's services, which would inherit its output.
    subprocess.run(["wine", str(warm_up)], env=environment, check=True, **QUIET)
    state["ready"] = True
    save(state)


def wait_for_the_end(pids, limit=20):
    """Waits until none of the processes, each (ID, start), runs any more; True when none does
    within limit seconds."""
    deadline = time.monotonic() + limit
    while any(process_start(pid) == began for pid, began in pids):
        if time.monotonic() > deadline:
            return False
        time.sleep(0.05)
    return True


def end_prefix_processes(prefix, limit=20):
    """Waits until no process runs in the prefix any more, and ends with SIGKILL those that still do
    after limit seconds; returns the IDs of any that outlive that too."""
    deadline = time.monotonic() + limit
    killed = False
    while pids := prefix_processes(prefix):
        if time.monotonic() > deadline:
            if killed:
                return pids
            for pid in pids:
                with contextlib.suppress(ProcessLookupError):
                    os.kill(pid, signal.SIGKILL)
            killed, deadline = True, time.monotonic() + limit
        time.sleep(0.05)
    return []


def remove_server_folder(prefix):
    """Removes the folder that Wine's server kept for the prefix, which it leaves behind when it
    ends: /tmp/wine-XXXXXX/server-DEV-INODE, named by the prefix's device and inode (which no other
    prefix bears while this one exists), and the folder that holds it once that is empty."""
    held = os.stat(prefix)
    for folder in pathlib.Path("/tmp").glob(f"wine-*/server-{held.st_dev:x}-{held.st_ino:x}"):
        shutil.rmtree(folder, ignore_errors=True)
        with contextlib.suppress(OSError):
            folder.parent.rmdir()


def destroy(state, session):
    """Ends the session's server, every program of its prefix and its display, and removes its
    prefix and home folder, and the server's folder."""
    subprocess.run(["wineserver", "-k"], env=wine_environment(state, session), check=False, **QUIET)
    # The server's end ends its programs, not all at once; a program that was starting just then
    # would start a server of its own.
    left = end_prefix_processes(state["prefix"])
    if os.path.isdir(state["prefix"]):
        remove_server_folder(state["prefix"])
    if "xvfb" in state:
        pid, began = state["xvfb"]
        if process_start(pid) == began:
            os.kill(pid, signal.SIGTERM)
            if not wait_for_the_end([(pid, began)]):
                left.append(pid)
    shutil.rmtree(state["prefix"], ignore_errors=True)
    shutil.rmtree(state["home"], ignore_errors=True)
    if left:
        raise RuntimeError(f"processes of the session outlive its end: {left}")


def start(build, session):
    path = state_file(build, session)
    if path.exists():
        earlier = json.loads(path.read_text())
        # ctest runs each start as a child of its own, and a repeat of it in the same run before any
        # module: the session is still as that run's first start made it.
        if earlier.get("run") == os.getppid() and earlier.get("ready"):
            return
        destroy(earlier, session)  # what an interrupted run, or a start that failed, left
    create(session, {"run": os.getppid()}, lambda state: path.write_text(json.dumps(state)),
           build / "Tolvane.exe")


def stop(build, session):
    path = state_file(build, session)
    if path.exists():
        destroy(json.loads(path.read_text()), session)  # kept for the next start if it fails
        path.unlink()


def session_state():
    """The running session's prefix and home folder, and its display if any."""
    path = state_file(BUILD, SESSION)
    if not path.exists():
        raise RuntimeError("no Wine session: run the end-to-end tests through ctest")
    return json.loads(path.read_text())


def environment(**extra):
    """The running session's Wine environment, with extra variables for the programs."""
    result = wine_environment(session_state(), SESSION)
    result.update(extra)
    return result


def imported_dlls(program):
    """The names of the DLLs a Windows program imports, as its import table spells them."""
    image = pefile.PE(str(program), fast_load=True)
    image.parse_data_directories(
        directories=[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_IMPORT"]])
    return sorted(entry.dll.decode() for entry in getattr(image, "DIRECTORY_ENTRY_IMPORT", []))


def bits(program):
    """32 or 64: the kind of Windows program, from its PE header's machine."""
    image = pathlib.Path(program).read_bytes()
    header = int.from_bytes(image[0x3C:0x40], "little")
    return 64 if image[header + 4:header + 6] == b"\x64\x86" else 32


def windows_path(path):
    """The Windows form of a Unix path, through Wine's drive Z:."""
    return "Z:" + str(path).replace("/", "\\")


# The usage notice's lines, as the launcher writes them to standard error where nobody can answer
# its box.
USAGE_LINES = (b"    Drop your basic program    \r\n"
               b"    onto the icon to run it    \r\n"
               b"    with Tolvane    \r\n")


def usage_command_lines(program):
    """Command lines with no parameter, two, and only an empty pair of quotes, each with what it is:
    the launcher shows its usage notice for each of them."""
    return [
        ("no parameter", "TolvaneLauncher.exe"),
        ("two files", f"TolvaneLauncher.exe {program} {program}"),
        ("only a pair of quotes", 'TolvaneLauncher.exe ""'),
    ]


def show_traces_on_failure(test):
    """Makes the test's comparisons, when they fail, show the launcher's trace of the last run that
    a layout made for the test (run again with the trace on) after the bytes that differ."""
    if hasattr(test, "launcher_trace"):
        return
    test.launcher_trace = lambda: None

    def traced(compare):
        def comparison(*arguments, **keywords):
            try:
                return compare(*arguments, **keywords)
            except test.failureException as failure:
                trace = test.launcher_trace()
                if trace is None:
                    raise
                raise test.failureException(f"{failure}\n{trace}") from None
        return comparison

    for name in ("assertEqual", "assertRegex", "assertIn", "assertNotIn", "assertTrue",
                 "assertFalse"):
        setattr(test, name, traced(getattr(test, name)))


class Layout:
    """A throwaway tree for one test: bin/ with the launcher and (unless told not to) the stand-in,
    start/ to start in, and work/demo.bas to drop."""

    PROGRAM = '10 PRINT "HELLO"\r\n20 END\r\n'

    def __init__(self, test, interpreter=True):
        # A name of eight letters and digits is its own short name. A longer one gets a short name that
        # Wine computes from it: its first four letters and fifteen bits of a hash, which another
        # test's folder beside it can share (launcher-e2e-znk0eeos and launcher-e2e-bisxxnns are
        # both LAUN~EKS), and then a short path through it names the other folder.
        self.root = pathlib.Path(tempfile.mkdtemp(prefix=""))
        test.addCleanup(shutil.rmtree, self.root, True)
        self.test = test
        show_traces_on_failure(test)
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
        shutil.copy(STANDIN, folder / "Tolvane.exe")

    def launch(self, *parameters, **options):
        """Starts the launcher (this layout's, or the one at the path launcher) in start/ or in cwd,
        with the parameters as a Unix shell would pass them, or with the exact command line raw
        (bytes), or as the shell starts it, with the UTF-16 command line wide (text). Returns the
        running process, whose process ID is the launcher's when it is started without raw or wide;
        standard output is a pipe unless redirected (to a file, or CLOSED). Standard input is empty
        unless given: with a terminal there, Wine gives the launcher a console. The stand-in writes
        its report to trace.txt as well."""
        # The test reads this run itself, and a failure then has no run to make again.
        self.test.launcher_trace = lambda: None
        return self.started(*parameters, **options)

    def started(self, *parameters, raw=None, wide=None, launcher=None, cwd=None,
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE, **variables):
        variables.setdefault("STANDIN_TRACE", windows_path(self.trace))
        launcher = launcher or self.launcher
        if raw is not None:
            command = ["wine", str(BUILD / "raw_start.exe"), windows_path(launcher), raw.hex()]
        elif wide is not None:
            command = ["wine", str(BUILD / "raw_start.exe"), "-w",
                       windows_path(launcher).encode("utf-16-le").hex(),
                       wide.encode("utf-16-le", "surrogatepass").hex()]
        else:
            command = ["wine", str(launcher), *parameters]
        if stdout == CLOSED:
            # Python cannot start a program with a descriptor closed; a shell can.
            command = ["sh", "-c", 'exec "$@" >&-', "sh", *command]
            stdout = None
        # In a process group of its own, with the programs it starts, so that a run that hangs can be
        # ended whole.
        return subprocess.Popen(command, cwd=cwd or self.start, env=environment(**variables),
                                stdin=stdin, stdout=stdout, stderr=subprocess.PIPE, process_group=0)

    def run(self, *parameters, timeout=60, **options):
        """Runs the launcher as launch() does, to its end. Returns the completed process, with standard
        output and error as bytes. One that has not ended after timeout seconds is ended, with the
        programs it started, and the test fails."""
        self.test.launcher_trace = functools.cache(
            lambda: self.traced_again(parameters, timeout, options))
        return self.completed(parameters, timeout, options)

    def completed(self, parameters, timeout, options):
        with self.started(*parameters, **options) as process:
            try:
                stdout, stderr = process.communicate(timeout=timeout)
            except subprocess.TimeoutExpired:
                os.killpg(process.pid, signal.SIGKILL)
                raise
        return subprocess.CompletedProcess(process.args, process.returncode, stdout, stderr)

    def traced_again(self, parameters, timeout, options):
        """The launcher's trace of a run made again as run() made it, with the trace on; None for a
        run that had it on already. The stand-in reports to a file of its own, and files that were
        the run's standard input or output are left alone."""
        if options.get("TOLVANE_LAUNCHER_TRACE", "0") not in ("", "0"):
            return None
        options = {**options, "TOLVANE_LAUNCHER_TRACE": "1",
                   "STANDIN_TRACE": windows_path(self.root / "traced-again.txt")}
        if hasattr(options.get("stdin"), "read"):
            options["stdin"] = subprocess.DEVNULL
        if hasattr(options.get("stdout"), "write"):
            options["stdout"] = subprocess.PIPE
        try:
            result = self.completed(parameters, timeout, options)
        except subprocess.TimeoutExpired:
            return "The launcher, run again with its trace on, did not end."
        lines = [line for line in result.stderr.decode(CODEC, "replace").split("\r\n")
                 if line.startswith("trace: ")]
        return "The launcher's trace of that run, made again with TOLVANE_LAUNCHER_TRACE=1:\n" + \
            "\n".join(lines)

    @staticmethod
    def shown(path):
        """A path as the launcher's words name it on a file or a pipe: in the code page, with a
        question mark for each character that it lacks."""
        return windows_path(path).encode(CODEC, "replace")

    def names_a_short_form(self, words):
        """Whether the words name a file or folder of the layout by a short form: a ~ below its
        root, whatever the temporary folder's own name holds."""
        return b"~" in words.replace(self.shown(self.root), b"")

    def header(self, parameter, folder, start=None):
        """The six lines the launcher writes before the interpreter's output, when started in start/
        or in the folder start."""
        start = windows_path(start or self.start)
        return (f"{start}\r\n\r\n{folder}\r\n\r\n{parameter}\r\n\r\n").encode(CODEC)

    def report(self, parameter, folder, program_text=None, title="", interpreter=None):
        """The stand-in's report when started on parameter in folder."""
        interpreter = interpreter or windows_path(self.bin / "Tolvane.exe")
        lines = [
            f"stand-in file: {interpreter}",
            f"stand-in build: {bits(STANDIN)}-bit",
            f'command line: Tolvane.exe "{parameter}"',
            f"working folder: {folder}",
            f"console title: {title}",
        ]
        text = "\r\n".join(lines) + "\r\n"
        if program_text is None:
            return (text + f"cannot open: {parameter}\r\n").encode(CODEC)
        return (text + f"program file: {parameter}\r\n" + program_text).encode(CODEC)


def module_setting(module, name, default):
    """The value of the module's line NAME = VALUE, or default where it has none."""
    lines = [line for line in module.read_text().splitlines() if line.startswith(f"{name} = ")]
    return ast.literal_eval(lines[0].split("=", 1)[1].strip()) if lines else default


def plan():
    """The ctest entries, one line each: the entry's name, the module, the session whose prefix it
    runs in (empty for a module that needs no Wine), the stand-in it runs with (empty for the 32-bit
    one), "alone" or nothing, the processors it keeps busy, and what it holds while it runs. A module
    names its sessions on its line SESSIONS = (...), and one that builds the project says so on its
    line PROCESSORS = 2, so that ctest runs fewer others beside it. Modules that name the same thing
    on their lines HOLDS = (...), such as a drive that each maps in turn, run one at a time in a
    session."""
    for module in sorted(pathlib.Path(__file__).parent.glob("test_*.py")):
        names = module_setting(module, "SESSIONS", None)
        if names is None:
            sys.exit(f"{module.name}: no line SESSIONS = (...) names the sessions it runs in")
        processors = module_setting(module, "PROCESSORS", 1)
        holds = ",".join(module_setting(module, "HOLDS", ()))
        if not names:
            print(f"e2e_{module.stem}|{module.stem}||||{processors}|{holds}")
        for name in names:
            if name not in SESSIONS:
                sys.exit(f"{module.name}: no session is called {name}")
            session = SESSIONS[name]
            print(f"e2e_{name}_{module.stem}|{module.stem}|{session.get('prefix', name)}|"
                  f"{session.get('standin', '')}|{'alone' if session.get('alone') else ''}|"
                  f"{processors}|{holds}")


if __name__ == "__main__":
    if sys.argv[1] == "plan":
        plan()
    else:
        {"start": start, "stop": stop}[sys.argv[3]](pathlib.Path(sys.argv[1]), sys.argv[2])
