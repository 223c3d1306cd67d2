"""Signed release files: with a throwaway CA and a code-signing certificate made with openssl, two
clean builds sign the launcher (the one built, the one in the zip), the installer, the uninstaller in
it and the package; each verifies against the CA, carries the fixed signing time, and is the same in
both builds; the password is on no command line that the build prints, and a wrong or missing one
stops the build and leaves no unsigned launcher. Wine accepts any signature, so osslsigncode judges
them."""

import concurrent.futures
import datetime
import hashlib
import os
import pathlib
import shutil
import subprocess
import tempfile
import unittest
import zipfile

from installers import PROGRAM, UNINSTALL, UNINSTALLER, registry_values, unix_path, wine
from wine_session import SOURCE, VERSION

SESSIONS = ("signing",)
PROCESSORS = 2  # it builds the project

PASSWORD = "a pass phrase with $HOME and 'quotes'"
RELEASE = [f"TolvaneLauncher-{VERSION}-win32.zip", f"TolvaneLauncher-{VERSION}-setup.exe",
           f"TolvaneLauncher-{VERSION}-win32.msi"]
SIGNED = ["TolvaneLauncher.exe", *RELEASE[1:]]


def digest(path):
    """The file's SHA-256, which a failed comparison prints faster than the file."""
    return hashlib.sha256(path.read_bytes()).hexdigest()


def openssl(*arguments, cwd):
    subprocess.run(["openssl", *arguments], cwd=cwd, capture_output=True, check=True,
                   env={**os.environ, "TOLVANE_SIGN_PASSWORD": PASSWORD})


def make_certificate(folder, days=30):
    """A CA, ca.pem, and a code-signing certificate that it issued for days, with its key, in
    signer.p12."""
    openssl("req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "ca.key", "-out", "ca.pem",
            "-days", "30", "-subj", "/CN=Tolvane Launcher test CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign", cwd=folder)
    openssl("req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key", "-out", "signer.csr",
            "-subj", "/CN=Tolvane Launcher test signer", cwd=folder)
    pathlib.Path(folder, "signer.ext").write_text(
        "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=codeSigning\n")
    openssl("x509", "-req", "-in", "signer.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
            "-CAcreateserial", "-days", str(days), "-extfile", "signer.ext", "-out", "signer.pem",
            cwd=folder)
    openssl("pkcs12", "-export", "-inkey", "signer.key", "-in", "signer.pem", "-certfile", "ca.pem",
            "-out", "signer.p12", "-passout", "env:TOLVANE_SIGN_PASSWORD", cwd=folder)


def build(folder, certificate, epoch, password=PASSWORD, target="release", servers=(),
          keep_going=False):
    """Configures a build in folder that signs with certificate, with a timestamp from the first of
    the time-stamp servers that answers if any are given, and builds target, printing every command,
    and past a failed step with keep_going; returns the finished build command."""
    variables = {**os.environ, "SOURCE_DATE_EPOCH": str(epoch)}
    subprocess.run(["cmake", "-S", str(SOURCE), "-B", str(folder), "-G", "Ninja",
                    f"-DCMAKE_TOOLCHAIN_FILE={SOURCE / 'cmake/mingw-i686.cmake'}",
                    "-DCMAKE_BUILD_TYPE=Release", f"-DTOLVANE_SIGN_PKCS12={certificate}",
                    f"-DTOLVANE_SIGN_TIMESTAMP_URL={';'.join(servers)}"],
                   env=variables, capture_output=True, check=True)
    if password is None:
        variables.pop("TOLVANE_SIGN_PASSWORD", None)
    else:
        variables["TOLVANE_SIGN_PASSWORD"] = password
    return subprocess.run(["cmake", "--build", str(folder), "--verbose", "--target", target,
                           *(["--", "-k", "0"] if keep_going else [])],
                          env=variables, capture_output=True, text=True)


def verification(path, ca, *options):
    """What osslsigncode says of the file's signature, checked against the test CA."""
    return subprocess.run(["osslsigncode", "verify", "-CAfile", str(ca), *options, "-in", str(path)],
                          capture_output=True, text=True)


def shown_time(said, label):
    """The time on osslsigncode's line that begins with label ("Signing time", say), which it writes
    as OpenSSL prints a time, the day padded with a space ("Jan  2 23:48:51 2027 GMT")."""
    line = next(line for line in said.splitlines() if line.strip().startswith(f"{label}:"))
    shown = datetime.datetime.strptime(line.split(":", 1)[1].strip(), "%b %d %H:%M:%S %Y GMT")
    return shown.replace(tzinfo=datetime.timezone.utc)


def zipped_launcher(build_folder, into):
    """The launcher that the build's zip holds, written to the file into."""
    with zipfile.ZipFile(build_folder / RELEASE[0]) as archive:
        into.write_bytes(archive.read("TolvaneLauncher.exe"))
    return into


def assert_password_kept_out(test, folder, log):
    """The build printed its signing commands, and the password is in none of them, nor in any file
    of the build folder."""
    test.assertIn("installer/sign", log.stdout)
    test.assertNotIn(PASSWORD, log.stdout + log.stderr)
    for path in folder.rglob("*"):
        if path.is_file():
            test.assertNotIn(PASSWORD.encode(), path.read_bytes(), path)


def uninstall_in_place(folder):
    """Runs the uninstaller installed in folder where it is, to its end; it cannot remove itself
    then, nor its folder."""
    return wine(f"{folder}\\{UNINSTALLER}", "/S", "/CurrentUser", f"_?={folder}")


def uninstall_what_is_left(folder):
    if registry_values(rf"HKCU\{UNINSTALL}") is not None:
        uninstall_in_place(folder)


def check_installed(test, setup, folder, check):
    """Installs setup silently into folder, a path of drive C: with no space (/D= takes no quotes,
    which Wine would put around it), checks the uninstaller and the launcher as installed there, and
    uninstalls again. The folder below C: that holds it goes at the test's end."""
    drive = unix_path("C:")
    test.addCleanup(shutil.rmtree, drive / unix_path(folder).relative_to(drive).parts[0], True)
    test.addCleanup(uninstall_what_is_left, folder)
    test.assertEqual(wine(str(setup), "/S", f"/D={folder}").returncode, 0)
    for name in (UNINSTALLER, PROGRAM):
        with test.subTest(file=name):
            check(unix_path(folder) / name)
    test.assertEqual(uninstall_in_place(folder).returncode, 0)
    test.assertIsNone(registry_values(rf"HKCU\{UNINSTALL}"))


class SigningTest(unittest.TestCase):
    """For the tests that sign builds: a folder of their own, removed after them, with a throwaway CA
    (ca.pem) and a code-signing certificate that it issued for certificate_days (certificate), and the
    signing time (epoch), in the past, on the second day of a month: a day of one digit, which
    osslsigncode shows padded with a space, whatever the day the tests run on."""

    certificate_days = 30

    @classmethod
    def setUpClass(cls):
        cls.folder = pathlib.Path(tempfile.mkdtemp(prefix="launcher-signing-"))
        make_certificate(cls.folder, days=cls.certificate_days)
        cls.ca = cls.folder / "ca.pem"
        cls.certificate = cls.folder / "signer.p12"
        past = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        past -= datetime.timedelta(days=0 if past.day > 2 else 2)
        cls.epoch = int(past.replace(day=2).timestamp())

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder, ignore_errors=True)


class SignedBuildTest(SigningTest):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.builds = [cls.folder / "first", cls.folder / "second"]
        with concurrent.futures.ThreadPoolExecutor() as pool:
            cls.logs = list(pool.map(lambda folder: build(folder, cls.certificate, cls.epoch),
                                     cls.builds))

    def verify(self, path):
        """What osslsigncode says of the file's signature, which must hold."""
        checked = verification(path, self.ca)
        self.assertEqual(checked.returncode, 0, f"{path.name}: {checked.stdout}{checked.stderr}")
        return checked.stdout

    def test_every_release_file_is_signed_with_sha256_at_the_fixed_time(self):
        for log in self.logs:
            self.assertEqual(log.returncode, 0, log.stdout + log.stderr)
        first = self.builds[0]
        zipped = zipped_launcher(first, self.folder / "zipped.exe")
        signing_time = datetime.datetime.fromtimestamp(self.epoch, datetime.timezone.utc)
        for path in [*(first / name for name in SIGNED), zipped]:
            with self.subTest(file=path.name):
                said = self.verify(path)
                self.assertIn("Signature verification: ok", said)
                self.assertIn("Message digest algorithm: SHA256", said)
                self.assertIn("Subject: /CN=Tolvane Launcher test signer", said)
                self.assertEqual(shown_time(said, "Signing time"), signing_time)
        self.assertEqual(digest(zipped), digest(first / "TolvaneLauncher.exe"))
        checked = subprocess.run(["sha256sum", "-c", "SHA256SUMS"], cwd=first, capture_output=True,
                                 text=True)
        self.assertEqual(checked.returncode, 0, checked.stdout + checked.stderr)

    def test_two_signed_builds_give_the_same_bytes(self):
        for name in [*SIGNED, "SHA256SUMS"]:
            with self.subTest(file=name):
                self.assertEqual(digest(self.builds[0] / name), digest(self.builds[1] / name))

    def test_the_password_is_on_no_printed_command_line_and_in_no_file_of_the_build(self):
        for folder, log in zip(self.builds, self.logs):
            assert_password_kept_out(self, folder, log)

    def test_a_wrong_or_missing_password_stops_the_build(self):
        for password, said in (("not the password", "Wrong password?"),
                               (None, "TOLVANE_SIGN_PASSWORD is not set")):
            with self.subTest(password=password), tempfile.TemporaryDirectory() as folder:
                failed = build(pathlib.Path(folder), self.certificate, self.epoch,
                               password, target="TolvaneLauncher")
                self.assertNotEqual(failed.returncode, 0)
                self.assertIn(said, failed.stdout + failed.stderr)
                # Not left unsigned for the next build to take as built.
                self.assertFalse((pathlib.Path(folder) / SIGNED[0]).exists())

    def test_the_installed_uninstaller_and_launcher_are_signed(self):
        check_installed(self, self.builds[0] / SIGNED[1], r"C:\Signed\Tolvane",
                        lambda path: self.assertIn("Signature verification: ok", self.verify(path)))


if __name__ == "__main__":
    unittest.main()
