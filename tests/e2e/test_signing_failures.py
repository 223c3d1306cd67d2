"""No timestamp, no release file: a build whose only time-stamp server fails stops, names it and
leaves no release file, not even those of an earlier build signed without a timestamp; with the same
settings, once the server answers, the next build signs everything again, with timestamps; and a
server that fails while only the installer and the package are made again leaves neither behind.
Time-stamp servers without a certificate stop the configuration. No Wine needed."""

import os
import subprocess
import unittest

from test_signing import (RELEASE, SIGNED, SigningTest, assert_password_kept_out, build,
                          verification, zipped_launcher)
from time_stamp_authority import TimeStampAuthority
from wine_session import SOURCE

SESSIONS = ()
PROCESSORS = 2  # it builds the project


class TimestampFailureTest(SigningTest):
    def assert_timestamped(self, path, tsa_root):
        said = verification(path, self.ca, "-TSA-CAfile", str(tsa_root))
        self.assertEqual(said.returncode, 0, f"{path.name}: {said.stdout}{said.stderr}")
        self.assertIn("Timestamp Server Signature verification: ok", said.stdout)

    def test_a_build_whose_only_server_fails_stops_and_the_next_signs_again(self):
        folder = self.folder / "build"
        release = [folder / name for name in (SIGNED[0], *RELEASE)]
        # Over the release files of a build signed without a timestamp.
        built = build(folder, self.certificate, self.epoch)
        self.assertEqual(built.returncode, 0, built.stdout + built.stderr)
        with TimeStampAuthority("only", [], "error") as only:
            failed = build(folder, self.certificate, self.epoch, servers=(only.url,))
            self.assertNotEqual(failed.returncode, 0)
            self.assertIn(f"no time-stamp server gave {folder / SIGNED[0]} a timestamp",
                          failed.stdout + failed.stderr)
            self.assertIn(f"  {only.url}:\n", failed.stdout + failed.stderr)
            self.assertEqual([path for path in [*release, folder / "SHA256SUMS"] if path.exists()],
                             [])
            assert_password_kept_out(self, folder, failed)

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

    def test_time_stamp_servers_without_a_certificate_stop_the_configuration(self):
        configured = subprocess.run(
            ["cmake", "-S", str(SOURCE), "-B", str(self.folder / "uncertified"), "-G", "Ninja",
             f"-DCMAKE_TOOLCHAIN_FILE={SOURCE / 'cmake/mingw-i686.cmake'}",
             "-DTOLVANE_SIGN_TIMESTAMP_URL=http://127.0.0.1:9/"], capture_output=True, text=True)
        self.assertNotEqual(configured.returncode, 0)
        self.assertIn("TOLVANE_SIGN_TIMESTAMP_URL is given without TOLVANE_SIGN_PKCS12",
                      configured.stderr)


if __name__ == "__main__":
    unittest.main()
