"""What the tests of the installer, the package and the signed build share: Wine's programs in the
session's prefix, the registry and the files there read at once, shortcuts read from their files, the
names that CMake gives both installers, and a .bas file opened through the shell."""

import json
import pathlib
import re
import shutil
import subprocess
import tempfile
import time
import unittest

import pylnk

from wine_session import (BUILD, PROFILE, VERSION, Layout, environment, session_state,
                          windows_path)

# The names both installers write, as CMake gave them to the installers too.
NAMES = json.loads((BUILD / "installer-names.json").read_text())
PRODUCT = NAMES["product"]
PROGRAM = NAMES["program"]
PROGID = NAMES["progid"]
INTERPRETER = NAMES["interpreter"]
PUBLISHER = NAMES["publisher"]
UNINSTALL = rf"Software\Microsoft\Windows\CurrentVersion\Uninstall\{NAMES['uninstall_key']}"
CLASSES = r"Software\Classes"
SETUP = BUILD / f"TolvaneLauncher-{VERSION}-setup.exe"
FOR_ME = rf"{PROFILE}\AppData\Local\Programs\{PRODUCT}"  # where a per-user install goes
UNINSTALLER = NAMES["uninstaller"]
# What every release file gives its users beside the launcher, as the build made them.
USER_FILES = ("README.txt", "LICENSE.txt")
INSTALLED = {*USER_FILES, PROGRAM, UNINSTALLER}
# The copy of itself that the NSIS uninstaller runs from the temporary folder.
UNINSTALLER_COPY = "Un.exe"

# The trees an install writes to.
TREES = (r"HKCU\Software", r"HKLM\Software")
# Left out of a snapshot: Wine's own keys, where Wine keeps what its windows did, which changes when
# any program shows one; and the key of Explorer's view settings, which it makes when it first opens
# a folder.
LEFT_OUT = re.compile(r"^HK(CU|LM)\\Software\\(Wine(\\|$)|Microsoft\\Windows\\CurrentVersion\\Explorer"
                      r"\\Advanced$)", re.IGNORECASE)


def wine(*arguments, **variables):
    return subprocess.run(["wine", *arguments], env=environment(**variables),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120, check=False)


def unescaped(text):
    """A string as Wine's registry files escape it, read back."""
    if "\\" not in text:
        return text  # most are: a snapshot reads tens of thousands
    def character(match):
        escape = match.group(1)
        if escape[0] == "x":
            return chr(int(escape[1:], 16))
        if escape[0].isdigit():
            return chr(int(escape, 8))
        return {"n": "\n", "r": "\r", "t": "\t", "a": "\a", "b": "\b", "f": "\f", "v": "\v",
                "e": "\x1b"}.get(escape, escape)
    return re.sub(r"\\(x[0-9a-fA-F]{1,4}|[0-7]{1,3}|.)", character, text)


def value_of(data):
    """A value's type and data, in the words of `reg query`, from its text in a registry file."""
    if data.startswith('"'):
        return "REG_SZ", unescaped(data[1:-1])
    if data.startswith('str(2):"'):
        return "REG_EXPAND_SZ", unescaped(data[8:-1])
    if data.startswith('str(7):"'):
        return "REG_MULTI_SZ", unescaped(data[8:-1]).rstrip("\0").replace("\0", "\\0")
    if data.startswith("dword:"):
        return "REG_DWORD", hex(int(data[6:], 16))
    return "REG_BINARY", data


def parsed_registry_file(text, tree):
    """The keys of a file that RegSaveKey wrote under Wine, by their full names below tree, each with
    its values as {name: (type, data)}. The root of the file is tree itself. Wine's server writes no
    volatile keys (none that the installers make)."""
    keys = {}
    values = None
    # A long value goes on over lines that end in a backslash.
    for line in text.replace("\\\n  ", "").splitlines():
        if line.startswith("["):
            name = unescaped(line[1:line.rindex("]")])
            # A key with subkeys and no values of its own is written only through its subkeys.
            parts = name.split("\\") if name else []
            for depth in range(len(parts)):
                keys.setdefault("\\".join([tree, *parts[:depth]]), {})
            values = keys.setdefault("\\".join([tree, *parts]), {})
        elif values is not None and line and line[0] in '"@':
            if line[0] == "@":
                name, data = "(Default)", line[2:]
            else:
                end = re.match(r'"((?:[^"\\]|\\.)*)"=', line)
                name, data = unescaped(end.group(1)), line[end.end():]
            values[name] = value_of(data)
    return keys


def saved_trees(*trees):
    """The keys of each tree, read from the prefix in one go, as parsed_registry_file gives them; a
    tree that does not exist has none."""
    with tempfile.TemporaryDirectory() as folder:
        files = [pathlib.Path(folder, f"{number}.reg") for number in range(len(trees))]
        arguments = [part for tree, file in zip(trees, files) for part in (tree, windows_path(file))]
        saved = wine(str(BUILD / "save_registry.exe"), *arguments)
        if saved.returncode == 2 and len(trees) == 1:
            return {}  # ERROR_FILE_NOT_FOUND: no such key
        assert saved.returncode == 0, saved.stderr
        keys = {}
        for tree, file in zip(trees, files):
            keys.update(parsed_registry_file(file.read_bytes().decode("utf-8"), tree))
        return keys


def registry_values(key):
    """The values of one registry key, by name, as (type, data) texts; None when there is no key."""
    return saved_trees(key).get(key)


def registry():
    """The keys of the trees an install writes to, with their values, as saved_trees gives them, but
    those LEFT_OUT."""
    return {key: values for key, values in saved_trees(*TREES).items() if not LEFT_OUT.match(key)}


def unix_path(windows):
    """Where a path of drive C: is in the prefix, whichever slashes it has."""
    drive, rest = windows.split(":", 1)
    assert drive.upper() == "C", windows
    return pathlib.Path(session_state()["prefix"], "drive_c", *re.split(r"[\\/]", rest.strip("\\/")))


# Left out of a snapshot: the temporary folders, and the temporary files that Wine makes in
# C:\windows for a moment while a program starts (WD5f9f.tmp).
TEMPORARY = re.compile(r".*/Temp(/|$)|(?i:drive_c/windows/(temp(/|$)|[^/]*\.tmp$))")


def files():
    """Every file and folder of drive C: and the home folder, but the temporary ones."""
    state = session_state()
    found = set()
    for root in (pathlib.Path(state["prefix"], "drive_c"), pathlib.Path(state["home"])):
        for path in root.rglob("*"):
            relative = path.relative_to(root.parent).as_posix()
            if not TEMPORARY.match(relative):
                found.add(relative)
    return found


def snapshot():
    """The registry and the files, to compare with those after."""
    return registry(), files()


def changed_keys(before, after):
    """The keys added, and those removed or changed, from the snapshot before to the one after."""
    return ({key: values for key, values in after.items() if before.get(key) != values},
            {key: values for key, values in before.items() if after.get(key) != values})


def running(program):
    """The process IDs of the session's Windows processes that run program, a file name."""
    prefix = f"WINEPREFIX={session_state()['prefix']}".encode()
    found = []
    for process in pathlib.Path("/proc").iterdir():
        try:
            # Wine gives each process the Windows command line as its own.
            command = (process / "cmdline").read_bytes().replace(b"\0", b" ")
            in_session = prefix in (process / "environ").read_bytes().split(b"\0")
        except (OSError, ValueError):
            continue  # not a process, or one that has ended
        if in_session and f"\\{program} ".lower() in command.decode("utf-8", "replace").lower():
            found.append(int(process.name))
    return found


def wait_until(condition, what, limit=60):
    """Waits until condition() is true, looking every tenth of a second; fails, saying what it waited
    for, when that has not come within limit seconds."""
    deadline = time.monotonic() + limit
    while not condition():
        if time.monotonic() > deadline:
            raise AssertionError(f"waited {limit} s for {what}")
        time.sleep(0.1)


def shortcut(path):
    """A shortcut file's target and icon, read from the file itself with liblnk."""
    link = pylnk.file()
    link.open(str(path))
    try:
        return link.local_path, link.icon_location, link.icon_index
    finally:
        link.close()


def remove_if_empty(folder):
    if folder.exists() and not any(folder.iterdir()):
        folder.rmdir()


def remove_interpreter(folder):
    """Takes away the interpreter that a test put in folder, and folder with it once it holds
    nothing else: the uninstall, which leaves both, has run, or is yet to remove the folder."""
    (folder / INTERPRETER).unlink(missing_ok=True)
    remove_if_empty(folder)


def assertOpensThroughTheShell(test, folder):
    """Puts the interpreter beside the launcher installed in folder, as its user would, until the
    test has ended, and opens a .bas file as a double-click opens it: the file goes to the launcher,
    and on to the interpreter."""
    test.addCleanup(remove_interpreter, unix_path(folder))
    Layout.add_interpreter(unix_path(folder))
    layout = Layout(test)
    opened = subprocess.run(["wine", "start", "/wait", "/unix", str(layout.demo)],
                            cwd=layout.start, env=environment(STANDIN_TRACE=windows_path(layout.trace)),
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    test.assertEqual(opened.returncode, 0, opened.stderr)
    demo, work = windows_path(layout.demo), windows_path(layout.work)
    test.assertEqual(layout.trace.read_bytes(), layout.report(
        demo, work, Layout.PROGRAM, title="Win32 Tolvane", interpreter=f"{folder}\\{INTERPRETER}"))


def assertFilesUnchanged(test, before, after, left):
    """The files after are those before, but for the files left, which are there after whether or
    not they were before."""
    test.assertEqual(after - set(left), before - set(left))
    test.assertLessEqual(set(left), after, "the files left")


class SetupTest(unittest.TestCase):
    """For the tests of the setup program: installs, uninstalls, and what an install sets up and an
    uninstall leaves, read back. A test that fails half-way leaves nothing installed for the next."""

    maxDiff = None  # a key left behind is shown whole

    def setUp(self):
        # The folder of per-user programs, which a per-user install makes where there is none.
        programs = unix_path(FOR_ME).parent
        if not programs.exists():
            self.addCleanup(remove_if_empty, programs)
        self.addCleanup(self.uninstallWhatIsLeft)

    def uninstallWhatIsLeft(self):
        for hive in ("HKCU", "HKLM"):
            if registry_values(rf"{hive}\{UNINSTALL}") is not None:
                self.uninstall(hive)
        shutil.rmtree(unix_path(FOR_ME), ignore_errors=True)

    def install(self, setup=SETUP, *switches):
        done = wine(str(setup), "/S", *switches)
        self.assertEqual(done.returncode, 0, done.stderr)

    def uninstall(self, hive):
        """Runs the uninstall entry's quiet command, and waits until it has done its work: the NSIS
        uninstaller runs a copy of itself and returns at once."""
        command = registry_values(rf"{hive}\{UNINSTALL}")["QuietUninstallString"][1]
        program, switches = command[1:].split('" ', 1)
        self.assertEqual(wine(program, *switches.split()).returncode, 0)
        self.wait_until_uninstalled(hive, unix_path(program))

    def wait_until_uninstalled(self, hive, uninstaller):
        """Waits until the uninstaller's copy of itself has ended, its entry and file gone."""
        wait_until(lambda: registry_values(rf"{hive}\{UNINSTALL}") is None
                   and not uninstaller.exists() and not running(UNINSTALLER_COPY),
                   f"the uninstaller to end, its entry in {hive} and {uninstaller} gone")

    def assertUnchanged(self, before, left=()):
        """The registry and the files are as before, but for the files left, which are there after."""
        registry_before, files_before = before
        registry_after, files_after = snapshot()
        self.assertEqual(changed_keys(registry_before, registry_after), ({}, {}),
                         "the keys added or changed, and those removed or as they were")
        assertFilesUnchanged(self, files_before, files_after, left)

    def assertInstalled(self, hive, folder, desktop, start_menu, bas_default=PROGID):
        """What an install sets up, in the registry and as files, read back; .bas files open with
        bas_default, which the install took when it is the launcher's."""
        launcher = f"{folder}\\{PROGRAM}"
        uninstall = f'"{folder}\\{UNINSTALLER}" /' + ("AllUsers" if hive == "HKLM" else "CurrentUser")
        keys = saved_trees(rf"{hive}\Software")
        entry = keys[rf"{hive}\{UNINSTALL}"]
        self.assertEqual({name: data for name, (_, data) in entry.items()}, {
            "DisplayName": PRODUCT,
            "DisplayVersion": VERSION,
            "Publisher": PUBLISHER,
            "DisplayIcon": f"{launcher},0",
            "InstallLocation": folder,
            "UninstallString": uninstall,
            "QuietUninstallString": f"{uninstall} /S",
            "EstimatedSize": entry["EstimatedSize"][1],
            "NoModify": "0x1",
            "NoRepair": "0x1",
            **({NAMES["took_default"]: "0x1"} if bas_default == PROGID else {}),
            NAMES["made"]: entry[NAMES["made"]][1],
            # The setup's language, for its uninstaller: English in the sessions' locale.
            NAMES["language"]: "1033",
        })
        # What the folder holds, in KB, as Add or remove programs shows it.
        held = sum(path.stat().st_size for path in unix_path(folder).iterdir()
                   if path.name in INSTALLED)
        self.assertLessEqual(abs(int(entry["EstimatedSize"][1], 16) - held / 1024), 4)
        classes = rf"{hive}\{CLASSES}"
        self.assertEqual(keys[rf"{classes}\{PROGID}\shell\open\command"],
                         {"(Default)": ("REG_SZ", f'"{launcher}" "%1"')})
        self.assertEqual(keys[rf"{classes}\{PROGID}\DefaultIcon"],
                         {"(Default)": ("REG_SZ", f"{launcher},0")})
        self.assertEqual(keys[rf"{classes}\.bas"]["(Default)"], ("REG_SZ", bas_default))
        self.assertIn(PROGID, keys[rf"{classes}\.bas\OpenWithProgids"])
        self.assertIn(".bas", keys[rf"{classes}\Applications\{PROGRAM}\SupportedTypes"])
        self.assertEqual(keys[rf"{classes}\Applications\{PROGRAM}"],
                         {"FriendlyAppName": ("REG_SZ", PRODUCT)})
        self.assertEqual({path.name for path in unix_path(folder).iterdir()} - {INTERPRETER},
                         INSTALLED)
        for name in (PROGRAM, *USER_FILES):
            self.assertEqual(unix_path(rf"{folder}\{name}").read_bytes(), (BUILD / name).read_bytes())
        send_to = unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\SendTo\{PRODUCT}.lnk")
        for link in (desktop, start_menu, send_to):
            self.assertEqual(shortcut(link), (launcher, launcher, 0), link)

    def assertInstalledForMe(self, folder=FOR_ME, **options):
        """What a per-user install sets up, with the user's own desktop and Start menu."""
        self.assertInstalled(
            "HKCU", folder, pathlib.Path(session_state()["home"], f"{PRODUCT}.lnk"),
            unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"
                      rf"\{PRODUCT}.lnk"), **options)

    def set_bas_default_for_me(self, program):
        """Makes program the user's own default for .bas files, for this test; the user's classes go
        with it when they were not there."""
        classes = rf"HKCU\{CLASSES}"
        made = classes if classes not in saved_trees(r"HKCU\Software") else rf"{classes}\.bas"
        self.addCleanup(wine, "reg", "delete", made, "/f")
        self.assertEqual(wine("reg", "add", rf"{classes}\.bas", "/ve", "/d", program,
                              "/f").returncode, 0)
