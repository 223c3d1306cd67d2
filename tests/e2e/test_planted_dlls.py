"""DLLs planted beside the launcher, where a downloaded launcher sits, and in the folders it starts
and works in, under the names of Windows DLLs that are not KnownDLLs: Windows looks for those in the
program's folder first, and Wine does too when told to prefer native copies of them. None of them may
load into the launcher, on any of its paths: the usage notice, the start-failure box and a plain drop.
A control program that lacks the launcher's hardening must load one in the same rig, or the rig shows
nothing."""

import os
import shutil
import subprocess
import unittest

from test_windows import CREATE_NEW_CONSOLE, BoxInspection
from wine_session import BUILD, Layout, environment, windows_path

SESSIONS = ("desktop",)

PLANTED = sorted((BUILD / "planted").glob("*.dll"))


def preferring_planted():
    """The variables that make Wine prefer a native copy of each planted name, along the Windows
    search order, as Windows does for a DLL that is not among its KnownDLLs."""
    names = ",".join(dll.stem for dll in PLANTED)
    return {"WINEDLLOVERRIDES": environment()["WINEDLLOVERRIDES"] + f";{names}=n,b"}


class PlantedDllTest(BoxInspection, unittest.TestCase):
    def setUp(self):
        self.assertTrue(PLANTED, "no planted DLLs were built")
        self.layout = Layout(self)
        for folder in (self.layout.bin, self.layout.start, self.layout.work):
            for dll in PLANTED:
                shutil.copy(dll, folder)

    def loads(self, program="TolvaneLauncher.exe"):
        """The planted DLLs that program loaded, each as its folder and name."""
        found = []
        for marker in sorted(self.layout.root.rglob("*.loaded")):
            loader = marker.read_bytes().decode("utf-16-le").rsplit("\\", 1)[-1]
            if loader == program:
                found.append(f"{marker.parent.name}/{marker.name.split('.dll.', 1)[0]}.dll")
        return found

    def test_the_rig_plants_a_dll_that_an_unhardened_program_loads(self):
        control = self.layout.bin / "unhardened_loader.exe"
        shutil.copy(BUILD / "unhardened_loader.exe", control)
        ran = subprocess.run(["wine", str(control)], cwd=self.layout.start,
                             env=environment(**preferring_planted()), stdin=subprocess.DEVNULL,
                             capture_output=True, timeout=60, check=False)
        self.assertEqual(ran.returncode, 0)
        self.assertIn("bin/version.dll", self.loads("unhardened_loader.exe"))

    def test_the_usage_notice_of_a_double_click_loads_none(self):
        # A double-click starts the launcher in its own folder, with no parameter, in a console
        # window of its own.
        launcher = self.start_with_flags(self.layout, CREATE_NEW_CONSOLE, "TolvaneLauncher.exe",
                                         cwd=self.layout.bin, **preferring_planted())
        box = self.inspect("Information")
        launcher.communicate(timeout=60)
        self.assertCurrentStyle(box)
        self.assertEqual(launcher.returncode, 0)
        self.assertEqual(self.loads(), [])

    def test_the_start_failure_box_loads_none(self):
        os.remove(self.layout.bin / "Tolvane.exe")
        launcher = self.start_with_flags(
            self.layout, CREATE_NEW_CONSOLE,
            f"TolvaneLauncher.exe {windows_path(self.layout.demo)}", **preferring_planted())
        box = self.inspect("Win32 Tolvane", box=True)
        launcher.communicate(timeout=60)
        self.assertCurrentStyle(box)
        self.assertEqual(launcher.returncode, 2)
        self.assertEqual(self.loads(), [])

    def test_a_plain_drop_loads_none(self):
        ran = self.layout.run(windows_path(self.layout.demo), **preferring_planted())
        self.assertEqual(ran.returncode, 0, ran.stderr)
        self.assertTrue(self.layout.trace.exists(), "the interpreter did not run")
        self.assertEqual(self.loads(), [])


if __name__ == "__main__":
    unittest.main()
