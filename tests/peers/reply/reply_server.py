#!/usr/bin/env python3
"""A fake order-reply server on loopback.

It listens on 127.0.0.1 (port 0 picks a free one), prints "PORT <n>" on
stdout and then takes one command per line on stdin, answering each with one
line ("OK ..." or "ERR ..."). See README.md for the commands.

The wire, as the broker's reply server speaks it: the client logs in once
with "FORCE" + branch + user id and gets a 5-letter answer; afterwards the
server sends messages that start with a 5-letter head. LOGOU, PUTOU, MT40V
and ALVCK stand alone; NOTIF, MESSA and REPLY carry a 4-digit decimal byte
count and that many bytes of data. REPLY data is a kind letter and comma-
separated fields. Texts are Big5 on the wire. The client sends ALVCK every
minute.

Python 3 standard library only; written from the protocol, not from the
terminal's code.
"""

import argparse
import datetime
import json
import os
import socket
import sys
import threading
import time

BARE_HEADS = ("LOGOU", "PUTOU", "MT40V", "ALVCK")
DATA_HEADS = ("NOTIF", "MESSA", "REPLY")

# Token positions of a stock order reply ("A"), by the names the fixtures use.
ORDER_TOKENS = {
    "keyin_id": 0, "branch": 1, "order_number": 2, "account": 4, "agent_id": 5, "source": 6,
    "market": 7, "stock_id": 8, "price": 9, "quantity": 10, "expire_date": 12, "kind": 13,
    "price_strategy": 14, "place_date": 15, "place_time": 16, "can_cancel": 17, "serial_no": 18,
    "commit_date": 19, "commit_time": 20, "delete_quantity": 22, "tid1": 23, "response_code": 24,
    "tid2": 25, "ttid1": 26, "ttid2": 27, "deal_quantity": 28, "response_msg": 29, "cdag_flag": 31,
    "odr_cond": 32, "price_type": 33,
}
ORDER_TOKEN_COUNT = 34

# Tokens of a stock trade reply ("B"); token 3 is the fixed 68-byte layout.
TRADE_TOKENS = {
    "t0": 0, "branch": 1, "trade_date": 2, "tid1": 4, "tid2": 5, "ttid1": 6, "ttid2": 7,
    "market": 8, "t9": 9, "cdag_flag": 10, "odr_cond": 11, "price_type": 12,
}
TRADE_TOKEN_COUNT = 13

# Fixed layout of token 3: (name, position, width, filler).
TRADE_LAYOUT = (
    ("head", 0, 2, " "), ("stock_id", 2, 6, " "), ("quantity", 8, 8, "0"), ("price", 16, 9, "0"),
    ("time", 25, 9, "0"), ("lot", 34, 1, " "), ("side", 35, 1, " "), ("x36", 36, 5, " "),
    ("account", 41, 7, " "), ("trade_kind", 48, 1, " "), ("x49", 49, 6, " "), ("x55", 55, 4, " "),
    ("transaction", 59, 8, "0"), ("x67", 67, 1, " "),
)
TRADE_LAYOUT_SIZE = 68

NEWS_FIELDS = ("type", "seqno", "date", "time", "stock_id", "title")


def big5(text):
    return text.encode("big5", errors="replace")


def fixed_field(value, width, filler):
    """A layout field of exactly `width` bytes: numbers right-aligned with
    zeros, texts left-aligned with blanks."""
    raw = big5(str(value))
    if len(raw) > width:
        raise ValueError("field %r wider than %d bytes" % (value, width))
    if filler == "0":
        return raw.rjust(width, b"0")
    return raw.ljust(width, b" ")


def order_data(row):
    """REPLY data of a stock order reply from a fixture row (names above;
    "tokens" may set raw positions directly)."""
    tokens = [b""] * ORDER_TOKEN_COUNT
    for name, value in row.items():
        if name in ORDER_TOKENS:
            tokens[ORDER_TOKENS[name]] = big5(str(value))
    if "account_no" in row:
        # The account travels in a 21-byte token: the check character at
        # byte 10, the six-digit number at bytes 15 to 20.
        tokens[4] = b" " * 10 + big5(row.get("check", "0"))[:1] + b" " * 4 + big5(row["account_no"])[:6]
    for pos, value in row.get("tokens", {}).items():
        tokens[int(pos)] = big5(str(value))
    return b"A" + b",".join(tokens)


def trade_layout(row):
    """Token 3 of a trade reply: quantity as 8 digits, the price with four
    implied decimals in 9 digits, the time as hhmmssfff."""
    values = dict(row)
    if "price" in values:
        values["price"] = "%d" % round(float(values["price"]) * 10000)
    if "time" in values:
        t = str(values["time"])  # "09:30:15.123"
        hh, mm, rest = t.split(":")
        ss, _, fff = rest.partition(".")
        values["time"] = hh + mm + ss + (fff + "000")[:3]
    out = b""
    for name, pos, width, filler in TRADE_LAYOUT:
        assert len(out) == pos
        out += fixed_field(values.get(name, ""), width, filler)
    assert len(out) == TRADE_LAYOUT_SIZE
    return out


def trade_data(row):
    tokens = [b""] * TRADE_TOKEN_COUNT
    for name, value in row.items():
        if name in TRADE_TOKENS:
            tokens[TRADE_TOKENS[name]] = big5(str(value))
    tokens[3] = row["layout_raw"].encode("latin-1") if "layout_raw" in row else trade_layout(row)
    return b"B" + b",".join(tokens)


def news_data(row):
    return b"N" + b",".join(big5(str(row.get(f, ""))) for f in NEWS_FIELDS)


def record_data(kind, row):
    if kind == "order":
        return order_data(row)
    if kind == "trade":
        return trade_data(row)
    if kind == "news":
        return news_data(row)
    raise ValueError("unknown record kind %r" % kind)


def notice_texts(today, yesterday):
    """The notices of the "notices" command, as (head, text): NOTIF and MESSA
    of today and of yesterday, a text under 19 characters (no whole date
    and time), one ending in "^" and one holding "^^" (the notice log's
    separator)."""
    return [
        ("NOTIF", today + "09:00:00系統公告：今日正常交易"),
        ("MESSA", today + "09:05:00個人訊息：委託已確認"),
        ("NOTIF", yesterday + "13:40:00昨日公告"),
        ("MESSA", yesterday + "13:45:00昨日訊息"),
        ("NOTIF", today + "09:1"),
        ("NOTIF", today + "09:20:00結尾是^"),
        ("MESSA", today + "09:25:00甲^^乙"),
    ]


def news_cases(date, stock, other):
    """The REPLY data of the "news" command, as (name, data): one item sent
    twice under one key, one of another stock, Big5 oddities (5C trail
    bytes, a lead byte without its trail, a character Big5 lacks), and
    items of 1,023 bytes (the largest taken) and 1,024 (skipped)."""
    def item(seqno, time_, stock_id, title):
        return news_data({"type": "1", "seqno": seqno, "date": date, "time": time_, "stock_id": stock_id,
                          "title": title})

    twice = item("901", "13:00:00", stock, "盤後新聞")
    odd = news_data({"type": "1", "seqno": "903", "date": date, "time": "13:02:00", "stock_id": stock,
                     "title": "許功蓋"})
    odd_bytes = news_data({"type": "1", "seqno": "904", "date": date, "time": "13:03:00", "stock_id": stock,
                           "title": ""}) + "甲".encode("big5") + b"\xa4!" + "乙".encode("big5")
    lacking = item("905", "13:04:00", stock, "缺字\U00020000尾")

    def sized(seqno, time_, size):
        head = item(seqno, time_, stock, "長")
        return head + b"x" * (size - len(head))

    return [("twice", twice), ("twice", twice), ("other", item("902", "13:01:00", other, "他股新聞")),
            ("big5", odd), ("bad_bytes", odd_bytes), ("lacking", lacking),
            ("limit", sized("906", "13:05:00", 1023)), ("over", sized("907", "13:06:00", 1024))]


def message(head, data=b""):
    if head in BARE_HEADS:
        return head.encode("ascii")
    return head.encode("ascii") + b"%04d" % len(data) + data


class Server:
    def __init__(self, port):
        self.listener = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
        self.listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
        self.listener.bind(("127.0.0.1", port))
        self.listener.listen(8)
        self.port = self.listener.getsockname()[1]
        self.lock = threading.Lock()
        self.client = None
        self.login_answer = "LOGSU"
        # How long a login waits for its answer (see answer_delay).
        self.answer_delay_ms = 0
        self.logins = []
        self.alive = 0
        self.connections = 0
        self.closed_by_client = 0
        # The accepted file followed, the replies waiting for their time
        # (or for a client), and how many of them were sent.
        self.following = None
        self.outbox = []
        self.followed = 0
        # The stream of orders sent through reconnects (see stream).
        self.streamed = 0
        self.stream_done = True
        self.stream_retries = 0
        # Links the client ended its side of that the server keeps (see
        # linger): None ends them at once; else the pause in ms between the
        # notices written on them (0: nothing written).
        self.linger = None
        self.lingered = 0
        threading.Thread(target=self.accept_loop, daemon=True).start()

    # -- connections

    def accept_loop(self):
        while True:
            try:
                sock, _ = self.listener.accept()
            except OSError:
                return
            threading.Thread(target=self.serve, args=(sock,), daemon=True).start()

    def serve(self, sock):
        sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        sock.settimeout(15)
        try:
            login = sock.recv(128)
        except OSError:
            sock.close()
            return
        with self.lock:
            self.logins.append(login.decode("big5", errors="replace"))
            answer = self.login_answer
            delay_ms = self.answer_delay_ms
            self.connections += 1
        if answer == "SILENT":
            time.sleep(12)
            sock.close()
            return
        if answer in ("NOTAV", "MOREQ"):
            sock.sendall(answer.encode("ascii")[:5])
            sock.close()
            return
        sock.settimeout(None)
        if delay_ms > 0:
            time.sleep(delay_ms / 1000.0)
        # The answer is written and the client taken on in one step under
        # the lock that every write to the client takes: nothing sent to the
        # client (a stream's next order) can reach it ahead of its answer,
        # and a command sent right after the client heard it reaches it.
        with self.lock:
            try:
                sock.sendall(answer.encode("ascii")[:5])
            except OSError:
                sock.close()
                return
            # A new login ends the link before it, unless such links are kept.
            if self.client is not None and self.linger is None:
                try:
                    self.client.close()
                except OSError:
                    pass
            self.client = sock
        pending = b""
        while True:
            try:
                chunk = sock.recv(4096)
            except OSError:
                break
            if not chunk:
                with self.lock:
                    self.closed_by_client += 1
                    linger = self.linger
                if linger is not None:
                    self.keep_lingering(sock, linger)
                break
            pending += chunk
            while len(pending) >= 5:
                head, pending = pending[:5], pending[5:]
                if head == b"ALVCK":
                    with self.lock:
                        self.alive += 1
        with self.lock:
            if self.client is sock:
                self.client = None
        # The client has gone (or said it sends no more): the server ends
        # the connection after what it had sent.
        try:
            sock.close()
        except OSError:
            pass

    def keep_lingering(self, sock, every_ms):
        """Keeps a link the client said it sends no more on, as a server
        that goes on after the same user's new login: a MESSA notice every
        every_ms milliseconds until a write fails (0: nothing written, the
        link held until the server stops)."""
        n = 0
        while True:
            time.sleep(max(every_ms, 50) / 1000.0)
            if every_ms <= 0:
                continue
            n += 1
            try:
                sock.sendall(message("MESSA", big5("lingering link %d" % n)))
            except OSError:
                return
            with self.lock:
                self.lingered += 1

    def send(self, data):
        with self.lock:
            sock = self.client
        if sock is None:
            return False
        try:
            sock.sendall(data)
            return True
        except OSError:
            return False

    def close_client(self):
        with self.lock:
            sock, self.client = self.client, None
        if sock is None:
            return False
        try:
            sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        sock.close()
        return True

    # -- answering the web service's orders

    def follow(self, spec):
        """Watches the web service's accepted file and keeps the day's book
        (see DayBook): each new order gets its order reply at once and, once
        `fill_after` seconds have passed and the market takes it, its fill;
        cancels and changes get their order replies. What finds no client
        connected waits for the next one, in order."""
        path = spec["path"]
        with self.lock:
            if self.following:
                return "ERR already following"
            self.following = path
        try:
            book = DayBook(spec)
        except (OSError, ValueError, KeyError) as e:
            with self.lock:
                self.following = None
            return "ERR %s" % e
        threading.Thread(target=self.follow_loop, args=(path, book, book.offset), daemon=True).start()
        threading.Thread(target=self.outbox_loop, daemon=True).start()
        return "OK"

    def follow_loop(self, path, book, offset=0):
        pending = b""
        while True:
            try:
                with open(path, "rb") as f:
                    f.seek(offset)
                    chunk = f.read()
            except OSError:
                chunk = b""
            offset += len(chunk)
            pending += chunk
            out = []
            while b"\n" in pending:
                line, pending = pending.split(b"\n", 1)
                try:
                    out += book.take(json.loads(line.decode("utf-8")))
                except (ValueError, KeyError) as e:
                    print("follow: bad accepted line %r: %s" % (line, e), file=sys.stderr, flush=True)
            out += book.fill_resting()
            if out:
                book.save(offset - len(pending))
                due = time.monotonic()
                with self.lock:
                    self.outbox += [(due, message("REPLY", data)) for data in out]
                    self.outbox.sort(key=lambda item: item[0])
            time.sleep(0.2)

    def outbox_loop(self):
        while True:
            with self.lock:
                due = self.outbox[0] if self.outbox and self.outbox[0][0] <= time.monotonic() else None
            if due is None or not self.send(due[1]):
                time.sleep(0.1)
                continue
            with self.lock:
                self.outbox.remove(due)
                self.followed += 1

    # -- commands

    def command(self, line):
        name, _, rest = line.partition(" ")
        if name == "login":
            self.login_answer = rest.strip() or "LOGSU"
            return "OK"
        if name == "answer_delay":
            # answer_delay MS: each login hears its answer MS ms after the
            # server read it; the link before stays the client's meanwhile.
            with self.lock:
                self.answer_delay_ms = int(rest.strip() or "0")
            return "OK"
        if name == "linger":
            # linger [MS]: links the client ends its side of are kept (see
            # keep_lingering); "linger off" ends them at once again.
            word = rest.strip()
            self.linger = None if word == "off" else int(word or "0")
            return "OK"
        if name == "lingered":
            with self.lock:
                return "OK %d" % self.lingered
        if name == "connected":
            with self.lock:
                return "OK %d" % (1 if self.client else 0)
        if name == "logins":
            with self.lock:
                return "OK " + json.dumps(self.logins, ensure_ascii=False)
        if name == "alive":
            with self.lock:
                return "OK %d" % self.alive
        if name == "followed":
            with self.lock:
                return "OK %d %d" % (self.followed, len(self.outbox))
        if name == "stats":
            with self.lock:
                return "OK %d %d %d" % (self.connections, self.alive, self.closed_by_client)
        if name == "bare":
            head = rest.strip()
            if head not in BARE_HEADS:
                return "ERR not a bare head"
            return "OK" if self.send(message(head)) else "ERR no client"
        if name == "notices":
            # notices [TODAY [YESTERDAY]]: the set of notice_texts in one
            # write (dates "yyyy/mm/dd", by default this machine's); the
            # texts sent, as JSON.
            words = rest.split()
            day = datetime.date.today()
            today = words[0] if words else day.strftime("%Y/%m/%d")
            yesterday = words[1] if len(words) > 1 else (day - datetime.timedelta(days=1)).strftime("%Y/%m/%d")
            texts = notice_texts(today, yesterday)
            data = b"".join(message(h, big5(t)) for h, t in texts)
            return ("OK " + json.dumps([t for _, t in texts], ensure_ascii=False)) if self.send(data) \
                else "ERR no client"
        if name == "news":
            # news {"date":D,"stock":S,"other":O}: the news_cases in one write.
            spec = json.loads(rest or "{}")
            cases = news_cases(spec.get("date", datetime.date.today().strftime("%Y/%m/%d")),
                               spec.get("stock", "2330"), spec.get("other", "2317"))
            data = b"".join(message("REPLY", d) for _, d in cases)
            return "OK %d" % len(cases) if self.send(data) else "ERR no client"
        if name in ("notif", "messa"):
            return "OK" if self.send(message(name.upper(), big5(rest))) else "ERR no client"
        if name == "reply":
            spec = json.loads(rest)
            return "OK" if self.send(message("REPLY", record_data(spec["kind"], spec["row"]))) else "ERR no client"
        if name == "raw_reply":
            # REPLY data given as text (Big5 on the wire), announced with its true length.
            return "OK" if self.send(message("REPLY", big5(json.loads(rest)))) else "ERR no client"
        if name == "raw":
            # Bytes as they stand (JSON text, latin-1 for byte values).
            return "OK" if self.send(json.loads(rest).encode("latin-1")) else "ERR no client"
        if name == "long_reply":
            # A REPLY of n >= 1024 bytes whose data itself looks like heads,
            # then one ordinary reply: a client that reads the data as heads
            # sees a bogus PUTOU.
            n = int(rest.split()[0])
            body = (b"PUTOU" * (n // 5 + 1))[:n]
            return "OK" if self.send(message("REPLY", body)) else "ERR no client"
        if name == "stall":
            # Half a REPLY, a pause, then the rest.
            spec = json.loads(rest)
            data = message("REPLY", record_data(spec["kind"], spec["row"]))
            cut = spec.get("cut", len(data) // 2)
            if not self.send(data[:cut]):
                return "ERR no client"
            time.sleep(float(spec.get("seconds", 4)))
            return "OK" if self.send(data[cut:]) else "ERR no client"
        if name == "close":
            return "OK" if self.close_client() else "ERR no client"
        if name == "book":
            return self.book(rest.strip())
        if name == "burst":
            spec = json.loads(rest)
            return self.burst(spec)
        if name == "follow":
            return self.follow(json.loads(rest))
        if name == "stream":
            return self.stream(json.loads(rest))
        if name == "streamed":
            with self.lock:
                return "OK %d %d %d" % (self.streamed, 1 if self.stream_done else 0, self.stream_retries)
        if name == "quit":
            return "BYE"
        return "ERR unknown command"

    def book(self, path):
        """Every record of a fixture file (a JSON list of {"kind", "row"}) in
        one write; the number sent."""
        with open(path, encoding="utf-8") as f:
            records = json.load(f)
        data = b"".join(message("REPLY", record_data(r["kind"], r["row"])) for r in records)
        return "OK %d" % len(records) if self.send(data) else "ERR no client"

    def stream(self, spec):
        """Keeps sending orders numbered from `first`, one a write, to
        whichever client is connected, until `count` were sent, and answers
        at once. A write that finds no client, or fails, is tried again with
        the same order once a client is there: the orders the server sent
        are first .. first + count - 1, each whole once, in that order (a
        failed write may leave part of its order on the link, which no
        client can take as an order)."""
        count = int(spec.get("count", 1000))
        first = int(spec.get("first", 0))
        with self.lock:
            if not self.stream_done:
                return "ERR a stream runs"
            self.streamed = 0
            self.stream_done = False
            self.stream_retries = 0

        def run():
            n = 0
            while n < count:
                data = message("REPLY", order_data(burst_order(first + n, 1, None)))
                if self.send(data):
                    n += 1
                    with self.lock:
                        self.streamed = n
                else:
                    with self.lock:
                        self.stream_retries += 1
                    time.sleep(0.001)
            with self.lock:
                self.stream_done = True

        threading.Thread(target=run, daemon=True).start()
        return "OK"

    def burst(self, spec):
        """A day's replies in one write: `count` orders and fills across
        `accounts` accounts, each order followed by `fills` fills."""
        count = int(spec.get("count", 1000))
        accounts = int(spec.get("accounts", 1))
        fills = int(spec.get("fills", 1))
        # "orders": that many distinct orders, taken again from the first
        # once all were sent (their later replies are updates); "source":
        # the orders' source code (none: entered on the floor).
        orders = int(spec.get("orders", 0))
        source = spec.get("source")
        # "first": the number of the first order (bursts that follow one
        # another with distinct orders).
        first = int(spec.get("first", 0))
        out = []
        sent = 0
        n = first
        while sent < count:
            key = (n - first) % orders + first if orders else n
            acc = key % accounts
            order_no = "%05d" % key
            ttid = "%05d" % key
            branch = "9A%02d" % (acc % 100)
            account = "%06d" % (100000 + acc) + "0"
            out.append(message("REPLY", order_data(burst_order(key, accounts, source))))
            sent += 1
            for f in range(fills):
                if sent >= count:
                    break
                trade = {
                    "branch": branch, "trade_date": "2024/05/06", "tid1": "T" + order_no[1:], "ttid1": ttid,
                    "stock_id": "2330", "quantity": 1, "price": "500", "time": "09:30:00.000", "lot": "0",
                    "side": "B", "account": account, "trade_kind": "0", "transaction": "%08d" % (n * 10 + f),
                }
                out.append(message("REPLY", trade_data(trade)))
                sent += 1
            n += 1
        data = b"".join(out)
        return "OK %d" % sent if self.send(data) else "ERR no client"


def burst_order(key, accounts, source):
    """The order numbered `key` of a burst over `accounts` accounts."""
    acc = key % accounts
    order_no = "%05d" % key
    account = "%06d" % (100000 + acc) + "0"
    order = {
        "branch": "9A%02d" % (acc % 100), "order_number": order_no, "account_no": account[:6],
        "check": account[6], "stock_id": "2330", "price": "500", "quantity": "2000",
        "expire_date": "2024/05/06", "kind": "買現", "response_code": "00", "ttid1": order_no, "ttid2": "",
        "tid1": "T" + order_no[1:], "deal_quantity": "0", "market": "0", "commit_time": "09:00:00",
    }
    if source:
        order["source"] = source
    return order


# Trade words of the order list's fourth field and their codes: the order
# reply's kind text and the trade reply's trade kind.
TRADE_WORDS = (("現股", "現", "0"), ("融資", "資", "1"), ("融券", "券", "2"))
TRADE_KINDS = {short: code for _, short, code in TRADE_WORDS}


def new_order(order):
    """The book's entry of one accepted order (a line of the web service's
    accepted file): account (21 characters: check at 11, branch 12-15,
    account 16-21), stock, trade and side words, price, shares, number."""
    words = order.get("order", "")
    kind = "現"
    for word, short, _ in TRADE_WORDS:
        if word in words:
            kind = short
    date = order.get("date") or time.strftime("%Y/%m/%d")
    return {
        "number": order["number"], "account": order["account"], "market": order.get("market", "0"),
        "stock": order["stock"], "side": "B" if "買" in words else "S", "kind": kind,
        "price": order["price"], "lots": int(order["shares"]) // 1000, "deleted": 0, "dealt": 0,
        "date": date, "time": time.strftime("%H:%M:%S"), "msg": "委託成功", "code": "00",
    }


def order_reply(o):
    """The order reply ("A") of an entry as it stands: quantity in lots,
    the cancelled and traded quantities in shares."""
    account = o["account"]
    now = time.strftime("%H:%M:%S")
    return order_data({
        "branch": account[11:15], "order_number": o["number"], "account_no": account[15:21],
        "check": account[10:11], "source": "1", "market": o["market"], "stock_id": o["stock"],
        "price": o["price"], "quantity": str(o["lots"]), "kind": o["kind"] + ("買" if o["side"] == "B" else "賣"),
        "expire_date": o["date"], "place_date": o["date"], "place_time": o["time"], "commit_date": o["date"],
        "commit_time": now, "can_cancel": "Y" if open_lots(o) > 0 else "N", "response_code": o["code"],
        "response_msg": o["msg"], "tid1": "T" + o["number"][1:], "ttid1": o["number"],
        "deal_quantity": str(o["dealt"] * 1000), "delete_quantity": str(o["deleted"] * 1000),
    })


def fill_reply(o, f):
    """The trade reply ("B") of one fill of the entry."""
    account = o["account"]
    return trade_data({
        "branch": account[11:15], "trade_date": o["date"], "tid1": "T" + o["number"][1:], "ttid1": o["number"],
        "stock_id": o["stock"], "quantity": f["lots"], "price": f["price"], "time": f["time"] + ".000", "lot": "0",
        "side": o["side"], "account": account[15:21] + account[10:11], "trade_kind": TRADE_KINDS.get(o["kind"], "0"),
        "transaction": f["serial"],
    })


def open_lots(o):
    return o["lots"] - o["deleted"] - o["dealt"]


def accepted_replies(order, serial):
    """The order reply ("委託成功") and the fill of the whole quantity at the
    order's price of one accepted order."""
    o = new_order(order)
    reply = order_reply(o)
    f = {"lots": o["lots"], "price": o["price"], "time": time.strftime("%H:%M:%S"), "serial": "%08d" % serial}
    o["dealt"] = o["lots"]
    return reply, fill_reply(o, f)


class DayBook:
    """The day's orders of the followed accepted file, as the exchange keeps
    them. The follow command names:
      fill_after  seconds an order (or its new price) waits before it may
                  fill (default 3)
      market      the quote peer's market file ({"<stock>": {"bid", "ask"}}):
                  an order fills only when the market takes it, a buy at or
                  above the best ask, a sell at or below the best bid, at
                  that price; the others stay open until it does. Without a
                  market file every order fills at its own price.
      day         the start-of-day orders (a JSON list of entries with their
                  "fills"), which cancels and changes find too
      book        where the book is written after every change (orders with
                  their fills), for the web service's order and trade tables
      resume      true: a book already written there (with the part of the
                  accepted file it took in, kept beside it in BOOK.offset)
                  is the day so far: a restarted peer goes on from it
                  instead of the start-of-day orders, and reads the accepted
                  file on from there (the demo's day survives a restart)
    The accepted file's lines are new orders, or, with "act", a "cancel",
    "change_qty" (by "shares") or "change_price" (to "price") of an order
    by its number."""

    def __init__(self, spec):
        self.fill_after = float(spec.get("fill_after", 3))
        self.market_path = spec.get("market")
        self.book_path = spec.get("book")
        self.orders = {}
        self.due = {}
        self.serial = 0
        # How much of the accepted file the book has taken in.
        self.offset = 0
        day = spec.get("day")
        entries = []
        if spec.get("resume") and self.book_path and os.path.exists(self.book_path):
            try:
                with open(self.book_path, encoding="utf-8") as f:
                    entries = json.load(f)
                with open(self.book_path + ".offset", encoding="utf-8") as f:
                    self.offset = max(0, int(f.read().strip() or 0))
                if not isinstance(entries, list):
                    raise ValueError("not a list")
                day = None
            except (OSError, ValueError) as e:
                # An unreadable book starts the day again rather than
                # stopping the replies.
                print("follow: book %s not resumed: %s" % (self.book_path, e), file=sys.stderr, flush=True)
                entries, self.offset = [], 0
        if day:
            with open(day, encoding="utf-8") as f:
                entries = json.load(f)
        for o in entries:
            o = dict(o)
            o.setdefault("date", time.strftime("%Y/%m/%d"))
            o.setdefault("code", "00")
            o.setdefault("deleted", 0)
            o.setdefault("fills", [])
            o["dealt"] = sum(f["lots"] for f in o["fills"])
            self.orders[o["number"]] = o
            self.serial = max([self.serial] + [int(f["serial"]) for f in o["fills"]])
        self.save()

    def take(self, line):
        """The replies one accepted line gives now."""
        act = line.get("act", "new")
        if act == "new":
            o = new_order(line)
            o["fills"] = []
            self.orders[o["number"]] = o
            self.due[o["number"]] = time.monotonic() + self.fill_after
            return [order_reply(o)]
        o = self.orders.get(line["number"])
        if o is None or open_lots(o) <= 0:
            print("follow: %s of %s: no open order" % (act, line["number"]), file=sys.stderr, flush=True)
            return []
        if act == "cancel":
            o["deleted"] += open_lots(o)
            o["msg"] = "刪單成功"
        elif act == "change_qty":
            o["deleted"] += min(open_lots(o), max(0, int(line["shares"]) // 1000))
            o["msg"] = "改量成功"
        elif act == "change_price":
            o["price"] = line["price"]
            o["msg"] = "改價成功"
            self.due[o["number"]] = time.monotonic() + self.fill_after
        else:
            raise ValueError("unknown act %r" % act)
        return [order_reply(o)]

    def market(self):
        if not self.market_path:
            return None
        try:
            with open(self.market_path, encoding="utf-8") as f:
                return json.load(f)
        except (OSError, ValueError):
            return {}

    def fill_price(self, o, market):
        """The price the open order fills at now, or None while it rests."""
        if market is None:
            return o["price"]
        quote = market.get(o["stock"])
        if not quote:
            return None
        price = float(o["price"])
        if o["side"] == "B" and price >= float(quote["ask"]):
            return quote["ask"]
        if o["side"] == "S" and price <= float(quote["bid"]):
            return quote["bid"]
        return None

    def fill_resting(self):
        """The trade replies of the open orders the market takes now, each
        for what is left (the terminal counts a fill into its order)."""
        out = []
        now = time.monotonic()
        market = None
        for number, o in self.orders.items():
            if open_lots(o) <= 0 or self.due.get(number, 0) > now:
                continue
            if market is None:
                market = self.market()
            price = self.fill_price(o, market)
            if price is None:
                continue
            self.serial += 1
            f = {"lots": open_lots(o), "price": "%.2f" % float(price), "time": time.strftime("%H:%M:%S"),
                 "serial": "%08d" % self.serial}
            o["fills"].append(f)
            o["dealt"] += f["lots"]
            out.append(fill_reply(o, f))
        return out

    def save(self, offset=None):
        """Writes the book (through a temporary file) and then how much of
        the accepted file it holds."""
        if not self.book_path:
            return
        tmp = self.book_path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(list(self.orders.values()), f, ensure_ascii=False)
        os.replace(tmp, self.book_path)
        if offset is not None:
            self.offset = offset
        with open(tmp, "w", encoding="utf-8") as f:
            f.write("%d\n" % self.offset)
        os.replace(tmp, self.book_path + ".offset")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--port", type=int, default=0)
    args = parser.parse_args()
    server = Server(args.port)
    print("PORT %d" % server.port, flush=True)
    for line in sys.stdin:
        line = line.rstrip("\n")
        if not line:
            continue
        try:
            answer = server.command(line)
        except Exception as e:  # a bad command must not end the server
            answer = "ERR %s" % e
        print(answer, flush=True)
        if answer == "BYE":
            break
    server.close_client()


if __name__ == "__main__":
    main()
