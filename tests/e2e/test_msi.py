"""The Windows Installer package, TolvaneLauncher-VERSION-win32.msi, as an administrator deploys it,
under Wine's msiexec in a prefix and home folder of their own: a silent install and what it sets up,
the two properties, a .bas default of another program kept, a .bas file opened through the shell, and
uninstalls that leave the registry and the files as they were."""

import unittest

from installers import (INTERPRETER, PRODUCT, assertOpensThroughTheShell, registry_values, snapshot,
                        wine)
from msi_package import (CLASSES, FOLDER, LEFT_BY_WINDOWS_INSTALLER, MSI, PackageTest, entries,
                         property_of)
from wine_session import windows_path

SESSIONS = ("msi",)
LEAVES = LEFT_BY_WINDOWS_INSTALLER


class PackageInstallTest(PackageTest):
    def test_a_silent_install_sets_up_everything_and_its_uninstall_leaves_no_trace(self):
        before = snapshot()
        self.msiexec("/i", windows_path(MSI))
        self.assertInstalled()
        self.msiexec("/x", windows_path(MSI))
        self.assertEqual(entries(), {})
        self.assertUnchanged(before)

    def test_the_folder_and_no_desktop_shortcut_from_the_command_line_are_remembered(self):
        before = snapshot()
        # One level below the drive: Wine's msiexec leaves behind an empty parent folder that it made.
        folder = r"C:\Classroom Tolvane"
        self.msiexec("/i", windows_path(MSI), f"INSTALLDIR={folder}", "DESKTOPSHORTCUT=0")
        self.assertInstalled(folder, desktop=False)
        # Uninstalled by its product code alone, as deployment tools do: the folder is found again.
        self.msiexec("/x", property_of(MSI, "ProductCode"))
        self.assertUnchanged(before)

    def test_a_default_program_that_bas_files_have_is_kept_through_install_and_uninstall(self):
        self.assertEqual(wine("reg", "add", rf"{CLASSES}\.bas", "/ve", "/d", "Other.Program",
                              "/f").returncode, 0)
        self.addCleanup(wine, "reg", "delete", rf"{CLASSES}\.bas", "/f")
        before = snapshot()
        self.msiexec("/i", windows_path(MSI))
        self.assertInstalled(bas_default="Other.Program")
        self.msiexec("/x", windows_path(MSI))
        self.assertEqual(registry_values(rf"{CLASSES}\.bas"),
                         {"(Default)": ("REG_SZ", "Other.Program")})
        self.assertUnchanged(before)

    def test_a_bas_file_opens_through_the_shell_with_the_interpreter_beside_the_launcher(self):
        before = snapshot()
        self.msiexec("/i", windows_path(MSI))
        assertOpensThroughTheShell(self, FOLDER)
        self.msiexec("/x", windows_path(MSI))
        # The interpreter, which the package did not install, stays, and its folder with it.
        installed = f"drive_c/Program Files/{PRODUCT}"
        self.assertUnchanged(before, left={installed, f"{installed}/{INTERPRETER}"})


if __name__ == "__main__":
    unittest.main()
