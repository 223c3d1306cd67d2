"""Time-stamp servers that fail: when none of them gives a signature its timestamp, the signing
command names each server it asked, in the order asked, with what it said (an HTTP error, a reply that
refuses, bytes that are no reply, no answer at all, nothing listening), and removes the file. No Wine
needed."""

import contextlib
import os
import pathlib
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from test_signing import PASSWORD, SIGNED, make_certificate
from time_stamp_authority import TimeStampAuthority
from wine_session import BUILD, SOURCE

SESSIONS = ()

# Each failing server, as the sign command reports it.
FAILURES = (("error", "code=500, reason=Internal Server Error"),
            ("rejection", "Message digest algorithm is not supported."),
            ("not-a-reply", "Failed to convert timestamp reply"),
            ("silent", "no answer in 30 s"))


def unused_url():
    """The URL of a port of 127.0.0.1 where nothing listens."""
    with socket.socket() as probe:
        probe.bind(("127.0.0.1", 0))
        return f"http://127.0.0.1:{probe.getsockname()[1]}/"


class FailingServersTest(unittest.TestCase):
    def setUp(self):
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="launcher-signing-servers-"))
        self.addCleanup(shutil.rmtree, self.folder, True)
        make_certificate(self.folder)

    def test_the_sign_command_names_each_failing_server_in_order_and_removes_the_file(self):
        journal = []
        launcher = self.folder / "order" / SIGNED[0]
        launcher.parent.mkdir()
        shutil.copyfile(BUILD / SIGNED[0], launcher)
        running = contextlib.ExitStack()
        self.addCleanup(running.close)
        authorities = [running.enter_context(TimeStampAuthority(mode, journal, mode))
                       for mode, _ in FAILURES]
        nowhere = unused_url()
        servers = [*(authority.url for authority in authorities), nowhere]
        asked = [word for url in servers for word in ("--timestamp", url)]
        signed = subprocess.run(
            [str(SOURCE / "installer/sign"), *asked, str(self.folder / "signer.p12"),
             str(int(time.time())), str(launcher)],
            env={**os.environ, "TOLVANE_SIGN_PASSWORD": PASSWORD}, capture_output=True, text=True)
        self.assertEqual(signed.returncode, 1, signed.stderr)
        self.assertEqual(journal, [(mode, mode) for mode, _ in FAILURES])
        said = signed.stderr
        self.assertIn(f"sign: no time-stamp server gave {launcher} a timestamp, so it is removed",
                      said)
        where = [said.index(f"  {url}:\n") for url in servers]
        self.assertEqual(where, sorted(where))
        # What each server said comes after its URL, before the next one's.
        for (_, message), start, end in zip(FAILURES, where, where[1:]):
            self.assertIn(message, said[start:end])
        self.assertIn("Connection refused", said[where[-1]:])
        self.assertNotIn(PASSWORD, signed.stdout + said)
        self.assertEqual(list(launcher.parent.iterdir()), [])


if __name__ == "__main__":
    unittest.main()
