#!/usr/bin/env python3
"""Self-test of the fake broker web service, over real sockets on loopback."""

import base64
import gzip
import http.client
import json
import os
import shutil
import signal
import socket
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.error
import urllib.request
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "server.py")
CERTS = os.path.join(os.path.dirname(HERE), "certs.py")

_cert_dir = None


def cert_dir():
    global _cert_dir
    if _cert_dir is None:
        _cert_dir = tempfile.mkdtemp(prefix="web-peer-certs-")
        subprocess.run([sys.executable, CERTS, _cert_dir], check=True)
    return _cert_dir


def tearDownModule():
    if _cert_dir:
        shutil.rmtree(_cert_dir, ignore_errors=True)


class Peer:
    """One running server with its control channel."""

    def __init__(self, pages=None, plain=False, untrusted=False, extra=()):
        self.tmp = tempfile.mkdtemp(prefix="web-peer-test-")
        args = [sys.executable, SERVER]
        if pages is not None:
            path = os.path.join(self.tmp, "pages.json")
            with open(path, "w", encoding="utf-8") as f:
                json.dump({"pages": pages}, f)
            args += ["--pages", path]
        self.plain = plain
        if plain:
            args.append("--plain")
        else:
            name = "untrusted_server" if untrusted else "server"
            args += ["--cert", os.path.join(cert_dir(), name + ".pem"),
                     "--key", os.path.join(cert_dir(), name + ".key")]
        args += list(extra)
        env = dict(os.environ, PYTHONDONTWRITEBYTECODE="1")
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE,
                                     stdout=subprocess.PIPE, env=env)
        first = self.proc.stdout.readline().decode()
        if not first.startswith("PORT "):
            self.proc.kill()
            self.proc.wait()
            self.proc.stdin.close()
            self.proc.stdout.close()
            shutil.rmtree(self.tmp, ignore_errors=True)
            raise RuntimeError("server did not start: %r" % first)
        self.port = int(first.split()[1])

    @property
    def base(self):
        return "%s://127.0.0.1:%d" % ("http" if self.plain else "https",
                                      self.port)

    def command(self, obj):
        self.proc.stdin.write(json.dumps(obj).encode() + b"\n")
        self.proc.stdin.flush()
        return json.loads(self.proc.stdout.readline())

    def requests(self):
        return self.command({"op": "requests"})["requests"]

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.command({"op": "stop"})
            except (BrokenPipeError, ValueError):
                pass
            try:
                self.proc.wait(5)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for f in (self.proc.stdin, self.proc.stdout):
            f.close()
        shutil.rmtree(self.tmp, ignore_errors=True)


def trusting_context():
    return ssl.create_default_context(
        cafile=os.path.join(cert_dir(), "ca.pem"))


def fetch(url, data=None, timeout=10, headers=None):
    """(status, headers, body) of one request, errors included."""
    req = urllib.request.Request(url, data=data, headers=headers or {})
    ctx = trusting_context() if url.startswith("https") else None
    try:
        with urllib.request.urlopen(req, timeout=timeout, context=ctx) as r:
            return r.status, r.headers, r.read()
    except urllib.error.HTTPError as e:
        return e.code, e.headers, e.read()


class PeerTestCase(unittest.TestCase):
    pages = []
    plain = False

    def setUp(self):
        self.peer = Peer(self.pages, plain=self.plain)
        self.addCleanup(self.peer.stop)


class PageTableTest(PeerTestCase):
    BIG5 = "中文".encode("big5")
    pages = [
        {"path": "/text", "content_type": "text/plain", "body": "hello"},
        {"path": "/bytes", "content_type": "application/octet-stream",
         "body_b64": base64.b64encode(BIG5 + b"\0x").decode()},
        {"path": "/zlib", "content_type": "text/plain", "body": "z" * 5000,
         "compress": "zlib"},
        {"path": "/gzip", "body": "g" * 100, "compress": "gzip"},
        {"path": "/chunked", "body": "c" * 10000, "transfer": "chunked"},
        {"path": "/error", "html_error": True},
        {"path": "/teapot", "status": 418, "body": "no",
         "headers": {"X-Extra": "1"}},
        {"method": "POST", "path": "/form", "body": "posted"},
        {"method": "*", "path": "/any", "body": "any"},
    ]

    def test_pages_answer_as_the_table_says(self):
        cases = [
            # path, status, body, header checks
            ("/text", 200, b"hello", {"Content-Type": "text/plain",
                                      "Content-Length": "5"}),
            ("/bytes", 200, self.BIG5 + b"\0x", {}),
            ("/teapot", 418, b"no", {"X-Extra": "1"}),
            ("/any", 200, b"any", {}),
            ("/missing", 404, None, {}),
        ]
        for path, status, body, headers in cases:
            with self.subTest(path=path):
                got_status, got_headers, got_body = fetch(self.peer.base + path)
                self.assertEqual(got_status, status)
                if body is not None:
                    self.assertEqual(got_body, body)
                for name, value in headers.items():
                    self.assertEqual(got_headers.get(name), value)

    def test_zlib_body_is_the_raw_stream_without_content_encoding(self):
        status, headers, body = fetch(self.peer.base + "/zlib")
        self.assertEqual(status, 200)
        self.assertIsNone(headers.get("Content-Encoding"))
        self.assertLess(len(body), 5000)
        self.assertEqual(int(headers["Content-Length"]), len(body))
        self.assertEqual(zlib.decompress(body), b"z" * 5000)

    def test_gzip_body_carries_content_encoding(self):
        status, headers, body = fetch(self.peer.base + "/gzip")
        self.assertEqual(headers.get("Content-Encoding"), "gzip")
        self.assertEqual(gzip.decompress(body), b"g" * 100)

    def test_chunked_body_has_no_length(self):
        status, headers, body = fetch(self.peer.base + "/chunked")
        self.assertEqual(headers.get("Transfer-Encoding"), "chunked")
        self.assertIsNone(headers.get("Content-Length"))
        self.assertEqual(body, b"c" * 10000)

    def test_html_error_page_is_500_and_begins_with_markup(self):
        status, headers, body = fetch(self.peer.base + "/error")
        self.assertEqual(status, 500)
        self.assertTrue(body.startswith(b"<!"))

    def test_method_is_part_of_the_key(self):
        self.assertEqual(fetch(self.peer.base + "/form", data=b"a=1")[2],
                         b"posted")
        self.assertEqual(fetch(self.peer.base + "/form")[0], 404)

    def test_keep_alive_connection_serves_several_requests(self):
        conn = http.client.HTTPSConnection("127.0.0.1", self.peer.port,
                                           context=trusting_context(),
                                           timeout=10)
        try:
            for _ in range(3):
                conn.request("GET", "/text")
                self.assertEqual(conn.getresponse().read(), b"hello")
        finally:
            conn.close()


class RecordingTest(PeerTestCase):
    pages = [{"method": "POST", "path": "/svc/page.aspx", "body": "ok"}]

    def test_request_is_recorded_with_query_headers_and_body(self):
        body = b"name=" + "值".encode("big5") + b"&x=\0"
        fetch(self.peer.base + "/svc/page.aspx?svcType=AP&a=%A4%A4&b=",
              data=body, headers={"Content-Type": "text/xml; charset=utf-8"})
        (r,) = self.peer.requests()
        self.assertEqual(r["method"], "POST")
        self.assertEqual(r["path"], "/svc/page.aspx")
        self.assertEqual(r["query"], "svcType=AP&a=%A4%A4&b=")
        self.assertEqual(r["query_params"],
                         [["svcType", "AP"], ["a", "\xa4\xa4"], ["b", ""]])
        self.assertEqual(base64.b64decode(r["body_b64"]), body)
        headers = {n.lower(): v for n, v in r["headers"]}
        self.assertEqual(headers["content-type"], "text/xml; charset=utf-8")
        self.assertAlmostEqual(r["time"], time.time(), delta=30)

    def test_chunked_request_body_is_recorded_whole(self):
        conn = http.client.HTTPSConnection("127.0.0.1", self.peer.port,
                                           context=trusting_context(),
                                           timeout=10)
        try:
            conn.request("POST", "/svc/page.aspx",
                         body=iter([b"first,", b"", b"second"]),
                         encode_chunked=True)
            self.assertEqual(conn.getresponse().read(), b"ok")
        finally:
            conn.close()
        (r,) = self.peer.requests()
        self.assertEqual(base64.b64decode(r["body_b64"]), b"first,second")

    def test_unanswered_requests_are_recorded_too(self):
        self.peer.command({"op": "set_page", "path": "/drop", "close": True})
        with self.assertRaises((http.client.HTTPException, OSError)):
            fetch(self.peer.base + "/drop", timeout=5)
        self.assertEqual([r["path"] for r in self.peer.requests()], ["/drop"])

    def test_clear_requests_forgets_earlier_ones(self):
        fetch(self.peer.base + "/a")
        self.peer.command({"op": "clear_requests"})
        fetch(self.peer.base + "/b")
        self.assertEqual([r["path"] for r in self.peer.requests()], ["/b"])

    def test_line_form_holds_the_same_fields(self):
        fetch(self.peer.base + "/svc/page.aspx?q=1", data=b"a\tb\nc")
        self.peer.proc.stdin.write(b'{"op":"requests","format":"lines"}\n')
        self.peer.proc.stdin.flush()
        head = self.peer.proc.stdout.readline().decode()
        self.assertEqual(head, "REQUESTS 1\n")
        fields = self.peer.proc.stdout.readline().decode().rstrip("\n")
        method, path, query, body, headers, when = fields.split("\t")
        self.assertEqual(method, "POST")
        self.assertEqual(base64.b64decode(path), b"/svc/page.aspx")
        self.assertEqual(base64.b64decode(query), b"q=1")
        self.assertEqual(base64.b64decode(body), b"a\tb\nc")
        self.assertIn(b"Content-Length: 5\n", base64.b64decode(headers))
        float(when)


class BehaviourTest(PeerTestCase):
    pages = [
        {"path": "/slow", "body": "late", "delay": 0.6},
        {"path": "/hang", "hang": True},
        {"path": "/stall", "hang": "after_headers", "body": "never"},
        {"path": "/close", "close": True},
        {"path": "/short", "body": "0123456789" * 100, "short_by": 10},
        {"path": "/toend", "body": "x" * 3000, "transfer": "close"},
    ]

    def test_delay_answers_late(self):
        start = time.monotonic()
        self.assertEqual(fetch(self.peer.base + "/slow")[2], b"late")
        self.assertGreaterEqual(time.monotonic() - start, 0.55)

    def test_hanging_pages_time_the_client_out(self):
        for path in ("/hang", "/stall"):
            with self.subTest(path=path):
                start = time.monotonic()
                with self.assertRaises((socket.timeout, urllib.error.URLError)):
                    fetch(self.peer.base + path, timeout=0.5)
                self.assertLess(time.monotonic() - start, 5)

    def test_close_drops_the_connection_without_an_answer(self):
        with self.assertRaises((http.client.HTTPException, OSError)):
            fetch(self.peer.base + "/close")

    def test_short_transfer_promises_more_than_it_sends(self):
        conn = http.client.HTTPSConnection("127.0.0.1", self.peer.port,
                                           context=trusting_context(),
                                           timeout=10)
        try:
            conn.request("GET", "/short")
            resp = conn.getresponse()
            self.assertEqual(resp.getheader("Content-Length"), "1000")
            with self.assertRaises(http.client.IncompleteRead) as cm:
                resp.read()
            self.assertEqual(len(cm.exception.partial), 990)
        finally:
            conn.close()

    def test_transfer_close_sends_no_length_and_ends_at_close(self):
        status, headers, body = fetch(self.peer.base + "/toend")
        self.assertIsNone(headers.get("Content-Length"))
        self.assertEqual(body, b"x" * 3000)

    def test_stop_ends_the_server_while_a_request_hangs(self):
        conn = http.client.HTTPSConnection("127.0.0.1", self.peer.port,
                                           context=trusting_context(),
                                           timeout=10)
        try:
            conn.request("GET", "/hang")
            time.sleep(0.2)
            start = time.monotonic()
            self.peer.command({"op": "stop"})
            self.peer.proc.wait(5)
            self.assertLess(time.monotonic() - start, 3)
        finally:
            conn.close()


class ControlTest(PeerTestCase):
    def test_set_page_changes_the_answer_at_run_time(self):
        self.assertEqual(fetch(self.peer.base + "/p")[0], 404)
        self.assertEqual(self.peer.command(
            {"op": "set_page", "path": "/p", "body": "one"}), {"ok": True})
        self.assertEqual(fetch(self.peer.base + "/p")[2], b"one")
        self.peer.command({"op": "set_page", "path": "/p",
                           "page": {"body": "two", "status": 201}})
        self.assertEqual(fetch(self.peer.base + "/p")[:3:2], (201, b"two"))
        self.assertEqual(self.peer.command(
            {"op": "remove_page", "path": "/p"}), {"ok": True})
        self.assertEqual(fetch(self.peer.base + "/p")[0], 404)

    def test_bad_commands_answer_an_error_and_the_server_goes_on(self):
        bad = [
            {"op": "nonsense"},
            {"op": "set_page", "body": "no path"},
            {"op": "set_page", "path": "/x", "colour": "red"},
            {"op": "set_page", "path": "/x", "compress": "brotli"},
            {"op": "set_page", "path": "/x", "handler": "no_such_module"},
            {"op": "set_page", "path": "/x", "handler": "../evil"},
        ]
        for cmd in bad:
            with self.subTest(cmd=cmd):
                reply = self.peer.command(cmd)
                self.assertFalse(reply["ok"])
                self.assertTrue(reply["error"])
        self.peer.proc.stdin.write(b"not json\n")
        self.peer.proc.stdin.flush()
        self.assertFalse(json.loads(self.peer.proc.stdout.readline())["ok"])
        self.assertEqual(self.peer.command({"op": "ping"}), {"ok": True})

    def test_handler_function_gets_the_request(self):
        self.peer.command({"op": "set_page", "method": "POST", "path": "/e",
                           "handler": "echo"})
        self.peer.command({"op": "set_page", "path": "/q",
                           "handler": "echo:query", "compress": "zlib"})
        status, headers, body = fetch(self.peer.base + "/e", data=b"\xa4\xa4",
                                      headers={"Content-Type": "text/x"})
        self.assertEqual((status, headers["Content-Type"], body),
                         (200, "text/x", b"\xa4\xa4"))
        body = fetch(self.peer.base + "/q?a=1&b=%41")[2]
        self.assertEqual(json.loads(zlib.decompress(body)),
                         {"a": "1", "b": "A"})
        self.peer.command({"op": "set_page", "path": "/f", "handler":
                           "echo:fixed", "args": {"status": 202, "body": "x"}})
        self.assertEqual(fetch(self.peer.base + "/f")[:3:2], (202, b"x"))

    def test_failing_handler_answers_500_with_its_error(self):
        self.peer.command({"op": "set_page", "path": "/broken",
                           "handler": "echo:fixed", "args": "not a dict"})
        status, headers, body = fetch(self.peer.base + "/broken")
        self.assertEqual(status, 500)
        self.assertIn(b"AttributeError", body)

    def test_end_of_stdin_stops_the_server(self):
        self.peer.proc.stdin.close()
        self.assertEqual(self.peer.proc.wait(5), 0)


class ListeningTest(unittest.TestCase):
    def test_listens_on_127_0_0_1_only(self):
        peer = Peer([{"path": "/", "body": "x"}], plain=True)
        self.addCleanup(peer.stop)
        self.assertEqual(fetch(peer.base + "/")[2], b"x")
        # Any other address of the host, loopback or not, is refused.
        with self.assertRaises(ConnectionRefusedError):
            socket.create_connection(("127.0.0.2", peer.port), timeout=5)

    def test_untrusted_certificate_fails_verification(self):
        peer = Peer([{"path": "/", "body": "x"}], untrusted=True)
        self.addCleanup(peer.stop)
        with self.assertRaises(urllib.error.URLError) as cm:
            fetch(peer.base + "/")
        self.assertIsInstance(cm.exception.reason,
                              ssl.SSLCertVerificationError)

    def test_localhost_name_is_in_the_certificate(self):
        peer = Peer([{"path": "/", "body": "x"}])
        self.addCleanup(peer.stop)
        url = "https://localhost:%d/" % peer.port
        try:
            self.assertEqual(fetch(url)[2], b"x")
        except urllib.error.URLError as e:
            # localhost resolving to ::1 only reaches nothing here
            if not isinstance(e.reason, ConnectionRefusedError):
                raise

    def test_no_control_mode_runs_until_sigterm(self):
        peer = Peer([{"path": "/", "body": "x"}], plain=True,
                    extra=["--no-control"])
        self.addCleanup(peer.stop)
        peer.proc.stdin.close()
        self.assertEqual(fetch(peer.base + "/")[2], b"x")
        peer.proc.terminate()
        self.assertEqual(peer.proc.wait(5), 0)

    def test_page_table_file_with_a_bad_page_is_refused(self):
        with self.assertRaises(RuntimeError):
            Peer([{"path": "/", "transfer": "pigeon"}], plain=True)


class DemoStartTest(unittest.TestCase):
    """scripts/start_peers.sh as scripts/run.sh sources it."""

    def test_start_peers_exports_a_working_port_and_ca_and_a_page_for_every_link(self):
        home = tempfile.mkdtemp(prefix="web-peer-home-")
        self.addCleanup(shutil.rmtree, home, True)
        root = os.path.dirname(os.path.dirname(os.path.dirname(HERE)))
        script = ("set -euo pipefail; peer_pids=(); "
                  "source scripts/start_peers.sh 2>/dev/null; "
                  "echo \"${peer_pids[0]} $VANTORIA_WEB_PEER_PORT "
                  "$VANTORIA_CA_BUNDLE\"")
        out = subprocess.run(["bash", "-c", script], cwd=root, check=True,
                             env=dict(os.environ, VANTORIA_HOME=home),
                             stdout=subprocess.PIPE, timeout=60).stdout
        pid, port, ca = out.decode().split()
        self.addCleanup(self._kill, int(pid))
        self.assertEqual(ca, os.path.join(home, "peers", "certs", "ca.pem"))
        ctx = ssl.create_default_context(cafile=ca)
        url = "https://127.0.0.1:%s/" % port
        with urllib.request.urlopen(url, context=ctx, timeout=10) as r:
            self.assertEqual(r.status, 200)

        # Every menu link of the demo's link.ini is a page of the peer, with
        # the link's own title (apply_stock_url is a path on WEB_IP).
        with open(os.path.join(home, "ini", "link.ini"), encoding="utf-8", newline="") as f:
            text = f.read()
        links = dict(line.split("=", 1) for line in text.split("\r\n") if "=" in line)
        titles = {"MANUAL_URL": "使用教學", "custinfo_mt_url": "E-mail 回報", "apply_stock_url": "申購作業",
                  "vantoria_bind_phone_url": "綁定門號", "vantoria_chg_phone_url": "變更門號"}
        for key, title in titles.items():
            with self.subTest(key=key):
                self.assertIn(key, links)
                address = links[key]
                if key == "apply_stock_url":
                    address = "https://127.0.0.1:%s%s" % (port, address)
                self.assertTrue(address.startswith("https://127.0.0.1:%s/" % port), address)
                with urllib.request.urlopen(address + "?idno=A123456789", context=ctx, timeout=10) as r:
                    self.assertEqual(r.status, 200)
                    self.assertIn("<title>%s</title>" % title, r.read().decode("utf-8"))

    @staticmethod
    def _kill(pid):
        try:
            os.kill(pid, signal.SIGTERM)
        except ProcessLookupError:
            return
        # The server is not our child (the shell that started it has gone),
        # so it ends as a zombie until someone else reaps it.
        for _ in range(100):
            try:
                with open("/proc/%d/stat" % pid) as f:
                    if f.read().rpartition(")")[2].split()[0] == "Z":
                        return
            except OSError:
                return
            time.sleep(0.05)


class DemoBookPagesTest(unittest.TestCase):
    """The order pages note cancels and changes for the reply peer; the
    table pages answer the reply peer's day book and the demo's calendar."""

    @classmethod
    def setUpClass(cls):
        sys.path.insert(0, os.path.join(HERE, "pages"))
        import tables  # noqa: E402
        import tse_order_common  # noqa: E402
        cls.tables, cls.common = tables, tse_order_common

    class Request:
        def __init__(self, params, args):
            self.method, self.path, self.query, self.args = "GET", "/VozOzar/Query/qryTableX.aspx", params, args
            self.body = b""

    def test_cancel_and_changes_are_noted_by_act_with_the_order_number(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        accepted = os.path.join(folder, "accepted.jsonl")
        record = ["000000000079A01123456", "W0003", "450.00", "1000", "0", "2330"] + [""] * 13
        for status, act in (("刪單", "cancel"), ("改量", "change_qty"), ("改價", "change_price"), ("其他", None)):
            uuid = "u-" + status
            keys = {"svcType": "AP", "ticket": "T", "placedate": "2026/12/28", "uuid": uuid,
                    "tcode": self.common.md5_upper(uuid + "20261228T"), "listcount": "1",
                    "cancelstatus": status, "orderlist": ",".join(record) + ";"}
            status_code, _, body = self.common.answer("CancelOrder.aspx", keys, {"ticket": "T", "accepted": accepted})
            self.assertEqual(status_code, 200)
            self.assertIn(status.encode("utf-8"), body)
        with open(accepted, encoding="utf-8") as f:
            lines = [json.loads(line) for line in f]
        self.assertEqual([(l["act"], l["number"], l["price"], l["shares"]) for l in lines],
                         [("cancel", "W0003", "450.00", "1000"), ("change_qty", "W0003", "450.00", "1000"),
                          ("change_price", "W0003", "450.00", "1000")])

    def test_order_and_trade_tables_are_the_books_orders_and_fills(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        book = os.path.join(folder, "book.json")
        with open(book, "w", encoding="utf-8") as f:
            json.dump([{"number": "W0001", "account": "000000000079A01123456", "market": "0", "stock": "2330",
                        "side": "B", "kind": "現", "price": "500.00", "lots": 3, "deleted": 1, "date": "2026/12/28",
                        "time": "10:00:00", "msg": "改量成功", "code": "00",
                        "fills": [{"lots": 1, "price": "500.00", "time": "10:00:05", "serial": "00000007"}]}], f)
        orders = self.tables._records("order_tbl", {"book": book})
        self.assertEqual(len(orders), 1)
        f = orders[0].split(",")
        self.assertEqual(len(f), 35)
        self.assertEqual((f[0], f[1], f[7], f[8], f[9], f[11]), ("W0001", "000000000079A01123456", "2330", "500.00",
                                                                 "3000", "現買"))
        self.assertEqual((f[18], f[19], f[20], f[25], f[28], f[31]), ("改量成功", "1000", "1000", "00", "W0001", "Y"))
        trades = self.tables._records("trade_hist_tbl", {"book": book})
        self.assertEqual(len(trades), 1)
        t = trades[0].split(",")
        self.assertEqual((t[1], t[4], t[7], t[8], t[10], t[11]), ("00000007", "2330", "1000", "500.00", "10:00:05",
                                                                  "W0001"))
        # Without the book file the fixtures answer.
        self.assertGreater(len(self.tables._records("order_tbl", {"book": os.path.join(folder, "none")})), 1)

    def test_every_day_trades_in_the_demos_calendar(self):
        sunday = "2026/12/27"
        self.assertEqual(self.tables.work_days(sunday, True)[3], sunday)
        self.assertEqual(self.tables.work_days(sunday, True)[2], "2026/12/26")
        self.assertEqual(self.tables.work_days(sunday)[3], "2026/12/28")


if __name__ == "__main__":
    unittest.main()
