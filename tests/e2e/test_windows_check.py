"""windows-check.exe under Wine, run as on Windows: from a folder of its own, whose name holds a space
and letters outside the code page, with the launcher and the stand-in beside it and nothing prepared
for it. It lays out its files on a drive X: of its own, made of a folder under %TEMP%, which it
removes, with the drive, however it ends. Its %TEMP% is a folder of the test's, outside the
session's drive C:, which the modules that run beside it compare before and after."""

import pathlib
import re
import shutil
import subprocess
import sys
import tempfile
import unittest

from wine_session import BUILD, environment, session_state, windows_path

SESSIONS = ("1252", "932")
HOLDS = ("drive X",)  # which test_path_calls maps too

COUNT = re.compile(r"(\d+) passed, (\d+) failed, (\d+) known differences of Wine")


class WindowsCheckTest(unittest.TestCase):
    def checked(self, launcher=BUILD / "TolvaneLauncher.exe"):
        """Runs the check from its own folder, with launcher beside it as TolvaneLauncher.exe; returns
        its exit status and the lines of its report, once it has been seen to leave no layout and no
        drive behind."""
        folder = pathlib.Path(tempfile.mkdtemp(prefix=""), "check \u0141\u00f3d\u017a")
        self.addCleanup(shutil.rmtree, folder.parent, True)
        folder.mkdir()
        for program in ("windows-check.exe", "Tolvane.exe"):
            shutil.copy(BUILD / program, folder)
        shutil.copy(launcher, folder / "TolvaneLauncher.exe")
        temporary = pathlib.Path(tempfile.mkdtemp(prefix=""))
        self.addCleanup(shutil.rmtree, temporary, True)
        prefix = pathlib.Path(session_state()["prefix"])
        drive = prefix / "dosdevices" / "x:"
        mapped = drive.readlink() if drive.is_symlink() else None
        # Started by its own name in its own folder, as from Explorer; process_tool.exe gives it
        # the %TEMP%.
        command = ["wine", str(BUILD / "process_tool.exe"), "start",
                   "--set", f"TEMP={windows_path(temporary)}",
                   "--set", f"TMP={windows_path(temporary)}",
                   "windows-check.exe", b"windows-check.exe".hex()]
        result = subprocess.run(command, cwd=folder, env=environment(), stdin=subprocess.DEVNULL,
                                capture_output=True, timeout=100)
        self.assertEqual(list(temporary.iterdir()), [])
        self.assertEqual(drive.readlink() if drive.is_symlink() else None, mapped)
        return result.returncode, result.stdout.decode("utf-8").splitlines()

    def test_it_passes_with_the_launcher(self):
        status, report = self.checked()
        self.assertEqual(status, 0, "\n".join(report))
        self.assertNotIn("FAILED", "\n".join(report))
        self.assertIn("facts of this Windows:", report)
        count = COUNT.fullmatch(report[-1])
        self.assertTrue(count, report[-1])
        self.assertGreater(int(count[1]), 0)
        # Which Wine it ran under, and its count, for a run under another Wine (scripts/wine10).
        print(*[line for line in report if line.startswith("  Windows: ")], report[-1], sep="\n",
              file=sys.stderr)

    def test_it_fails_with_a_minimal_launcher_and_names_the_drops(self):
        status, report = self.checked(BUILD / "bench" / "minimal_launcher.exe")
        self.assertEqual(status, 1, "\n".join(report))
        failed = [line for line in report if line.startswith("FAILED")]
        # The path calls are Windows' alone; only drops go through the launcher.
        self.assertTrue(failed)
        self.assertEqual([line for line in failed if not line.startswith("FAILED drop, ")], [])
        count = COUNT.fullmatch(report[-1])
        self.assertTrue(count, report[-1])
        self.assertEqual(int(count[2]), len(failed))

    def test_with_drive_x_taken_it_lays_out_nothing(self):
        drive = pathlib.Path(session_state()["prefix"], "dosdevices", "x:")
        taken = tempfile.mkdtemp(prefix="")
        self.addCleanup(shutil.rmtree, taken, True)
        drive.symlink_to(taken)
        self.addCleanup(drive.unlink)
        status, report = self.checked()
        self.assertEqual(status, 2)
        self.assertRegex(report[-1], r"^cannot lay out the check's files: drive X: is in use")


if __name__ == "__main__":
    unittest.main()
