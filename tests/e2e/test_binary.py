"""The built TolvaneLauncher.exe, read back from the file: a 32-bit console program with no time
stamp, importing only KERNEL32 and the C runtime, carrying the project's icon, version information and
manifest."""

import struct
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

from wine_session import BUILD, SOURCE, VERSION, imported_dlls

EXE = BUILD / "TolvaneLauncher.exe"
# USER32 is not among them: the launcher binds it only when it shows a box.
WINDOWS_OWN = {"kernel32.dll", "msvcrt.dll"}
SUPPORTED_OS = {
    "{35138b9a-5d96-4fbd-8e2d-a2440225f93a}": "Windows 7",
    "{4a2f28e3-53b9-4441-ba9c-d69d4a4a6e38}": "Windows 8",
    "{1f676c76-80e1-4239-95bb-83d0f6d0da78}": "Windows 8.1",
    "{8e0f7a12-bfb3-4fe8-b9a5-48fd50a15a9a}": "Windows 10 and 11",
}


# The manifest that the message boxes are shown with, as platform/resource_ids.h numbers it.
BOX_MANIFEST = 100
COMMON_CONTROLS_6 = {
    "type": "win32", "name": "Microsoft.Windows.Common-Controls", "version": "6.0.0.0",
    "processorArchitecture": "*", "publicKeyToken": "6595b64144ccf1df", "language": "*"}


def dependencies(manifest):
    """The identities of the assemblies a manifest depends on."""
    return [identity.attrib for identity in manifest.findall(
        "{urn:schemas-microsoft-com:asm.v1}dependency/{urn:schemas-microsoft-com:asm.v1}"
        "dependentAssembly/{urn:schemas-microsoft-com:asm.v1}assemblyIdentity")]


def resource(program, kind, name=1):
    """The raw bytes of one resource of a built file."""
    return subprocess.run(["wrestool", "--extract", "--raw", f"--type={kind}", f"--name={name}",
                           str(program)], capture_output=True, check=True).stdout


def aligned(at):
    return (at + 3) & ~3


def version_nodes(block, at=0, end=None, depth=0):
    """The nodes of a VS_VERSIONINFO tree, as (depth, key, value bytes): the fixed file information
    at depth 0, the strings at depth 3."""
    end = len(block) if end is None else end
    while at + 6 <= end:
        length, value_length, is_text = struct.unpack_from("<HHH", block, at)
        key_end = at + 6
        while block[key_end:key_end + 2] != b"\0\0":
            key_end += 2
        value_at = aligned(key_end + 2)
        value_end = value_at + (2 * value_length if is_text else value_length)
        yield depth, block[at + 6:key_end].decode("utf-16-le"), block[value_at:value_end]
        yield from version_nodes(block, aligned(value_end), at + length, depth + 1)
        at = aligned(at + length)


def version_information(block):
    """The version resource's strings, and its fixed part's file and product versions as texts."""
    nodes = list(version_nodes(block))
    strings = {key: value.decode("utf-16-le").rstrip("\0") for depth, key, value in nodes
               if depth == 3}
    signature, _, *numbers = struct.unpack_from("<6I", nodes[0][2])
    assert signature == 0xFEEF04BD, "no fixed file information"
    file_ms, file_ls, product_ms, product_ls = numbers
    versions = {name: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
                for name, ms, ls in (("file", file_ms, file_ls), ("product", product_ms, product_ls))}
    return strings, versions


def icon_images(ico):
    """The images of an .ico file, by their width."""
    _, _, count = struct.unpack_from("<HHH", ico, 0)
    images = {}
    for index in range(count):
        width, _, _, _, _, _, size, offset = struct.unpack_from("<BBBBHHII", ico, 6 + 16 * index)
        images[width or 256] = ico[offset:offset + size]
    return images


def group_icon_images(program, name):
    """The images of one of a built file's icons, by their width."""
    group = resource(program, 14, name)
    _, _, count = struct.unpack_from("<HHH", group, 0)
    images = {}
    for index in range(count):
        width, *_, image = struct.unpack_from("<BBBBHHIH", group, 6 + 14 * index)
        images[width or 256] = resource(program, 3, image)
    return images


class BinaryTest(unittest.TestCase):
    def test_pe32_console_program_for_intel_386_without_a_time_stamp(self):
        image = EXE.read_bytes()
        header = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[header:header + 4], b"PE\0\0")
        machine, _, time_stamp = struct.unpack_from("<HHI", image, header + 4)
        optional = header + 24
        magic, = struct.unpack_from("<H", image, optional)
        subsystem, = struct.unpack_from("<H", image, optional + 68)
        self.assertEqual((machine, magic, subsystem), (0x14C, 0x10B, 3))
        self.assertEqual(time_stamp, 0)

    def test_imports_only_windows_own_dlls(self):
        dlls = {name.lower() for name in imported_dlls(EXE)}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, WINDOWS_OWN)

    def test_version_information_comes_from_the_project_version(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        strings, versions = version_information(resource(EXE, 16))
        self.assertEqual(versions, {"file": VERSION + ".0", "product": VERSION + ".0"})
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["OriginalFilename"], "TolvaneLauncher.exe")
        self.assertEqual(strings["ProductName"], "Win32 Tolvane")
        self.assertIn("BASIC program file", strings["FileDescription"])

    def test_manifests_run_as_invoker_on_windows_7_to_11_long_path_and_dpi_aware_with_styled_boxes(self):
        manifest = ElementTree.fromstring(resource(EXE, 24))
        namespaces = {
            "v3": "urn:schemas-microsoft-com:asm.v3",
            "compatibility": "urn:schemas-microsoft-com:compatibility.v1",
            "settings": "http://schemas.microsoft.com/SMI/2016/WindowsSettings",
            "settings2005": "http://schemas.microsoft.com/SMI/2005/WindowsSettings",
        }
        level = manifest.find(".//v3:requestedExecutionLevel", namespaces)
        self.assertEqual(level.get("level"), "asInvoker")
        supported = {os.get("Id") for os in manifest.findall(".//compatibility:supportedOS",
                                                             namespaces)}
        self.assertEqual(supported, set(SUPPORTED_OS))
        self.assertEqual(manifest.find(".//settings:longPathAware", namespaces).text, "true")
        # Sharp boxes at any display scaling.
        self.assertEqual(manifest.find(".//settings2005:dpiAware", namespaces).text, "true/pm")
        self.assertEqual(manifest.find(".//settings:dpiAwareness", namespaces).text,
                         "PerMonitorV2, PerMonitor")
        # The common controls are the boxes' alone: for the whole process they would slow every drop.
        self.assertEqual(dependencies(manifest), [])
        self.assertEqual(dependencies(ElementTree.fromstring(resource(EXE, 24, BOX_MANIFEST))),
                         [COMMON_CONTROLS_6])

    def test_icon_is_the_projects_own_in_five_sizes(self):
        committed = icon_images((SOURCE / "launcher/resources/TolvaneLauncher.ico").read_bytes())
        self.assertEqual(sorted(committed), [16, 24, 32, 48, 256])
        built = group_icon_images(EXE, 1)
        self.assertEqual(built, committed)


if __name__ == "__main__":
    unittest.main()
