#!/usr/bin/env python3
"""Self-test of the fake quote server: login answers, framing, requests and
the control commands, spoken over raw sockets on 127.0.0.1."""

import json
import os
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
SERVER = os.path.join(HERE, "quote_server.py")
DAY = os.path.join(HERE, "scenarios", "day.json")


class Peer:
    def __init__(self, scenario=DAY):
        args = [sys.executable, "-u", SERVER] + (["--scenario", scenario] if scenario else [])
        self.proc = subprocess.Popen(args, stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        words = self.proc.stdout.readline().split()
        assert words[0] == "PORTS", words
        self.quote, self.storage = int(words[1]), int(words[2])

    def cmd(self, line):
        self.proc.stdin.write(line + "\n")
        self.proc.stdin.flush()
        return self.proc.stdout.readline().rstrip("\n")

    def received(self):
        first = self.cmd("received")
        n = int(first.split()[1])
        return [self.proc.stdout.readline().rstrip("\n").split("\t") for _ in range(n)]

    def close(self):
        self.cmd("quit")
        self.proc.wait(5)


def recv_exact(sock, n):
    data = b""
    while len(data) < n:
        chunk = sock.recv(n - len(data))
        if not chunk:
            raise EOFError("closed after %d of %d bytes" % (len(data), n))
        data += chunk
    return data


def read_frame(sock):
    head = recv_exact(sock, 5)
    digits = 6 if head == b"PRCMS" else 8
    assert head in (b"PRCMS", b"PRCML"), head
    n = int(recv_exact(sock, digits))
    return zlib.decompress(recv_exact(sock, n)).decode("big5")


def login(port, line=b"LOGNL0001A123,xxx\0"):
    s = socket.create_connection(("127.0.0.1", port), timeout=5)
    s.sendall(line)
    return s, recv_exact(s, 5)


class QuoteServerTest(unittest.TestCase):
    def setUp(self):
        self.peer = Peer()

    def tearDown(self):
        self.peer.close()

    def test_login_answers(self):
        cases = [("LOGSU", b"LOGSU", b""), ("LOGCH:abcde", b"LOGCH", b"0005abcde"),
                 ("LOGCP:", b"LOGCP", b"0000"), ("MOREQ:10.0.0.1:21168", b"MOREQ", b"001410.0.0.1:21168"),
                 ("NOTAV", b"NOTAV", b"")]
        for answer, head, rest in cases:
            self.peer.cmd("login quote " + answer)
            s, got = login(self.peer.quote)
            self.assertEqual(got, head)
            if rest:
                self.assertEqual(recv_exact(s, len(rest)), rest)
            s.close()
        logins = [r for r in self.peer.received() if r[1] == "LOGIN"]
        self.assertEqual(logins[0][2], "LOGNL0001A123,xxx")

    def test_market_data_at_login_and_history_answers(self):
        s, got = login(self.peer.storage)
        self.assertEqual(got, b"LOGSU")
        first = read_frame(s)
        self.assertIn("<NAME>TSE_FORMER</NAME><VALUE><ID>basic</ID>", first)
        self.assertIn("台積電", first)
        read_frame(s)
        s.sendall(b"REQSV<TYPE>TSE</TYPE><ID>2330</ID><SERIAL>00000,2330</SERIAL>ACKNO")
        answer = read_frame(s)
        self.assertIn("<NAME>TSE_FORMER</NAME><VALUE><ID>2330</ID><TICKS>1,2330,", answer)
        self.assertEqual(self.peer.cmd("wait ACKNO 1 5"), "OK 1")
        heads = [r[1] for r in self.peer.received()]
        self.assertIn("REQSV", heads)

    def test_login_line_without_its_zero_byte_gets_no_answer(self):
        s = socket.create_connection(("127.0.0.1", self.peer.quote), timeout=10)
        s.sendall(b"LOGNL0001A123,xxx")
        self.assertEqual(s.recv(5), b"")  # closed after the wait, unanswered
        s.close()
        s, got = login(self.peer.storage, b"NONAME")
        self.assertEqual(got, b"LOGSU")
        s.close()
        rows = self.peer.received()
        self.assertIn(["quote", "BADLOGIN", "LOGNL0001A123,xxx"], rows)
        self.assertIn(["storage", "LOGIN", "NONAME"], rows)

    def test_history_requests_with_a_foreign_serial_are_refused(self):
        s, _ = login(self.peer.storage)
        read_frame(s)
        read_frame(s)
        for bad in (b"REQSV<TYPE>TSE</TYPE><ID>2330</ID><SERIAL>00000,2317</SERIAL>",
                    b"REQSV<TYPE>TSE</TYPE><ID>2330</ID><SERIAL>0,2330</SERIAL>",
                    b"REQSN<TYPE>TSE</TYPE><ID>2330</ID><BEGIN_SERIAL>00001,2330</BEGIN_SERIAL>"
                    b"<END_SERIAL>00009</END_SERIAL>"):
            s.sendall(bad)
        s.sendall(b"REQSV<TYPE>TFE</TYPE><ID>TXFA7(m)</ID><SERIAL>00000,TXFA7</SERIAL>")
        self.assertIn("<ID>TXFA7(m)</ID>", read_frame(s))  # only the good one is answered
        heads = [r[1] for r in self.peer.received()]
        self.assertEqual(heads.count("BADSERIAL"), 3)
        s.close()

    def test_feed_commands(self):
        q, _ = login(self.peer.quote)
        q.sendall(b"STALL0010,2330,2317ALVCK")
        self.assertEqual(self.peer.cmd("wait ALVCK 1 5"), "OK 1")
        stall = [r for r in self.peer.received() if r[1] == "STALL"]
        self.assertEqual(stall[0][2], ",2330,2317")
        self.assertTrue(self.peer.cmd("play day 100").startswith("OK "))
        self.assertIn("<NAME>TSE</NAME>", read_frame(q))
        self.assertEqual(self.peer.cmd("huge quote"), "OK")
        self.assertEqual(recv_exact(q, 13), b"PRCML99999999")
        self.assertEqual(self.peer.cmd('sendlong quote [["OTC", "x"]]'), "OK")
        self.assertEqual(recv_exact(q, 5), b"PRCML")
        self.assertEqual(self.peer.cmd("drop"), "OK 1")
        q.settimeout(5)
        while q.recv(65536):
            pass  # the rest of the long frame, then the server's close

    def test_trades_with_a_reference_go_on_from_the_day_so_far(self):
        q, _ = login(self.peer.quote)
        # The history of 2330 ends at 503.00 with 165 shares traded, high 505, low 499.
        for serial, price, vol in ((4, "498.50", 5), (5, "506.00", 10)):
            self.assertTrue(self.peer.cmd("trade TSE 2330 %d %s %d 09:10:00 500.00" % (serial, price, vol))
                            .startswith("OK"))
        last = None
        for _ in range(2):
            last = read_frame(q)
        f = last.split("<VALUE>")[1].split(",")
        self.assertEqual((f[7], f[8], f[10]), ("506.00", "10", "180"))  # price, volume, day's total
        self.assertEqual((f[13], f[14], f[15], f[16]), ("501.00", "506.00", "498.50", "6.00"))  # open, high, low, change
        # The volumes at the ask and at the bid go on from the history's last
        # tick (1 and 2 + 3): 498.50 fell below 503.00 (at the bid), 506.00 did not.
        self.assertEqual((f[40], f[41], f[42]), ("11", "10", "0"))
        sizes = [f[16 + 2 * n] for n in range(1, 6)] + [f[26 + 2 * n] for n in range(1, 6)]
        self.assertNotEqual(sizes, ["1", "2", "3", "4", "5"] * 2, "a market's book has sizes of its own")
        # Without a reference a trade stands alone, as the tests' trades do.
        self.assertTrue(self.peer.cmd("trade TSE 2317 1 101.00 3").startswith("OK"))
        f = read_frame(q).split("<VALUE>")[1].split(",")
        self.assertEqual((f[10], f[14], f[15], f[16]), ("3", "101.00", "101.00", "0.00"))

    def test_futures_trades_with_a_reference_go_on_with_their_best_five(self):
        q, _ = login(self.peer.quote)
        # The history of TXFA7: three ticks, 6 contracts in all.
        self.assertTrue(self.peer.cmd("trade TFE TXFA7 4 17020 3 09:00:05 17000").startswith("OK"))
        frame = read_frame(q)
        tick = frame.split("<TYPE>TICK</TYPE><DATA>")[1].split("</DATA>")[0].split(",")
        self.assertEqual((tick[5], tick[6], tick[7], tick[8]), ("17020.00", "3", "9", "20.00"))
        five = frame.split("<TYPE>BESTFIVE</TYPE><DATA>")[1].split("</DATA>")[0].split(",")
        self.assertEqual((five[0], five[1], five[11]), ("TXFA7", "17019.00", "17021.00"))
        # Without one the tick stands alone and comes by itself.
        self.assertTrue(self.peer.cmd("trade TFE TXFA7 5 17030 2 09:00:06").startswith("OK"))
        frame = read_frame(q)
        self.assertNotIn("BESTFIVE", frame)
        self.assertEqual(frame.split("<DATA>")[1].split(",")[7:9], ["2", "0"])

    def test_the_market_file_holds_each_stocks_best_bid_and_ask_after_its_trades(self):
        folder = tempfile.mkdtemp()
        market = os.path.join(folder, "market.json")
        self.assertEqual(self.peer.cmd("marketfile " + market), "OK")
        for line in ("trade TSE 2330 4 505.00 1", "trade OTC 6488 1 600.00 1", "trade TSE 2330 5 503.50 1"):
            self.assertTrue(self.peer.cmd(line).startswith("OK"))
        with open(market, encoding="utf-8") as f:
            self.assertEqual(json.load(f), {"2330": {"bid": "503.00", "ask": "503.50"},
                                            "6488": {"bid": "599.50", "ask": "600.00"}})
        shutil.rmtree(folder, True)

    def test_a_cheap_stocks_book_steps_by_cents_and_comes_alone_on_a_quote(self):
        q, _ = login(self.peer.quote)
        # A warrant at 1.52: its bids a cent apart, none at or below zero
        # (half-dollar steps went down to -0.48).
        self.assertEqual(self.peer.cmd("trade TSE 03123P 2 1.52 3 10:00:00 1.50"), "OK sent")
        f = read_frame(q).split("<VALUE>")[1].split(",")
        self.assertEqual([f[17 + 2 * n] for n in range(5)], ["1.51", "1.50", "1.49", "1.48", "1.47"])
        self.assertEqual([f[27 + 2 * n] for n in range(5)], ["1.52", "1.53", "1.54", "1.55", "1.56"])
        self.assertEqual((f[37], f[38]), ("1.51", "1.52"))
        # A quote: the same book on the trade's serial, no price, no volume.
        self.assertEqual(self.peer.cmd("quote TSE 03123P 2 1.52 10:00:00"), "OK sent")
        f = read_frame(q).split("<VALUE>")[1].split(",")
        self.assertEqual((f[0], f[1], f[6], f[7], f[8], f[10]), ("2", "03123P", "10:00:00", "0.00", "0", "0"))
        self.assertEqual((f[17], f[27], f[37], f[38]), ("1.51", "1.52", "1.51", "1.52"))
        # From 10 up the steps are five cents, from 50 half a dollar.
        self.assertEqual(self.peer.cmd("quote TSE 1101 1 21.00"), "OK sent")
        self.assertEqual(read_frame(q).split("<VALUE>")[1].split(",")[17], "20.95")
        self.assertEqual(self.peer.cmd("quote TSE 2330 9 503.00"), "OK sent")
        self.assertEqual(read_frame(q).split("<VALUE>")[1].split(",")[17], "502.50")


class DemoDayTest(unittest.TestCase):
    """The demo's day: its history to the given time, the live index records
    going on from it and the serials the live trades go on from."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.day = os.path.join(self.folder, "demo.json")
        out = subprocess.run([sys.executable, os.path.join(HERE, "make_demo.py"), self.day, "--until", "10:00:30"],
                             check=True, capture_output=True, text=True).stdout
        self.serials = dict(w.split("=") for w in out.split()[1:])
        with open(self.day, encoding="utf-8") as f:
            self.scenario = json.load(f)
        self.peer = Peer(self.day)

    def tearDown(self):
        self.peer.close()
        shutil.rmtree(self.folder, True)

    def test_history_to_the_given_time_and_live_records_that_go_on_from_it(self):
        mains = [f[1] for f in self.scenario["on_login"][1] if "<ID>main</ID>" in f[1]]
        self.assertEqual(len(mains), 2)
        lines = [l for l in mains[0].split("<TICKS>")[1].split("</TICKS>")[0].split("\n") if l]
        # One record a minute from 09:00 to 10:00.
        self.assertEqual([lines[0].split(",")[2], lines[-1].split(",")[2], len(lines)], ["09:00:00", "10:00:00", 61])
        history = lines[-1].split(",")
        q, _ = login(self.peer.quote)
        self.assertEqual(self.peer.cmd("demoindex 1000 10:00:30"), "OK sent")
        live = read_frame(q).split("<VALUE>")[1].split("</VALUE>")[0].split(",")
        # The same index, sector values, amount and counts as the history's
        # last minute, which holds them as of the clock (10:00:30).
        self.assertEqual((live[1], live[3]), ("999999", "10:00:30"))
        self.assertEqual(live[4:7], history[3:6])
        self.assertEqual(live[7:50], history[6:49])
        # Every instrument with history goes on from one past it.
        ticks = [l for l in self.scenario["history"]["TSE:03123P"]["ticks"].split("\n") if l]
        self.assertEqual(int(self.serials["03123P"]), len(ticks) + 1)
        # With the book its last trade (10:00, at 1.50) left: bids from a
        # cent below, asks from the price.
        last = ticks[-1].split(",")
        self.assertEqual((last[2], last[3]), ("10:00:00", "1.50"))
        five = self.scenario["history"]["TSE:03123P"]["bestfive"].split(",")
        self.assertEqual((five[0], five[2], five[10], five[12]), ("1.49", "1.48", "1.50", "1.51"))
        basic = self.scenario["on_login"][0]
        self.assertIn("03123P,", basic[0][1])
        self.assertIn("TXO16000M7,", basic[2][1])
        self.assertNotIn("TXO17000A7,120,1820,0.1,O,1,1", basic[2][1])

    def simple_reply(self, q):
        """The type, id and data of the next simple reply on the feed."""
        while True:
            text = read_frame(q)
            if "<NAME>SimpleReply</NAME>" in text:
                value = text.split("<VALUE>")[1].split("</VALUE>")[0]
                kind, seq, data = value.split(",", 2)
                return kind, seq, data

    def test_rankings_list_the_days_stocks_best_first_on_request(self):
        q, _ = login(self.peer.quote)
        # The stored days: last price, change and total of each ranked stock.
        days = {}
        for key, h in self.scenario["history"].items():
            market, sid = key.split(":")
            if market in ("TSE", "OTC") and len(sid) == 4:
                f = [l for l in h["ticks"].split("\n") if l][-1].split(",")
                days[sid] = (float(f[3]), float(f[8]), int(f[7]))
        self.assertIn("7301", days)
        pct = {sid: change / (price - change) for sid, (price, change, _) in days.items()}
        # A live trade with its reference takes its stock to the top of the rises.
        self.assertEqual(self.peer.cmd("trade OTC 7302 29 26.40 1 10:00:40 22.00"), "OK sent")
        read_frame(q)
        pct["7302"] = 4.40 / 22.00
        days["7302"] = (26.40, 4.40, days["7302"][2] + 1)
        q.sendall(b"SREQM0017,RAISING_STKS,,N,Y")
        kind, _, data = self.simple_reply(q)
        self.assertEqual(kind, "RAISING_STKS")
        ids = data.split(",")
        self.assertEqual(ids[0], "7302")
        self.assertEqual(ids, sorted((s for s in pct if pct[s] > 0), key=lambda s: (-pct[s], s)))
        q.sendall(b"SREQM0017,FALLING_STKS,,N,Y")
        ids = self.simple_reply(q)[2].split(",")
        self.assertTrue(ids and all(pct[s] < 0 for s in ids))
        self.assertEqual([pct[s] for s in ids], sorted(pct[s] for s in ids))
        q.sendall(b"SREQM0016,VOLUME_STKS,,N,Y")
        ids = self.simple_reply(q)[2].split(",")
        self.assertEqual(set(ids), set(days))
        self.assertEqual([days[s][2] for s in ids], sorted((d[2] for d in days.values()), reverse=True))
        # One market's list keeps to it: the listed stocks with a day (the
        # shipping line 2603 of the basic data among them), by volume.
        q.sendall(b"SREQM0020,TSE_VOLUME_STKS,,N,Y")
        listed = self.simple_reply(q)[2].split(",")
        self.assertEqual(sorted(listed), ["2317", "2330", "2603"])
        self.assertEqual([days[s][2] for s in listed], sorted((days[s][2] for s in listed), reverse=True))

    def test_selection_hits_reach_only_a_feed_that_subscribed_them(self):
        q, _ = login(self.peer.quote)
        self.assertEqual(self.peer.cmd("selection C01 2330 10:00:41 創盤中新高"), "OK 0")
        q.sendall(b"SREQM0017,DYNAMIC_STKS,,N,Y")
        self.assertEqual(self.peer.cmd("wait SREQM 1 5"), "OK 1")
        self.assertEqual(self.peer.cmd("selection C01 2330 10:00:42 創盤中新高"), "OK 1")
        self.assertEqual(self.simple_reply(q), ("DYNAMIC_STKS", "2", "10:00:42,2330,C01,創盤中新高"))
        # Another ranking's request drops every list ("ALL") before it asks.
        q.sendall(b"SREQM0021,UNSUB_RANKING,,N,ALL")
        self.assertEqual(self.peer.cmd("wait SREQM 2 5"), "OK 2")
        self.assertEqual(self.peer.cmd("selection C02 6488 10:00:43 爆量長紅"), "OK 0")

    def test_the_emerging_stocks_have_names_and_a_day(self):
        otc = [f[1] for f in self.scenario["on_login"][0] if f[0] == "OTC_FORMER"][0]
        lines = {l.split(",")[0]: l.split(",") for l in otc.split("\n") if l.startswith("73")}
        self.assertEqual(len(lines), 40)
        names = [f[1] for f in lines.values()]
        self.assertEqual(len(set(names)), 40)
        for sid, f in lines.items():
            self.assertNotIn(sid, f[1], "a name of its own, not the id")
            self.assertEqual(f[5:7], ["EMG", "31"])
            ticks = [l for l in self.scenario["history"]["OTC:" + sid]["ticks"].split("\n") if l]
            self.assertTrue(ticks, sid)
            self.assertEqual(ticks[-1].split(",")[2], "10:00:00")
            self.assertEqual(int(self.serials[sid]), len(ticks) + 1)

    def assert_records_agree_with_their_trades(self, key, lines):
        """Each stored record's open, high, low and total are those of the
        trades up to it."""
        prices, total = [], 0
        for line in lines:
            f = line.split(",")
            prices.append(float(f[3]))
            total += int(f[4])
            self.assertEqual([float(f[14]), float(f[9]), float(f[10]), int(f[7])],
                             [prices[0], max(prices), min(prices), total], "%s: %s" % (key, line))

    def test_the_watch_lists_stocks_trade_every_minute_and_their_records_agree(self):
        for key in ("TSE:2330", "TSE:2317", "OTC:6488", "OTC:8069"):
            lines = [l for l in self.scenario["history"][key]["ticks"].split("\n") if l]
            # One trade a minute from 09:00 to 10:00, serials from 1.
            self.assertEqual([l.split(",")[2] for l in lines],
                             ["%02d:%02d:00" % (9 + m // 60, m % 60) for m in range(61)], key)
            self.assertEqual([int(l.split(",")[0]) for l in lines], list(range(1, 62)), key)
            self.assertEqual(int(self.serials[key.split(":")[1]]), 62, key)
            self.assert_records_agree_with_their_trades(key, lines)
        # The odd lots, warrants and futures too (a futures tick carries its
        # price in field 5 and open, high, low in 11, 9, 10).
        for key in ("TSE:2330.BT", "TSE:03123P", "TSE:03124C"):
            lines = [l for l in self.scenario["history"][key]["ticks"].split("\n") if l]
            self.assert_records_agree_with_their_trades(key, lines)
        for key in ("TFE:TXFA7", "TFE:TXFFF"):
            prices = []
            for line in (l for l in self.scenario["history"][key]["ticks"].split("\n") if l):
                f = line.split(",")
                prices.append(float(f[5]))
                self.assertEqual([float(f[11]), float(f[9]), float(f[10])], [prices[0], max(prices), min(prices)],
                                 "%s: %s" % (key, line))
        # 2330's live trades go on from its stored day: the day's low and
        # high are the stored trades', and the trade joins the history with
        # the day's open.
        lines = [l.split(",") for l in self.scenario["history"]["TSE:2330"]["ticks"].split("\n") if l]
        low, high = min(float(f[3]) for f in lines), max(float(f[3]) for f in lines)
        q, _ = login(self.peer.quote)
        self.assertEqual(self.peer.cmd("recordlive on"), "OK")
        self.assertTrue(self.peer.cmd("trade TSE 2330 62 %.2f 2 10:00:31 500.00" % (high - 0.5)).startswith("OK"))
        f = read_frame(q).split("<VALUE>")[1].split(",")
        self.assertEqual((f[13], f[14], f[15]), (lines[0][3], "%.2f" % high, "%.2f" % low))
        s, _ = login(self.peer.storage)
        read_frame(s)
        read_frame(s)
        stored = self.history(s, "TSE", "2330")
        self.assertEqual(len(stored), 62)
        self.assert_records_agree_with_their_trades("TSE:2330", stored)

    def test_the_foreign_indexes_of_the_demos_list_have_their_basic_data_and_session(self):
        with open(os.path.join(HERE, "..", "intl_index_conf.dat"), encoding="utf-8") as f:
            listed = [l.split(",") for l in f.read().splitlines() if l and not l.startswith("#")]
        self.assertEqual(len(listed), 8)
        basic = self.scenario["on_login"][0][2][1]
        for fields in listed:
            cid, opens = fields[0], fields[2] + ":00"
            self.assertIn("\n%s," % cid, basic)
            ref = float(basic.split("\n%s," % cid)[1].split(",")[0])
            ticks = [l.split(",") for l in self.scenario["history"]["TFE:" + cid]["ticks"].split("\n") if l]
            # At 10:00:30 the Asian sessions have run from their open, the
            # others' sessions are last night's, whole; each ends on its
            # reference, where the live values go on.
            self.assertEqual(ticks[0][2], opens, cid)
            self.assertEqual(ticks[-1][2], "10:00:00" if fields[5] == "亞洲" else fields[3] + ":00", cid)
            self.assertEqual(float(ticks[-1][5]), ref, cid)
            self.assertEqual(int(self.serials[cid]), len(ticks) + 1)

    def test_the_session_stocks_keep_their_serials_with_records_that_agree(self):
        out = subprocess.run([sys.executable, os.path.join(HERE, "make_demo.py"), self.day, "--until", "13:30:00",
                              "--stocks", "session"], check=True, capture_output=True, text=True).stdout
        serials = dict(w.split("=") for w in out.split()[1:])
        self.assertEqual((serials["2330"], serials["6488"]), ("4", "3"))
        with open(self.day, encoding="utf-8") as f:
            history = json.load(f)["history"]
        lines = [l for l in history["TSE:2330"]["ticks"].split("\n") if l]
        # The session's three trades at 501, 502 and 503, 165 shares in all.
        self.assertEqual([l.split(",")[3] for l in lines], ["501.00", "502.00", "503.00"])
        self.assertEqual(lines[-1].split(",")[7], "165")
        self.assert_records_agree_with_their_trades("TSE:2330", lines)
        self.assert_records_agree_with_their_trades(
            "OTC:6488", [l for l in history["OTC:6488"]["ticks"].split("\n") if l])

    def test_the_history_stops_at_the_sessions_end_the_demo_gives(self):
        def last_times(*extra):
            subprocess.run([sys.executable, os.path.join(HERE, "make_demo.py"), self.day, "--until", "18:00:30"]
                           + list(extra), check=True, capture_output=True, text=True)
            with open(self.day, encoding="utf-8") as f:
                scenario = json.load(f)
            main = [f[1] for f in scenario["on_login"][1] if "<ID>main</ID>" in f[1]][0]
            index = [l for l in main.split("<TICKS>")[1].split("</TICKS>")[0].split("\n") if l]
            stock = [l for l in scenario["history"]["TSE:2330"]["ticks"].split("\n") if l]
            warrant = [l for l in scenario["history"]["TSE:03123P"]["ticks"].split("\n") if l]
            return index[-1].split(",")[2], stock[-1].split(",")[2], warrant[-1].split(",")[2]

        self.assertEqual(last_times(), ("13:30:00", "13:30:00", "13:30:00"))
        # The demo's session lasts into the evening: its day goes on to the clock.
        self.assertEqual(last_times("--session-end", "23:45:00"), ("18:00:00", "18:00:00", "18:00:00"))
        self.assertEqual(last_times("--session-end", "17:00:00"), ("17:00:00", "17:00:00", "17:00:00"))

    def history(self, storage, market, sid):
        storage.sendall(("REQSV<TYPE>%s</TYPE><ID>%s</ID><SERIAL>00000,%s</SERIAL>" % (market, sid, sid)).encode())
        while True:
            frame = read_frame(storage)
            if "<ID>%s</ID>" % sid in frame:
                ticks = frame.split("<TICKS>")[1].split("</TICKS>")[0]
                return [line for line in ticks.split("\n") if line]

    def test_odd_lots_are_asked_for_as_their_market_and_live_trades_join_that_history(self):
        s, _ = login(self.peer.storage)
        read_frame(s)
        read_frame(s)
        ticks = self.history(s, "TSE", "2330.BT")
        self.assertEqual(int(self.serials["2330.BT"]), len(ticks) + 1)
        self.assertEqual(ticks[0].split(",")[1], "2330.BT")
        self.assertEqual(self.peer.cmd("recordlive on"), "OK")
        serial = self.serials["2330.BT"]
        self.assertTrue(self.peer.cmd("trade TSE_BITTY 2330.BT %s 502.50 3 10:00:31 500.00" % serial)
                        .startswith("OK"))
        again = self.history(s, "TSE", "2330.BT")
        self.assertEqual(len(again), len(ticks) + 1)
        self.assertEqual(again[-1].split(",")[:4], [serial, "2330.BT", "10:00:31", "502.50"])

    def test_the_spread_pairs_near_months_and_an_extended_session_product_have_their_day(self):
        s, _ = login(self.peer.storage)
        read_frame(s)
        read_frame(s)
        basic = self.scenario["on_login"][0][2][1]
        for cid, first in (("TXFFF", "08:45:00"), ("EXFFF", "08:45:00"), ("FXFFF", "08:45:00"), ("TJFA7", "08:00:00")):
            self.assertIn("\n%s," % cid, basic)
            ticks = self.history(s, "TFE", cid)
            self.assertEqual(ticks[0].split(",")[1:3], [cid, first])
            self.assertEqual(ticks[-1].split(",")[2], "10:00:00", cid)
            self.assertEqual(int(self.serials[cid]), len(ticks) + 1)


class AlertWatchTest(unittest.TestCase):
    """The alert watch alone: each rule code against a run of ticks."""

    def setUp(self):
        sys.path.insert(0, HERE)
        import quote_server
        self.folder = tempfile.mkdtemp()
        self.rules_path = os.path.join(self.folder, "rules.json")
        self.log_path = os.path.join(self.folder, "log.json")
        self.alerts = quote_server.Alerts()

    def tearDown(self):
        shutil.rmtree(self.folder, ignore_errors=True)

    def watch(self, rules):
        with open(self.rules_path, "w", encoding="utf-8") as f:
            json.dump({"next_seqno": 100, "accounts": {"9A011234567": rules}}, f)
        if os.path.exists(self.log_path):
            os.remove(self.log_path)
        self.alerts.watch(self.rules_path, self.log_path)

    def test_each_code_fires_as_its_condition_asks(self):
        import datetime
        yesterday = (datetime.date.today() - datetime.timedelta(days=1)).strftime("%Y/%m/%d")
        # (code, threshold, alertType, expiry, ticks as (trade, vol, total), firings at each tick);
        # the tick's best bid is the trade less 0.5, its best ask the trade.
        cases = [
            ("100H", "600", "M", "2999/12/31", [(601, 1, 1), (602, 1, 2), (599, 1, 3), (601, 1, 4)], [1, 0, 0, 1]),
            ("100L", "600", "M", "2999/12/31", [(601, 1, 1), (600, 1, 2), (599, 1, 3), (601, 1, 4), (598, 1, 5)],
             [0, 1, 0, 0, 1]),
            ("100H", "600", "S", "2999/12/31", [(601, 1, 1), (599, 1, 2), (601, 1, 3)], [1, 0, 0]),
            ("100BH", "600", "M", "2999/12/31", [(600, 1, 1), (600.5, 1, 2), (601, 1, 3)], [0, 1, 0]),
            ("100SL", "600", "M", "2999/12/31", [(601, 1, 1), (600, 1, 2), (599, 1, 3)], [0, 1, 0]),
            ("200H", "5000", "M", "2999/12/31", [(600, 1, 4000), (600, 1, 5000), (600, 1, 4000), (600, 1, 6000)],
             [0, 1, 0, 0]),
            ("200A", "50", "M", "2999/12/31", [(600, 10, 10), (600, 50, 60), (600, 60, 120), (600, 49, 169)],
             [0, 1, 1, 0]),
            ("100H", "600", "M", yesterday, [(601, 1, 1), (599, 1, 2), (601, 1, 3)], [0, 0, 0]),
        ]
        for code, threshold, kind, expiry, ticks, firings in cases:
            with self.subTest(code=code, kind=kind, expiry=expiry):
                price = code.startswith("100")
                self.watch([{"stkno": "2330", "code": code, "alert_price": threshold if price else "",
                             "alert_qty": "" if price else threshold, "alertType": kind,
                             "expire_date": expiry, "seqno": "17"},
                            {"stkno": "2317", "code": "100H", "alert_price": "1", "alertType": "M",
                             "expire_date": "2999/12/31", "seqno": "18"}])
                seen = []
                for trade, vol, total in ticks:
                    records = self.alerts.check("2330", trade, vol, total, trade - 0.5, trade, "10:00:01")
                    seen.append(len(records))
                    for record in records:
                        self.assertTrue(record.startswith('ALERT_NOTIFY,2330,time="10:00:01" stkno="2330" code="%s"'
                                                          % code), record)
                self.assertEqual(seen, firings)
                entries = []
                if os.path.exists(self.log_path):
                    with open(self.log_path, encoding="utf-8") as f:
                        entries = json.load(f)["entries"]["9A011234567"]
                self.assertEqual(len(entries), sum(firings), "one log entry a firing")
                for n, entry in enumerate(entries):
                    self.assertEqual(entry["setting_sno"], "17")
                    self.assertEqual(entry["sno"], str(n + 1))
                    self.assertEqual(list(entry)[-1], "sno", "the entry's own number comes after setting_sno")

    def test_rules_are_kept_by_stock_in_the_order_of_their_thresholds(self):
        self.watch([{"stkno": "2330", "code": "100H", "alert_price": p, "alertType": "M",
                     "expire_date": "2999/12/31", "seqno": str(n)} for n, p in enumerate(["610", "590", "600", "x"])])
        self.assertEqual([x["threshold"] for x in self.alerts.by_stock["2330"]], [590, 600, 610])
        records = self.alerts.check("2330", 605, 1, 1, 604.5, 605, "10:00:02")
        self.assertEqual([r.split('value="')[1].split('"')[0] for r in records], ["590", "600"])
        self.assertEqual(self.alerts.check("2317", 605, 1, 1, 604.5, 605, "10:00:02"), [], "no rule, no firing")


if __name__ == "__main__":
    unittest.main()
