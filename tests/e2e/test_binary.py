"""The built TolvaneLauncher.exe is a 32-bit console program that needs only Windows' own DLLs."""

import struct
import subprocess
import unittest

from wine_session import BUILD

WINDOWS_OWN = {"kernel32.dll", "user32.dll", "msvcrt.dll"}


class BinaryTest(unittest.TestCase):
    def test_pe32_console_program_for_intel_386(self):
        image = (BUILD / "TolvaneLauncher.exe").read_bytes()
        header = struct.unpack_from("<I", image, 0x3C)[0]
        self.assertEqual(image[header:header + 4], b"PE\0\0")
        machine = struct.unpack_from("<H", image, header + 4)[0]
        optional = header + 24
        magic, = struct.unpack_from("<H", image, optional)
        subsystem, = struct.unpack_from("<H", image, optional + 68)
        self.assertEqual((machine, magic, subsystem), (0x14C, 0x10B, 3))

    def test_imports_only_windows_own_dlls(self):
        dump = subprocess.run(["i686-w64-mingw32-objdump", "-p", str(BUILD / "TolvaneLauncher.exe")],
                              capture_output=True, text=True, check=True).stdout
        dlls = {line.split(":", 1)[1].strip().lower() for line in dump.splitlines()
                if line.strip().startswith("DLL Name:")}
        self.assertTrue(dlls, "no imports found")
        self.assertLessEqual(dlls, WINDOWS_OWN)


if __name__ == "__main__":
    unittest.main()
