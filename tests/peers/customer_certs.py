#!/usr/bin/env python3
"""Makes a throw-away customer CA and customers' PKCS#12 certificates.

  python3 customer_certs.py FOLDER ID:PASSWORD[:KIND[:CN]] ...

Writes into FOLDER (made with mode 0700):
  customer_ca.pem        the CA the order verification page trusts
  <ID>.p12               one per argument: the customer's key and
                         certificate (subject CN=<CN, default ID>,
                         OU=Vantoria Security Co.Ltd, C=TW) and the CA,
                         under PASSWORD
KIND is "valid" (the default), "expired" (ended a year ago) or "notyet"
(starts next year). Everything here is made for one test and thrown away;
the CA key stays in the folder only so that more customers can be added.
"""

import os
import subprocess
import sys
import tempfile

# The helpers of the server certificates; nothing is written beside them.
sys.dont_write_bytecode = True
from certs import new_key, openssl  # noqa: E402

OU = "Vantoria Security Co.Ltd"


CA_CONFIG = """[ ca ]
default_ca = customers
[ customers ]
dir = {dir}
database = {dir}/index.txt
new_certs_dir = {dir}/issued
serial = {dir}/serial
default_md = sha256
policy = anything
unique_subject = no
copy_extensions = none
x509_extensions = customer
[ anything ]
commonName = supplied
organizationalUnitName = optional
countryName = optional
[ customer ]
basicConstraints = critical,CA:FALSE
keyUsage = critical,digitalSignature,nonRepudiation
"""


def make_ca(folder):
    cert = os.path.join(folder, "customer_ca.pem")
    key = os.path.join(folder, "customer_ca.key")
    if os.path.isfile(cert) and os.path.isfile(key):
        return cert, key
    new_key(key)
    openssl("req", "-x509", "-new", "-key", key, "-sha256", "-days", "30",
            "-subj", "/O=Vantoria tests/CN=Vantoria test customer CA",
            "-addext", "basicConstraints=critical,CA:TRUE",
            "-addext", "keyUsage=critical,keyCertSign,cRLSign",
            "-out", cert)
    os.makedirs(os.path.join(folder, "issued"), exist_ok=True)
    open(os.path.join(folder, "index.txt"), "w").close()
    with open(os.path.join(folder, "serial"), "w") as f:
        f.write("1000\n")
    with open(os.path.join(folder, "ca.cnf"), "w") as f:
        f.write(CA_CONFIG.format(dir=folder))
    return cert, key


DATES = {
    "valid": ("-days", "30"),
    "expired": ("-startdate", "20200101000000Z", "-enddate", "20210101000000Z"),
    "notyet": ("-startdate", "20990101000000Z", "-enddate", "20991231000000Z"),
}


def make_customer(folder, ca_cert, ca_key, ident, password, kind, cn):
    if kind not in DATES:
        raise ValueError("unknown kind %r" % kind)
    with tempfile.TemporaryDirectory(dir=folder) as work:
        key = os.path.join(work, "key.pem")
        csr = os.path.join(work, "req.csr")
        cert = os.path.join(work, "cert.pem")
        new_key(key)
        openssl("req", "-new", "-key", key, "-subj",
                "/CN=%s/OU=%s/C=TW" % (cn, OU), "-out", csr)
        openssl("ca", "-batch", "-config", os.path.join(folder, "ca.cnf"),
                "-cert", ca_cert, "-keyfile", ca_key, *DATES[kind],
                "-in", csr, "-out", cert)
        openssl("pkcs12", "-export", "-inkey", key, "-in", cert,
                "-certfile", ca_cert, "-name", cn,
                "-passout", "pass:" + password,
                "-out", os.path.join(folder, ident + ".p12"))


def main(argv):
    if len(argv) < 2:
        sys.stderr.write(__doc__)
        return 2
    folder = os.path.abspath(argv[1])
    os.makedirs(folder, mode=0o700, exist_ok=True)
    try:
        ca_cert, ca_key = make_ca(folder)
        for spec in argv[2:]:
            parts = spec.split(":")
            ident, password = parts[0], parts[1]
            kind = parts[2] if len(parts) > 2 and parts[2] else "valid"
            cn = parts[3] if len(parts) > 3 else ident
            make_customer(folder, ca_cert, ca_key, ident, password, kind, cn)
    except subprocess.CalledProcessError as e:
        sys.stderr.write("customer_certs.py: openssl failed: %s\n"
                         % e.stderr.decode("utf-8", "replace"))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
