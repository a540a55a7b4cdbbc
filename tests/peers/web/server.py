#!/usr/bin/env python3
"""Fake broker web service for tests and the demo run.

Answers HTTPS (or plain HTTP) requests on 127.0.0.1 from a table of pages
keyed by method and path, records every request, and takes control commands
as JSON lines on stdin. See README.md next to this file.
"""

import argparse
import base64
import gzip
import http.server
import importlib
import json
import os
import signal
import socket
import ssl
import sys
import threading
import time
import urllib.parse
import zlib

# Handler modules are imported from the source tree; keep it clean.
sys.dont_write_bytecode = True

HERE = os.path.dirname(os.path.abspath(__file__))
LISTEN_HOST = "127.0.0.1"

HTML_ERROR_BODY = (
    "<!DOCTYPE html>\r\n<html><head><title>Runtime Error</title></head>\r\n"
    "<body><h1>Server Error in '/' Application.</h1></body></html>\r\n"
)

PAGE_KEYS = {
    "status", "content_type", "body", "body_b64", "file", "headers",
    "delay", "hang", "close", "html_error", "compress", "transfer", "trickle",
    "short_by", "handler", "args", "reason", "zeros",
}


class PageError(ValueError):
    pass


class Request:
    """What a handler function receives."""

    def __init__(self, method, path, query_string, headers, body, args=None):
        self.method = method
        self.path = path
        self.query_string = query_string
        # Query values are percent-decoded bytes read as Latin-1 so that a
        # Big5 value survives unchanged: value.encode("latin-1") gives the
        # bytes back.
        self.query_list = urllib.parse.parse_qsl(
            query_string, keep_blank_values=True, encoding="latin-1")
        self.query = dict(self.query_list)
        self.headers = headers  # list of (name, value)
        self.body = body        # bytes
        self.args = args        # the page's "args", for handlers shared by pages

    def header(self, name, default=None):
        lname = name.lower()
        for n, v in self.headers:
            if n.lower() == lname:
                return v
        return default

    def form(self, encoding="big5"):
        """The body read as a form (name=value&...), decoded with encoding."""
        text = self.body.decode("latin-1")
        pairs = urllib.parse.parse_qsl(text, keep_blank_values=True,
                                       encoding="latin-1")
        return {k.encode("latin-1").decode(encoding, "replace"):
                v.encode("latin-1").decode(encoding, "replace")
                for k, v in pairs}

    def to_record(self, when):
        return {
            "method": self.method,
            "path": self.path,
            "query": self.query_string,
            "query_params": self.query_list,
            "headers": self.headers,
            "body_b64": base64.b64encode(self.body).decode("ascii"),
            "time": when,
        }


def load_handler(name):
    """'module:function' or 'module' (function 'handle') from pages/."""
    module_name, _, func_name = name.partition(":")
    func_name = func_name or "handle"
    if not module_name.isidentifier() or not func_name.isidentifier():
        raise PageError("bad handler name: %r" % name)
    pages_dir = os.path.join(HERE, "pages")
    if pages_dir not in sys.path:
        sys.path.insert(0, pages_dir)
    module = importlib.import_module(module_name)
    func = getattr(module, func_name, None)
    if not callable(func):
        raise PageError("no handler %r in %s" % (func_name, module_name))
    return func


def check_page(spec, base_dir):
    """Validates a page spec and resolves what can be resolved up front."""
    if not isinstance(spec, dict):
        raise PageError("a page must be a JSON object")
    unknown = set(spec) - PAGE_KEYS - {"method", "path"}
    if unknown:
        raise PageError("unknown page keys: %s" % ", ".join(sorted(unknown)))
    page = dict(spec)
    page.pop("method", None)
    page.pop("path", None)
    if "body_b64" in page:
        page["_body"] = base64.b64decode(page["body_b64"], validate=True)
    elif "file" in page:
        path = page["file"]
        if not os.path.isabs(path):
            path = os.path.join(base_dir, path)
        with open(path, "rb") as f:
            page["_body"] = f.read()
    elif "body" in page:
        page["_body"] = str(page["body"]).encode("utf-8")
    else:
        page["_body"] = b""
    if page.get("compress") not in (None, "", "zlib", "gzip"):
        raise PageError("compress must be zlib or gzip")
    if page.get("transfer", "length") not in ("length", "chunked", "close"):
        raise PageError("transfer must be length, chunked or close")
    if page.get("hang") not in (None, False, True, "after_headers"):
        raise PageError("hang must be true, false or \"after_headers\"")
    if "handler" in page:
        page["_handler"] = load_handler(page["handler"])
    elif page.get("compress"):
        # Compressed once here, so that a benchmark against a large page
        # times the client, not this server.
        page["_compressed"] = compress_body(page["_body"], page["compress"])
    return page


def compress_body(body, how):
    if how == "zlib":
        # The broker sends the zlib stream as the body itself, with no
        # Content-Encoding header; the client inflates it on its own.
        return zlib.compress(body)
    return gzip.compress(body)


class PageTable:
    def __init__(self):
        self._lock = threading.Lock()
        self._pages = {}
        self._requests = []

    def set_page(self, method, path, page):
        with self._lock:
            self._pages[(method.upper(), path)] = page

    def remove_page(self, method, path):
        with self._lock:
            return self._pages.pop((method.upper(), path), None) is not None

    def find(self, method, path):
        with self._lock:
            return (self._pages.get((method, path))
                    or self._pages.get(("*", path)))

    def record(self, request):
        with self._lock:
            self._requests.append(request.to_record(time.time()))

    def requests(self):
        with self._lock:
            return list(self._requests)

    def clear_requests(self):
        with self._lock:
            self._requests.clear()


def load_pages(table, path):
    with open(path, "rb") as f:
        data = json.loads(f.read().decode("utf-8"))
    pages = data.get("pages", []) if isinstance(data, dict) else data
    base_dir = os.path.dirname(os.path.abspath(path))
    for spec in pages:
        if "path" not in spec:
            raise PageError("a page in %s has no path" % path)
        table.set_page(spec.get("method", "GET"), spec["path"],
                       check_page(spec, base_dir))


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    server_version = "FakeBrokerWeb/1.0"
    sys_version = ""

    def log_message(self, fmt, *args):
        if self.server.verbose:
            sys.stderr.write("web peer: %s\n" % (fmt % args))

    def _serve(self):
        target = self.path
        path, _, query = target.partition("?")
        body = self._read_body()
        request = Request(self.command, path, query,
                          [(k, v) for k, v in self.headers.items()], body)
        self.server.table.record(request)

        page = self.server.table.find(self.command, path)
        if page is None:
            self._answer({"status": 404, "content_type": "text/plain",
                          "_body": b"no such page\n"}, request)
            return
        try:
            self._answer(page, request)
        except (BrokenPipeError, ConnectionResetError, ssl.SSLError):
            self.close_connection = True

    def _read_body(self):
        if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
            parts = []
            while True:
                size_line = self.rfile.readline(1024)
                size = int(size_line.split(b";")[0].strip() or b"0", 16)
                if size == 0:
                    # trailer lines up to the empty one
                    while self.rfile.readline(1024) not in (b"\r\n", b"\n", b""):
                        pass
                    return b"".join(parts)
                parts.append(self.rfile.read(size))
                self.rfile.readline(1024)
        length = int(self.headers.get("Content-Length") or 0)
        return self.rfile.read(length) if length > 0 else b""

    do_GET = do_POST = do_PUT = do_DELETE = do_HEAD = _serve

    def _wait(self, seconds=None):
        """Sleeps, cut short when the server stops."""
        self.server.stopping.wait(seconds)

    def _send_head(self, status, page, content_type, headers, transfer, length):
        self.send_response(status, page.get("reason"))
        if content_type:
            self.send_header("Content-Type", content_type)
        for k, v in headers:
            self.send_header(k, v)
        if transfer == "chunked":
            self.send_header("Transfer-Encoding", "chunked")
        elif transfer == "length":
            self.send_header("Content-Length", str(length))

    def _stream(self, status, page, content_type, headers, body, transfer):
        """Sends a large body (a ZeroBody, or a handler's file body with
        read_piece/size/close) in pieces, never held whole. A client that
        stops reading ends the answer quietly."""
        try:
            self._send_head(status, page, content_type, headers, transfer, body.size)
            if transfer != "length":
                self.send_header("Connection", "close")
                self.close_connection = True
            self.end_headers()
            while True:
                piece = body.read_piece(1 << 16)
                if not piece:
                    break
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece) if transfer == "chunked" else piece)
            if transfer == "chunked":
                self.wfile.write(b"0\r\n\r\n")
            self.wfile.flush()
        except (OSError, ssl.SSLError):
            self.close_connection = True
        finally:
            body.close()

    def _answer(self, page, request):
        if page.get("delay"):
            self._wait(float(page["delay"]))
        if page.get("hang") is True:
            self._wait()
            self.close_connection = True
            return
        if page.get("close"):
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass
            return

        status = int(page.get("status", 200))
        headers = [(k, str(v)) for k, v in (page.get("headers") or {}).items()]
        body = page["_body"]
        content_type = page.get("content_type", "text/html")
        if page.get("html_error"):
            status = int(page.get("status", 500))
            content_type = "text/html"
            body = HTML_ERROR_BODY.encode("ascii")
        if "_handler" in page:
            request.args = page.get("args")
            try:
                status, extra, body = page["_handler"](request)
                status = int(status)
                if isinstance(extra, dict):
                    extra = list(extra.items())
            except Exception as e:
                # A broken handler answers 500 so the test sees it at once.
                sys.stderr.write("web peer: handler %s failed: %r\n"
                                 % (page["handler"], e))
                status, extra, body = 500, [("Content-Type", "text/plain")], \
                    ("handler error: %r\n" % e)
            if isinstance(body, str):
                body = body.encode("utf-8")
            for k, v in extra or []:
                if k.lower() == "content-type":
                    content_type = v
                else:
                    headers.append((k, str(v)))

        compress = page.get("compress")
        if compress and not page.get("html_error"):
            body = page.get("_compressed") or compress_body(body, compress)
            if compress == "gzip":
                headers.append(("Content-Encoding", "gzip"))

        transfer = page.get("transfer", "length")
        short_by = int(page.get("short_by", 0))
        if page.get("zeros") and "_handler" not in page:
            body = ZeroBody(int(page["zeros"]))
        if hasattr(body, "read_piece"):
            self._stream(status, page, content_type, headers, body, transfer)
            return
        self._send_head(status, page, content_type, headers, transfer, len(body))
        if transfer == "close" or short_by > 0:
            self.send_header("Connection", "close")
            self.close_connection = True
        self.end_headers()
        if page.get("hang") == "after_headers":
            self.wfile.flush()
            self._wait()
            self.close_connection = True
            return
        if self.command == "HEAD":
            return
        if short_by > 0:
            # A deliberately short transfer: the length promised above, fewer
            # bytes sent, then the connection drops.
            self.wfile.write(body[:max(0, len(body) - short_by)])
            self.wfile.flush()
            return
        if page.get("trickle"):
            # A slow but steady transfer: one byte, then a pause.
            pause = float(page["trickle"])
            for i in range(len(body)):
                piece = body[i:i + 1]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece)
                                 if transfer == "chunked" else piece)
                self.wfile.flush()
                self._wait(pause)
            if transfer == "chunked":
                self.wfile.write(b"0\r\n\r\n")
        elif transfer == "chunked":
            step = 4096
            for i in range(0, len(body), step):
                piece = body[i:i + step]
                self.wfile.write(b"%x\r\n%s\r\n" % (len(piece), piece))
            self.wfile.write(b"0\r\n\r\n")
        else:
            self.wfile.write(body)
        self.wfile.flush()


class ZeroBody:
    """A body of NUL bytes, made piece by piece as it is sent."""

    def __init__(self, size):
        self.size = size
        self.sent = 0

    def read_piece(self, n):
        n = min(n, self.size - self.sent)
        self.sent += n
        return bytes(n)

    def close(self):
        pass


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    block_on_close = False
    allow_reuse_address = True

    def __init__(self, port, table, tls_context, verbose):
        self.table = table
        self.tls_context = tls_context
        self.verbose = verbose
        self.stopping = threading.Event()
        self.connections = 0  # connections accepted, for tests of reuse
        self.connections_lock = threading.Lock()
        super().__init__((LISTEN_HOST, port), Handler)

    def finish_request(self, request, client_address):
        with self.connections_lock:
            self.connections += 1
        # Each write leaves at once (a trickled page is a byte a write), as
        # on a fresh connection; without it a kept connection holds small
        # writes back until the client acknowledges the previous one.
        try:
            request.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        except OSError:
            pass
        # The TLS handshake runs on the connection's own thread, so a client
        # that connects and never speaks cannot stall the accept loop.
        if self.tls_context is None:
            return super().finish_request(request, client_address)
        request.settimeout(30)
        try:
            conn = self.tls_context.wrap_socket(request, server_side=True)
        except (ssl.SSLError, OSError) as e:
            if self.verbose:
                sys.stderr.write("web peer: handshake failed: %s\n" % e)
            return
        conn.settimeout(None)
        try:
            super().finish_request(conn, client_address)
        finally:
            try:
                conn.close()
            except OSError:
                pass

    def handle_error(self, request, client_address):
        if self.verbose:
            super().handle_error(request, client_address)


class Control:
    """JSON-line commands on stdin, one answer line each on stdout."""

    def __init__(self, server, table, out, base_dir):
        self.server = server
        self.table = table
        self.out = out
        self.base_dir = base_dir
        self.lock = threading.Lock()

    def write(self, text):
        with self.lock:
            self.out.write(text.encode("utf-8") + b"\n")
            self.out.flush()

    def reply(self, obj):
        self.write(json.dumps(obj, ensure_ascii=True))

    def run(self, stream):
        for raw in stream:
            line = raw.decode("utf-8", "replace").strip()
            if not line:
                continue
            try:
                cmd = json.loads(line)
                if not isinstance(cmd, dict):
                    raise PageError("a command must be a JSON object")
                if self.handle(cmd) == "stop":
                    return
            except Exception as e:  # a bad command never stops the server
                self.reply({"ok": False, "error": "%s: %s"
                            % (type(e).__name__, e)})
        self.server.stopping.set()

    def handle(self, cmd):
        op = cmd.get("op")
        if op == "set_page":
            spec = cmd.get("page")
            if spec is None:
                spec = {k: v for k, v in cmd.items()
                        if k not in ("op", "method", "path")}
            if "path" not in cmd:
                raise PageError("set_page needs a path")
            self.table.set_page(cmd.get("method", "GET"), cmd["path"],
                                check_page(spec, self.base_dir))
            self.reply({"ok": True})
        elif op == "remove_page":
            found = self.table.remove_page(cmd.get("method", "GET"),
                                           cmd["path"])
            self.reply({"ok": found})
        elif op == "requests":
            reqs = self.table.requests()
            if cmd.get("format") == "lines":
                self.write_lines(reqs)
            else:
                self.reply({"ok": True, "requests": reqs})
        elif op == "clear_requests":
            self.table.clear_requests()
            self.reply({"ok": True})
        elif op == "connections":
            with self.server.connections_lock:
                count = self.server.connections
            self.reply({"ok": True, "count": count})
        elif op == "ping":
            self.reply({"ok": True})
        elif op == "stop":
            self.reply({"ok": True})
            self.server.stopping.set()
            return "stop"
        else:
            raise PageError("unknown op: %r" % op)
        return None

    def write_lines(self, reqs):
        # A form for readers without a JSON parser: "REQUESTS n", then one
        # line per request of tab-separated fields, every field but the
        # method and time in Base64: method, path, query, body, headers (as
        # "Name: value" lines joined by LF), time.
        def b64(data):
            if isinstance(data, str):
                data = data.encode("latin-1", "replace")
            return base64.b64encode(data).decode("ascii")
        lines = ["REQUESTS %d" % len(reqs)]
        for r in reqs:
            headers = "".join("%s: %s\n" % (n, v) for n, v in r["headers"])
            lines.append("\t".join([
                r["method"], b64(r["path"]), b64(r["query"]), r["body_b64"],
                b64(headers), "%.6f" % r["time"]]))
        self.write("\n".join(lines))


def make_tls_context(cert, key):
    ctx = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    ctx.load_cert_chain(cert, key)
    return ctx


def main(argv=None):
    p = argparse.ArgumentParser(description=__doc__)
    p.add_argument("--pages", help="JSON file with the page table")
    p.add_argument("--port", type=int, default=0, help="0 picks a free port")
    p.add_argument("--cert", help="server certificate (PEM)")
    p.add_argument("--key", help="server private key (PEM)")
    p.add_argument("--plain", action="store_true", help="plain HTTP, no TLS")
    p.add_argument("--no-control", action="store_true",
                   help="ignore stdin; run until SIGTERM or SIGINT")
    p.add_argument("--verbose", action="store_true",
                   help="log requests and errors to stderr")
    args = p.parse_args(argv)

    tls = None
    if not args.plain:
        if not args.cert or not args.key:
            p.error("--cert and --key are needed unless --plain is given")
        tls = make_tls_context(args.cert, args.key)

    table = PageTable()
    base_dir = os.getcwd()
    if args.pages:
        try:
            load_pages(table, args.pages)
        except (OSError, ValueError, ImportError) as e:
            sys.stderr.write("web peer: cannot load %s: %s\n" % (args.pages, e))
            return 2
        base_dir = os.path.dirname(os.path.abspath(args.pages))

    server = Server(args.port, table, tls, args.verbose)
    out = sys.stdout.buffer
    out.write(b"PORT %d\n" % server.server_address[1])
    out.flush()

    def on_signal(signum, frame):
        server.stopping.set()
    signal.signal(signal.SIGTERM, on_signal)
    signal.signal(signal.SIGINT, on_signal)

    serving = threading.Thread(target=server.serve_forever,
                               kwargs={"poll_interval": 0.02}, daemon=True)
    serving.start()
    if not args.no_control:
        control = Control(server, table, out, base_dir)
        threading.Thread(target=control.run, args=(sys.stdin.buffer,),
                         daemon=True).start()
    while not server.stopping.wait(0.5):
        pass
    server.shutdown()
    server.server_close()
    return 0


if __name__ == "__main__":
    sys.exit(main())
