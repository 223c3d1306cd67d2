"""The setup program's pages and the uninstaller's, as a user goes through them, in a prefix and
home folder of their own: a picture of each, their texts and choices, the side picture shown as drawn
at 100% and at 200% scaling, and the finish page naming the interpreter that the launcher finds."""

import shutil
import subprocess
import unittest

from PIL import Image, ImageChops

from installers import (CLASSES, FOR_ME, INTERPRETER, PRODUCT, UNINSTALLER, UNINSTALLER_COPY,
                        registry_values, snapshot, unix_path, wine)
from setup_pages import CLOSE, NOT_FOUND, ON_PATH, DROP, SetupPagesTest
from wine_session import BUILD, SOURCE, STANDIN, VERSION, environment

SESSIONS = ("installer-pages",)

SIDE_PICTURE = SOURCE / "installer" / "side-picture.bmp"
SIDE_PICTURE_200 = SOURCE / "installer" / "side-picture-200.bmp"


class PagesTest(SetupPagesTest):
    def assertSidePictureIsShownAsDrawn(self, page, picture, drawn):
        """The side picture on the page is the one drawn for the display's scaling, shown pixel for
        pixel: not scaled, so not blurred. Where Wine's fonts make the page shorter than Windows'
        would, the picture's white foot is cut off."""
        (left, top, width, height), = page["picture"].values()
        with Image.open(drawn) as expected, Image.open(BUILD / picture) as shot:
            self.assertEqual(width, expected.width)
            self.assertGreater(height, expected.height * 3 // 4)
            shown = shot.convert("RGB").crop((left, top, left + width, top + height))
            drawn_part = expected.convert("RGB").crop((0, 0, width, height))
            self.assertIsNone(ImageChops.difference(shown, drawn_part).getbbox())

    def test_the_pages_as_a_user_goes_through_them_and_a_per_user_bas_default_is_kept(self):
        # Windows merges a per-user .bas default into HKCR; Wine does not, so the installer must read
        # it where it is, and keep it.
        self.set_bas_default_for_me("Other.Program")
        before = snapshot()
        setup = self.start_setup()
        welcome = self.page(f"Welcome to {PRODUCT} Setup", picture="installer-welcome-page.png")
        self.assertIn(f"This will install {PRODUCT} {VERSION}, which runs a BASIC program that you "
                      "drop onto its icon with Tolvane.exe, the Tolvane interpreter.\r\n\r\nThe "
                      f"interpreter is not part of {PRODUCT}: install it as well, before or after."
                      "\r\n\r\nClick Next to continue.", welcome["texts"])
        self.assertSidePictureIsShownAsDrawn(welcome, "installer-welcome-page.png", SIDE_PICTURE)
        licence = self.page("License Agreement", picture="installer-licence-page.png")
        self.assertIn("I &Agree 1", licence["button"])
        users = self.page("Choose Users", picture="installer-users-page.png")
        self.assertEqual(users["choice"], {"Install for me only": True,
                                           "Install for everyone on this computer": False})
        folder_page = self.page("Choose Install Location", picture="installer-folder-page.png")
        self.assertEqual(list(folder_page["edit"].values()), [FOR_ME])
        finish = self.page(f"{PRODUCT} is installed", "keep", picture="installer-finish-page.png")
        self.assertSidePictureIsShownAsDrawn(finish, "installer-finish-page.png", SIDE_PICTURE)
        # With no Tolvane.exe in the folder or on PATH, the finish page says where it goes.
        self.assertPathInLines(finish, NOT_FOUND, FOR_ME, DROP)
        self.assertEqual(finish["choice"], {"Open the folder": True})
        for page in (welcome, licence, users, folder_page, finish):
            self.assertEqual(page["caption"], f"{PRODUCT} Setup")  # with no space after it
        self.inspect()  # Finish, with the folder to be opened
        self.assertEqual(setup.wait(timeout=60), 0)
        explorer = self.inspect("close", caption=PRODUCT)
        self.assertEqual(explorer["class"], "ExplorerWClass")
        self.assertInstalledForMe(bas_default="Other.Program")

        # The uninstaller runs a copy of itself, which a failed test must end too.
        self.addCleanup(wine, "taskkill", "/f", "/im", UNINSTALLER_COPY)
        # Not through wine(), whose pipes Un.exe would hold open.
        started = subprocess.run(["wine", str(unix_path(FOR_ME) / UNINSTALLER), "/CurrentUser"],
                                 env=environment(), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(started.returncode, 0)
        caption = f"{PRODUCT} Uninstall"
        confirm = self.page(f"Uninstall {PRODUCT}", picture="uninstaller-confirm-page.png",
                            caption=caption)
        self.assertEqual(confirm["caption"], caption)
        caption += ": Completed"
        self.page("Uninstallation Complete", "keep", picture="uninstaller-done-page.png",
                  caption=caption)
        self.inspect(f"click={CLOSE}", caption=caption)
        self.wait_until_uninstalled("HKCU", unix_path(FOR_ME) / UNINSTALLER)
        self.assertEqual(registry_values(rf"HKCU\{CLASSES}\.bas")["(Default)"],
                         ("REG_SZ", "Other.Program"))
        self.assertUnchanged(before)

    def test_the_side_picture_at_200_percent_is_the_one_drawn_for_it(self):
        desktop = r"HKCU\Control Panel\Desktop"
        self.assertEqual(wine("reg", "add", desktop, "/v", "LogPixels", "/t", "REG_DWORD", "/d",
                              "192", "/f").returncode, 0)
        self.addCleanup(wine, "reg", "delete", desktop, "/v", "LogPixels", "/f")
        self.start_setup()
        welcome = self.page(f"Welcome to {PRODUCT} Setup", "keep",
                            picture="installer-welcome-page-200.png")
        self.assertSidePictureIsShownAsDrawn(welcome, "installer-welcome-page-200.png",
                                             SIDE_PICTURE_200)

    def test_the_finish_page_names_the_interpreter_that_the_launcher_finds_on_path(self):
        # Installers of other programs write folders with spaces into PATH in quotes, and some users
        # write forward slashes; the launcher takes both, and a folder named like the interpreter
        # is no interpreter. The finish page finds the same one, and names it whole, unless a name
        # is too long for a line of its own.
        long_name = r"C:\Tolvane kept in a folder whose name is too long for a line of the page"
        for folder in (r"C:\Named Like It", r"C:\Quoted Tolvane", "C:/Slash Tolvane", long_name):
            unix_path(folder).mkdir()
            self.addCleanup(shutil.rmtree, unix_path(folder))
        (unix_path(r"C:\Named Like It") / INTERPRETER).mkdir()
        for folder in (r"C:\Quoted Tolvane", "C:/Slash Tolvane", long_name):
            shutil.copy(STANDIN, unix_path(folder) / INTERPRETER)
        for path, found in ((r'C:\Named Like It;"C:\Quoted Tolvane"', r"C:\Quoted Tolvane"),
                            ("C:/Slash Tolvane", "C:/Slash Tolvane"), (long_name, long_name)):
            with self.subTest(path=path):
                setup = self.start_setup(WINEPATH=path)
                self.to_the_folder_page()
                self.page("Choose Install Location")
                # Finish, with no folder to open: the interpreter is found.
                finish = self.page(f"{PRODUCT} is installed")
                lines = self.assertPathInLines(finish, ON_PATH, f"{found}\\{INTERPRETER}", DROP)
                self.assertEqual(any("..." in line for line in lines), found == long_name, lines)
                self.assertEqual(finish["choice"], {"Open the folder": False})
                self.assertEqual(setup.wait(timeout=60), 0)

    def test_the_finish_page_with_the_interpreter_in_the_folder_opens_no_folder(self):
        # Removed before the uninstall, which then removes the folder.
        interpreter = unix_path(FOR_ME) / INTERPRETER
        self.addCleanup(interpreter.unlink, missing_ok=True)
        interpreter.parent.mkdir(parents=True)
        shutil.copy(STANDIN, interpreter)
        setup = self.start_setup()
        self.to_the_folder_page()
        self.page("Choose Install Location")
        finish = self.page(f"{PRODUCT} is installed")
        self.assertIn("It will run your programs with the Tolvane interpreter in its folder.\r\n\r\n"
                      + DROP, finish["texts"])
        self.assertEqual(finish["choice"], {"Open the folder": False})
        self.assertEqual(setup.wait(timeout=60), 0)


if __name__ == "__main__":
    unittest.main()
