"""Runs one test module, as `python3 -m unittest -v MODULE` does, in the Wine session that
LAUNCHER_SESSION names, and fails it when it leaves the session otherwise than it found it: the
registry's trees that the installers write to and the files of drive C: and of the home folder, as
installers.snapshot takes them, are compared before and after the module. What a module leaves on
purpose it names, with the reason, in its LEAVES = {NAME: WHY}: a file's path as snapshot gives it, or a
registry key, each standing for what lies below it too.

ctest runs each module so. A session that is "alone" runs one module at a time, so the comparison is
exact; the modules of the other sessions run side by side and change none of this, not even for a
while, so that each one's comparison holds while the others run."""

import importlib
import sys
import unittest

from installers import changed_keys, snapshot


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


def main(module):
    leaves = getattr(importlib.import_module(module), "LEAVES", {})
    before = snapshot()
    tests = unittest.main(module=None, argv=["run_module.py", "-v", module], exit=False).result
    left = left_behind(before, snapshot(), leaves)
    for name, why in leaves.items():
        print(f"{module} leaves {name}: {why}", file=sys.stderr)
    if left:
        print(f"{module} left its Wine session otherwise than it found it:", *left, sep="\n  ",
              file=sys.stderr)
    sys.exit(0 if tests.wasSuccessful() and not left else 1)


if __name__ == "__main__":
    main(sys.argv[1])
