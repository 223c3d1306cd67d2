"""The Windows Installer package over another version of itself, in a prefix and home folder of
their own: a newer version replaces an older one, with the .bas default that the older one took or
left to another program, an older one is refused, and a repair puts back a deleted launcher."""

import tempfile
import unittest

from installers import PROGRAM, snapshot, unix_path
from msi_package import (FOLDER, LEFT_BY_WINDOWS_INSTALLER, MSI, OTHER_PROGRAM, PackageTest, entries,
                         older_package, property_of)
from wine_session import BUILD, windows_path

SESSIONS = ("msi-upgrade",)
LEAVES = LEFT_BY_WINDOWS_INSTALLER


class PackageUpgradeTest(PackageTest):
    def test_a_newer_version_replaces_an_older_one_and_an_older_one_is_refused(self):
        before = snapshot()
        with tempfile.TemporaryDirectory() as folder:
            older = older_package(folder, "0.9.0")
            self.msiexec("/i", windows_path(older))
            self.assertEqual([entry["DisplayVersion"][1] for entry in entries().values()], ["0.9.0"])
            self.msiexec("/i", windows_path(MSI))
            self.assertEqual(list(entries()), [property_of(MSI, "ProductCode")])
            self.assertInstalled()
            # ERROR_INSTALL_FAILURE, with the package's message in the log.
            self.msiexec("/i", windows_path(older), expected=1603)
            self.assertInstalled()
        self.msiexec("/x", windows_path(MSI))
        self.assertUnchanged(before)

    def test_a_newer_version_leaves_the_default_that_the_older_one_left_to_another_program(self):
        self.give_bas_files_another_program()
        before = snapshot()
        with tempfile.TemporaryDirectory() as folder:
            self.msiexec("/i", windows_path(older_package(folder, "0.9.0")))
            self.msiexec("/i", windows_path(MSI))
        self.assertInstalled(bas_default=OTHER_PROGRAM)
        self.msiexec("/x", windows_path(MSI))
        self.assertBasFilesOpenWithTheOtherProgram()
        self.assertUnchanged(before)

    def test_a_repair_puts_back_a_deleted_launcher(self):
        before = snapshot()
        self.msiexec("/i", windows_path(MSI))
        launcher = unix_path(rf"{FOLDER}\{PROGRAM}")
        launcher.unlink()
        self.msiexec("/i", windows_path(MSI), "REINSTALL=ALL", "REINSTALLMODE=vomus")
        self.assertEqual(launcher.read_bytes(), (BUILD / PROGRAM).read_bytes())
        self.msiexec("/x", windows_path(MSI))
        self.assertUnchanged(before)


if __name__ == "__main__":
    unittest.main()
