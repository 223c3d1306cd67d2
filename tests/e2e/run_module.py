"""Runs one test module, as `python3 -m unittest -v MODULE` does, with a temporary folder of its own,
and, in the Wine session that LAUNCHER_SESSION names, fails it when it leaves the session otherwise
than it found it: the registry's trees that the installers write to and the files of drive C: and of
the home folder, as installers.snapshot takes them, are compared before and after the module. What a
module leaves on purpose it names, with the reason, in its LEAVES = {NAME: WHY}: a file's path as
snapshot gives it, or a registry key, each standing for what lies below it too.

ctest runs each module so. A session that is "alone" runs one module at a time, so the comparison is
exact; the modules of the other sessions run side by side and change none of this, not even for a
while, so that each one's comparison holds while the others run.

The module's temporary folder holds every folder that its tests make with tempfile (its TMPDIR too),
and goes when it ends; the build folder records it until then, so that one left by a module ended at
its time limit goes at the start of the next run of that entry."""

import importlib
import os
import shutil
import sys
import tempfile
import unittest

from installers import changed_keys, snapshot
from wine_session import BUILD


def under(name, named):
    """Whether name is one of the paths or keys named, or lies below one of them."""
    return any(name == top or name.startswith(top + ("\\" if "\\" in top else "/")) for top in named)


def left_behind(before, after, leaves):
    """What the session holds after the module that it did not before, or no longer holds as it did,
    but what leaves names: lines to print."""
    (keys_before, files_before), (keys_after, files_after) = before, after
    added, removed = changed_keys(keys_before, keys_after)
    lines = [f"key added or changed: {key} {values}" for key, values in sorted(added.items())
             if not under(key, leaves)]
    lines += [f"key removed or changed: {key} {values}" for key, values in sorted(removed.items())
              if key not in added and not under(key, leaves)]
    lines += [f"file added: {path}" for path in sorted(files_after - files_before)
              if not under(path, leaves)]
    lines += [f"file removed: {path}" for path in sorted(files_before - files_after)
              if not under(path, leaves)]
    return lines


def run(module, session):
    """Runs the module's tests, in the session if one is named; whether all passed and it left the
    session as it found it."""
    if not session:
        return unittest.main(module=None, argv=["run_module.py", "-v", module],
                             exit=False).result.wasSuccessful()
    leaves = getattr(importlib.import_module(module), "LEAVES", {})
    before = snapshot()
    tests = unittest.main(module=None, argv=["run_module.py", "-v", module], exit=False).result
    left = left_behind(before, snapshot(), leaves)
    for name, why in leaves.items():
        print(f"{module} leaves {name}: {why}", file=sys.stderr)
    if left:
        print(f"{module} left its Wine session otherwise than it found it:", *left, sep="\n  ",
              file=sys.stderr)
    return tests.wasSuccessful() and not left


def main(module):
    session = os.environ.get("LAUNCHER_SESSION", "")
    record = BUILD / f"{os.environ.get('LAUNCHER_ENTRY', module)}-temp.txt"
    if record.exists():
        shutil.rmtree(record.read_text(), ignore_errors=True)  # what a run ended at its limit left
    # A name of eight letters and digits is its own short name, which no folder beside it shares.
    folder = tempfile.mkdtemp(prefix="")
    record.write_text(folder)
    # Passable, not listable, for every user: a module may run a program as another user in it.
    os.chmod(folder, 0o711)
    os.environ["TMPDIR"] = tempfile.tempdir = folder
    try:
        passed = run(module, session)
    finally:
        shutil.rmtree(folder, ignore_errors=True)
        record.unlink()
    sys.exit(0 if passed else 1)


if __name__ == "__main__":
    main(sys.argv[1])
