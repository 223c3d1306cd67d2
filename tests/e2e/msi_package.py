"""What the tests of the Windows Installer package share: msiexec run in the session's prefix, what
an install sets up read back, and the registry and the files compared with Windows Installer's own
bookkeeping left aside."""

import pathlib
import subprocess
import unittest
import uuid

from installers import (INTERPRETER, PRODUCT, PROFILE, PROGID, PROGRAM, PUBLISHER, USER_FILES,
                        assertFilesUnchanged, changed_keys, registry_values, saved_trees, shortcut,
                        snapshot, unix_path, wine)
from wine_session import BUILD, SOURCE, VERSION, session_state

MSI = BUILD / f"TolvaneLauncher-{VERSION}-win32.msi"
CLASSES = r"HKLM\Software\Classes"
OTHER_PROGRAM = "Other.Program"  # a ProgID of another program's, which .bas files may open with
UNINSTALL_KEYS = r"HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall"
FOLDER = rf"C:\Program Files\{PRODUCT}"
# Wine puts the shortcuts of a per-machine package in the user's own Desktop and Start menu.
START_MENU = rf"{PROFILE}\AppData\Roaming\Microsoft\Windows\Start Menu\Programs\{PRODUCT}.lnk"
# What Windows Installer keeps of its own: the cached package and icon, and its registry of
# products, components and upgrade codes.
BOOKKEEPING = ("drive_c/windows/Installer", r"\Software\Classes\Installer",
               r"\Microsoft\Windows\CurrentVersion\Installer")
# What of it stays after the last uninstall, as a module of these tests says.
LEFT_BY_WINDOWS_INSTALLER = {
    "drive_c/windows/Installer": "Windows Installer's folder for the packages it caches, made at the "
                                 "first install and kept, empty, after the last uninstall",
    rf"HKLM{BOOKKEEPING[1]}": "the keys of Windows Installer's records of products, features and "
                              "upgrade codes, kept empty after the last uninstall",
    rf"HKLM\Software{BOOKKEEPING[2]}": "the keys of its records of components and products by user, "
                                       "kept empty after the last uninstall",
}


def property_of(package, name):
    """A property from a package's Property table."""
    table = subprocess.run(["msiinfo", "export", str(package), "Property"], capture_output=True,
                           text=True, check=True).stdout
    return dict(line.split("\t", 1) for line in table.splitlines()[3:])[name]


def packed_guid(guid):
    """A GUID as Windows Installer names its registry keys: the first three groups' digits in
    reverse, then each pair of the last two groups' digits swapped."""
    groups = guid.strip("{}").split("-")
    rest = "".join(groups[3:])
    return "".join(group[::-1] for group in groups[:3]) + "".join(
        rest[i + 1] + rest[i] for i in range(0, len(rest), 2))


def desktop_shortcut():
    return pathlib.Path(session_state()["home"], f"{PRODUCT}.lnk")


def without_bookkeeping(taken):
    keys, found = taken
    return ({key: values for key, values in keys.items()
             if not any(part in key for part in BOOKKEEPING)},
            {path for path in found if not path.startswith(BOOKKEEPING[0])})


def entries():
    """The uninstall entries called Tolvane Launcher: their keys' names, with their values."""
    return {key.rsplit("\\", 1)[1]: values for key, values in saved_trees(UNINSTALL_KEYS).items()
            if values.get("DisplayName") == ("REG_SZ", PRODUCT)}


def older_package(folder, version):
    """The package of another version, from the same sources, built as CMake's msi target builds it."""
    upgrade_code = property_of(MSI, "UpgradeCode").strip("{}")
    package = pathlib.Path(folder, f"TolvaneLauncher-{version}-win32.msi")
    product_code = str(uuid.uuid5(uuid.UUID(upgrade_code), version)).upper()
    subprocess.run([str(SOURCE / "installer" / "build-msi"), str(package), version, upgrade_code,
                    product_code, str(BUILD / "names.wxi"), "0",
                    str(SOURCE / "installer" / "TolvaneLauncher.wxs"),
                    *(str(BUILD / name) for name in (PROGRAM, *USER_FILES)),
                    str(SOURCE / "launcher" / "resources" / "TolvaneLauncher.ico")], check=True)
    return package


class PackageTest(unittest.TestCase):
    """For the tests that install the package. A test that fails half-way leaves nothing installed
    for the next."""

    maxDiff = None  # a key left behind is shown whole

    def setUp(self):
        # An uninstall can delete an empty home folder, where the Desktop link points: a file keeps
        # it, until the last uninstall has run.
        keep = pathlib.Path(session_state()["home"], "keep")
        keep.touch()
        self.addCleanup(keep.unlink)
        # A test that fails half-way leaves nothing installed for the next one.
        self.addCleanup(wine, "msiexec", "/x", property_of(MSI, "ProductCode"), "/qn")

    def give_bas_files_another_program(self):
        """Makes .bas files open with another program for all users, as one installed before or after
        the package would; a cleanup takes it away again."""
        self.addCleanup(wine, "reg", "delete", rf"{CLASSES}\.bas", "/f")
        self.assertEqual(wine("reg", "add", rf"{CLASSES}\.bas", "/ve", "/d", OTHER_PROGRAM,
                              "/f").returncode, 0)

    def assertBasFilesOpenWithTheOtherProgram(self):
        self.assertEqual(registry_values(rf"{CLASSES}\.bas"),
                         {"(Default)": ("REG_SZ", OTHER_PROGRAM)})

    def msiexec(self, *arguments, expected=0):
        """Runs msiexec silently, as deployment tools do: it ends with the status expected and
        prints nothing, as no program of the package's runs."""
        done = wine("msiexec", *arguments, "/qn")
        # Wine hands exit statuses to the shell modulo 256.
        self.assertEqual(done.returncode, expected % 256, done.stderr)
        self.assertEqual(done.stdout, b"")

    def assertUnchanged(self, before, left=()):
        """The registry and the files are as before, Windows Installer's own bookkeeping aside, and
        but for the files left, which are there after."""
        registry_before, files_before = without_bookkeeping(before)
        registry_after, files_after = without_bookkeeping(snapshot())
        self.assertEqual(changed_keys(registry_before, registry_after), ({}, {}),
                         "the keys added or changed, and those removed or as they were")
        assertFilesUnchanged(self, files_before, files_after, left)

    def assertInstalled(self, folder=FOLDER, desktop=True, bas_default=PROGID):
        """What an install sets up, read back from the registry and the files."""
        launcher = f"{folder}\\{PROGRAM}"
        product_code = property_of(MSI, "ProductCode")
        entry = {name: data for name, (_, data) in entries()[product_code].items()}
        self.assertEqual((entry["DisplayVersion"], entry["Publisher"], entry["InstallLocation"]),
                         (VERSION, PUBLISHER, folder + "\\"))
        self.assertEqual((entry["NoModify"], entry["NoRepair"]), ("0x1", "0x1"))
        self.assertEqual(entry["UninstallString"], f"MsiExec.exe /X{product_code}")
        # Add/Remove Programs shows the icon that Windows Installer keeps for the product.
        product = registry_values(rf"{CLASSES}\Installer\Products\{packed_guid(product_code)}")
        icon = product["ProductIcon"][1]
        self.assertEqual(unix_path(icon).read_bytes(),
                         (SOURCE / "launcher/resources/TolvaneLauncher.ico").read_bytes())
        # The shortcuts show the same icon.
        shortcut_icon = (launcher, icon, 0)

        self.assertEqual(registry_values(rf"{CLASSES}\{PROGID}"),
                         {"(Default)": ("REG_SZ", "BASIC program")})
        self.assertEqual(registry_values(rf"{CLASSES}\{PROGID}\shell\open\command"),
                         {"(Default)": ("REG_SZ", f'"{launcher}" "%1"')})
        self.assertEqual(registry_values(rf"{CLASSES}\{PROGID}\DefaultIcon"),
                         {"(Default)": ("REG_SZ", f"{launcher},0")})
        self.assertEqual(registry_values(rf"{CLASSES}\.bas\OpenWithProgids"),
                         {PROGID: ("REG_SZ", "")})
        self.assertEqual(registry_values(rf"{CLASSES}\Applications\{PROGRAM}\SupportedTypes"),
                         {".bas": ("REG_SZ", "")})
        self.assertEqual(registry_values(rf"{CLASSES}\Applications\{PROGRAM}"),
                         {"FriendlyAppName": ("REG_SZ", PRODUCT)})
        self.assertEqual(registry_values(rf"{CLASSES}\.bas")["(Default)"], ("REG_SZ", bas_default))

        self.assertEqual({path.name for path in unix_path(folder).iterdir()} - {INTERPRETER},
                         {PROGRAM, *USER_FILES})
        for name in (PROGRAM, *USER_FILES):
            self.assertEqual(unix_path(rf"{folder}\{name}").read_bytes(), (BUILD / name).read_bytes())
        self.assertEqual(shortcut(unix_path(START_MENU)), shortcut_icon)
        if desktop:
            self.assertEqual(shortcut(desktop_shortcut()), shortcut_icon)
        else:
            self.assertFalse(desktop_shortcut().exists())
