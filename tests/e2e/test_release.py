"""The release: the same sources give the same TolvaneLauncher.exe and Windows Installer package bytes
in any clean build folder, and CPack packs the launcher with the README and the licence into a zip
named with the version."""

import concurrent.futures
import pathlib
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from wine_session import BUILD, SOURCE, VERSION



def clean_build():
    """Builds TolvaneLauncher.exe and the Windows Installer package in a new folder; returns their
    bytes."""
    folder = tempfile.mkdtemp(prefix="launcher-build-")
    try:
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", folder, "-G", "Ninja",
                        f"-DCMAKE_TOOLCHAIN_FILE={SOURCE / 'cmake/mingw-i686.cmake'}",
                        "-DCMAKE_BUILD_TYPE=Release"], capture_output=True, check=True)
        subprocess.run(["cmake", "--build", folder, "--target", "TolvaneLauncher", "msi"],
                       capture_output=True, check=True)
        return (pathlib.Path(folder, "TolvaneLauncher.exe").read_bytes(),
                pathlib.Path(folder, f"TolvaneLauncher-{VERSION}-win32.msi").read_bytes())
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class ReleaseTest(unittest.TestCase):
    def test_two_clean_builds_give_the_same_bytes_as_this_one(self):
        with concurrent.futures.ThreadPoolExecutor() as pool:
            first, second = pool.map(lambda _: clean_build(), range(2))
        self.assertEqual(first, second)
        self.assertEqual(first[0], (BUILD / "TolvaneLauncher.exe").read_bytes())

    def test_the_zip_holds_the_launcher_the_readme_and_the_licence(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        folder = pathlib.Path(tempfile.mkdtemp(prefix="launcher-release-"))
        self.addCleanup(shutil.rmtree, folder, True)
        subprocess.run(["cpack", "--config", str(BUILD / "CPackConfig.cmake"), "-B", str(folder)],
                       capture_output=True, check=True)
        package = folder / f"TolvaneLauncher-{VERSION}-win32.zip"
        with zipfile.ZipFile(package) as archive:
            self.assertEqual(sorted(archive.namelist()),
                             ["LICENSE", "README.md", "TolvaneLauncher.exe"])
            self.assertEqual(archive.read("TolvaneLauncher.exe"),
                             (BUILD / "TolvaneLauncher.exe").read_bytes())
            self.assertEqual(archive.read("README.md"), (SOURCE / "README.md").read_bytes())
            self.assertEqual(archive.read("LICENSE"), (SOURCE / "LICENSE").read_bytes())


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
