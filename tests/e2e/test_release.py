"""The release: the same sources give the same bytes of every release file, TolvaneLauncher.exe, the
zip, the installer, the Windows Installer package and SHA256SUMS, in any clean build folder; the zip
and the package, named with the version, hold the launcher with the README for users and the licence,
text files as every Windows editor reads them. (The installer's tests read them back as installed.)"""

import json
import os
import pathlib
import re
import shutil
import subprocess
import tempfile
import time
import unittest
import zipfile
from hashlib import sha256

import pefile

from wine_session import BUILD, SOURCE, VERSION

SESSIONS = ()
PROCESSORS = 2  # it builds the project

# What every release file holds: the launcher, and the files for its users, as the build made them.
SHIPPED = ["TolvaneLauncher.exe", "README.txt", "LICENSE.txt"]
RELEASE = ("TolvaneLauncher.exe", f"TolvaneLauncher-{VERSION}-win32.zip",
           f"TolvaneLauncher-{VERSION}-setup.exe", f"TolvaneLauncher-{VERSION}-win32.msi", "SHA256SUMS")


def english_string_table(program):
    """The sentences of a program's English string table, by their numbers: 16 to a block, each a
    count of UTF-16 units and the units."""
    image = pefile.PE(str(program))
    sentences = {}
    for kind in image.DIRECTORY_ENTRY_RESOURCE.entries:
        if kind.id != 6:  # RT_STRING
            continue
        for block in kind.directory.entries:
            for language in block.directory.entries:
                if language.id != 0x409:
                    continue
                data = image.get_data(language.data.struct.OffsetToData, language.data.struct.Size)
                at = 0
                for index in range(16):
                    length = int.from_bytes(data[at:at + 2], "little")
                    text = data[at + 2:at + 2 + 2 * length].decode("utf-16-le")
                    at += 2 + 2 * length
                    if text:
                        sentences[(block.id - 1) * 16 + index] = text
    return sentences


def launchers_words():
    """The launcher's messages as its English string table holds them, with their named inserts
    ({file}, {folder} or {program} the subject, {interpreter} the interpreter's name, {code page},
    {error} the error's description, {status}); the sentences of a crash, one for each exception,
    as one, with {exception} for the exception's name."""
    numbers = dict(re.findall(r"^  (\w+) = (\d+),$",
                              (BUILD / "words" / "word_ids.h").read_text(), re.M))
    names = {int(number): name for name, number in numbers.items()}
    messages = set()
    for number, text in english_string_table(BUILD / "TolvaneLauncher.exe").items():
        if names[number].startswith("Crashed"):
            text = re.sub(r"(\{status\}), .+(, while it ran the program)$", r"\1, {exception}\2", text)
        if re.match(r"Cannot |\{program\}", text):
            messages.add(text)
    return messages


def readmes_messages(readme):
    """The messages that README.txt explains: the lines, joined, of each paragraph of its Messages
    section that an indented explanation follows."""
    section = readme.split("\r\nMessages\r\n", 1)[1].split("\r\nThe launcher's exit status", 1)[0]
    messages = []
    for paragraph in section.split("\r\n\r\n"):
        lines = paragraph.strip("\r\n").split("\r\n")
        quoted = [line for line in lines if not line.startswith(" ")]
        if len(quoted) < len(lines):
            messages.append(" ".join(quoted))
    return messages


# Zones far from UTC and from each other, one of them by half an hour.
ZONES = ("Pacific/Kiritimati", "America/St_Johns")


def clean_build(zone):
    """Builds the release in a new folder, in the time zone zone; returns the bytes of its files."""
    # An unknown zone is UTC to the C library: the build would not be in the zone named.
    if not pathlib.Path("/usr/share/zoneinfo", zone).is_file():
        raise RuntimeError(f"no time zone {zone}: the tzdata package is missing")
    folder = tempfile.mkdtemp(prefix="launcher-build-")
    variables = {**os.environ, "TZ": zone}
    try:
        subprocess.run(["cmake", "-S", str(SOURCE), "-B", folder, "-G", "Ninja",
                        f"-DCMAKE_TOOLCHAIN_FILE={SOURCE / 'cmake/mingw-i686.cmake'}",
                        "-DCMAKE_BUILD_TYPE=Release"], env=variables, capture_output=True,
                       check=True)
        subprocess.run(["cmake", "--build", folder, "--target", "release"], env=variables,
                       capture_output=True, check=True)
        return tuple(pathlib.Path(folder, name).read_bytes() for name in RELEASE)
    finally:
        shutil.rmtree(folder, ignore_errors=True)


class ReleaseTest(unittest.TestCase):
    def test_two_clean_builds_in_two_time_zones_give_the_same_bytes_as_this_one(self):
        # One after the other, so that the files packed are made at different times.
        first, second = (clean_build(zone) for zone in ZONES)
        this = tuple((BUILD / name).read_bytes() for name in RELEASE)
        for name, one, other, built in zip(RELEASE, first, second, this):
            # Digests, since a difference between two files of this size takes long to print.
            with self.subTest(file=name):
                self.assertEqual(sha256(one).hexdigest(), sha256(other).hexdigest())
                self.assertEqual(sha256(one).hexdigest(), sha256(built).hexdigest())

    def test_the_zip_holds_the_launcher_the_readme_and_the_licence(self):
        self.assertRegex(VERSION, r"^\d+\.\d+\.\d+$")
        with zipfile.ZipFile(BUILD / f"TolvaneLauncher-{VERSION}-win32.zip") as archive:
            self.assertEqual(archive.namelist(), SHIPPED)
            for name in SHIPPED:
                self.assertEqual(archive.read(name), (BUILD / name).read_bytes(), name)
            # The release's time, the last commit's, to the even second that a zip can hold.
            released = time.gmtime(int(os.environ["LAUNCHER_EPOCH"]) // 2 * 2)[:6]
            self.assertEqual({entry.date_time for entry in archive.infolist()}, {released})

    def test_the_package_holds_the_launcher_the_readme_and_the_licence(self):
        with tempfile.TemporaryDirectory() as folder:
            subprocess.run(["msiextract", "-C", folder,
                            str(BUILD / f"TolvaneLauncher-{VERSION}-win32.msi")], capture_output=True,
                           check=True)
            packed = {path.name: path.read_bytes() for path in pathlib.Path(folder).rglob("*")
                      if path.is_file()}
        self.assertEqual(sorted(packed), sorted(SHIPPED))
        for name in SHIPPED:
            self.assertEqual(packed[name], (BUILD / name).read_bytes(), name)

    def test_the_readme_and_the_licence_are_plain_text_with_windows_line_ends(self):
        readme = (BUILD / "README.txt").read_bytes()
        self.assertTrue(readme.startswith(f"Tolvane Launcher {VERSION}\r\n".encode()), readme[:40])
        self.assertIn(b"TOLVANE_LAUNCHER_TRACE", readme)
        self.assertEqual((BUILD / "LICENSE.txt").read_bytes().replace(b"\r\n", b"\n"),
                         (SOURCE / "LICENSE").read_bytes())
        for name in SHIPPED[1:]:
            text = (BUILD / name).read_bytes()
            self.assertEqual(text.count(b"\n"), text.count(b"\r\n"), name)
            self.assertTrue(text.endswith(b"\r\n"), name)
            text.decode("ascii")  # a character outside ASCII would show by the editor's code page

    def test_the_readme_explains_each_of_the_launchers_messages_in_its_words(self):
        # A message explained in README.txt names the file FILE or the folder FOLDER, the interpreter
        # by its name, the reason REASON, and an example code page; or it ends in "..." for all that
        # begin so.
        interpreter = json.loads((BUILD / "installer-names.json").read_text())["interpreter"]
        words = launchers_words()
        self.assertGreater(len(words), 5, words)
        messages = readmes_messages((BUILD / "README.txt").read_bytes().decode("ascii"))
        pattern = {"{subject}": ".+", "{code page}": r"\d+", "{status}": "0x[0-9A-F]{8}",
                   "{error}": ".+", "{exception}": ".+"}

        def explains(message, text):
            text = re.sub(r"\{(?:file|folder|program)\}", "{subject}",
                          text.replace("{interpreter}", interpreter))
            general = re.sub(rf"^{re.escape(interpreter)}\b|\bFILE\b|\bFOLDER\b", "{subject}",
                             message)
            general = re.sub(r"code page \d+", "code page {code page}", general)
            general = general.replace("REASON", "{error}")
            if general.endswith("..."):
                return text.startswith(general[:-3])
            example = "".join(pattern.get(part, re.escape(part))
                              for part in re.split(r"(\{[a-z ]+\})", text))
            return general == text or re.fullmatch(example, message) is not None

        for message in messages:
            self.assertTrue(any(explains(message, text) for text in words),
                            f"README.txt explains a message that the launcher has not: {message}")
        for text in words:
            self.assertTrue(any(explains(message, text) for message in messages),
                            f"README.txt does not explain the launcher's message {text}")

    def test_the_readme_gives_trace_lines_to_paste_for_each_installation(self):
        # The launcher by its full path where the setup and the package install it, in quotes, on a
        # program in quotes, with standard error kept in a file to send.
        names = json.loads((BUILD / "installer-names.json").read_text())
        readme = (BUILD / "README.txt").read_bytes().decode("ascii")
        folder = re.escape(f"\\{names['product']}\\{names['program']}")
        keep = re.escape(r' 2> "%USERPROFILE%\Desktop\tolvane-trace.txt"')
        lines = readme.split("\r\n")
        for installed in (r"%LOCALAPPDATA%\Programs", "%ProgramFiles(x86)%", "%ProgramFiles%"):
            with self.subTest(installed):
                pattern = rf'    "{re.escape(installed)}{folder}" "[^"]+\.bas"{keep}'
                self.assertTrue(any(re.fullmatch(pattern, line) for line in lines), pattern)
        for line in ("    set TOLVANE_LAUNCHER_TRACE=1", "    set TOLVANE_LAUNCHER_TRACE=",
                     "    $env:TOLVANE_LAUNCHER_TRACE = 1",
                     "    Remove-Item env:TOLVANE_LAUNCHER_TRACE"):
            self.assertIn(line, lines)
        powershell = rf'    & "\$env:LOCALAPPDATA\\Programs{folder}" "[^"]+\.bas" 2> ' \
                     rf'"\$env:USERPROFILE\\Desktop\\tolvane-trace\.txt"'
        self.assertTrue(any(re.fullmatch(powershell, line) for line in lines), powershell)

    def test_sha256sums_lists_the_release_files_as_sha256sum_checks_them(self):
        listed = (BUILD / "SHA256SUMS").read_text().splitlines()
        self.assertEqual(sorted(line.split("  ", 1)[1] for line in listed), sorted([
            f"TolvaneLauncher-{VERSION}-setup.exe", f"TolvaneLauncher-{VERSION}-win32.msi",
            f"TolvaneLauncher-{VERSION}-win32.zip"]))
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=BUILD, capture_output=True,
                                 text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main()
