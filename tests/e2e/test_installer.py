"""The setup program, TolvaneLauncher-VERSION-setup.exe, run silently in a prefix and home folder of
its own: installs per user and for all users, what they set up in the registry, on the desktop and in
the Start menu, a .bas file opened through the shell, an upgrade over an older version, installing
again into another folder, two setups at once, and uninstalls that leave the registry and the files
as they were."""

import pathlib
import subprocess
import tempfile
import unittest
import xml.etree.ElementTree as ElementTree

from installers import (CLASSES, FOR_ME, INTERPRETER, PRODUCT, PROFILE, PROGRAM, PUBLISHER, SETUP,
                        UNINSTALL, SetupTest, assertOpensThroughTheShell, registry_values,
                        saved_trees, snapshot, unix_path)
from test_binary import COMMON_CONTROLS_6, dependencies, group_icon_images, icon_images, resource, \
    version_information
from wine_session import BUILD, SOURCE, VERSION, environment, session_state

SESSIONS = ("installer",)


class InstallerFileTest(unittest.TestCase):
    def test_the_installer_carries_the_launchers_icon_version_current_look_and_rights(self):
        strings, versions = version_information(SETUP)
        self.assertEqual(versions["product"], VERSION + ".0")
        self.assertEqual((strings["ProductName"], strings["ProductVersion"]), (PRODUCT, VERSION))
        self.assertEqual(strings["CompanyName"], PUBLISHER)
        committed = icon_images((SOURCE / "launcher/resources/TolvaneLauncher.ico").read_bytes())
        # NSIS keeps its own icon's number for it.
        self.assertEqual(group_icon_images(SETUP, 103), committed)
        manifest = ElementTree.fromstring(resource(SETUP, 24))
        self.assertIn(COMMON_CONTROLS_6, dependencies(manifest))
        self.assertEqual(manifest.find(
            ".//{http://schemas.microsoft.com/SMI/2005/WindowsSettings}dpiAware").text, "true")
        # Administrator rights where they can be had, for the choice of everyone on the computer;
        # a standard user is not asked for them.
        self.assertEqual(manifest.find(".//{urn:schemas-microsoft-com:asm.v3}requestedExecutionLevel")
                         .get("level"), "highestAvailable")


class SilentSetupTest(SetupTest):
    def test_per_user_install_needs_no_rights_and_uninstalls_without_a_trace(self):
        for switches, folder in (((), FOR_ME),
                                 # Wine would quote a folder with a space, which /D= takes
                                 # unquoted only.
                                 ((r"/D=C:\Tools\Tolvane",), r"C:\Tools\Tolvane")):
            with self.subTest(folder=folder):
                before = snapshot()
                self.install(SETUP, *switches)
                self.assertInstalledForMe(folder)
                self.uninstall("HKCU")
                self.assertUnchanged(before)

    def test_a_per_user_default_for_bas_files_is_kept_through_install_and_uninstall(self):
        # Windows merges it into HKCR; Wine does not, so the installer must read it where it is.
        self.set_bas_default_for_me("Other.Program")
        before = snapshot()
        self.install(SETUP)
        self.assertInstalledForMe(bas_default="Other.Program")
        self.uninstall("HKCU")
        self.assertEqual(registry_values(rf"HKCU\{CLASSES}\.bas")["(Default)"],
                         ("REG_SZ", "Other.Program"))
        self.assertUnchanged(before)

    def test_installing_again_into_another_folder_leaves_one_installation(self):
        before = snapshot()
        first = unix_path(FOR_ME)
        programs_there = first.parent.exists()
        self.install(SETUP)
        self.assertTrue((first / PROGRAM).exists())
        folder = r"C:\Elsewhere\Tools\TL"
        self.install(SETUP, f"/D={folder}")
        # The first installation is gone, with its folder, and the one above it when it made that.
        self.assertFalse(first.exists())
        self.assertEqual(first.parent.exists(), programs_there)
        self.assertInstalledForMe(folder)
        self.uninstall("HKCU")
        # C:\Elsewhere and C:\Elsewhere\Tools, which the second install made, go too.
        self.assertUnchanged(before)

    def test_two_setups_at_once_one_runs_and_the_other_says_so(self):
        before = snapshot()
        setups = [subprocess.Popen(["wine", str(SETUP), "/S"], env=environment(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL) for _ in range(2)]
        statuses = sorted(setup.wait(timeout=120) for setup in setups)
        self.assertEqual(statuses, [0, 2])
        # What the one install made is recorded whole, so that its uninstall takes it all away.
        self.uninstall("HKCU")
        self.assertUnchanged(before)

    def test_for_all_users_a_bas_file_opens_through_the_shell_and_the_interpreter_stays(self):
        before = snapshot()
        self.install(SETUP, "/AllUsers")
        folder = rf"C:\Program Files\{PRODUCT}"
        self.assertInstalled(
            "HKLM", folder, unix_path(rf"C:\users\Public\Desktop\{PRODUCT}.lnk"),
            unix_path(rf"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\{PRODUCT}.lnk"))
        assertOpensThroughTheShell(self, folder)
        self.uninstall("HKLM")
        # All but the interpreter, which the installer did not install, and its folder.
        installed = f"drive_c/Program Files/{PRODUCT}"
        self.assertUnchanged(before, left={installed, f"{installed}/{INTERPRETER}"})

    def test_a_newer_version_over_an_older_one_leaves_one_entry_and_one_set_of_shortcuts(self):
        before = snapshot()
        with tempfile.TemporaryDirectory() as folder:
            older = pathlib.Path(folder, "TolvaneLauncher-0.9.0-setup.exe")
            subprocess.run(["makensis", "-V1", "-DVERSION=0.9.0", f"-DOUTFILE={older}",
                            f"-DSETUP={BUILD / 'setup.nsh'}",
                            str(SOURCE / "installer" / "TolvaneLauncher.nsi")], check=True)
            self.install(older)
            self.assertEqual(registry_values(rf"HKCU\{UNINSTALL}")["DisplayVersion"][1], "0.9.0")
            self.install(SETUP)
        entries = rf"HKCU\{UNINSTALL.rsplit(chr(92), 1)[0]}"
        self.assertEqual([key for key in saved_trees(entries)
                          if key.count("\\") == entries.count("\\") + 1], [rf"HKCU\{UNINSTALL}"])
        self.assertEqual(registry_values(rf"HKCU\{UNINSTALL}")["DisplayVersion"][1], VERSION)
        home = pathlib.Path(session_state()["home"])
        start_menu = unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs")
        self.assertEqual([link.name for link in home.glob("*.lnk")], [f"{PRODUCT}.lnk"])
        self.assertEqual([link.name for link in start_menu.glob("*.lnk")], [f"{PRODUCT}.lnk"])
        self.uninstall("HKCU")
        self.assertUnchanged(before)


if __name__ == "__main__":
    unittest.main()
