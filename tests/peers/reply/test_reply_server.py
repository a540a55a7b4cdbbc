#!/usr/bin/env python3
"""Self-test of the fake reply server: record layouts and the login exchange."""

import os
import json
import shutil
import socket
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import reply_server  # noqa: E402


class Records(unittest.TestCase):
    def test_order_tokens_sit_at_their_positions(self):
        data = reply_server.order_data({"branch": "9A01", "stock_id": "2330", "price_type": "1",
                                        "account_no": "123456", "check": "7"})
        self.assertEqual(data[:1], b"A")
        tokens = data[1:].split(b",")
        self.assertEqual(len(tokens), 34)
        self.assertEqual(tokens[1], b"9A01")
        self.assertEqual(tokens[8], b"2330")
        self.assertEqual(tokens[33], b"1")
        self.assertEqual(len(tokens[4]), 21)
        self.assertEqual(tokens[4][15:21] + tokens[4][10:11], b"1234567")

    def test_trade_layout_is_68_bytes_with_implied_decimals(self):
        layout = reply_server.trade_layout({"stock_id": "2330", "quantity": 1000, "price": "123.45",
                                            "time": "09:30:15.123", "side": "B", "transaction": "42"})
        self.assertEqual(len(layout), 68)
        self.assertEqual(layout[2:8], b"2330  ")
        self.assertEqual(layout[8:16], b"00001000")
        self.assertEqual(layout[16:25], b"001234500")
        self.assertEqual(layout[25:34], b"093015123")
        self.assertEqual(layout[35:36], b"B")
        self.assertEqual(layout[59:67], b"00000042")

    def test_messages_carry_four_digit_lengths(self):
        self.assertEqual(reply_server.message("PUTOU"), b"PUTOU")
        self.assertEqual(reply_server.message("NOTIF", "公告".encode("big5")), b"NOTIF0004" + "公告".encode("big5"))


class Notices(unittest.TestCase):
    def test_the_notice_set_covers_both_days_and_the_awkward_texts(self):
        texts = reply_server.notice_texts("2026/12/28", "2026/12/27")
        heads = {h for h, _ in texts}
        self.assertEqual(heads, {"NOTIF", "MESSA"})
        for day in ("2026/12/28", "2026/12/27"):
            self.assertEqual({h for h, t in texts if t.startswith(day)}, {"NOTIF", "MESSA"})
        self.assertTrue(any(len(t) < 19 for _, t in texts))
        self.assertTrue(any(t.endswith("^") and not t.endswith("^^") for _, t in texts))
        self.assertTrue(any("^^" in t for _, t in texts))

    def test_news_cases_keep_their_keys_oddities_and_sizes(self):
        cases = reply_server.news_cases("2026/12/28", "2330", "2317")
        data = {}
        for name, d in cases:
            data.setdefault(name, []).append(d)
        self.assertEqual(len(data["twice"]), 2)
        self.assertEqual(data["twice"][0], data["twice"][1])
        self.assertEqual(data["other"][0].split(b",")[4], b"2317")
        self.assertIn("許".encode("big5"), data["big5"][0])
        self.assertIn(b"\xa4!", data["bad_bytes"][0])
        self.assertIn(b"?", data["lacking"][0])
        self.assertEqual(len(data["limit"][0]), 1023)
        self.assertEqual(len(data["over"][0]), 1024)
        for _, d in cases:
            self.assertEqual(d[:1], b"N")


def start():
    return subprocess.Popen([sys.executable, "-u", os.path.join(os.path.dirname(__file__), "reply_server.py")],
                            stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)


def stop(p):
    p.stdin.write("quit\n")
    p.stdin.flush()
    p.wait(timeout=10)
    p.stdin.close()
    p.stdout.close()


class Server(unittest.TestCase):
    def test_login_is_answered_and_recorded(self):
        p = start()
        try:
            port = int(p.stdout.readline().split()[1])
            s = socket.create_connection(("127.0.0.1", port), timeout=10)
            s.sendall(b"FORCE9A01A123456")
            self.assertEqual(s.recv(5), b"LOGSU")
            p.stdin.write("bare PUTOU\n")
            p.stdin.flush()
            self.assertTrue(p.stdout.readline().startswith("OK"))
            self.assertEqual(s.recv(5), b"PUTOU")
            p.stdin.write("logins\n")
            p.stdin.flush()
            self.assertIn("FORCE9A01A123456", p.stdout.readline())
            s.close()
        finally:
            stop(p)


class Stream(unittest.TestCase):
    def test_the_stream_goes_on_through_a_reconnect_each_order_whole_once_in_order(self):
        p = start()
        try:
            port = int(p.stdout.readline().split()[1])

            def login():
                s = socket.create_connection(("127.0.0.1", port), timeout=10)
                s.sendall(b"FORCE9A01A123456")
                self.assertEqual(s.recv(5), b"LOGSU")
                return s

            def numbers(data):
                out = []
                while len(data) >= 9:
                    size = int(data[5:9])
                    if len(data) < 9 + size:
                        break
                    out.append(int(data[9:9 + size][1:].split(b",")[2]))
                    data = data[9 + size:]
                return out, data

            first = login()
            p.stdin.write('stream {"count": 3000}\n')
            p.stdin.flush()
            self.assertEqual(p.stdout.readline().strip(), "OK")
            got = first.recv(4096)
            while not got:
                got = first.recv(4096)
            # The client says it sends no more: the server ends the link
            # after what it had sent, and the rest goes to the next client.
            first.shutdown(socket.SHUT_WR)
            while True:
                chunk = first.recv(65536)
                if not chunk:
                    break
                got += chunk
            first.close()
            seen, rest = numbers(got)
            second = login()
            data = b""
            while True:
                p.stdin.write("streamed\n")
                p.stdin.flush()
                sent, done, _ = (int(w) for w in p.stdout.readline().split()[1:])
                more, _ = numbers(data)
                if done and len(seen) + len(more) >= sent:
                    break
                data += second.recv(65536)
            second.close()
            seen += numbers(data)[0]
            self.assertEqual(sent, 3000)
            self.assertEqual(seen, list(range(3000)))
        finally:
            stop(p)


    def test_a_login_while_the_stream_runs_hears_its_answer_before_any_order(self):
        p = start()
        try:
            port = int(p.stdout.readline().split()[1])

            def command(line):
                p.stdin.write(line + "\n")
                p.stdin.flush()
                return p.stdout.readline().strip()

            def login():
                s = socket.create_connection(("127.0.0.1", port), timeout=10)
                s.sendall(b"FORCE9A01A123456")
                return s

            first = login()
            self.assertEqual(first.recv(5), b"LOGSU")
            self.assertEqual(command('stream {"count": 1000000}'), "OK")
            # The first link ends: the stream waits for the next client,
            # trying its order again every millisecond.
            first.shutdown(socket.SHUT_WR)
            while first.recv(65536):
                pass
            first.close()
            # A slow answer: the order waiting must not overtake it.
            self.assertEqual(command("answer_delay 300"), "OK")
            second = login()
            got = b""
            while len(got) < 14:
                chunk = second.recv(14 - len(got))
                self.assertTrue(chunk)
                got += chunk
            self.assertEqual(got[:5], b"LOGSU")
            self.assertEqual(got[5:10], b"REPLY")
            second.close()
        finally:
            stop(p)


def read_message(sock):
    head = b""
    while len(head) < 9:
        head += sock.recv(9 - len(head))
    size = int(head[5:9])
    data = b""
    while len(data) < size:
        data += sock.recv(size - len(data))
    return head[:5], data


class Follow(unittest.TestCase):
    ORDER = {"account": "000000000079A01123456", "branch": "9A01", "market": "0", "stock": "2330",
             "order": "融資買進", "price": "500", "shares": "2000", "number": "W0007", "date": "2026/12/28"}

    def test_an_accepted_order_gets_its_reply_and_its_fill(self):
        reply, fill = reply_server.accepted_replies(self.ORDER, 3)
        tokens = reply[1:].split(b",")
        self.assertEqual(tokens[1], b"9A01")
        self.assertEqual(tokens[2], b"W0007")
        self.assertEqual(tokens[4][15:21] + tokens[4][10:11], b"1234567")
        self.assertEqual(tokens[10], b"2")  # lots, as the reply feed counts them
        self.assertEqual(tokens[13].decode("big5"), "資買")
        self.assertEqual(tokens[24], b"00")
        self.assertEqual(tokens[26], b"W0007")  # the exchange's order number links the fill
        layout = fill[1:].split(b",")[3]
        self.assertEqual(layout[8:16], b"00000002")
        self.assertEqual(layout[16:25], b"005000000")
        self.assertEqual(layout[35:36], b"B")
        self.assertEqual(layout[41:48], b"1234567")
        self.assertEqual(layout[48:49], b"1")  # margin purchase
        self.assertEqual(layout[59:67], b"00000003")

    def test_the_server_answers_each_order_it_finds_in_the_file_once_and_in_order(self):
        folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, folder, True)
        accepted = os.path.join(folder, "accepted.jsonl")
        p = start()
        try:
            port = int(p.stdout.readline().split()[1])
            p.stdin.write("follow " + json.dumps({"path": accepted, "fill_after": 0.5}) + "\n")
            p.stdin.flush()
            self.assertEqual(p.stdout.readline().strip(), "OK")
            # An order accepted before any client is there waits for one.
            with open(accepted, "a", encoding="utf-8") as f:
                f.write(json.dumps(self.ORDER, ensure_ascii=False) + "\n")
            time.sleep(0.5)
            s = socket.create_connection(("127.0.0.1", port), timeout=10)
            s.sendall(b"FORCE9A01A123456")
            self.assertEqual(s.recv(5), b"LOGSU")
            kinds = [read_message(s)[1][:1], read_message(s)[1][:1]]
            self.assertEqual(kinds, [b"A", b"B"])
            with open(accepted, "a", encoding="utf-8") as f:
                f.write(json.dumps(dict(self.ORDER, number="W0008"), ensure_ascii=False) + "\n")
            started = time.monotonic()
            head, order = read_message(s)
            self.assertEqual((head, order.split(b",")[2]), (b"REPLY", b"W0008"))
            _, fill = read_message(s)
            self.assertEqual(fill[:1], b"B")
            self.assertGreaterEqual(time.monotonic() - started, 0.3)  # the fill comes later
            s.close()
        finally:
            stop(p)


class Book(unittest.TestCase):
    """The day's book of the followed orders: fills only where the market
    takes the order, cancels and changes answered, the book written."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.folder, True)
        self.market = os.path.join(self.folder, "market.json")
        self.book_file = os.path.join(self.folder, "book.json")
        self.set_market(ask="505.00", bid="504.50")
        self.book = reply_server.DayBook({"fill_after": 0, "market": self.market, "book": self.book_file})

    def set_market(self, ask, bid):
        with open(self.market, "w", encoding="utf-8") as f:
            json.dump({"2330": {"ask": ask, "bid": bid}}, f)

    def order(self, number, words, price, shares="3000"):
        return dict(Follow.ORDER, number=number, order=words, price=price, shares=shares)

    @staticmethod
    def tokens(data):
        return data[1:].split(b",")

    def test_only_orders_the_market_takes_fill_at_its_price(self):
        cases = [  # number, order words, price, fill price or None
            ("W0001", "現股買進", "505.00", "505.00"),  # a buy at the ask
            ("W0002", "現股買進", "510.00", "505.00"),  # above the ask: at the ask
            ("W0003", "現股買進", "504.50", None),      # below the ask: rests
            ("W0004", "現股賣出", "504.50", "504.50"),  # a sell at the bid
            ("W0005", "現股賣出", "505.00", None),      # above the bid: rests
            ("W0006", "現股賣出", "490.00", "504.50"),  # below the bid: at the bid
        ]
        for number, words, price, _ in cases:
            self.assertEqual(self.tokens(self.book.take(self.order(number, words, price))[0])[2], number.encode())
        fills = {self.tokens(f)[6]: self.tokens(f)[3][16:25] for f in self.book.fill_resting()}
        for number, _, _, fill in cases:
            want = None if fill is None else b"%09d" % round(float(fill) * 10000)
            self.assertEqual(fills.get(number.encode()), want, number)
        self.assertEqual(self.book.fill_resting(), [], "each fills once")
        # The market comes to a resting order.
        self.set_market(ask="504.00", bid="503.50")
        self.assertEqual([self.tokens(f)[6] for f in self.book.fill_resting()], [b"W0003"])

    def test_cancel_and_changes_are_answered_with_the_order_as_it_stands(self):
        self.book.take(self.order("W0009", "現股買進", "450.00"))
        self.assertEqual(self.book.fill_resting(), [])
        reply = self.tokens(self.book.take({"act": "change_qty", "number": "W0009", "shares": "1000"})[0])
        self.assertEqual((reply[10], reply[22], reply[28]), (b"3", b"1000", b"0"))
        self.assertEqual(reply[29].decode("big5"), "改量成功")
        reply = self.tokens(self.book.take({"act": "change_price", "number": "W0009", "price": "460.00"})[0])
        self.assertEqual((reply[9], reply[22]), (b"460.00", b"1000"))
        reply = self.tokens(self.book.take({"act": "cancel", "number": "W0009"})[0])
        self.assertEqual((reply[22], reply[17]), (b"3000", b"N"))
        self.assertEqual(reply[29].decode("big5"), "刪單成功")
        self.assertEqual(self.book.take({"act": "cancel", "number": "W0009"}), [], "nothing left to cancel")
        self.assertEqual(self.book.take({"act": "cancel", "number": "X9999"}), [], "no such order")
        self.book.save()
        with open(self.book_file, encoding="utf-8") as f:
            saved = json.load(f)
        self.assertEqual([(o["number"], o["price"], o["deleted"], o["dealt"]) for o in saved],
                         [("W0009", "460.00", 3, 0)])

    def test_without_a_market_every_order_fills_at_its_own_price(self):
        book = reply_server.DayBook({"fill_after": 0})
        book.take(self.order("W0010", "現股買進", "1.00"))
        fills = book.fill_resting()
        self.assertEqual(len(fills), 1)
        self.assertEqual(self.tokens(fills[0])[3][16:25], b"000010000")


if __name__ == "__main__":
    unittest.main()
