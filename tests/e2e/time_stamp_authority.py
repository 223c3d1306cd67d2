"""A time-stamp authority of the tests' own, on 127.0.0.1, so that no test reaches the network.

It has its own root (tsa-root.pem, for `osslsigncode verify -TSA-CAfile`) and a signer that the root
issued with the critical extended key usage timeStamping; each POSTed query is answered by
`openssl ts -reply`. Its mode says how it answers, and can be changed while it runs:
  "answer"       a time-stamp reply, as a real server gives
  "error"        HTTP 500 and no reply
  "rejection"    a well-formed reply whose status refuses the request (SHA-256 imprints unsupported)
  "not-a-reply"  HTTP 200 with the reply's content type, and bytes that are no reply
  "silent"       no answer at all, until the authority is stopped
Every request it gets is put in the journal that it is given, as (name, mode), in the order received,
so that a test sees which of several authorities was asked first.

    journal = []
    with TimeStampAuthority("down", journal, "error") as down, TimeStampAuthority("up", journal) as up:
        ... sign with down.url, then up.url; verify with -TSA-CAfile up.root ...
"""

import http.server
import pathlib
import shutil
import subprocess
import tempfile
import threading

MODES = ("answer", "error", "rejection", "not-a-reply", "silent")

# Two ways to answer, alike but for the digests of the query that each accepts.
SECTION = """\
[{name}]
dir = {folder}
serial = $dir/serial
signer_cert = $dir/signer.pem
signer_key = $dir/signer.key
certs = $dir/tsa-root.pem
default_policy = 1.3.6.1.4.1.32473.1.1
signer_digest = sha256
digests = {digests}
ess_cert_id_alg = sha256
accuracy = secs:1
ordering = no
tsa_name = no
ess_cert_id_chain = no
"""


def openssl(folder, *arguments):
    subprocess.run(["openssl", *arguments], cwd=folder, capture_output=True, check=True)


def make_authority(folder):
    """The root, valid for ten years, and the signer that it issued, in folder, with the
    configuration that `openssl ts -reply` reads."""
    openssl(folder, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", "tsa-root.key",
            "-out", "tsa-root.pem", "-days", "3650", "-subj", "/CN=Tolvane Launcher test TSA root",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign")
    openssl(folder, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", "signer.key",
            "-out", "signer.csr", "-subj", "/CN=Tolvane Launcher test TSA")
    pathlib.Path(folder, "signer.ext").write_text(
        "basicConstraints=CA:FALSE\nkeyUsage=critical,digitalSignature\n"
        "extendedKeyUsage=critical,timeStamping\n")
    openssl(folder, "x509", "-req", "-in", "signer.csr", "-CA", "tsa-root.pem",
            "-CAkey", "tsa-root.key", "-CAcreateserial", "-days", "3650",
            "-extfile", "signer.ext", "-out", "signer.pem")
    pathlib.Path(folder, "serial").write_text("01\n")
    pathlib.Path(folder, "tsa.cnf").write_text(
        SECTION.format(name="answer", folder=folder, digests="sha256, sha384, sha512") +
        SECTION.format(name="rejection", folder=folder, digests="sha1"))


class TimeStampAuthority:
    def __init__(self, name, journal, mode="answer"):
        assert mode in MODES, mode
        self.name, self.journal, self.mode = name, journal, mode
        self.folder = pathlib.Path(tempfile.mkdtemp(prefix="launcher-tsa-"))
        self.root = self.folder / "tsa-root.pem"
        # openssl ts keeps its serial number in a file: one reply at a time.
        self.replying = threading.Lock()
        self.stopping = threading.Event()
        make_authority(self.folder)
        authority = self

        class Handler(http.server.BaseHTTPRequestHandler):
            def do_POST(self):
                query = self.rfile.read(int(self.headers.get("Content-Length", 0)))
                authority.journal.append((authority.name, authority.mode))
                if authority.mode == "silent":
                    authority.stopping.wait()
                    return
                status, body = authority.answer(query)
                try:
                    self.send_response(status)
                    self.send_header("Content-Type", "application/timestamp-reply")
                    self.send_header("Content-Length", str(len(body)))
                    self.end_headers()
                    self.wfile.write(body)
                except ConnectionError:
                    pass  # the client may hang up once it has read an error status

            def log_message(self, *_):
                pass

        self.server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
        self.url = f"http://127.0.0.1:{self.server.server_address[1]}/"
        self.thread = threading.Thread(target=self.server.serve_forever, daemon=True)

    def answer(self, query):
        """The HTTP status and body that the mode gives for a query."""
        if self.mode == "error":
            return 500, b"time-stamp service unavailable\n"
        if self.mode == "not-a-reply":
            return 200, b"<html>this is no time-stamp reply</html>\n"
        with self.replying, tempfile.TemporaryDirectory() as scratch:
            query_file = pathlib.Path(scratch, "query.tsq")
            reply_file = pathlib.Path(scratch, "reply.tsr")
            query_file.write_bytes(query)
            openssl(self.folder, "ts", "-reply", "-config", "tsa.cnf", "-section", self.mode,
                    "-queryfile", str(query_file), "-out", str(reply_file))
            return 200, reply_file.read_bytes()

    def __enter__(self):
        self.thread.start()
        return self

    def __exit__(self, *_):
        self.stopping.set()
        self.server.shutdown()
        self.server.server_close()
        shutil.rmtree(self.folder, ignore_errors=True)
