"""The setup program's pages and the uninstaller's, as a user goes through them, in a prefix and
home folder of their own: a picture of each, their texts and choices, the side picture shown as drawn
at 100% and at 200% scaling, installing again into another folder, the progress page while the
earlier installation is removed, and a second setup started while one shows its pages."""

import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest

from PIL import Image, ImageChops

from installers import (CLASSES, FOR_ME, INTERPRETER, PRODUCT, SETUP, UNINSTALLER, UNINSTALLER_COPY,
                        SetupTest, registry_values, snapshot, unix_path, wine)
from test_windows import png_from_bmp
from wine_session import BUILD, SOURCE, STANDIN, VERSION, environment, windows_path

SESSIONS = ("installer-pages",)

SIDE_PICTURE = SOURCE / "installer" / "side-picture.bmp"
SIDE_PICTURE_200 = SOURCE / "installer" / "side-picture-200.bmp"
OPEN_THE_FOLDER = 1203  # the finish page's check box
CLOSE = 1  # the uninstaller's button once it is done
INSTALL = 1  # the folder page's Install button


def read_window(output):
    """What the inspector read off a window: its caption and class, its push buttons' "TEXT ID", its
    check boxes and radio buttons by text (True where checked), its static and message texts, its
    edit controls' texts by ID, and its pictures' places by ID."""
    window = {"button": [], "choice": {}, "texts": [], "edit": {}, "picture": {}}
    for line in output.decode("cp1252").splitlines():
        key, value = line.split(": ", 1)
        if key in ("class", "caption"):
            window[key] = value
        elif key == "button":
            window["button"].append(value)
        elif key == "choice":
            _, state, text = value.split(" ", 2)
            window["choice"][text] = state == "checked"
        elif key in ("label", "text"):
            window["texts"].append(bytes.fromhex(value.split(" ")[-1]).decode("cp1252"))
        elif key == "edit":
            control, _, text = value.partition(" ")
            window["edit"][int(control)] = bytes.fromhex(text).decode("cp1252")
        elif key == "picture":
            control, *place = map(int, value.split(" "))
            window["picture"][control] = place
    return window


class SetupPagesTest(SetupTest):
    def inspect(self, *arguments, caption=f"{PRODUCT} Setup"):
        """What window_inspector.exe reads off the window with that caption, as read_window gives it,
        after it has done what the arguments say."""
        # Its output goes to a file, not a pipe: Wine's desktop process, which the inspector may be
        # the one to start, would hold a pipe open long after the inspector has ended.
        with tempfile.TemporaryFile() as output:
            found = subprocess.run(["wine", str(BUILD / "window_inspector.exe"), caption,
                                    *arguments], env=environment(), stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=subprocess.DEVNULL, timeout=60)
            self.assertEqual(found.returncode, 0, f"{caption} did not show for {arguments}")
            output.seek(0)
            return read_window(output.read())

    def page(self, title, *actions, picture=None, caption=f"{PRODUCT} Setup"):
        """Waits until the setup shows the page with that title, saves its picture as the PNG file
        picture in the build folder, then does what the actions say (by default: presses the page's
        default button). Returns what the page showed."""
        # A page can show its buttons before its texts: the inspector waits for the title.
        if not picture:
            return self.inspect(f"wait={title}", *actions, caption=caption)
        with tempfile.TemporaryDirectory() as folder:
            bmp = pathlib.Path(folder, "page.bmp")
            shown = self.inspect(f"wait={title}", windows_path(bmp), *actions, caption=caption)
            png_from_bmp(bmp, BUILD / picture)
        return shown

    def start_setup(self, **variables):
        setup = subprocess.Popen(["wine", str(SETUP)], env=environment(**variables),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(setup.wait)
        self.addCleanup(setup.kill)
        return setup

    def to_the_folder_page(self):
        """Goes on from the welcome page, as it is, to the folder page."""
        for title in (f"Welcome to {PRODUCT} Setup", "License Agreement", "Choose Users"):
            self.page(title)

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
        self.assertIn("It needs Tolvane.exe, the Tolvane interpreter, which is installed apart from "
                      f"it: put Tolvane.exe in {FOR_ME}.\r\n\r\nDrop a BASIC program onto its icon on "
                      f"the desktop, or choose Send to, {PRODUCT} in the program file's menu.",
                      finish["texts"])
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

    def test_installing_again_through_the_pages_into_another_folder_leaves_one_installation(self):
        before = snapshot()
        self.install(SETUP)
        setup = self.start_setup()
        self.to_the_folder_page()
        # The folder page starts at the installation there is; the user picks another.
        folder = r"C:\BASIC Tools\My Tolvane Launcher"
        shown = self.page("Choose Install Location", "keep")
        (edit, first_shown), = shown["edit"].items()
        self.assertEqual(first_shown, FOR_ME)
        self.inspect(f"type={edit}={folder}")
        finish = self.page(f"{PRODUCT} is installed", f"click={OPEN_THE_FOLDER}", "keep")
        self.assertIn("Open the folder", finish["choice"])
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


    def test_the_finish_page_names_the_interpreter_that_the_launcher_finds_on_path(self):
        # Installers of other programs write folders with spaces into PATH in quotes, and some users
        # write forward slashes; the launcher takes both, and a folder named like the interpreter
        # is no interpreter. The finish page finds the same one.
        for folder in (r"C:\Named Like It", r"C:\Quoted Tolvane", "C:/Slash Tolvane"):
            unix_path(folder).mkdir()
            self.addCleanup(shutil.rmtree, unix_path(folder))
        (unix_path(r"C:\Named Like It") / INTERPRETER).mkdir()
        for folder in (r"C:\Quoted Tolvane", "C:/Slash Tolvane"):
            shutil.copy(STANDIN, unix_path(folder) / INTERPRETER)
        for path, found in ((r'C:\Named Like It;"C:\Quoted Tolvane"', r"C:\Quoted Tolvane"),
                            ("C:/Slash Tolvane", "C:/Slash Tolvane")):
            with self.subTest(path=path):
                setup = self.start_setup(WINEPATH=path)
                self.to_the_folder_page()
                self.page("Choose Install Location")
                finish = self.page(f"{PRODUCT} is installed", f"click={OPEN_THE_FOLDER}")
                self.assertIn(
                    f"It will run your programs with the Tolvane interpreter {found}\\{INTERPRETER}."
                    "\r\n\r\nDrop a BASIC program onto its icon on the desktop, or choose Send to, "
                    f"{PRODUCT} in the program file's menu.", finish["texts"])
                self.assertEqual(setup.wait(timeout=60), 0)

if __name__ == "__main__":
    unittest.main()
