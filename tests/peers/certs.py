#!/usr/bin/env python3
"""Makes throw-away test certificates with openssl into a folder.

  python3 certs.py FOLDER

Writes, for 127.0.0.1 and localhost:
  ca.pem                 the test CA that clients are told to trust
  server.pem/server.key  a server certificate signed by that CA
  untrusted_ca.pem       a second CA that nobody trusts
  untrusted_server.pem/untrusted_server.key  signed by the untrusted CA
  publisher.pem/publisher.key                the test publisher whose
                         signatures (CMS) the self-update accepts
  untrusted_publisher.pem/untrusted_publisher.key  a publisher nobody trusts
The CA keys stay in the folder only so that a rerun can tell the set is
whole; nothing here is a secret. An existing set valid for another day is
kept, so repeated calls are quick, and calls running at the same time
wait for each other.
"""

import fcntl
import os
import subprocess
import sys
import tempfile
import time

DAYS = "30"
SAN = "subjectAltName=IP:127.0.0.1,DNS:localhost"


def openssl(*args):
    subprocess.run(["openssl", *args], check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)


def new_key(path):
    openssl("genpkey", "-algorithm", "EC", "-pkeyopt",
            "ec_paramgen_curve:prime256v1", "-out", path)
    os.chmod(path, 0o600)


def make_ca(folder, name, cn):
    key = os.path.join(folder, name + ".key")
    cert = os.path.join(folder, name + ".pem")
    new_key(key)
    openssl("req", "-x509", "-new", "-key", key, "-sha256", "-days", DAYS,
            "-subj", "/O=Vantoria tests/CN=" + cn,
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-out", cert)
    return cert, key


def make_server(folder, name, ca_cert, ca_key):
    key = os.path.join(folder, name + ".key")
    cert = os.path.join(folder, name + ".pem")
    csr = os.path.join(folder, name + ".csr")
    new_key(key)
    openssl("req", "-new", "-key", key, "-subj",
            "/O=Vantoria tests/CN=127.0.0.1", "-out", csr)
    with tempfile.NamedTemporaryFile("w", suffix=".ext", dir=folder,
                                     delete=False) as ext:
        ext.write(SAN + "\n"
                  "basicConstraints=critical,CA:FALSE\n"
                  "keyUsage=critical,digitalSignature,keyEncipherment\n"
                  "extendedKeyUsage=serverAuth\n")
    try:
        openssl("x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key,
                "-CAcreateserial", "-sha256", "-days", DAYS,
                "-extfile", ext.name, "-out", cert)
    finally:
        os.unlink(ext.name)
        os.unlink(csr)


FILES = ["ca.pem", "ca.key", "server.pem", "server.key", "untrusted_ca.pem",
         "untrusted_ca.key", "untrusted_server.pem", "untrusted_server.key",
         "publisher.pem", "publisher.key", "untrusted_publisher.pem",
         "untrusted_publisher.key"]


def make_publisher(folder, name, cn):
    """A self-signed code-signing certificate: the program trusts exactly
    the one its settings name."""
    key = os.path.join(folder, name + ".key")
    cert = os.path.join(folder, name + ".pem")
    new_key(key)
    openssl("req", "-x509", "-new", "-key", key, "-sha256", "-days", DAYS,
            "-subj", "/O=Vantoria tests/CN=" + cn,
            "-addext", "basicConstraints=critical,CA:FALSE",
            "-addext", "keyUsage=critical,digitalSignature",
            "-addext", "extendedKeyUsage=codeSigning",
            "-out", cert)
    return cert, key


STAMP = "valid_until"


def still_good(folder):
    """The whole set is there and stays valid for at least another day."""
    if not all(os.path.isfile(os.path.join(folder, f)) for f in FILES):
        return False
    try:
        with open(os.path.join(folder, STAMP)) as f:
            valid_until = float(f.read().strip())
    except (OSError, ValueError):
        return False
    return valid_until > time.time() + 86400


def make_all(folder):
    os.makedirs(folder, mode=0o700, exist_ok=True)
    # Test programs run in parallel share one folder: the first makes the
    # set, the others wait for it here and then find it whole.
    with open(os.path.join(folder, ".lock"), "w") as lock:
        fcntl.flock(lock, fcntl.LOCK_EX)
        if not still_good(folder):
            make_set(folder)


def make_set(folder):
    started = int(time.time())
    try:
        os.unlink(os.path.join(folder, STAMP))
    except FileNotFoundError:
        pass
    ca_cert, ca_key = make_ca(folder, "ca", "Vantoria test CA")
    make_server(folder, "server", ca_cert, ca_key)
    bad_cert, bad_key = make_ca(folder, "untrusted_ca", "Untrusted test CA")
    make_server(folder, "untrusted_server", bad_cert, bad_key)
    make_publisher(folder, "publisher", "Vantoria test publisher")
    make_publisher(folder, "untrusted_publisher", "Untrusted test publisher")
    # Written last: a set cut short by a crash has no stamp and is made anew.
    with open(os.path.join(folder, STAMP), "w") as f:
        f.write("%d\n" % (started + int(DAYS) * 86400))


def main(argv):
    if len(argv) != 2:
        sys.stderr.write("usage: certs.py FOLDER\n")
        return 2
    try:
        make_all(argv[1])
    except subprocess.CalledProcessError as e:
        sys.stderr.write("certs.py: openssl failed: %s\n"
                         % e.stderr.decode("utf-8", "replace"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
