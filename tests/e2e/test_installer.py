"""The installer, TolvaneLauncher-VERSION-setup.exe, in a prefix and home folder of its own: silent
installs per user and for all users, what they set up in the registry, on the desktop and in the
Start menu, a .bas file opened through the shell, an upgrade over an older version, installing again
into another folder (setup waiting for the earlier installation's uninstaller), two setups at once,
uninstalls that leave the registry and the files as they were; and the pages as a user goes through
them, with a picture of each, their texts and choices, and the side picture shown as drawn at 100%
and at 200% scaling."""

import pathlib
import shutil
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import pylnk
from PIL import Image, ImageChops

from test_binary import (COMMON_CONTROLS_6, dependencies, group_icon_images, icon_images, resource,
                         version_information)
from test_windows import png_from_bmp
from wine_session import (BUILD, SOURCE, STANDIN, VERSION, Layout, environment, session_state,
                          windows_path)

SETUP = BUILD / f"TolvaneLauncher-{VERSION}-setup.exe"
PRODUCT = "Tolvane Launcher"
PROGRAM = "TolvaneLauncher.exe"
PROGID = "TolvaneLauncher.bas"
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvaneLauncher"
CLASSES = r"Software\Classes"
PUBLISHER = "Tolvane Launcher developers"
INSTALLED = {"LICENSE.txt", "README.md", PROGRAM, "Uninstall.exe"}
SIDE_PICTURE = SOURCE / "installer" / "side-picture.bmp"
SIDE_PICTURE_200 = SOURCE / "installer" / "side-picture-200.bmp"
OPEN_THE_FOLDER = 1203  # the finish page's check box
CLOSE = 1  # the uninstaller's button once it is done
INSTALL = 1  # the folder page's Install button
PROFILE = r"C:\users\root"  # the user's profile in the tests' prefix
FOR_ME = rf"{PROFILE}\AppData\Local\Programs\{PRODUCT}"  # where a per-user install goes


def wine(*arguments, **variables):
    return subprocess.run(["wine", *arguments], env=environment(**variables),
                          stdin=subprocess.DEVNULL, capture_output=True, timeout=120, check=False)


def registry_values(key):
    """The values of one registry key, by name, as (type, data) texts; None when there is no key."""
    found = wine("reg", "query", key)
    if found.returncode != 0:
        return None
    values = {}
    for line in found.stdout.decode("utf-8", "replace").splitlines():
        if line.startswith("    "):
            name, kind, *data = line.strip().split("    ")
            values[name] = (kind, data[0] if data else "")
    return values


def shortcut(path):
    """A shortcut file's target and icon, read from the file itself with liblnk."""
    link = pylnk.file()
    link.open(str(path))
    try:
        return link.local_path, link.icon_location, link.icon_index
    finally:
        link.close()


def unix_path(windows):
    """Where a path of drive C: is in the prefix."""
    drive, rest = windows.split(":", 1)
    assert drive.upper() == "C", windows
    return pathlib.Path(session_state()["prefix"], "drive_c", *rest.strip("\\").split("\\"))


def files():
    """Every file and folder of drive C: and the home folder, but the temporary ones."""
    state = session_state()
    found = set()
    for root in (pathlib.Path(state["prefix"], "drive_c"), pathlib.Path(state["home"])):
        for path in root.rglob("*"):
            relative = path.relative_to(root.parent).as_posix()
            if "/Temp/" not in relative + "/" and "/windows/temp/" not in relative.lower() + "/":
                found.add(relative)
    return found


def registry():
    """The exported registry trees an install writes to, as lines. Wine's own keys are left out: Wine
    keeps there what its windows did, which changes when any program shows one; and so is the key
    of Explorer's view settings, which it makes when it first opens a folder."""
    exported = {}
    for tree in (r"HKCU\Software", r"HKLM\Software"):
        with tempfile.TemporaryDirectory() as folder:
            target = pathlib.Path(folder, "tree.reg")
            wine("reg", "export", tree, windows_path(target), "/y")
            keys = target.read_bytes().decode("utf-16").split("\r\n\r\n")
        left_out = (f"[{tree_name(tree)}\\Wine",
                 rf"[{tree_name(tree)}\Microsoft\Windows\CurrentVersion\Explorer\Advanced]")
        exported[tree] = [key for key in keys if not key.startswith(left_out)]
    return exported


def assertOpensThroughTheShell(test, folder):
    """Puts the interpreter beside the launcher installed in folder, as its user would, and opens a
    .bas file as a double-click opens it: the file goes to the launcher, and on to the interpreter."""
    Layout.add_interpreter(unix_path(folder))
    layout = Layout(test)
    opened = subprocess.run(["wine", "start", "/wait", "/unix", str(layout.demo)],
                            cwd=layout.start, env=environment(STANDIN_TRACE=windows_path(layout.trace)),
                            stdin=subprocess.DEVNULL, capture_output=True, timeout=120)
    test.assertEqual(opened.returncode, 0, opened.stderr)
    demo, work = windows_path(layout.demo), windows_path(layout.work)
    test.assertEqual(layout.trace.read_bytes(), layout.report(
        demo, work, Layout.PROGRAM, title="Win32 Tolvane", interpreter=f"{folder}\\Tolvane.exe"))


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


def tree_name(tree):
    """The full name that an export gives a tree, such as HKEY_CURRENT_USER\\Software."""
    hive, rest = tree.split("\\", 1)
    return {"HKCU": "HKEY_CURRENT_USER", "HKLM": "HKEY_LOCAL_MACHINE"}[hive] + "\\" + rest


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


class InstallerTest(unittest.TestCase):
    def setUp(self):
        # A test that fails half-way leaves nothing installed for the next one.
        self.addCleanup(self.uninstallWhatIsLeft)

    def uninstallWhatIsLeft(self):
        for hive in ("HKCU", "HKLM"):
            if registry_values(rf"{hive}\{UNINSTALL}") is not None:
                self.uninstall(hive)

    def install(self, setup=SETUP, *switches):
        done = wine(str(setup), "/S", *switches)
        self.assertEqual(done.returncode, 0, done.stderr)

    def uninstall(self, hive):
        """Runs the uninstall entry's quiet command, and waits until it has done its work: the NSIS
        uninstaller runs a copy of itself and returns at once."""
        command = registry_values(rf"{hive}\{UNINSTALL}")["QuietUninstallString"][1]
        program, switches = command[1:].split('" ', 1)
        self.assertEqual(wine(program, *switches.split()).returncode, 0)
        self.wait_until_uninstalled(hive, unix_path(program))

    def wait_until_uninstalled(self, hive, uninstaller):
        deadline = time.monotonic() + 60
        while registry_values(rf"{hive}\{UNINSTALL}") is not None or uninstaller.exists():
            self.assertLess(time.monotonic(), deadline, "the uninstaller did not finish")
            time.sleep(0.2)
        time.sleep(1)

    def assertUnchanged(self, before, left=()):
        """The registry and the files are as before, but for the files left."""
        registry_before, files_before = before
        registry_after, files_after = registry(), files()
        for tree, keys in registry_before.items():
            # The keys that differ, each whole, in place of the whole tree.
            self.assertEqual(([key for key in registry_after[tree] if key not in keys],
                              [key for key in keys if key not in registry_after[tree]]), ([], []),
                             f"{tree}: the keys added and those removed or changed")
        self.assertEqual(files_after - set(left), files_before)

    def assertInstalled(self, hive, folder, desktop, start_menu, bas_default=PROGID):
        """What an install sets up, in the registry and as files, read back; .bas files open with
        bas_default, which the install took when it is the launcher's."""
        launcher = f"{folder}\\{PROGRAM}"
        uninstall = f'"{folder}\\Uninstall.exe" /' + ("AllUsers" if hive == "HKLM" else "CurrentUser")
        entry = registry_values(rf"{hive}\{UNINSTALL}")
        self.assertEqual({name: data for name, (_, data) in entry.items()}, {
            "DisplayName": PRODUCT,
            "DisplayVersion": VERSION,
            "Publisher": PUBLISHER,
            "DisplayIcon": f"{launcher},0",
            "InstallLocation": folder,
            "UninstallString": uninstall,
            "QuietUninstallString": f"{uninstall} /S",
            "EstimatedSize": entry["EstimatedSize"][1],
            "NoModify": "0x1",
            "NoRepair": "0x1",
            **({"TolvaneLauncherTookDefault": "0x1"} if bas_default == PROGID else {}),
            "TolvaneLauncherMade": entry["TolvaneLauncherMade"][1],
        })
        self.assertGreater(int(entry["EstimatedSize"][1], 16), 300)
        classes = rf"{hive}\{CLASSES}"
        self.assertEqual(registry_values(rf"{classes}\{PROGID}\shell\open\command"),
                         {"(Default)": ("REG_SZ", f'"{launcher}" "%1"')})
        self.assertEqual(registry_values(rf"{classes}\{PROGID}\DefaultIcon"),
                         {"(Default)": ("REG_SZ", f"{launcher},0")})
        self.assertEqual(registry_values(rf"{classes}\.bas")["(Default)"], ("REG_SZ", bas_default))
        self.assertIn(PROGID, registry_values(rf"{classes}\.bas\OpenWithProgids"))
        self.assertIn(".bas", registry_values(rf"{classes}\Applications\{PROGRAM}\SupportedTypes"))
        self.assertEqual({path.name for path in unix_path(folder).iterdir()} - {"Tolvane.exe"},
                         INSTALLED)
        self.assertEqual(unix_path(launcher).read_bytes(), (BUILD / PROGRAM).read_bytes())
        send_to = unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\SendTo\{PRODUCT}.lnk")
        for link in (desktop, start_menu, send_to):
            self.assertEqual(shortcut(link), (launcher, launcher, 0), link)

    def assertInstalledForMe(self, folder=FOR_ME, **options):
        """What a per-user install sets up, with the user's own desktop and Start menu."""
        self.assertInstalled(
            "HKCU", folder, pathlib.Path(session_state()["home"], f"{PRODUCT}.lnk"),
            unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"
                      rf"\{PRODUCT}.lnk"), **options)

    def test_per_user_install_needs_no_rights_and_uninstalls_without_a_trace(self):
        for switches, folder in (((), FOR_ME),
                                 # Wine would quote a folder with a space, which /D= takes
                                 # unquoted only.
                                 ((r"/D=C:\Tools\Tolvane",), r"C:\Tools\Tolvane")):
            with self.subTest(folder=folder):
                before = (registry(), files())
                self.install(SETUP, *switches)
                self.assertInstalledForMe(folder)
                self.uninstall("HKCU")
                self.assertUnchanged(before)

    def test_a_per_user_default_for_bas_files_is_kept_through_install_and_uninstall(self):
        # Windows merges it into HKCR; Wine does not, so the installer must read it where it is.
        classes = rf"HKCU\{CLASSES}\.bas"
        self.assertEqual(wine("reg", "add", classes, "/ve", "/d", "Other.Program", "/f").returncode, 0)
        self.addCleanup(wine, "reg", "delete", classes, "/f")
        before = (registry(), files())
        self.install(SETUP)
        self.assertInstalledForMe(bas_default="Other.Program")
        self.uninstall("HKCU")
        self.assertEqual(registry_values(classes)["(Default)"], ("REG_SZ", "Other.Program"))
        self.assertUnchanged(before)

    def test_installing_again_into_another_folder_leaves_one_installation(self):
        before = (registry(), files())
        first = unix_path(FOR_ME)
        programs_there = first.parent.exists()
        self.install(SETUP)
        self.assertTrue((first / PROGRAM).exists())
        folder = r"C:\Elsewhere\TL"
        self.install(SETUP, f"/D={folder}")
        # The first installation is gone, with its folder, and the one above it when it made that.
        self.assertFalse(first.exists())
        self.assertEqual(first.parent.exists(), programs_there)
        self.assertInstalledForMe(folder)
        self.uninstall("HKCU")
        # C:\Elsewhere, which the second install made, goes too.
        self.assertUnchanged(before)

    def test_two_setups_at_once_one_runs_and_the_other_says_so(self):
        before = (registry(), files())
        setups = [subprocess.Popen(["wine", str(SETUP), "/S"], env=environment(),
                                   stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL) for _ in range(2)]
        statuses = sorted(setup.wait(timeout=120) for setup in setups)
        self.assertEqual(statuses, [0, 2])
        # What the one install made is recorded whole, so that its uninstall takes it all away.
        self.uninstall("HKCU")
        self.assertUnchanged(before)

    def test_for_all_users_a_bas_file_opens_through_the_shell_and_the_interpreter_stays(self):
        before = (registry(), files())
        self.install(SETUP, "/AllUsers")
        folder = rf"C:\Program Files\{PRODUCT}"
        self.assertInstalled(
            "HKLM", folder, unix_path(rf"C:\users\Public\Desktop\{PRODUCT}.lnk"),
            unix_path(rf"C:\ProgramData\Microsoft\Windows\Start Menu\Programs\{PRODUCT}.lnk"))
        assertOpensThroughTheShell(self, folder)
        self.uninstall("HKLM")
        # All but the interpreter, which the installer did not install, and its folder.
        installed = f"drive_c/Program Files/{PRODUCT}"
        self.assertUnchanged(before, left={installed, f"{installed}/Tolvane.exe"})

    def test_a_newer_version_over_an_older_one_leaves_one_entry_and_one_set_of_shortcuts(self):
        before = (registry(), files())
        with tempfile.TemporaryDirectory() as folder:
            older = pathlib.Path(folder, "TolvaneLauncher-0.9.0-setup.exe")
            subprocess.run(["makensis", "-V1", "-DVERSION=0.9.0", f"-DOUTFILE={older}",
                            f"-DSETUP={BUILD / 'setup.nsh'}",
                            str(SOURCE / "installer" / "TolvaneLauncher.nsi")], check=True)
            self.install(older)
            self.assertEqual(registry_values(rf"HKCU\{UNINSTALL}")["DisplayVersion"][1], "0.9.0")
            self.install(SETUP)
        entries = wine("reg", "query", rf"HKCU\{UNINSTALL.rsplit(chr(92), 1)[0]}")
        self.assertEqual(entries.stdout.decode().count("Uninstall\\"), 1, entries.stdout)
        self.assertEqual(registry_values(rf"HKCU\{UNINSTALL}")["DisplayVersion"][1], VERSION)
        home = pathlib.Path(session_state()["home"])
        start_menu = unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs")
        self.assertEqual([link.name for link in home.glob("*.lnk")], [f"{PRODUCT}.lnk"])
        self.assertEqual([link.name for link in start_menu.glob("*.lnk")], [f"{PRODUCT}.lnk"])
        self.uninstall("HKCU")
        self.assertUnchanged(before)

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
        deadline = time.monotonic() + 60
        # A page can show its buttons before its texts.
        while title not in (shown := self.inspect("keep", caption=caption))["texts"]:
            self.assertLess(time.monotonic(), deadline, f"the page {title!r} did not appear")
            time.sleep(0.5)
        if picture:
            with tempfile.TemporaryDirectory() as folder:
                bmp = pathlib.Path(folder, "page.bmp")
                self.inspect(windows_path(bmp), "keep", caption=caption)
                png_from_bmp(bmp, BUILD / picture)
        self.inspect(*actions, caption=caption)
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
        classes = rf"HKCU\{CLASSES}\.bas"
        self.assertEqual(wine("reg", "add", classes, "/ve", "/d", "Other.Program", "/f").returncode, 0)
        self.addCleanup(wine, "reg", "delete", classes, "/f")
        before = (registry(), files())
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

        # The uninstaller runs a copy of itself, Un.exe, which a failed test must end too.
        self.addCleanup(wine, "taskkill", "/f", "/im", "Un.exe")
        # Not through wine(), whose pipes Un.exe would hold open.
        started = subprocess.run(["wine", str(unix_path(FOR_ME) / "Uninstall.exe"), "/CurrentUser"],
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
        self.wait_until_uninstalled("HKCU", unix_path(FOR_ME) / "Uninstall.exe")
        self.assertEqual(registry_values(classes)["(Default)"], ("REG_SZ", "Other.Program"))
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
        before = (registry(), files())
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
        before = (registry(), files())
        first = unix_path(FOR_ME)
        programs_there = first.parent.exists()
        self.install(SETUP)
        self.addCleanup(shutil.rmtree, first, True)
        # An uninstaller of the earlier installation that takes 8 s: the stand-in, made to wait.
        shutil.copy(STANDIN, first / "Uninstall.exe")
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
        before = (registry(), files())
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
