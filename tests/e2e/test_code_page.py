"""Paths in the system's ANSI code page. In the double-byte code page 932 a byte equal to a backslash
can be the second half of a character, and is then no folder delimiter; in 1252 it always is one."""

import unittest

from wine_session import CODE_PAGE, CODEC, Layout, windows_path

SESSIONS = ("1252", "932", "win64")

HYO = "\u8868"  # its second byte in code page 932 is a backslash: 0x95 0x5C


class CodePageTest(unittest.TestCase):
    def run_on(self, layout, parameter):
        """Drops parameter, a text in the session's code page, through an exact command line."""
        return layout.run(raw=f"TolvaneLauncher.exe {parameter}".encode(CODEC))

    def test_the_folder_ends_at_the_last_backslash_that_is_a_character_of_its_own(self):
        # The same bytes name another file in each code page; decoded, the cut is plain to see. In 932
        # 0x95 0x5C is one character, and 0x83 0x95 is one whose second byte could begin another.
        for name in (b"\x95\\demo.bas", b"\x95\\\x95\\demo.bas", b"\x83\x95\\demo.bas"):
            with self.subTest(name=name):
                layout = Layout(self)
                relative = name.decode(CODEC)
                program = layout.work.joinpath(*relative.split("\\"))
                program.parent.mkdir(parents=True, exist_ok=True)
                program.write_bytes(Layout.PROGRAM.encode())
                parameter = windows_path(program)
                folder = windows_path(program.parent)
                result = self.run_on(layout, parameter)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, layout.header(parameter, folder) +
                                 layout.report(parameter, folder, Layout.PROGRAM))

    @unittest.skipUnless(CODE_PAGE == 932, "a double-byte code page")
    def test_a_name_and_a_folder_ending_in_a_trail_byte_equal_to_a_backslash(self):
        layout = Layout(self)
        folder = layout.folder(f"work/{HYO}")
        program = folder / f"\u4e00\u89a7{HYO}"
        program.write_bytes(Layout.PROGRAM.encode())
        parameter = windows_path(program)
        self.assertEqual(parameter.encode(CODEC)[-2:], b"\x95\\")
        result = self.run_on(layout, parameter)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertEqual(result.stdout, layout.header(parameter, windows_path(folder)) +
                         layout.report(parameter, windows_path(folder), Layout.PROGRAM))


if __name__ == "__main__":
    unittest.main()
