"""The release: the same sources give the same bytes of every release file, TolvaneLauncher.exe, the
zip, the installer, the Windows Installer package and SHA256SUMS, in any clean build folder; the zip,
named with the version, holds the launcher with the README and the licence."""

import os
import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile
from hashlib import sha256

from wine_session import BUILD, SOURCE, VERSION

SESSIONS = ()
PROCESSORS = 2  # it builds the project

RELEASE = ("TolvaneLauncher.exe", f"TolvaneLauncher-{VERSION}-win32.zip",
           f"TolvaneLauncher-{VERSION}-setup.exe", f"TolvaneLauncher-{VERSION}-win32.msi", "SHA256SUMS")


def clean_build():
    """Builds the release in a new folder; returns the bytes of its files."""
    folder = tempfile.mkdtemp(prefix="launcher-build-")
    try:
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", folder, "-G", "Ninja",
                        f"-DCMAKE_TOOLCHAIN_FILE={SOURCE / 'cmake/mingw-i686.cmake'}",
                        "-DCMAKE_BUILD_TYPE=Release"], capture_output=True, check=True)
        subprocess.run(["cmake", "--build", folder, "--target", "release"], capture_output=True,
                       check=True)
        return tuple(pathlib.Path(folder, name).read_bytes() for name in RELEASE)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class ReleaseTest(unittest.TestCase):
    def test_two_clean_builds_give_the_same_bytes_as_this_one(self):
        # One after the other, so that the files packed are made at different times.
        first, second = clean_build(), clean_build()
        for name, one, other in zip(RELEASE, first, second):
            # Digests, since a difference between two files of this size takes long to print.
            self.assertEqual(sha256(one).hexdigest(), sha256(other).hexdigest(), name)
        self.assertEqual(sha256(first[0]).hexdigest(),
                         sha256((BUILD / "TolvaneLauncher.exe").read_bytes()).hexdigest())

    def test_the_zip_holds_the_launcher_the_readme_and_the_licence(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        with zipfile.ZipFile(BUILD / f"TolvaneLauncher-{VERSION}-win32.zip") as archive:
            self.assertEqual(archive.namelist(), ["TolvaneLauncher.exe", "README.md", "LICENSE"])
            self.assertEqual(archive.read("TolvaneLauncher.exe"),
                             (BUILD / "TolvaneLauncher.exe").read_bytes())
            self.assertEqual(archive.read("README.md"), (SOURCE / "README.md").read_bytes())
            self.assertEqual(archive.read("LICENSE"), (SOURCE / "LICENSE").read_bytes())
            # The release's time, the last commit's, to the even second that a zip can hold.
            released = time.gmtime(int(os.environ["LAUNCHER_EPOCH"]) // 2 * 2)[:6]
            self.assertEqual({entry.date_time for entry in archive.infolist()}, {released})

    def test_sha256sums_lists_the_release_files_as_sha256sum_checks_them(self):
        listed = (BUILD / "SHA256SUMS").read_text().splitlines()
        self.assertEqual(sorted(line.split("  ", 1)[1] for line in listed), sorted([
            f"TolvaneLauncher-{VERSION}-setup.exe", f"TolvaneLauncher-{VERSION}-win32.msi",
            f"TolvaneLauncher-{VERSION}-win32.zip"]))
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=BUILD, capture_output=True,
                                 text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main()
