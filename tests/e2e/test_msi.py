"""The Windows Installer package, TolvaneLauncher-VERSION-win32.msi, as an administrator deploys it,
under Wine's msiexec in a prefix and home folder of their own: a silent install and what it sets up,
the two properties, a .bas default of another program kept, whether it had it before the install or
took it after, a .bas file opened through the shell, uninstalls that leave the registry and the
files as they were, and no custom action that runs a program."""

import subprocess
import unittest

from installers import INTERPRETER, PRODUCT, assertOpensThroughTheShell, snapshot, wine
from msi_package import (CLASSES, FOLDER, LEFT_BY_WINDOWS_INSTALLER, MSI, OTHER_PROGRAM,
                         PackageTest, entries, property_of)
from wine_session import windows_path

SESSIONS = ("msi",)
LEAVES = LEFT_BY_WINDOWS_INSTALLER


def custom_actions(package):
    """The package's custom actions, by name, with their types."""
    table = subprocess.run(["msiinfo", "export", str(package), "CustomAction"], capture_output=True,
                           text=True, check=True).stdout
    return {row[0]: int(row[1]) for row in (line.split("\t") for line in table.splitlines()[3:])}


class PackageInstallTest(PackageTest):
    def test_no_custom_action_runs_a_program(self):
        # The low three bits of a custom action's type say what it runs: 1 a DLL, 2 a program, 5 and
        # 6 scripts, 7 another package; 3 runs nothing (it sets a property or a folder, or shows an
        # error). Deployment tools and reviews flag the others.
        actions = custom_actions(MSI)
        self.assertIn("ListInstallLocation", actions)
        self.assertEqual({name: kind for name, kind in actions.items() if kind & 7 != 3}, {})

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
        self.give_bas_files_another_program()
        before = snapshot()
        self.msiexec("/i", windows_path(MSI))
        self.assertInstalled(bas_default=OTHER_PROGRAM)
        self.msiexec("/x", windows_path(MSI))
        self.assertBasFilesOpenWithTheOtherProgram()
        self.assertUnchanged(before)

    def test_a_default_that_another_program_took_after_the_install_is_kept_by_the_uninstall(self):
        before = snapshot()
        self.msiexec("/i", windows_path(MSI))
        self.assertInstalled()
        self.give_bas_files_another_program()
        self.msiexec("/x", windows_path(MSI))
        self.assertBasFilesOpenWithTheOtherProgram()
        self.assertEqual(wine("reg", "delete", rf"{CLASSES}\.bas", "/f").returncode, 0)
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
