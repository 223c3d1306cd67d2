"""Time-stamped signatures: a build signs with a certificate that expires in three days and asks the
tests' own time-stamp authorities, one that fails every request and then one that answers. Every
signature it makes, the launcher's (also in the zip), the installer's, the uninstaller's as installed
and the package's, still verifies as on a day after the certificate expired, through its timestamp;
the same file signed without a timestamp fails that check; the failing server was asked first each
time; the signature, taken off, leaves the launcher of an unsigned build; the password stays out of
the build's output and folder."""

import datetime
import os
import shutil
import subprocess
import time
import unittest

from test_signing import (PASSWORD, RELEASE, SIGNED, SigningTest, assert_password_kept_out, build,
                          check_installed, shown_time, verification, zipped_launcher)
from time_stamp_authority import TimeStampAuthority
from wine_session import BUILD, SOURCE

SESSIONS = ("signing",)
PROCESSORS = 2  # it builds the project

DAY = 24 * 3600


def sign_without_timestamp(path, certificate, epoch, into):
    """A copy of the file at into, its signature made again by the build's signing command with no
    time-stamp server."""
    shutil.copyfile(path, into)
    subprocess.run([str(SOURCE / "installer/sign"), str(certificate), str(epoch), str(into)],
                   env={**os.environ, "TOLVANE_SIGN_PASSWORD": PASSWORD}, capture_output=True,
                   check=True)
    return into


class TimestampedBuildTest(SigningTest):
    certificate_days = 3  # so that a day after it expires is near

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.journal = []
        cls.build = cls.folder / "build"
        cls.started = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        with TimeStampAuthority("down", cls.journal, "error") as down, \
             TimeStampAuthority("up", cls.journal) as up:
            cls.log = build(cls.build, cls.certificate, cls.epoch, servers=(down.url, up.url))
            tsa_root = shutil.copy(up.root, cls.folder)
        cls.ended = datetime.datetime.now(datetime.timezone.utc)
        # As on a day after the signing certificate expired, with the CA still valid.
        cls.after_expiry = ["-TSA-CAfile", tsa_root, "-time", str(int(time.time()) + 5 * DAY)]

    def setUp(self):
        self.assertEqual(self.log.returncode, 0, self.log.stdout + self.log.stderr)

    def assert_valid_after_expiry(self, path):
        """The file's signature holds, after the certificate's expiry, through a timestamp made
        while the build ran; and the same file without a timestamp fails there."""
        said = verification(path, self.ca, *self.after_expiry)
        self.assertEqual(said.returncode, 0, said.stdout + said.stderr)
        self.assertIn("Timestamp Server Signature verification: ok", said.stdout)
        self.assertIn("Signature verification: ok", said.stdout)
        self.assertTrue(self.started <= shown_time(said.stdout, "Timestamp time") <= self.ended,
                        said.stdout)
        bare = sign_without_timestamp(path, self.certificate, self.epoch,
                                      self.folder / f"bare-{path.name}")
        said = verification(bare, self.ca, *self.after_expiry)
        self.assertNotEqual(said.returncode, 0, said.stdout)
        self.assertIn("Timestamp is not available", said.stdout)
        self.assertIn("Error: certificate has expired", said.stdout)
        self.assertIn("Signature verification: failed", said.stdout)

    def test_every_release_file_verifies_through_its_timestamp_after_expiry(self):
        zipped = zipped_launcher(self.build, self.folder / "zipped.exe")
        for path in [*(self.build / name for name in SIGNED), zipped]:
            with self.subTest(file=path.name):
                self.assert_valid_after_expiry(path)
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=self.build,
                                 capture_output=True, text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)
        self.assertEqual(sorted(checked.stdout.splitlines()),
                         sorted(f"{name}: OK" for name in RELEASE))

    def test_the_failing_server_was_asked_first_for_each_signature(self):
        # The launcher, the uninstaller, the installer and the package; the last two may be
        # signed at once, so each answer must follow a refusal of its own.
        self.assertEqual(sorted(self.journal), [("down", "error")] * 4 + [("up", "answer")] * 4)
        for asked in range(1, len(self.journal) + 1):
            first = self.journal[:asked]
            self.assertGreaterEqual(first.count(("down", "error")), first.count(("up", "answer")))

    def test_the_signature_taken_off_leaves_the_unsigned_launcher(self):
        bare = self.folder / "unsigned.exe"
        subprocess.run(["osslsigncode", "remove-signature", "-in", str(self.build / SIGNED[0]),
                        "-out", str(bare)], capture_output=True, check=True)
        self.assertEqual(bare.read_bytes(), (BUILD / SIGNED[0]).read_bytes())

    def test_the_password_stays_out_of_the_output_and_the_build_folder(self):
        assert_password_kept_out(self, self.build, self.log)

    def test_the_installed_uninstaller_and_launcher_verify_through_their_timestamps(self):
        check_installed(self, self.build / SIGNED[1], r"C:\Stamped\Tolvane",
                        self.assert_valid_after_expiry)


if __name__ == "__main__":
    unittest.main()
