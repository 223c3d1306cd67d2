"""The installer, TolvaneLauncher-VERSION-setup.exe, in a prefix and home folder of its own: silent
installs per user and for all users, what they set up in the registry, on the desktop and in the
Start menu, a .bas file opened through the shell, an upgrade over an older version, uninstalls that
leave the registry and the files as they were, and a picture of the folder page."""

import pathlib
import subprocess
import tempfile
import time
import unittest
import xml.etree.ElementTree as ElementTree

import pylnk

from test_binary import (COMMON_CONTROLS_6, dependencies, group_icon_images, icon_images, resource,
                         version_information)
from test_windows import png_from_bmp
from wine_session import BUILD, SOURCE, VERSION, Layout, environment, session_state, windows_path

SETUP = BUILD / f"TolvaneLauncher-{VERSION}-setup.exe"
PRODUCT = "Tolvane Launcher"
PROGRAM = "TolvaneLauncher.exe"
PROGID = "TolvaneLauncher.bas"
UNINSTALL = r"Software\Microsoft\Windows\CurrentVersion\Uninstall\TolvaneLauncher"
CLASSES = r"Software\Classes"
PUBLISHER = "the Win32 Tolvane developers"
INSTALLED = {"LICENSE.txt", "README.md", PROGRAM, "Uninstall.exe"}
SCREENSHOT = BUILD / "installer-folder-page.png"
PROFILE = r"C:\users\root"  # the user's profile in the tests' prefix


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
    keeps there what its windows did, which changes when any program shows one."""
    exported = {}
    for tree in (r"HKCU\Software", r"HKLM\Software"):
        with tempfile.TemporaryDirectory() as folder:
            target = pathlib.Path(folder, "tree.reg")
            wine("reg", "export", tree, windows_path(target), "/y")
            keys = target.read_bytes().decode("utf-16").split("\r\n\r\n")
        exported[tree] = [key for key in keys if not key.startswith(f"[{tree_name(tree)}\\Wine")]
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


def tree_name(tree):
    """The full name that an export gives a tree, such as HKEY_CURRENT_USER\\Software."""
    hive, rest = tree.split("\\", 1)
    return {"HKCU": "HKEY_CURRENT_USER", "HKLM": "HKEY_LOCAL_MACHINE"}[hive] + "\\" + rest


class InstallerFileTest(unittest.TestCase):
    def test_the_installer_carries_the_launchers_icon_version_and_current_look(self):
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
        deadline = time.monotonic() + 60
        while registry_values(rf"{hive}\{UNINSTALL}") is not None or unix_path(program).exists():
            self.assertLess(time.monotonic(), deadline, "the uninstaller did not finish")
            time.sleep(0.2)
        time.sleep(1)

    def assertUnchanged(self, before, left=()):
        """The registry and the files are as before, but for the files left."""
        registry_before, files_before = before
        registry_after, files_after = registry(), files()
        for tree, keys in registry_before.items():
            self.assertEqual(registry_after[tree], keys, tree)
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

    def assertInstalledForMe(self, folder=rf"{PROFILE}\AppData\Local\Programs\{PRODUCT}", **options):
        """What a per-user install sets up, with the user's own desktop and Start menu."""
        self.assertInstalled(
            "HKCU", folder, pathlib.Path(session_state()["home"], f"{PRODUCT}.lnk"),
            unix_path(rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs"
                      rf"\{PRODUCT}.lnk"), **options)

    def test_per_user_install_needs_no_rights_and_uninstalls_without_a_trace(self):
        for switches, folder in (((), rf"{PROFILE}\AppData\Local\Programs\{PRODUCT}"),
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
        first = unix_path(rf"{PROFILE}\AppData\Local\Programs\{PRODUCT}")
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

    def inspect(self, *arguments):
        """What window_inspector.exe reads off the installer's window: each line's key and value."""
        # The Modern UI gives each page the subcaption " ", which the caption ends in.
        found = subprocess.run(["wine", str(BUILD / "window_inspector.exe"), f"{PRODUCT} Setup ",
                                *arguments], env=environment(), stdin=subprocess.DEVNULL,
                               capture_output=True, timeout=60)
        self.assertEqual(found.returncode, 0, f"the installer's window did not appear: {arguments}")
        return [line.split(": ", 1) for line in found.stdout.decode().splitlines()]

    def test_the_pages_as_a_user_goes_through_them(self):
        before = (registry(), files())
        setup = subprocess.Popen(["wine", str(SETUP)], env=environment(), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(setup.wait)
        self.addCleanup(setup.kill)
        with tempfile.TemporaryDirectory() as folder:
            picture = pathlib.Path(folder, "page.bmp")
            self.inspect()  # the licence, and "I Agree"
            time.sleep(1)
            page = self.inspect(windows_path(picture), "keep")
            self.assertIn(["button", "&Install 1"], page)
            width, height = png_from_bmp(picture, SCREENSHOT)
        self.assertGreater(width * height, 300 * 200, "the picture is no installer page")
        self.inspect()  # Install
        deadline = time.monotonic() + 60
        # The Finish button can show before the page's texts do.
        while (["button", "&Finish 1"] not in (page := self.inspect("keep")) or
               not (labels := [bytes.fromhex(value.split()[1]).decode()
                               for key, value in page if key == "label"])):
            self.assertLess(time.monotonic(), deadline, "the finish page did not appear")
            time.sleep(0.5)
        # With no Tolvane.exe in the folder or on PATH, the finish page says what to do.
        folder = rf"{PROFILE}\AppData\Local\Programs\{PRODUCT}"
        self.assertIn(f"Tolvane.exe, the interpreter, is neither in {folder} nor in a folder of PATH. "
                      f"Put Tolvane.exe in {folder}, or its folder on PATH, before you run a program."
                      "\r\n\r\nDrop a BASIC program onto the Tolvane Launcher icon on the desktop, or "
                      "open a .bas file with it.", labels)
        self.inspect()  # Finish
        self.assertEqual(setup.wait(timeout=60), 0)
        self.uninstall("HKCU")
        self.assertUnchanged(before)


if __name__ == "__main__":
    unittest.main()
