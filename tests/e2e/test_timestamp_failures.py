"""No timestamp, no release file: when no time-stamp server gives a signature its timestamp, the
signing command names each server it asked, in the order asked, with what it said (an HTTP error, a
reply that refuses, bytes that are no reply, no answer at all, nothing listening) and removes the file.
A build whose only server fails stops and leaves no release file; with the same settings, once the
server answers, the next build signs everything again, with timestamps; and a server that fails
while only the installer and the package are remade leaves neither behind. No Wine needed."""

import contextlib
import os
import pathlib
import shutil
import socket
import subprocess
import tempfile
import time
import unittest

from test_signing import (PASSWORD, RELEASE, SIGNED, build, make_certificate, verification,
                          zipped_launcher)
from time_stamp_authority import TimeStampAuthority
from wine_session import BUILD, SOURCE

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


class TimestampFailureTest(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="launcher-timestamp-failures-"))
        make_certificate(cls.folder)
        cls.certificate = cls.folder / "signer.p12"
        cls.epoch = int(time.time()) - 60

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)

    def assert_timestamped(self, path, tsa_root):
        said = verification(path, self.folder / "ca.pem", "-TSA-CAfile", str(tsa_root))
        self.assertEqual(said.returncode, 0, f"{path.name}: {said.stdout}{said.stderr}")
        self.assertIn("Timestamp Server Signature verification: ok", said.stdout)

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
        signed = subprocess.run(
            [str(SOURCE / "installer/sign"), *(word for url in servers for word in ("--timestamp", url)),
             str(self.certificate), str(self.epoch), str(launcher)],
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

    def test_a_build_whose_only_server_fails_stops_and_the_next_signs_again(self):
        folder = self.folder / "build"
        release = [folder / name for name in (SIGNED[0], *RELEASE)]
        with TimeStampAuthority("only", [], "error") as only:
            failed = build(folder, self.certificate, self.epoch, servers=(only.url,))
            self.assertNotEqual(failed.returncode, 0)
            self.assertIn(f"no time-stamp server gave {folder / SIGNED[0]} a timestamp",
                          failed.stdout + failed.stderr)
            self.assertIn(f"  {only.url}:\n", failed.stdout + failed.stderr)
            self.assertEqual([path for path in release if path.exists()], [])

            only.mode = "answer"
            built = build(folder, self.certificate, self.epoch, servers=(only.url,))
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            for path in (folder / name for name in SIGNED):
                with self.subTest(file=path.name):
                    self.assert_timestamped(path, only.root)

            # The installer and the package are made again from the launcher, and the server
            # fails for both: neither is left, and the zip holds the timestamped launcher.
            only.mode = "error"
            os.utime(folder / SIGNED[0])
            failed = build(folder, self.certificate, self.epoch, servers=(only.url,),
                           keep_going=True)
            self.assertNotEqual(failed.returncode, 0)
            self.assertEqual([path.name for path in release if path.exists()],
                             [SIGNED[0], RELEASE[0]])
            self.assertIn(f"no time-stamp server gave {folder / SIGNED[2]} a timestamp",
                          failed.stdout + failed.stderr)
            self.assert_timestamped(zipped_launcher(folder, self.folder / "zipped.exe"), only.root)

            only.mode = "answer"
            built = build(folder, self.certificate, self.epoch, servers=(only.url,))
            self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
            for path in (folder / name for name in SIGNED[1:]):
                with self.subTest(file=path.name):
                    self.assert_timestamped(path, only.root)
            checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=folder,
                                     capture_output=True, text=True)
            self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)


if __name__ == "__main__":
    unittest.main()
