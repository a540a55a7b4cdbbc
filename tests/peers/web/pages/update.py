"""The self-update pages of the fake broker.

Pages:
  POST /<root>/Logon/UpdateInfo.aspx    -> info
  GET  /<root>/Logon/startDownload.aspx -> download

info answers the files of a fixture folder as TAB-separated lines
"NAME;yyyy/mm/dd;hh:mm:ss", the "SERVER_DATETIME" line (the machine's clock)
last. download serves FileName=<update path><NAME> from that folder, and
<NAME>.P7S as a detached CMS signature (DER) of NAME made on the spot by the
test publisher of certs.py.

Page args:
  "folder"         the fixture folder (required)
  "files"          the names in reply order (default: the folder's files,
                   sorted)
  "stamp"          "yyyy/mm/dd hh:mm:ss" of every file (default: tomorrow,
                   so every listed file is newer than any local copy)
  "server"         where the SERVER_DATETIME line goes: "last" (default),
                   "first" (misplaced), "malformed" (a bad date), "none"
  "extra"          raw lines added before the SERVER_DATETIME line
  "clock"          "hh:mm:ss": the server's clock in the SERVER_DATETIME
                   line (today's date), in place of the machine's
  "update_path"    the FileName prefix expected (default \\Update\\VANTORIA\\)
  "certs"          the folder of certs.py (publisher.pem, publisher.key)
  "bad_signature"  names whose .P7S the untrusted publisher signs
  "signature_of"   {"NAME": "OTHER"}: NAME.P7S is the publisher's signature
                   of the folder's file OTHER (a signature of other bytes)
  "faults"         {"NAME": "404" | "html_error" | "html_200" | "empty" | "truncated" | "hang"}
                   (html_200: status 200 with an HTML error page as the body;
                   empty: status 200 with no body at all;
                   hang: answers after "hang_seconds", default 30)
Files are sent in pieces as they are read, so a large (sparse) fixture is
never held whole. A FileName outside the prefix, or with "/", "\\" or ".." in its name,
answers 404.
"""

import datetime
import os
import subprocess
import time


def _reply(text, status=200):
    return status, {"Content-Type": "text/plain"}, text.encode("big5")


def info(request):
    args = request.args or {}
    folder = args["folder"]
    names = args.get("files")
    if names is None:
        names = sorted(n for n in os.listdir(folder) if os.path.isfile(os.path.join(folder, n)))
    stamp = args.get("stamp") or (datetime.datetime.now() + datetime.timedelta(days=1)).strftime("%Y/%m/%d %H:%M:%S")
    day, clock = stamp.split(" ")
    lines = ["%s;%s;%s" % (n, day, clock) for n in names]
    lines += args.get("extra", [])
    now = datetime.datetime.now()
    clock = args.get("clock") or now.strftime("%H:%M:%S")
    server = "SERVER_DATETIME;%s;%s" % (now.strftime("%Y/%m/%d"), clock)
    where = args.get("server", "last")
    if where == "last":
        lines.append(server)
    elif where == "first":
        lines.insert(0, server)
    elif where == "malformed":
        lines.append("SERVER_DATETIME;2026-1-1;9:0")
    return _reply("\t".join(lines))


def _sign(path, certs, who):
    result = subprocess.run(
        ["openssl", "cms", "-sign", "-binary", "-outform", "DER",
         "-signer", os.path.join(certs, who + ".pem"), "-inkey", os.path.join(certs, who + ".key"),
         "-in", path], check=True, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return result.stdout


class _FileBody:
    """A file sent in pieces by the server (read_piece/size/close)."""

    def __init__(self, path):
        self.file = open(path, "rb")
        self.size = os.fstat(self.file.fileno()).st_size

    def read_piece(self, n):
        return self.file.read(n)

    def close(self):
        self.file.close()


def download(request):
    args = request.args or {}
    folder = args["folder"]
    prefix = args.get("update_path", "\\Update\\VANTORIA\\")
    wanted = request.query.get("FileName", "")
    if not wanted.startswith(prefix):
        return _reply("not found", 404)
    name = wanted[len(prefix):]
    if not name or "/" in name or "\\" in name or ".." in name:
        return _reply("not found", 404)
    signature = name.upper().endswith(".P7S")
    file_name = name[:-4] if signature else name
    fault = args.get("faults", {}).get(name)
    if fault == "404":
        return _reply("not found", 404)
    if fault == "html_error":
        return 500, {"Content-Type": "text/html"}, b"<!DOCTYPE html><html>Server Application Error</html>"
    if fault == "html_200":
        return 200, {"Content-Type": "text/html"}, b"<!DOCTYPE html><html><body>Runtime Error</body></html>"
    if fault == "empty":
        return 200, {"Content-Type": "application/octet-stream"}, b""
    if fault == "hang":
        time.sleep(float(args.get("hang_seconds", 30)))
    path = os.path.join(folder, file_name)
    if not os.path.isfile(path):
        return _reply("not found", 404)
    if signature:
        who = "untrusted_publisher" if file_name in args.get("bad_signature", []) else "publisher"
        signed = args.get("signature_of", {}).get(file_name)
        if signed:
            path = os.path.join(folder, signed)
        return 200, {"Content-Type": "application/octet-stream"}, _sign(path, args["certs"], who)
    if fault == "truncated":
        with open(path, "rb") as f:
            data = f.read()
        return 200, {"Content-Type": "application/octet-stream"}, data[: len(data) // 2]
    return 200, {"Content-Type": "application/octet-stream"}, _FileBody(path)
