"""What the tests of the setup's pages share: the inspector run on a window, read back, a page waited
for and acted on as a user does, and the setup started with its pages."""

import pathlib
import subprocess
import tempfile

from installers import PRODUCT, SETUP, SetupTest, wait_until
from pictures import save_picture
from wine_session import BUILD, environment, windows_path

OPEN_THE_FOLDER = 1203  # the finish page's check box
# The finish page's words around the path it names, by what the setup found of the interpreter.
NOT_FOUND = ("It needs Tolvane.exe, the Tolvane interpreter, which is installed apart from it. Put "
             "Tolvane.exe in its folder:")
ON_PATH = "It will run your programs with the Tolvane interpreter on PATH:"
DROP = (f"Drop a BASIC program onto its icon on the desktop, or choose Send to, {PRODUCT} in the "
        "program file's menu.")
CLOSE = 1  # the uninstaller's button once it is done
INSTALL = 1  # the folder page's Install button


def read_window(output, codec="cp1252"):
    """What the inspector read off a window, in the code page codec: its caption and class, its push
    buttons' "TEXT ID", its check boxes and radio buttons by text (True where checked), its static
    and message texts, its labels' texts by ID and how each lays them out (the pixels of the text
    below it, and the lines it draws each line of the text on), its edit controls' texts by ID, and
    its pictures' places by ID."""
    window = {"button": [], "choice": {}, "texts": [], "label": {}, "drawn": {}, "edit": {},
              "picture": {}}
    for line in output.decode(codec).splitlines():
        key, value = line.split(": ", 1)
        if key in ("class", "caption"):
            window[key] = value
        elif key == "button":
            window["button"].append(value)
        elif key == "choice":
            _, state, text = value.split(" ", 2)
            window["choice"][text] = state == "checked"
        elif key in ("label", "text"):
            text = bytes.fromhex(value.split(" ")[-1]).decode(codec)
            window["texts"].append(text)
            if key == "label":
                window["label"][int(value.split(" ")[0])] = text
        elif key == "drawn":
            control, below, *lines = map(int, value.split(" "))
            window["drawn"][control] = below, lines
        elif key == "edit":
            control, _, text = value.partition(" ")
            window["edit"][int(control)] = bytes.fromhex(text).decode(codec)
        elif key == "picture":
            control, *place = map(int, value.split(" "))
            window["picture"][control] = place
    return window


class SetupPagesTest(SetupTest):
    """For the tests that go through the setup's pages."""

    def inspect(self, *arguments, caption=f"{PRODUCT} Setup", locale=None, codec="cp1252"):
        """What window_inspector.exe reads off the window with that caption, as read_window gives it,
        after it has done what the arguments say; run in the locale given (Wine's variables), whose
        ANSI code page is codec."""
        # Its output goes to a file, not a pipe: Wine's desktop process, which the inspector may be
        # the one to start, would hold a pipe open long after the inspector has ended.
        with tempfile.TemporaryFile() as output:
            found = subprocess.run(["wine", str(BUILD / "window_inspector.exe"), caption,
                                    *arguments], env=environment(**(locale or {})),
                                   stdin=subprocess.DEVNULL,
                                   stdout=output, stderr=subprocess.DEVNULL, timeout=60)
            self.assertEqual(found.returncode, 0, f"{caption} did not show for {arguments}")
            output.seek(0)
            return read_window(output.read(), codec)

    def shown(self, caption, text, locale, codec):
        """The page that the window with that caption shows once it shows text, as read_window
        gives it: read by the inspector in the locale given, whose code page is codec."""
        found = {}

        def showing():
            found.update(self.inspect("keep", caption=caption, locale=locale, codec=codec))
            return text in found["texts"]

        wait_until(showing, f"{caption} to show {text}")
        return found

    def assertWelcomePageSays(self, locale, codec, caption, welcome, buttons):
        """The setup started in the locale given shows, in the window with that caption, its
        welcome words and the push buttons ("TEXT ID") given; it is then ended there."""
        setup = self.start_setup(**locale)
        page = self.shown(caption, welcome, locale, codec)
        for button in buttons:
            self.assertIn(button, page["button"])
        setup.kill()
        setup.wait(timeout=60)

    def page(self, title, *actions, picture=None, caption=f"{PRODUCT} Setup"):
        """Waits until the setup shows the page with that title, saves its picture as the PNG file
        picture in the build folder and checks its texts against the record of the pictures, then
        does what the actions say (by default: presses the page's default button). Returns what the
        page showed."""
        # A page can show its buttons before its texts: the inspector waits for the title.
        if not picture:
            return self.inspect(f"wait={title}", *actions, caption=caption)
        with tempfile.TemporaryDirectory() as folder:
            bmp = pathlib.Path(folder, "page.bmp")
            shown = self.inspect(f"wait={title}", windows_path(bmp), *actions, caption=caption)
            save_picture(self, bmp, picture, shown["caption"], shown["texts"], shown["button"],
                         shown["choice"], shown["edit"].values())
        return shown

    def assertPathInLines(self, page, lead, path, tail, grown=False):
        """The page's text names path on lines of its own, between the sentences lead and tail: each
        line broken before a backslash, and drawn on one line of the label, which shows them all; a
        name too long for a line shortened in its middle, to "...". A text taller than the label was
        made grows it (grown): it then ends at the label's foot, as the inspector measures it too.
        Returns the path's lines."""
        found = [(label, text) for label, text in page["label"].items()
                 if text.startswith(lead + "\r\n")]
        self.assertEqual(len(found), 1, f"no text of the page names a path after {lead}")
        (label, text), = found
        lines = text[len(lead) + 2:].split("\r\n")
        self.assertEqual(lines[-2:], ["", tail], text)
        shown = lines[:-2]
        head, shortened, end = "".join(shown).partition("...")
        if shortened:
            self.assertTrue(path.startswith(head) and path.endswith(end), text)
            self.assertLess(len(head + end), len(path), text)
        else:
            self.assertEqual(head, path, text)
        self.assertTrue(all(line.startswith("\\") for line in shown[1:]), text)
        self.assertIn(label, page["drawn"], "the inspector could not measure the text")
        below, drawn = page["drawn"][label]
        self.assertEqual(drawn[1:1 + len(shown)], [1] * len(shown),
                         f"the label wraps a line of the path: {text}")
        self.assertLessEqual(below, 0, f"the label hides the last lines of {text}")
        if grown:
            self.assertEqual(below, 0, "the setup and the inspector measure the text otherwise")
        return shown

    def start_setup(self, **variables):
        setup = subprocess.Popen(["wine", str(SETUP)], env=environment(**variables),
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL)
        self.addCleanup(setup.wait)
        self.addCleanup(setup.kill)
        return setup

    def to_the_folder_page(self):
        """Goes on from the welcome page, as it is, to the folder page."""
        for title in (f"Welcome to {PRODUCT} Setup", "License Agreement", "Choose Users"):
            self.page(title)
