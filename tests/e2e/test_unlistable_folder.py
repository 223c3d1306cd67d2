"""A folder that one may enter but not list, as on a share with access-based enumeration or a
folder of another user's: there Windows cannot say whether prog.bas. has a twin, and under Wine its
short-name lookup even answers "not found" for a file that is there. The launcher refuses such a
name in Windows' words rather than run a twin. Root passes every permission check, so Wine runs here
as a user of its own, in a prefix of that user's, made for this module."""

import os
import pathlib
import pwd
import shutil
import subprocess
import tempfile
import unittest

from wine_session import BUILD, STANDIN, end_prefix_processes, remove_server_folder, windows_path

SESSIONS = ()

USER = "tolvane-e2e"
# The system's tools for users, also where root's PATH leaves out the sbin folders (after su).
SBIN = os.pathsep.join([os.environ.get("PATH", ""), "/usr/sbin", "/sbin"])
USERADD, USERDEL, RUNUSER = (shutil.which(name, path=SBIN)
                             for name in ("useradd", "userdel", "runuser"))
REAL = b'10 PRINT "THE FILE THAT WAS DROPPED"\r\n'
LOOK_ALIKE = b'10 PRINT "ITS TWIN"\r\n'


@unittest.skipUnless(hasattr(os, "geteuid") and os.geteuid() == 0 and USERADD and RUNUSER,
                     "needs root, to run Wine as another user")
class UnlistableFolderTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        try:
            pwd.getpwnam(USER)
        except KeyError:
            subprocess.run([USERADD, "--system", "--no-create-home", "--shell", "/usr/sbin/nologin",
                            USER], check=True)
            cls.addClassCleanup(subprocess.run, [USERDEL, USER], check=False)
        user = pwd.getpwnam(USER)
        # In the module's temporary folder, which every user may pass through.
        cls.root = pathlib.Path(tempfile.mkdtemp(prefix=""))
        cls.addClassCleanup(shutil.rmtree, cls.root, True)
        os.chmod(cls.root, 0o755)
        for name in ("prefix", "home"):
            (cls.root / name).mkdir()
            os.chown(cls.root / name, user.pw_uid, user.pw_gid)
        cls.environment = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"), "HOME": str(cls.root / "home"),
            "LANG": "C.UTF-8", "WINEPREFIX": str(cls.root / "prefix"), "WINEARCH": "win32",
            "WINEDEBUG": "-all", "WINEDLLOVERRIDES": "mscoree,mshtml=;winemenubuilder.exe=d"}
        cls.addClassCleanup(remove_server_folder, cls.root / "prefix")
        cls.addClassCleanup(end_prefix_processes, str(cls.root / "prefix"))
        cls.addClassCleanup(cls.as_user, ["wineserver", "-k"], check=False)
        cls.as_user(["wineboot", "-i"], check=True)
        cls.as_user(["wineserver", "-w"], check=True)

    @classmethod
    def as_user(cls, command, **options):
        # In a folder of its own, since the user may not enter the caller's.
        return subprocess.run([RUNUSER, "-u", USER, "--", "env", "-i",
                               *[f"{k}={v}" for k, v in cls.environment.items()], *command],
                              cwd=cls.root, stdin=subprocess.DEVNULL, capture_output=True,
                              timeout=60, **options)

    def test_a_name_whose_twin_cannot_be_seen_is_refused_in_windows_words(self):
        layout = pathlib.Path(tempfile.mkdtemp(prefix="", dir=self.root))
        # Each mode given, since the caller's umask (077, say) would keep the user out of what it
        # makes, and the build's files are made so too.
        os.chmod(layout, 0o755)
        (layout / "bin").mkdir()
        os.chmod(layout / "bin", 0o755)
        for built, name in ((BUILD / "TolvaneLauncher.exe", "TolvaneLauncher.exe"),
                            (STANDIN, "Tolvane.exe")):
            shutil.copy(built, layout / "bin" / name)
            os.chmod(layout / "bin" / name, 0o755)
        locked = layout / "locked"
        locked.mkdir()
        for name, text in (("prog.bas.", REAL), ("prog.bas", LOOK_ALIKE)):
            (locked / name).write_bytes(text)
            os.chmod(locked / name, 0o644)
        os.chmod(locked, 0o311)  # others may enter it, not list it
        launcher = str(layout / "bin" / "TolvaneLauncher.exe")

        dropped = windows_path(locked / "prog.bas.")
        result = self.as_user(["wine", launcher, dropped])
        self.assertEqual(result.returncode, 2, result.stderr)
        self.assertEqual(result.stdout, b"")
        # Wine's words for the error; Windows says "Access is denied."
        self.assertEqual(result.stderr, (f"Cannot run {dropped}: Windows cannot tell which file it "
                                         f"names: Access denied. (error 5)\r\n").encode())
        # The folder can be entered, and a name that Windows reads as spelled runs.
        twin = windows_path(locked / "prog.bas")
        result = self.as_user(["wine", launcher, twin])
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn(b"program file: " + twin.encode() + b"\r\n" + LOOK_ALIKE, result.stdout)

    def test_an_interpreter_in_a_folder_of_path_that_cannot_be_searched_is_named_not_missing(self):
        layout = pathlib.Path(tempfile.mkdtemp(prefix="", dir=self.root))
        os.chmod(layout, 0o755)
        for name in ("bin", "work", "tools"):
            (layout / name).mkdir()
            os.chmod(layout / name, 0o755)
        shutil.copy(BUILD / "TolvaneLauncher.exe", layout / "bin" / "TolvaneLauncher.exe")
        os.chmod(layout / "bin" / "TolvaneLauncher.exe", 0o755)
        shutil.copy(STANDIN, layout / "tools" / "Tolvane.exe")
        os.chmod(layout / "tools" / "Tolvane.exe", 0o755)
        (layout / "work" / "demo.bas").write_bytes(REAL)
        os.chmod(layout / "work" / "demo.bas", 0o644)
        os.chmod(layout / "tools", 0o600)  # others may not search it
        tools = windows_path(layout / "tools")
        result = self.as_user(["env", f"WINEPATH={tools}", "wine",
                               str(layout / "bin" / "TolvaneLauncher.exe"),
                               windows_path(layout / "work" / "demo.bas")])
        self.assertEqual(result.returncode, 2, result.stderr)
        # Wine's words for the error; Windows says "Access is denied."
        self.assertEqual(result.stderr, (f"Cannot reach {tools}\\Tolvane.exe: Access denied. (error 5) "
                                         "Ask whoever looks after the computer for access to it, or "
                                         "put Tolvane.exe in a folder that you can read.\r\n").encode())


if __name__ == "__main__":
    unittest.main()
