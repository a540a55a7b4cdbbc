#!/usr/bin/env python3
"""A fake quote server on loopback: the feed ("quote") and history ("storage")
connections of the broker's quote service, scripted from a scenario file.

It listens on two ports of 127.0.0.1 (0 picks free ones), prints
"PORTS <quote> <storage>" on stdout and then takes one command per line on
stdin, answering each with one line (see README.md).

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
import zlib

HEADS_COUNTED = (b"STALL", b"STRMV", b"SREQM")
HEADS_PLAIN = (b"ACKNO", b"ALVCK")
HEADS_REQUEST = (b"REQST", b"REQSV", b"REQSN")


def book_step(price):
    """The price step of a stock's best five around its price: half a
    dollar from 50 up, five cents from 10, a cent below (a warrant's book
    stays above zero)."""
    return 0.5 if price >= 50 else 0.05 if price >= 10 else 0.01


def stock_record(serial, sid, time_text, price, vol, total, opened, high, low, change, powers=None, varied=False):
    """The 47 fields of a listed or OTC stock's feed record: the trade and
    the best five it leaves, the bids from one step below the price down,
    the asks from the price up. Powers: the day's volumes at the ask, at
    the bid and between. A market's book (varied) has sizes of its own on
    each serial; a trade alone leaves sizes 1 to 5."""
    step = book_step(price)
    f = [""] * 47
    f[0], f[1], f[6], f[7], f[8] = str(serial), sid, time_text, "%.2f" % price, str(vol)
    f[10], f[13], f[14], f[15], f[16] = str(total), "%.2f" % opened, "%.2f" % high, "%.2f" % low, "%.2f" % change
    for n in range(1, 6):
        f[15 + 2 * n] = "%.2f" % (price - step * n)
        f[16 + 2 * n] = str(8 * n + (serial * 7 + n * 13) % 29 if varied else n)
        f[25 + 2 * n] = "%.2f" % (price + step * (n - 1))
        f[26 + 2 * n] = str(5 + 9 * n + (serial * 11 + n * 5) % 23 if varied else n)
    f[37], f[38] = "%.2f" % (price - step), "%.2f" % price
    if powers is not None:
        f[40], f[41], f[42] = (str(v) for v in powers)
    f[43] = "NNNNNNN"
    return f


def frame_bytes(pairs, long_form=False):
    """One PRCMS/PRCML frame of zlib-compressed NAME/VALUE pairs (Big5)."""
    text = "".join("<NAME>%s</NAME><VALUE>%s</VALUE>" % (n, v) for n, v in pairs)
    payload = zlib.compress(text.encode("big5", errors="replace"))
    if long_form or len(payload) > 999999:
        return b"PRCML" + b"%08d" % len(payload) + payload
    return b"PRCMS" + b"%06d" % len(payload) + payload


def tag(text, name, start=0):
    """Value between <name> and </name> from start, and the end position."""
    open_tag, close_tag = "<%s>" % name, "</%s>" % name
    a = text.find(open_tag, start)
    if a < 0:
        return None, start
    a += len(open_tag)
    b = text.find(close_tag, a)
    if b < 0:
        return None, start
    return text[a:b], b + len(close_tag)


class Connection:
    def __init__(self, server, kind, sock):
        self.server = server
        self.kind = kind
        self.sock = sock
        self.send_lock = threading.Lock()
        self.one_connection = False
        self.closed = False
        # The ranking lists the client subscribed with SREQM ("DYNAMIC_STKS"
        # among them), until it unsubscribes them.
        self.rankings = set()

    def send(self, data):
        with self.send_lock:
            try:
                self.sock.sendall(data)
                return True
            except OSError:
                return False

    def close(self):
        self.closed = True
        try:
            self.sock.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass
        try:
            self.sock.close()
        except OSError:
            pass

    def run(self):
        try:
            if not self.login():
                self.close()
                return
            self.read_requests()
        except OSError:
            pass
        finally:
            self.server.forget(self)

    def login(self):
        # A "LOGNL" line must end with its zero byte: a client that leaves it
        # out gets no answer, however long it waits. Other lines ("NONAME")
        # go without one and end when the client falls silent.
        line = b""
        self.sock.settimeout(5.0)
        try:
            while len(line) < 256:
                if len(line) >= 5 and not line.startswith(b"LOGNL"):
                    self.sock.settimeout(0.5)
                b = self.sock.recv(1)
                if not b:
                    return False
                if b == b"\0":
                    break
                line += b
        except socket.timeout:
            if line.startswith(b"LOGNL") or len(line) < 5:
                self.server.record(self.kind, "BADLOGIN", line.decode("latin-1"))
                return False
        self.sock.settimeout(None)
        self.server.record(self.kind, "LOGIN", line.decode("latin-1"))
        answer = self.server.login_answer(self.kind)
        code = answer.split(":", 1)[0]
        rest = answer.split(":", 1)[1] if ":" in answer else ""
        if code in ("LOGCH", "LOGCP"):
            key = rest.encode()
            self.send(code.encode() + b"%04d" % len(key) + key)
        elif code == "MOREQ":
            addr = rest.encode()
            self.send(b"MOREQ" + b"%04d" % len(addr) + addr)
        elif code == "MOREQ_SELF":
            addr = ("127.0.0.1:%d" % self.server.ports["quote"]).encode()
            self.send(b"MOREQ" + b"%04d" % len(addr) + addr)
            code = "MOREQ"
        elif code == "SILENT":
            time.sleep(float(rest or "30"))
            return False
        elif code == "RAW":
            self.send(rest.encode())
        else:
            self.send(code.encode())
        if code in ("MOREQ", "NOTAV"):
            time.sleep(0.1)
            return False
        self.one_connection = code in ("LOGOP", "LOGCP")
        self.server.logged_in(self)
        return True

    def read_requests(self):
        buf = b""
        while True:
            data = self.sock.recv(65536)
            if not data:
                return
            buf += data
            while True:
                used = self.parse_one(buf)
                if used == 0:
                    break
                buf = buf[used:]

    def parse_one(self, buf):
        if len(buf) < 5:
            return 0
        head = buf[:5]
        if head in HEADS_PLAIN:
            self.server.record(self.kind, head.decode(), "")
            return 5
        if head in HEADS_COUNTED:
            if len(buf) < 9:
                return 0
            n = int(buf[5:9])
            if len(buf) < 9 + n:
                return 0
            payload = buf[9:9 + n].decode("latin-1")
            alert_update = head == b"SREQM" and payload.startswith(",ALERT_UPDATE,")
            # The rules are read again before the request is listed as
            # received: a test that waited for it then finds them in force.
            if alert_update:
                self.server.alerts.reload()
            self.server.record(self.kind, head.decode(), payload)
            if head == b"STALL":
                self.server.subscribed(self, payload)
            if head == b"SREQM" and not alert_update:
                self.server.ranking_request(self, payload)
            return 9 + n
        if head in HEADS_REQUEST:
            text = buf.decode("latin-1")
            need = {"REQST": ["ID"], "REQSV": ["ID", "SERIAL"], "REQSN": ["ID", "BEGIN_SERIAL", "END_SERIAL"]}[head.decode()]
            end = 5
            values = {}
            for name in ["TYPE"] + need:
                value, end2 = tag(text, name, end)
                if value is None:
                    return 0
                values[name] = value
                end = end2
            self.server.record(self.kind, head.decode(), text[5:end])
            self.server.history_request(self, values)
            return end
        # Unknown bytes: keep them visible and move on.
        self.server.record(self.kind, "JUNK", buf[:1].decode("latin-1"))
        return 1


class Alerts:
    """The broker's alert watch: the customers' rules of the web peer's
    rules file (read again at every SREQM ",ALERT_UPDATE,,N,"), kept by
    stock and sorted by threshold, checked against every trade and best five
    sent. A price code fires when its condition turns true and re-arms when
    it turns false; "S" rules fire once, "200H" once a day, "200A" at every
    trade that qualifies; expired rules never. A firing is one ALERT_NOTIFY
    record to the client and one entry in the log file."""

    FIELD = {"100H": "trade", "100L": "trade", "100BH": "bid", "100BL": "bid", "100SH": "ask", "100SL": "ask",
             "200H": "total", "200A": "vol"}

    def __init__(self):
        self.rules_path = self.log_path = ""
        self.by_stock = {}
        self.fired = 0
        self.lock = threading.Lock()
        self.day, self.day_ends = "", 0.0
        self.held_day = ""

    def today(self):
        """Today as "yyyy/mm/dd", worked out again only past midnight (a
        tick's check would otherwise spend a quarter of its time on it); the
        day a test holds, where it holds one."""
        if self.held_day:
            return self.held_day
        now = time.time()
        if now >= self.day_ends:
            date = datetime.date.fromtimestamp(now)
            self.day = date.strftime("%Y/%m/%d")
            self.day_ends = datetime.datetime.combine(date + datetime.timedelta(days=1),
                                                      datetime.time()).timestamp()
        return self.day

    def watch(self, rules_path, log_path):
        self.rules_path, self.log_path = rules_path, log_path
        self.reload()

    def reload(self):
        by_stock = {}
        if self.rules_path and os.path.isfile(self.rules_path):
            with open(self.rules_path, encoding="utf-8") as f:
                data = json.load(f)
            for account, rules in data.get("accounts", {}).items():
                for r in rules:
                    field = self.FIELD.get(r.get("code", ""))
                    if not field:
                        continue
                    text = r.get("alert_price") if field in ("trade", "bid", "ask") else r.get("alert_qty")
                    try:
                        threshold = float(text)
                    except (TypeError, ValueError):
                        continue
                    by_stock.setdefault(r.get("stkno", ""), []).append({
                        "account": account, "rule": r, "field": field, "threshold": threshold,
                        "above": r["code"].endswith("H") or r["code"] == "200A", "text": text,
                        "expiry": r.get("expire_date") or "9999/99/99", "code": r["code"],
                        "once": r.get("alertType") == "S", "armed": True, "done": False, "day": ""})
        for rules in by_stock.values():
            rules.sort(key=lambda x: x["threshold"])
        with self.lock:
            self.by_stock = by_stock

    def check(self, sid, trade, vol, total, bid, ask, time_text):
        """The ALERT_NOTIFY records this tick fires (the log written)."""
        with self.lock:
            rules = self.by_stock.get(sid)
            if not rules:
                return []
            today = self.today()
            values = {"trade": trade, "vol": vol, "total": total, "bid": bid, "ask": ask}
            fired = []
            for x in rules:
                if x["done"] or x["expiry"] < today:
                    continue
                value = values[x["field"]]
                holds = value >= x["threshold"] if x["above"] else value <= x["threshold"]
                code = x["code"]
                if code == "200A":
                    fire = holds
                elif code == "200H":
                    fire = holds and x["day"] != today
                else:
                    fire = holds and x["armed"]
                    x["armed"] = not holds
                if not fire:
                    continue
                x["day"] = today
                if x["once"]:
                    x["done"] = True
                current = ("%.2f" % value).rstrip("0").rstrip(".") if isinstance(value, float) else str(value)
                fired.append((x, current))
        records = []
        for x, current in fired:
            r = x["rule"]
            records.append('ALERT_NOTIFY,%s,time="%s" stkno="%s" code="%s" value="%s" curValue="%s"'
                           % (sid, time_text, sid, r["code"], x["text"], current))
            self.write_log(x["account"], {"date1": today,
                                          "time1": time_text, "stkno": sid, "code": r["code"],
                                          "value": x["text"], "curValue": current,
                                          "setting_sno": r.get("seqno", "")})
        return records

    def write_log(self, account, entry):
        self.fired += 1
        if not self.log_path:
            return
        data = {"entries": {}}
        if os.path.isfile(self.log_path):
            with open(self.log_path, encoding="utf-8") as f:
                data = json.load(f)
        entries = data.setdefault("entries", {}).setdefault(account, [])
        entry["sno"] = str(len(entries) + 1)
        entries.append(entry)
        tmp = self.log_path + ".tmp"
        with open(tmp, "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False)
        os.replace(tmp, self.log_path)


class QuoteServer:
    def __init__(self, scenario, host="127.0.0.1", ports=None):
        self.scenario = scenario
        self.alerts = Alerts()
        self.lock = threading.Condition()
        self.received = []
        self.conns = []
        self.answers = {"quote": "LOGSU", "storage": "LOGSU"}
        self.auto_push = scenario.get("auto_push", True)
        self.answer_history = True
        # History mode: every trade sent with the "trade" command joins the
        # history answers of its id, whether or not a client was connected.
        self.record_live = False
        self.live_history = {}
        # The sequence numbers of the ranking answers and selection hits.
        self.ranking_seq = self.selection_seq = 0
        self.ports = {}
        self.listeners = {}
        for kind in ("quote", "storage"):
            s = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            s.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            s.bind((host, (ports or {}).get(kind, 0)))
            s.listen(16)
            self.listeners[kind] = s
            self.ports[kind] = s.getsockname()[1]
            threading.Thread(target=self.accept_loop, args=(kind, s), daemon=True).start()

    def accept_loop(self, kind, s):
        while True:
            try:
                sock, _ = s.accept()
            except OSError:
                return
            sock.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
            conn = Connection(self, kind, sock)
            with self.lock:
                self.conns.append(conn)
            threading.Thread(target=conn.run, daemon=True).start()

    def forget(self, conn):
        with self.lock:
            if conn in self.conns:
                self.conns.remove(conn)
            self.lock.notify_all()

    def record(self, kind, head, payload):
        with self.lock:
            self.received.append((kind, head, payload))
            self.lock.notify_all()

    def login_answer(self, kind):
        with self.lock:
            return self.answers[kind]

    def conn(self, kind):
        with self.lock:
            live = [c for c in self.conns if c.kind == kind and not c.closed]
        return live[-1] if live else None

    def history_conn(self):
        q = self.conn("quote")
        if q is not None and q.one_connection:
            return q
        return self.conn("storage")

    def logged_in(self, conn):
        if not self.auto_push:
            return
        if conn.kind == "storage" or conn.one_connection:
            self.push(conn)

    def push(self, conn=None):
        conn = conn or self.history_conn()
        if conn is None:
            return False
        for pairs in self.scenario.get("on_login", []):
            conn.send(frame_bytes(pairs))
        return True

    def subscribed(self, conn, payload):
        pass

    def history_request(self, conn, values):
        # Every serial names the request's instrument ("%05d,id"): a request
        # with any other serial gets no answer and is recorded as refused.
        plain = values["ID"].replace("(m)", "").replace("(d)", "")
        for name in ("SERIAL", "BEGIN_SERIAL", "END_SERIAL"):
            if name in values and not serial_names(values[name], values["ID"], plain):
                self.record(conn.kind, "BADSERIAL", "%s=%s" % (name, values[name]))
                return
        if not self.answer_history:
            return
        key = "%s:%s" % (values["TYPE"], values["ID"])
        h = self.scenario.get("history", {}).get(key, {})
        with self.lock:
            live = "".join(line + "\n" for line in self.live_history.get(key, []))
        value = "<ID>%s</ID><TICKS>%s</TICKS><BESTFIVE>%s</BESTFIVE>" % (
            values["ID"], h.get("ticks", "") + live, h.get("bestfive", ""))
        if "basic" in h:
            value += "<BASIC>%s</BASIC>" % h["basic"]
        conn.send(frame_bytes([(values["TYPE"] + "_FORMER", value)]))

    def play(self, group, per_frame):
        conn = self.conn("quote")
        if conn is None:
            return 0
        pairs = self.scenario.get("live", {}).get(group, [])
        sent = 0
        for i in range(0, len(pairs), per_frame):
            if conn.send(frame_bytes(pairs[i:i + per_frame])):
                sent += 1
        return sent

    def day_of(self, market, sid, price):
        """The running day of an instrument for trades with a reference
        price: open, high, low and total volume, begun from the scenario's
        history of it (its last tick) when there is one."""
        days = self.__dict__.setdefault("days", {})
        key = "%s:%s" % (market, sid)
        if key not in days:
            day = {"open": price, "high": price, "low": price, "total": 0}
            ticks = [l for l in self.scenario.get("history", {}).get(key, {}).get("ticks", "").split("\n") if l]
            if ticks and market != "TFE":
                first, last = ticks[0].split(","), ticks[-1].split(",")
                day = {"open": float(first[3]), "high": float(last[9]), "low": float(last[10]),
                       "total": int(last[7]), "last": float(last[3]), "outside": int(float(last[11] or 0)),
                       "inside": int(float(last[12] or 0)) + int(float(last[13] or 0))}
            elif ticks:
                # A futures tick: bid, ask, price, volume, total from field 3.
                prices = [float(t.split(",")[5]) for t in ticks]
                day = {"open": prices[0], "high": max(prices), "low": min(prices),
                       "total": int(ticks[-1].split(",")[7])}
            days[key] = day
        return days[key]

    def trade(self, market, sid, serial, price, vol, time_text, ref=None):
        """One live trade of a listed or OTC stock (TSE, OTC) or a futures
        contract (TFE); in history mode it also joins the day's history.
        Without a reference price the trade stands alone (its volume is the
        day's, open, high and low are its price, the change 0); with one it
        goes on from the day so far, as a market's trades do."""
        total = vol
        opened = high = low = price
        change = 0.0
        powers = None
        # An odd lot's trades come on its own feed (TSE_BITTY, OTC_BITTY);
        # its history is its market's, asked for as TSE or OTC.
        stored = {"TSE_BITTY": "TSE", "OTC_BITTY": "OTC"}.get(market, market)
        if ref is not None:
            day = self.day_of(stored, sid, price)
            day["ref"] = ref
            day["high"], day["low"] = max(day["high"], price), min(day["low"], price)
            day["total"] += vol
            opened, high, low, total, change = day["open"], day["high"], day["low"], day["total"], price - ref
            # At the ask unless below the trade before: 外盤量 and 內盤量.
            side = "inside" if day.get("last") is not None and price < day["last"] else "outside"
            day[side] = day.get(side, 0) + vol
            day["last"] = price
            powers = (day.get("outside", 0), day.get("inside", 0), 0)
        extra = []
        if market == "TFE":
            fields = [str(serial), sid, time_text, "%.2f" % (price - 1), "%.2f" % (price + 1), "%.2f" % price,
                      str(vol), str(total), "%.2f" % change if ref is not None else "0", "%.2f" % high,
                      "%.2f" % low, "%.2f" % opened, "", ""]
            value = "<TYPE>TICK</TYPE><DATA>" + ",".join(fields) + "</DATA>"
            line = ",".join(fields)
            if ref is not None:
                # With a reference the contract trades on in a market: its
                # best five around the trade go with it.
                five = [sid]
                for n in range(5):
                    five += ["%.2f" % (price - 1 - n), str(n + 1)]
                for n in range(5):
                    five += ["%.2f" % (price + 1 + n), str(n + 2)]
                extra.append((market, "<TYPE>BESTFIVE</TYPE><DATA>" + ",".join(five) + "</DATA>"))
        else:
            step = book_step(price)
            value = ",".join(stock_record(serial, sid, time_text, price, vol, total, opened, high, low, change,
                                          powers, varied=ref is not None))
            counts = [str(v) for v in powers] if powers else ["1", "2", "3"]
            line = ",".join([str(serial), sid, time_text, "%.2f" % price, str(vol), "%.2f" % (price - step),
                             "%.2f" % price, str(total), "%.2f" % change, "%.2f" % high, "%.2f" % low] + counts
                            + ["%.2f" % opened, "", "NNNNNNN"])
        if self.record_live:
            with self.lock:
                self.live_history.setdefault("%s:%s" % (stored, sid), []).append(line)
        if market != "TFE":
            self.note_market(sid, "%.2f" % (price - book_step(price)), "%.2f" % price)
        conn = self.conn("quote")
        sent = conn is not None and conn.send(frame_bytes([(market, value)] + extra))
        if market != "TFE":
            for record in self.alerts.check(sid, price, vol, total, price - book_step(price), price, time_text):
                if conn is not None:
                    conn.send(frame_bytes([("SimpleReply", record)]))
        return sent

    def ranking_request(self, conn, payload):
        """A ranking request (",LIST,,N,Y") subscribes the list and, for a
        ranking of the day's stocks, answers it at once; ",UNSUB_RANKING,,N,
        LIST" drops the list ("ALL": every list)."""
        fields = payload.split(",")
        if len(fields) < 2 or not fields[1]:
            return
        name = fields[1]
        if name == "UNSUB_RANKING":
            target = fields[4] if len(fields) > 4 else ""
            with self.lock:
                if target == "ALL":
                    conn.rankings.clear()
                else:
                    conn.rankings.discard(target)
            return
        with self.lock:
            conn.rankings.add(name)
        ids = self.ranking(name)
        if ids is not None:
            with self.lock:
                self.ranking_seq += 1
                seq = self.ranking_seq
            conn.send(frame_bytes([("SimpleReply", "%s,%d,%s" % (name, seq, ",".join(ids)))]))

    def stock_days(self):
        """The day so far of every stock with a four-digit id that has a
        stored day or live trades: market, id, last price, reference and
        total volume (warrants, odd lots and futures left out)."""
        found = {}
        for key, h in self.scenario.get("history", {}).items():
            market, sid = key.split(":", 1)
            ticks = [l for l in h.get("ticks", "").split("\n") if l]
            if market not in ("TSE", "OTC") or len(sid) != 4 or not sid.isdigit() or not ticks:
                continue
            f = ticks[-1].split(",")
            price, change = float(f[3]), float(f[8])
            found[key] = (market, sid, price, price - change, int(f[7]))
        for key, day in self.__dict__.get("days", {}).items():
            market, sid = key.split(":", 1)
            if market in ("TSE", "OTC") and len(sid) == 4 and sid.isdigit() and "ref" in day:
                found[key] = (market, sid, day["last"], day["ref"], day["total"])
        return list(found.values())

    def ranking(self, name):
        """The stocks of a ranking list, best first: a list whose name holds
        VOLUME_STKS by the day's volume, RAISING_STKS by the rise over the
        reference, FALLING_STKS by the fall; "TSE_" or "OTC_" at its front
        keeps to that market. None for any other list."""
        market = name[:3] if name[:4] in ("TSE_", "OTC_") else None
        days = [d for d in self.stock_days() if market is None or d[0] == market]
        pct = lambda d: (d[2] - d[3]) / d[3] if d[3] else 0.0
        if "VOLUME_STKS" in name:
            days.sort(key=lambda d: (-d[4], d[1]))
        elif "RAISING_STKS" in name:
            days = sorted((d for d in days if pct(d) > 0), key=lambda d: (-pct(d), d[1]))
        elif "FALLING_STKS" in name:
            days = sorted((d for d in days if pct(d) < 0), key=lambda d: (pct(d), d[1]))
        else:
            return None
        return [d[1] for d in days]

    def selection(self, code, sid, text, time_text):
        """One hit of the real-time stock selection, to every feed connection
        that subscribed "DYNAMIC_STKS": time, id, condition code and text."""
        with self.lock:
            self.selection_seq += 1
            record = "DYNAMIC_STKS,%d,%s,%s,%s,%s" % (self.selection_seq, time_text, sid, code, text)
            live = [c for c in self.conns if c.kind == "quote" and not c.closed and "DYNAMIC_STKS" in c.rankings]
        return sum(1 for c in live if c.send(frame_bytes([("SimpleReply", record)])))

    def quote(self, market, sid, serial, price, time_text):
        """A listed or OTC stock's best five without a trade, around the
        price as a trade at it leaves them (the boards that show a trade
        without its best five, as the warrant board does, learn the bids
        and asks from these records). It keeps the serial of the trade
        before it: the history holds trades only, so a serial of its own
        would leave a gap there."""
        day = self.__dict__.get("days", {}).get("%s:%s" % (market, sid))
        powers = (day.get("outside", 0), day.get("inside", 0), 0) if day else None
        f = stock_record(serial, sid, time_text, price, 0, 0, 0, 0, 0, 0, powers, varied=True)
        f[7] = "0.00"
        conn = self.conn("quote")
        return conn is not None and conn.send(frame_bytes([(market, ",".join(f))]))

    def note_market(self, sid, bid, ask):
        """The stock's best bid and ask after a live trade, in the market
        file (the reply peer fills the orders this market takes)."""
        with self.lock:
            if not getattr(self, "market_path", None):
                return
            self.market[sid] = {"bid": bid, "ask": ask}
            tmp = self.market_path + ".tmp"
            with open(tmp, "w", encoding="utf-8") as f:
                json.dump(self.market, f)
            os.replace(tmp, self.market_path)

    def burst(self, ids, rate, seconds, per_frame, log_path, market="TSE"):
        """Trades of the listed stocks (or, with market TFE, of futures and
        options series), round robin, `rate` records a second for `seconds`,
        `per_frame` records a frame; each record's send time (epoch
        microseconds) goes to log_path as "id serial time"."""
        conn = self.conn("quote")
        if conn is None:
            return False

        # Serials go on from one burst to the next.
        serials = self.__dict__.setdefault("burst_serials", {})
        for i in ids:
            serials.setdefault(i, 1)

        def run():
            lines = []
            start = time.time()
            total = int(rate * seconds)
            sent = 0
            k = 0
            while sent < total:
                due = start + sent / float(rate)
                now = time.time()
                if due > now:
                    time.sleep(due - now)
                pairs = []
                batch = []
                for _ in range(min(per_frame, total - sent)):
                    sid = ids[k % len(ids)]
                    k += 1
                    serials[sid] += 1
                    n = serials[sid]
                    price = 100 + (n % 10) * 0.5
                    if market == "TFE":
                        line = ",".join([str(n), sid, "10:00:00", "%.2f" % (price - 0.5), "%.2f" % price,
                                         "%.2f" % price, "1", str(n), "0.50", "105.00", "100.00", "100.00", "", ""])
                        pairs.append(("TFE", "<TYPE>TICK</TYPE><DATA>%s</DATA>" % line))
                        batch.append((sid, n))
                        continue
                    f = [""] * 47
                    f[0], f[1], f[6], f[7], f[8] = str(n), sid, "10:00:00", "%.2f" % price, "1"
                    f[10], f[13], f[14], f[15], f[16] = str(n), "100.00", "105.00", "100.00", "0.50"
                    f[17], f[18], f[27], f[28] = "%.2f" % (price - 0.5), "5", "%.2f" % price, "5"
                    f[37], f[38], f[43] = "%.2f" % (price - 0.5), "%.2f" % price, "NNNNNNN"
                    pairs.append(("TSE", ",".join(f)))
                    batch.append((sid, n))
                data = frame_bytes(pairs)
                stamp = int(time.time() * 1e6)
                if not conn.send(data):
                    break
                # The alert watch sees these trades as it sees every other.
                if market != "TFE":
                    for sid, n in batch:
                        price = 100 + (n % 10) * 0.5
                        for record in self.alerts.check(sid, price, 1, n, price - 0.5, price, "10:00:00"):
                            conn.send(frame_bytes([("SimpleReply", record)]))
                for sid, n in batch:
                    lines.append("%s %d %d\n" % (sid, n, stamp))
                sent += len(batch)
            with open(log_path, "w") as out:
                out.writelines(lines)
            with self.lock:
                self.burst_done = True
                self.lock.notify_all()

        with self.lock:
            self.burst_done = False
        threading.Thread(target=run, daemon=True).start()
        return True

    def drop(self):
        with self.lock:
            conns = list(self.conns)
        for c in conns:
            c.close()
        return len(conns)


def serial_names(serial, *ids):
    number, comma, rest = serial.partition(",")
    return comma == "," and len(number) >= 5 and number.isdigit() and rest in ids


def escape(text):
    return text.replace("\\", "\\\\").replace("\n", "\\n").replace("\t", "\\t")


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--scenario", default="")
    # A second server beside another one: a loopback address of its own and
    # the same two ports (clients try every address of a list on one port).
    ap.add_argument("--host", default="127.0.0.1")
    ap.add_argument("--quote-port", type=int, default=0)
    ap.add_argument("--storage-port", type=int, default=0)
    args = ap.parse_args()
    if not args.host.startswith("127."):
        ap.error("--host must be a loopback address")
    scenario = {}
    if args.scenario:
        with open(args.scenario, encoding="utf-8") as f:
            scenario = json.load(f)
    server = QuoteServer(scenario, args.host, {"quote": args.quote_port, "storage": args.storage_port})
    out = sys.stdout
    out.write("PORTS %d %d\n" % (server.ports["quote"], server.ports["storage"]))
    out.flush()

    for raw in sys.stdin:
        words = raw.rstrip("\n").split(" ")
        cmd, args_ = words[0], words[1:]
        reply = "OK"
        try:
            if cmd == "quit":
                out.write("OK\n")
                out.flush()
                break
            elif cmd == "login":
                with server.lock:
                    server.answers[args_[0]] = args_[1]
            elif cmd == "autopush":
                server.auto_push = args_[0] == "on"
            elif cmd == "history":
                server.answer_history = args_[0] == "on"
            elif cmd == "marketfile":
                # marketfile PATH: every live stock trade writes its best
                # bid and ask there, as {"<id>": {"bid": "..", "ask": ".."}}.
                with server.lock:
                    server.market_path, server.market = args_[0], {}
            elif cmd == "alerts":
                # alerts RULES LOG [DAY]: the web peer's rules file to watch,
                # the log file of the alerts that fire, and the trading day
                # ("yyyy/mm/dd") the watch holds for the whole run, expiries
                # and firings alike (none: the clock's day).
                server.alerts.held_day = args_[2] if len(args_) > 2 else ""
                server.alerts.watch(args_[0], args_[1] if len(args_) > 1 else "")
                reply = "OK %d" % sum(len(r) for r in server.alerts.by_stock.values())
            elif cmd == "alertsfired":
                reply = "OK %d" % server.alerts.fired
            elif cmd == "recordlive":
                server.record_live = args_[0] == "on"
            elif cmd == "trade":
                # trade MARKET ID SERIAL PRICE VOL [TIME [REFERENCE]]
                t = args_[5] if len(args_) > 5 else "10:00:00"
                ref = float(args_[6]) if len(args_) > 6 else None
                sent = server.trade(args_[0], args_[1], int(args_[2]), float(args_[3]), int(args_[4]), t, ref)
                reply = "OK sent" if sent else "OK kept"
            elif cmd == "quote":
                # quote MARKET ID SERIAL PRICE [TIME]
                t = args_[4] if len(args_) > 4 else "10:00:00"
                sent = server.quote(args_[0], args_[1], int(args_[2]), float(args_[3]), t)
                reply = "OK sent" if sent else "OK kept"
            elif cmd == "mainindex":
                # mainindex SERIAL TIME: the listed and OTC main indexes'
                # records of that time (the demo's market clock).
                from make_day import otc_main, tse_main
                conn = server.conn("quote")
                pairs = [("TSE", tse_main(int(args_[0]), args_[1])), ("OTC", otc_main(int(args_[0]), args_[1]))]
                reply = "OK sent" if conn and conn.send(frame_bytes(pairs)) else "OK kept"
            elif cmd == "selection":
                # selection CODE ID TIME TEXT...: a real-time selection hit
                reply = "OK %d" % server.selection(args_[0], args_[1], " ".join(args_[3:]), args_[2])
            elif cmd == "demoindex":
                # demoindex SERIAL TIME: the main indexes of the demo's day
                # (make_demo.py) at that time, going on from its history.
                from make_demo import index_line, seconds_of
                conn = server.conn("quote")
                second = seconds_of(args_[1])
                pairs = [("TSE", index_line("999999", int(args_[0]), second, True)),
                         ("OTC", index_line("999998", int(args_[0]), second, True))]
                reply = "OK sent" if conn and conn.send(frame_bytes(pairs)) else "OK kept"
                if server.record_live:
                    # The day's minutes go on with the clock, for the
                    # next login.
                    from make_demo import extend_main
                    with server.lock:
                        extend_main(server.scenario, second)
            elif cmd == "demofutures":
                # demofutures ID SERIAL VOL TIME REFERENCE: a trade of a
                # near-month future of the demo's day (make_demo.py) at
                # its price of that time, going on from its history; none
                # outside its session ("OK closed").
                from make_demo import near_month_price, near_month_trades, seconds_of
                second = seconds_of(args_[3])
                if not near_month_trades(args_[0], second):
                    reply = "OK closed"
                else:
                    price = near_month_price(args_[0], second)
                    sent = server.trade("TFE", args_[0], int(args_[1]), price, int(args_[2]), args_[3],
                                        float(args_[4]))
                    reply = "OK sent" if sent else "OK kept"
            elif cmd == "burst":
                # burst IDFILE RATE SECONDS PER_FRAME LOGFILE [MARKET] (ids one a line)
                with open(args_[0]) as f:
                    ids = [line.strip() for line in f if line.strip()]
                market = args_[5] if len(args_) > 5 else "TSE"
                ok = server.burst(ids, float(args_[1]), float(args_[2]), int(args_[3]), args_[4], market)
                reply = "OK" if ok else "ERR no connection"
            elif cmd == "burstwait":
                deadline = time.time() + float(args_[0])
                with server.lock:
                    while not getattr(server, "burst_done", False) and time.time() < deadline:
                        server.lock.wait(deadline - time.time())
                    reply = "OK" if getattr(server, "burst_done", False) else "TIMEOUT"
            elif cmd == "push":
                reply = "OK" if server.push() else "ERR no connection"
            elif cmd == "play":
                per = int(args_[1]) if len(args_) > 1 else 1
                reply = "OK %d" % server.play(args_[0], per)
            elif cmd == "send":
                # send <conn> <json list of [name, value] pairs> (one frame)
                conn = server.conn(args_[0])
                pairs = json.loads(" ".join(args_[1:]))
                reply = "OK" if conn and conn.send(frame_bytes(pairs)) else "ERR no connection"
            elif cmd == "sendrun":
                # sendrun <conn> <first> <count> <json pairs>: `count` frames
                # in one write, "%SERIAL%" in the values going from `first`,
                # with three bytes of garbage after the first half.
                conn = server.conn(args_[0])
                first, count = int(args_[1]), int(args_[2])
                pairs = json.loads(" ".join(args_[3:]))
                data = b""
                for i in range(count):
                    if i == count // 2:
                        data += b"xyz"
                    data += frame_bytes([(n, v.replace("%SERIAL%", str(first + i))) for n, v in pairs])
                reply = "OK" if conn and conn.send(data) else "ERR no connection"
            elif cmd == "sendlong":
                conn = server.conn(args_[0])
                pairs = json.loads(" ".join(args_[1:]))
                reply = "OK" if conn and conn.send(frame_bytes(pairs, True)) else "ERR no connection"
            elif cmd == "garbage":
                conn = server.conn(args_[0])
                data = (b"xyzw#" * 1000)[:int(args_[1])]
                reply = "OK" if conn and conn.send(data) else "ERR no connection"
            elif cmd == "corrupt":
                conn = server.conn(args_[0])
                bad = b"this is not a zlib stream"
                reply = "OK" if conn and conn.send(b"PRCMS%06d" % len(bad) + bad) else "ERR no connection"
            elif cmd == "huge":
                conn = server.conn(args_[0])
                reply = "OK" if conn and conn.send(b"PRCML99999999") else "ERR no connection"
            elif cmd == "stall":
                # Half a frame, and the rest never comes.
                conn = server.conn(args_[0])
                pairs = json.loads(" ".join(args_[1:]))
                data = frame_bytes(pairs)
                reply = "OK" if conn and conn.send(data[:len(data) // 2]) else "ERR no connection"
            elif cmd == "drop":
                reply = "OK %d" % server.drop()
            elif cmd == "connections":
                with server.lock:
                    reply = "OK " + " ".join(c.kind for c in server.conns if not c.closed)
            elif cmd == "received":
                with server.lock:
                    items = list(server.received)
                lines = ["%s\t%s\t%s" % (k, h, escape(p)) for k, h, p in items]
                reply = "RECEIVED %d\n%s" % (len(lines), "\n".join(lines)) if lines else "RECEIVED 0"
            elif cmd == "clear":
                with server.lock:
                    server.received.clear()
            elif cmd == "wait":
                # wait <head> <count> <seconds>: until that many frames arrived
                head, count, secs = args_[0], int(args_[1]), float(args_[2])
                deadline = time.time() + secs
                with server.lock:
                    while sum(1 for _, h, _p in server.received if h == head) < count:
                        left = deadline - time.time()
                        if left <= 0:
                            break
                        server.lock.wait(left)
                    n = sum(1 for _, h, _p in server.received if h == head)
                reply = ("OK %d" if n >= count else "TIMEOUT %d") % n
            else:
                reply = "ERR unknown command"
        except (IndexError, ValueError) as e:
            reply = "ERR %s" % e
        out.write(reply + "\n")
        out.flush()
    server.drop()


if __name__ == "__main__":
    main()
