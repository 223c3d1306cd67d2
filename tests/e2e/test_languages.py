"""The launcher in its user's language under Wine: German, French and Spanish users on code page 1252,
a Japanese user on 932, a Chinese one on 936, and a Japanese user on a Western machine, whose file of
standard error cannot hold Japanese, who gets English words and Windows' own in English too. Each
failure is told in the user's words with its inserts and ends with the status it ends with in
English; the six lines and the usage notice stay as they are."""

import unittest

from wine_session import SOURCE, USAGE_LINES, Layout, windows_path

SESSIONS = ("1252",)

WORDS = SOURCE / "launcher" / "words"


def sentences(language):
    """The launcher's sentences in a language, by name, from the file of its words."""
    lines = (WORDS / f"{language}.txt").read_text(encoding="utf-8").splitlines()
    return dict(line.split(" = ", 1) for line in lines if " = " in line and not line.startswith("#"))


def filled(sentence, **inserts):
    for name, value in inserts.items():
        sentence = sentence.replace("{" + name.replace("_", " ") + "}", value)
    return sentence


def joined(*parts):
    """Sentences one after another: after a space, or directly after an ideographic full stop."""
    text = parts[0]
    for part in parts[1:]:
        text += part if text.endswith("\u3002") else " " + part
    return text


# Each user: Wine's locale variables, the language whose words they read, the code page of their
# files' bytes, and Windows' words under Wine for a full disk (error 112) in their language.
USERS = {
    "English (C)": ({"LANG": "C.UTF-8"}, "en", "cp1252", "Disk full. (error 112)"),
    "English of the United States": ({"LANG": "en_US.UTF-8"}, "en", "cp1252",
                                     "Disk full. (error 112)"),
    "German": ({"LANG": "de_DE.UTF-8"}, "de", "cp1252", "Datenträger voll. (Fehler 112)"),
    "French": ({"LANG": "fr_FR.UTF-8"}, "fr", "cp1252", "Disque plein. (erreur 112)"),
    "Spanish": ({"LANG": "es_ES.UTF-8"}, "es", "cp1252", "Disco lleno. (error 112)"),
    "Spanish of Mexico": ({"LANG": "es_MX.UTF-8"}, "es", "cp1252", "Disco lleno. (error 112)"),
    "Japanese": ({"LANG": "ja_JP.UTF-8"}, "ja", "cp932",
                 "ディスクがいっぱいです。 (エラー 112)"),
    "Chinese": ({"LANG": "zh_CN.UTF-8"}, "zh", "gbk", "磁盘满。 (错误 112)"),
    "Japanese on a Western machine": ({"LANG": "C.UTF-8", "LC_MESSAGES": "ja_JP.UTF-8"}, "en",
                                      "cp1252", "Disk full. (error 112)"),
}


class LanguagesTest(unittest.TestCase):
    def check(self, user, result, status, expected):
        """The run ended with status and standard error held the words expected, in the user's
        code page and with no character lost to a question mark."""
        codec = USERS[user][2]
        self.assertEqual(result.returncode, status, result.stderr)
        self.assertEqual(result.stderr.decode(codec), expected + "\r\n")
        self.assertNotIn(b"?", result.stderr)

    def test_each_failure_in_the_users_language_with_the_status_of_english(self):
        for user, (variables, language, codec, disk_full) in USERS.items():
            words = sentences(language)
            with self.subTest(user=user, failure="no interpreter"):
                layout = Layout(self, interpreter=False)
                demo, work = windows_path(layout.demo), windows_path(layout.work)
                result = layout.run(demo, **variables)
                folder = windows_path(layout.bin) + "\\"
                self.check(user, result, 2, filled(words["NotFound"], interpreter="Tolvane.exe",
                                                   folder=folder))
                # The six lines, as in English.
                self.assertEqual(result.stdout, layout.header(demo, work))

            with self.subTest(user=user, failure="a folder of the name, and one beside the program"):
                layout = Layout(self, interpreter=False)
                layout.folder("bin/Tolvane.exe")
                Layout.add_interpreter(layout.work)
                result = layout.run(windows_path(layout.demo), **variables)
                folder = windows_path(layout.bin) + "\\"
                self.check(user, result, 2, joined(
                    filled(words["NotFound"], interpreter="Tolvane.exe", folder=folder),
                    filled(words["PassedOver"], interpreter="Tolvane.exe",
                           passed_over=windows_path(layout.work / "Tolvane.exe")),
                    filled(words["NearMissFolder"], interpreter="Tolvane.exe",
                           near_miss=windows_path(layout.bin / "Tolvane.exe"))))

            with self.subTest(user=user, failure="not a program"):
                layout = Layout(self, interpreter=False)
                (layout.bin / "Tolvane.exe").write_text("10 PRINT 1\r\n")
                result = layout.run(windows_path(layout.demo), **variables)
                self.check(user, result, 2, filled(
                    words["NotAProgram"], program=windows_path(layout.bin / "Tolvane.exe")))

            with self.subTest(user=user, failure="an interpreter too deep to start"):
                # 32 folders of their own short names below one with a short name of its own: no
                # form of the path is short enough for the ANSI functions.
                layout = Layout(self, interpreter=False)
                deep = layout.root.joinpath("Program Tools", *["deepdeep"] * 32)
                deep.mkdir(parents=True)
                Layout.add_interpreter(deep)
                result = layout.run(windows_path(layout.demo), WINEPATH=windows_path(deep),
                                    **variables)
                self.check(user, result, 2, filled(
                    words["ProgramTooDeep"], program=windows_path(deep / "Tolvane.exe"),
                    interpreter="Tolvane.exe"))

            with self.subTest(user=user, failure="a device's name"):
                layout = Layout(self)
                result = layout.run("nul.bas", cwd=layout.work, **variables)
                self.check(user, result, 2, filled(words["Device"], file="nul.bas"))
                self.assertEqual(result.stdout, b"")

            with self.subTest(user=user, failure="standard output"):
                layout = Layout(self)
                with open("/dev/full", "wb") as full:
                    result = layout.run(windows_path(layout.demo), stdout=full, **variables)
                self.check(user, result, 1, filled(words["OutputFailed"], error=disk_full))
                self.assertFalse(layout.trace.exists(), "the interpreter was started")

    def test_a_drop_and_the_usage_notice_are_the_same_in_every_language(self):
        english = Layout(self)
        demo, work = windows_path(english.demo), windows_path(english.work)
        expected = english.run(demo)
        self.assertEqual(expected.returncode, 0, expected.stderr)
        for user, (variables, _, _, _) in USERS.items():
            with self.subTest(user=user):
                result = english.run(demo, **variables)
                self.assertEqual(result.returncode, 0, result.stderr)
                self.assertEqual(result.stdout, expected.stdout)
                self.assertTrue(result.stdout.startswith(english.header(demo, work)))
                # Nobody can answer a box here: the notice's lines go to standard error.
                notice = english.run(**variables)
                self.assertEqual((notice.returncode, notice.stdout, notice.stderr),
                                 (0, b"", USAGE_LINES))


if __name__ == "__main__":
    unittest.main()
