"""The table of path calls under Wine: path_calls.exe asks kernel32 each row's question on a drive
X: that holds the table's files and folders, made from Linux, since Windows' own calls cannot make
names that end in a dot or a space. The same rows hold the unit tests' in-memory file system to
what they answer natively."""

import os
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

from wine_session import BUILD, environment, session_state

SESSIONS = ("1252", "932")
HOLDS = ("drive X",)  # which windows-check.exe makes for itself

TABLE = BUILD / "path_calls.exe"


def make_layout(root):
    """Makes on root the files and folders that the table names on X:."""
    listed = subprocess.run(["wine", str(TABLE), "layout"], env=environment(),
                            stdin=subprocess.DEVNULL, capture_output=True, check=True, timeout=60)
    for entry in listed.stdout.decode("utf-8").splitlines():
        drive, _, rest = entry.partition("\\")
        assert drive == "X:", entry
        path = root.joinpath(*filter(None, rest.split("\\")))
        if rest.endswith("\\"):
            path.mkdir(parents=True, exist_ok=True)
            continue
        path.parent.mkdir(parents=True, exist_ok=True)
        if path.suffix == ".exe":
            shutil.copy(TABLE, path)
        else:
            path.write_bytes(b"10 END\r\n")


class PathCallsTest(unittest.TestCase):
    def test_kernel32_answers_every_row_as_the_table_says(self):
        root = pathlib.Path(tempfile.mkdtemp(prefix=""))
        self.addCleanup(shutil.rmtree, root, True)
        make_layout(root)
        drive = pathlib.Path(session_state()["prefix"], "dosdevices", "x:")
        os.symlink(root, drive)
        self.addCleanup(drive.unlink)
        result = subprocess.run(["wine", str(TABLE)], env=environment(), cwd=root,
                                stdin=subprocess.DEVNULL, capture_output=True, timeout=60)
        answers = result.stdout.decode("utf-8")
        self.assertIn("ok GetFullPathNameW", answers)
        self.assertEqual(result.returncode, 0, "\n" + answers)
        lines = answers.splitlines()
        # Which Wine answered, for a run under another Wine (scripts/wine10).
        print(f"{lines[0]}: {sum(line.startswith('ok ') for line in lines)} rows as the table says",
              file=sys.stderr)


if __name__ == "__main__":
    unittest.main()
