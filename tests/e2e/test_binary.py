"""The built TolvaneLauncher.exe, read back from the file with pefile: a 32-bit console program with
no time stamp and the hardening a binary review checks, importing only KERNEL32 and the C runtime,
carrying the project's icon, version information and manifest."""

import re
import subprocess
import unittest
import xml.etree.ElementTree as ElementTree

import pefile

from wine_session import BUILD, SOURCE, VERSION, imported_dlls

SESSIONS = ()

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


def image(program):
    """The parsed PE file of a built program."""
    return pefile.PE(str(program))


def resource(program, kind, name=1):
    """The raw bytes of one resource of a built file."""
    pe = image(program)
    for entry_type in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry_type.id != kind:
            continue
        for entry in entry_type.directory.entries:
            if entry.id == name:
                data = entry.directory.entries[0].data.struct
                return pe.get_data(data.OffsetToData, data.Size)
    raise LookupError(f"no resource {kind}/{name} in {program}")


# The directory of an .ico file and of a group icon resource, and their entries: the group's name
# each image by its resource ID where the file gives its offset.
ICON_DIRECTORY = ("ICONDIR", ("H,Reserved", "H,Type", "H,Count"))
ICON_ENTRY = ("ICONDIRENTRY", ("B,Width", "B,Height", "B,ColorCount", "B,Reserved", "H,Planes",
                               "H,BitCount", "I,BytesInRes", "I,ImageOffset"))
GROUP_ICON_ENTRY = ("GRPICONDIRENTRY", ("B,Width", "B,Height", "B,ColorCount", "B,Reserved",
                                        "H,Planes", "H,BitCount", "I,BytesInRes", "H,Id"))


def icon_entries(data, entry_format):
    """The entries of an icon directory, read with pefile's structures."""
    directory = pefile.Structure(ICON_DIRECTORY)
    directory.__unpack__(data[:directory.sizeof()])
    entries, at = [], directory.sizeof()
    for _ in range(directory.Count):
        entry = pefile.Structure(entry_format)
        entry.__unpack__(data[at:at + entry.sizeof()])
        entries.append(entry)
        at += entry.sizeof()
    return entries


def icon_images(ico):
    """The images of an .ico file, by their width."""
    return {entry.Width or 256: ico[entry.ImageOffset:entry.ImageOffset + entry.BytesInRes]
            for entry in icon_entries(ico, ICON_ENTRY)}


def group_icon_images(program, name):
    """The images of one of a built file's icons, by their width."""
    group = resource(program, pefile.RESOURCE_TYPE["RT_GROUP_ICON"], name)
    return {entry.Width or 256: resource(program, pefile.RESOURCE_TYPE["RT_ICON"], entry.Id)
            for entry in icon_entries(group, GROUP_ICON_ENTRY)}


def version_information(program):
    """The version resource's strings, and its fixed part's file and product versions as texts."""
    pe = image(program)
    strings = {key.decode(): value.decode()
               for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
               for table in info.StringTable for key, value in table.entries.items()}
    fixed = pe.VS_FIXEDFILEINFO[0]
    versions = {name: f"{ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}"
                for name, ms, ls in (("file", fixed.FileVersionMS, fixed.FileVersionLS),
                                     ("product", fixed.ProductVersionMS, fixed.ProductVersionLS))}
    return strings, versions


def instructions_end(link_map):
    """Where the instructions of .text end, from the linker's map: the C++ exception tables follow
    them in the same section, and a disassembly would read those bytes as instructions too."""
    layout = link_map.read_text().split("\nLinker script and memory map\n", 1)[1]
    text = re.search(r"^\.text\s+0x([0-9a-f]+)\s+0x([0-9a-f]+)", layout, re.M)
    tables = re.search(r"^ \.gcc_except_table\s+0x([0-9a-f]+)\s", layout, re.M)
    if not (text and tables):
        raise AssertionError(f"{link_map} places no exception tables in .text")
    start, size = int(text.group(1), 16), int(text.group(2), 16)
    end = int(tables.group(1), 16)
    if not start < end < start + size:
        raise AssertionError(f"{link_map} places the exception tables outside .text")
    return end


def exception_list_uses(program):
    """The instructions of a 32-bit program that address fs:[0], the head of the thread's chain of SEH
    handlers: an image that registers a handler of its own writes there."""
    end = instructions_end(program.with_suffix(".map"))
    dump = subprocess.run(["i686-w64-mingw32-objdump", "-d", f"--stop-address={end:#x}",
                           str(program)], capture_output=True, text=True, check=True).stdout
    return [line for line in dump.splitlines() if re.search(r"%fs:(0x0\b|\()", line)]


class BinaryTest(unittest.TestCase):
    def test_pe32_console_program_for_intel_386_without_a_time_stamp(self):
        pe = image(EXE)
        self.assertEqual((pe.FILE_HEADER.Machine, pe.OPTIONAL_HEADER.Magic,
                          pe.OPTIONAL_HEADER.Subsystem),
                         (pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"], pefile.OPTIONAL_HEADER_MAGIC_PE,
                          pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]))
        self.assertEqual(pe.FILE_HEADER.TimeDateStamp, 0)

    def test_hardened_as_a_binary_review_of_a_32_bit_program_asks(self):
        pe = image(EXE)
        header = pe.OPTIONAL_HEADER
        # Loaded at a random address, which needs the relocations, and no data run as code.
        self.assertTrue(header.IMAGE_DLLCHARACTERISTICS_DYNAMIC_BASE)
        self.assertFalse(pe.FILE_HEADER.IMAGE_FILE_RELOCS_STRIPPED)
        relocations = header.DATA_DIRECTORY[pefile.DIRECTORY_ENTRY["IMAGE_DIRECTORY_ENTRY_BASERELOC"]]
        self.assertGreater(relocations.Size, 0)
        self.assertTrue(header.IMAGE_DLLCHARACTERISTICS_NX_COMPAT)
        self.assertTrue(header.IMAGE_DLLCHARACTERISTICS_TERMINAL_SERVER_AWARE)
        # No SEH handler of the image's own (the C++ runtime unwinds with DWARF tables), so none may
        # be called at all, which stands for SafeSEH's table of allowed ones.
        self.assertTrue(header.IMAGE_DLLCHARACTERISTICS_NO_SEH)
        self.assertEqual(exception_list_uses(EXE), [])
        for section in pe.sections:
            with self.subTest(section.Name.rstrip(b"\0").decode()):
                writable = section.IMAGE_SCN_MEM_WRITE
                self.assertFalse(writable and section.IMAGE_SCN_MEM_EXECUTE)
                self.assertFalse(writable and section.IMAGE_SCN_MEM_SHARED)

    def test_imports_only_windows_own_dlls(self):
        dlls = {name.lower() for name in imported_dlls(EXE)}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, WINDOWS_OWN)

    def test_version_information_comes_from_the_project_version(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        strings, versions = version_information(EXE)
        self.assertEqual(versions, {"file": VERSION + ".0", "product": VERSION + ".0"})
        self.assertEqual(strings["FileVersion"], VERSION)
        self.assertEqual(strings["ProductVersion"], VERSION)
        self.assertEqual(strings["OriginalFilename"], "TolvaneLauncher.exe")
        # The name that Open with and Task Manager show, as Add or remove programs and the shortcuts
        # do; the console's title is another.
        self.assertEqual((strings["ProductName"], strings["FileDescription"]),
                         ("Tolvane Launcher", "Tolvane Launcher"))

    def test_manifests_run_as_invoker_on_windows_7_to_11_long_path_and_dpi_aware_with_styled_boxes(self):
        manifest = ElementTree.fromstring(resource(EXE, pefile.RESOURCE_TYPE["RT_MANIFEST"]))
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
        self.assertEqual(dependencies(ElementTree.fromstring(
            resource(EXE, pefile.RESOURCE_TYPE["RT_MANIFEST"], BOX_MANIFEST))),
                         [COMMON_CONTROLS_6])

    def test_icon_is_the_projects_own_in_five_sizes(self):
        committed = icon_images((SOURCE / "launcher/resources/TolvaneLauncher.ico").read_bytes())
        self.assertEqual(sorted(committed), [16, 24, 32, 48, 256])
        built = group_icon_images(EXE, 1)
        self.assertEqual(built, committed)


if __name__ == "__main__":
    unittest.main()
