"""The setup in its user's language: its first page read on a display in German, the Modern UI's own
buttons and the project's welcome words; and a silent install under German, whose uninstaller then
speaks German to a user whose display is English. (test_installer_japanese reads it in Japanese.)"""

import subprocess
import unittest

from installers import FOR_ME, NAMES, PRODUCT, SETUP, UNINSTALL, UNINSTALLER, UNINSTALLER_COPY
from installers import registry_values, unix_path, wine
from setup_pages import SetupPagesTest
from wine_session import VERSION, environment

SESSIONS = ("installer-pages",)

# A display in German on the session's code page, 1252, as Windows with a German language pack.
GERMAN = {"LC_MESSAGES": "de_DE.UTF-8"}


class SetupLanguagesTest(SetupPagesTest):
    def test_the_welcome_page_in_german(self):
        self.assertWelcomePageSays(
            GERMAN, "cp1252", f"Installation von {PRODUCT}",
            f"Hiermit wird {PRODUCT} {VERSION} installiert, das ein BASIC-Programm, das Sie auf sein "
            "Symbol ziehen, mit Tolvane.exe ausführt, dem Tolvane-Interpreter.\r\n\r\nDer "
            f"Interpreter gehört nicht zu {PRODUCT}: Installieren Sie ihn ebenfalls, vorher oder "
            "nachher.\r\n\r\nKlicken Sie auf Weiter, um fortzufahren.",
            ["&Weiter > 1", "Abbrechen 2"])

    def test_a_silent_install_under_german_leaves_an_uninstaller_that_speaks_german(self):
        done = wine(str(SETUP), "/S", **GERMAN)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertEqual(registry_values(rf"HKCU\{UNINSTALL}")[NAMES["language"]][1], "1031")
        # The uninstaller, started by a user whose display is English, runs a copy of itself, which a
        # failed test must end too.
        self.addCleanup(wine, "taskkill", "/f", "/im", UNINSTALLER_COPY)
        started = subprocess.run(["wine", str(unix_path(FOR_ME) / UNINSTALLER), "/CurrentUser"],
                                 env=environment(), stdin=subprocess.DEVNULL,
                                 stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, timeout=60)
        self.assertEqual(started.returncode, 0)
        page = self.shown(f"Deinstallation von {PRODUCT}", f"Deinstallation von {PRODUCT}", None,
                          "cp1252")
        self.assertIn("Abbrechen 2", page["button"])
        self.inspect("close", caption=f"Deinstallation von {PRODUCT}")


if __name__ == "__main__":
    unittest.main()
