"""The pictures in docs/ of the setup's pages and the launcher's box, and the record beside them of
the texts that each shows. A test that takes a picture saves it in the build folder with the texts it
read off the window, and compares those texts with the record: a page that has changed fails until
scripts/pictures, which runs these tests and copies what they saved into docs/, makes its picture
again."""

import json
import os
import re

from PIL import Image

from wine_session import BUILD, PROFILE, SOURCE

RECORD = SOURCE / "docs" / "pictures.json"
# Set by scripts/pictures, which makes the pictures and the record again: what the tests save then
# becomes the record, so they compare nothing with the old one.
MAKING = os.environ.get("LAUNCHER_MAKING_PICTURES") == "1"
# Texts that differ from machine to machine or from user to user, and what the record holds in
# their place.
VARYING = ((re.compile(r"^Space available: .*$"), "Space available: (the disk's)"),
           (re.compile(re.escape(PROFILE) + r"(?=\\|$)", re.IGNORECASE), "%USERPROFILE%"))


def png_from_bmp(bmp, png):
    """Writes the bitmap that the inspector saves as an RGB PNG file; returns its size."""
    with Image.open(bmp) as picture:
        picture.convert("RGB").save(png)
        return picture.size


def as_recorded(text):
    for pattern, recorded in VARYING:
        text = pattern.sub(recorded, text)
    return text


def save_picture(test, bmp, name, caption, texts, buttons, choices=None, edits=()):
    """Saves the inspector's bitmap as the picture name (a PNG file) in the build folder, with the
    texts that the window showed, and checks them against the record of docs/NAME."""
    png_from_bmp(bmp, BUILD / name)
    shown = {"caption": caption, "texts": [as_recorded(text) for text in texts],
             "buttons": list(buttons), "choices": choices or {},
             "edits": [as_recorded(text) for text in edits]}
    (BUILD / f"{name}.json").write_text(json.dumps(shown, indent=2, ensure_ascii=False))
    if not MAKING:
        recorded = json.loads(RECORD.read_text(encoding="utf-8")).get(name)
        test.assertEqual(shown, recorded, f"docs/{name} shows another page than this one: "
                         "run scripts/pictures to make it again")
