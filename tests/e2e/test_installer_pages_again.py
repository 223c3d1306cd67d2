"""The setup run again while an installation is there, through its pages, in a prefix and home
folder of their own: installing again into another folder leaves one installation, the progress
page stays while the earlier installation is removed, and a second setup started while one shows its
pages says so and ends."""

import shutil
import time
import unittest

from installers import FOR_ME, PRODUCT, SETUP, UNINSTALLER, snapshot, unix_path
from setup_pages import DROP, INSTALL, NOT_FOUND, OPEN_THE_FOLDER, SetupPagesTest
from wine_session import STANDIN

SESSIONS = ("installer-pages-again",)


class PagesAgainTest(SetupPagesTest):
    def test_installing_again_through_the_pages_into_another_folder_leaves_one_installation(self):
        before = snapshot()
        self.install(SETUP)
        setup = self.start_setup()
        self.to_the_folder_page()
        # The folder page starts at the installation there is; the user picks another, too long for
        # a line of the finish page, with spaces in its names.
        folder = r"C:\BASIC Tools for the Classroom\Programs of the Second Year\My Tolvane Launcher"
        shown = self.page("Choose Install Location", "keep")
        (edit, first_shown), = shown["edit"].items()
        self.assertEqual(first_shown, FOR_ME)
        self.inspect(f"type={edit}={folder}")
        finish = self.page(f"{PRODUCT} is installed", f"click={OPEN_THE_FOLDER}", "keep")
        self.assertIn("Open the folder", finish["choice"])
        lines = self.assertPathInLines(finish, NOT_FOUND, folder, DROP, grown=True)
        self.assertGreater(len(lines), 1, lines)
        self.assertEqual(self.inspect("keep")["choice"], {"Open the folder": False})
        self.inspect()  # Finish
        self.assertEqual(setup.wait(timeout=60), 0)
        self.assertFalse(unix_path(FOR_ME).exists())
        self.assertInstalledForMe(folder)
        self.uninstall("HKCU")
        self.assertUnchanged(before)

    def test_the_progress_page_stays_until_the_earlier_installation_is_removed(self):
        before = snapshot()
        first = unix_path(FOR_ME)
        programs_there = first.parent.exists()
        self.install(SETUP)
        self.addCleanup(shutil.rmtree, first, True)
        # An uninstaller of the earlier installation that takes 8 s: the stand-in, made to wait.
        shutil.copy(STANDIN, first / UNINSTALLER)
        setup = self.start_setup(STANDIN_DELAY_MS="8000")
        self.to_the_folder_page()
        folder = r"C:\Elsewhere\TL"
        (edit, _), = self.page("Choose Install Location", "keep")["edit"].items()
        self.inspect(f"type={edit}={folder}", f"click={INSTALL}", "keep")
        installing = time.monotonic()
        progress = self.page("Installing", "keep", picture="installer-progress-page.png")
        self.assertEqual(progress["caption"], f"{PRODUCT} Setup")
        self.assertIn(f"Removing the earlier installation in {FOR_ME}", progress["texts"])
        self.page(f"{PRODUCT} is installed", f"click={OPEN_THE_FOLDER}")
        self.assertGreater(time.monotonic() - installing, 8)
        self.assertEqual(setup.wait(timeout=60), 0)
        # What the stand-in left of the earlier installation goes, as its own uninstaller would
        # have taken it.
        shutil.rmtree(first)
        if not programs_there:
            first.parent.rmdir()
        self.assertInstalledForMe(folder)
        self.uninstall("HKCU")
        self.assertUnchanged(before)

    def test_a_second_setup_started_while_one_shows_its_pages_says_so_and_ends(self):
        before = snapshot()
        first = self.start_setup()
        self.page(f"Welcome to {PRODUCT} Setup", "keep")
        second = self.start_setup()
        box = self.inspect("box", caption=f"{PRODUCT} Setup")
        self.assertEqual(box["texts"], [f"{PRODUCT} setup is already running."])
        self.assertEqual(second.wait(timeout=60), 2)
        self.to_the_folder_page()
        self.page("Choose Install Location")
        self.page(f"{PRODUCT} is installed", f"click={OPEN_THE_FOLDER}")
        self.assertEqual(first.wait(timeout=60), 0)
        self.uninstall("HKCU")
        self.assertUnchanged(before)


if __name__ == "__main__":
    unittest.main()
