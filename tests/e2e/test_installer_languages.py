"""The setup in its user's language: its first page read on a display in German, French of Canada,
Spanish of Mexico and, in English, Italian, which it lacks: the Modern UI's own buttons and the
project's welcome words; and a silent install under German, whose uninstaller then speaks German to
a user whose display is English. (test_installer_japanese reads it in Japanese.)"""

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
    def test_the_welcome_page_in_the_users_language_and_in_english_for_the_rest(self):
        cases = [
            ("German", GERMAN, f"Installation von {PRODUCT}",
             f"Hiermit wird {PRODUCT} {VERSION} installiert, das ein BASIC-Programm, das Sie auf "
             "sein Symbol ziehen, mit Tolvane.exe ausführt, dem Tolvane-Interpreter.\r\n\r\nDer "
             f"Interpreter gehört nicht zu {PRODUCT}: Installieren Sie ihn ebenfalls, vorher oder "
             "nachher.\r\n\r\nKlicken Sie auf Weiter, um fortzufahren.",
             ["&Weiter > 1", "Abbrechen 2"]),
            ("French of Canada, by its primary language", {"LC_MESSAGES": "fr_CA.UTF-8"},
             f"Installation de {PRODUCT}",
             f"Cet assistant va installer {PRODUCT} {VERSION}, qui exécute avec Tolvane.exe, "
             "l'interpréteur Tolvane, un programme BASIC que vous déposez sur son icône.\r\n\r\n"
             f"L'interpréteur ne fait pas partie de {PRODUCT} : installez-le aussi, avant ou "
             "après.\r\n\r\nCliquez sur Suivant pour continuer.",
             ["&Suivant > 1", "Annuler 2"]),
            ("Spanish of Mexico", {"LC_MESSAGES": "es_MX.UTF-8"}, f"Instalación de {PRODUCT}",
             f"Este asistente instalará {PRODUCT} {VERSION}, que ejecuta con Tolvane.exe, el "
             "intérprete de Tolvane, un programa BASIC que usted arrastra sobre su icono.\r\n\r\n"
             f"El intérprete no forma parte de {PRODUCT}: instálelo también, antes o después."
             "\r\n\r\nPresione Siguiente para continuar.",
             ["&Siguiente > 1", "Cancelar 2"]),
            ("Italian, which the setup lacks", {"LC_MESSAGES": "it_IT.UTF-8"}, f"{PRODUCT} Setup",
             f"This will install {PRODUCT} {VERSION}, which runs a BASIC program that you drop "
             "onto its icon with Tolvane.exe, the Tolvane interpreter.\r\n\r\nThe interpreter is "
             f"not part of {PRODUCT}: install it as well, before or after.\r\n\r\nClick Next to "
             "continue.", ["&Next > 1", "Cancel 2"]),
        ]
        for language, locale, caption, welcome, buttons in cases:
            with self.subTest(language=language):
                self.assertWelcomePageSays(locale, "cp1252", caption, welcome, buttons)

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
