#!/usr/bin/env python3
"""Self-test of the demo run's fake broker as scripts/start_peers.sh starts
it: the demo's clock (a live session at any hour, whatever zone the machine
is set to) and what the broker keeps for the user over a restart of the
peers (the layouts and watch lists for good, the orders of the day within
it)."""

import datetime
import hashlib
import json
import os
import shutil
import ssl
import subprocess
import sys
import tempfile
import time
import unittest
import urllib.request
import zoneinfo

sys.dont_write_bytecode = True
HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(os.path.dirname(HERE))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "quote"))
import demo_clock  # noqa: E402

DEMO_ACCOUNT = "0000000000K9A01123456"


def seconds(text):
    h, m, s = (int(x) for x in text.split(":"))
    return h * 3600 + m * 60 + s


def wait_for(check, what, timeout=60.0):
    end = time.monotonic() + timeout
    while time.monotonic() < end:
        value = check()
        if value:
            return value
        time.sleep(0.05)
    raise AssertionError("timed out waiting for " + what)


class Peers:
    """scripts/start_peers.sh sourced in a shell of its own, with the given
    environment; the shell reports what the script exported and holds the
    peers until stop(). The shell's stderr goes to the file `errors` when
    given (else nowhere)."""

    def __init__(self, home, env=None, wrap=(), errors=None):
        self.home = home
        script = (
            "peer_pids=(); source scripts/start_peers.sh || exit 1; "
            'echo "TZ=$TZ"; echo "PORT=$VANTORIA_WEB_PEER_PORT"; echo "CA=$VANTORIA_CA_BUNDLE"; '
            'echo "NOW=$(date +%H:%M:%S)"; echo READY; read -r _; '
            'for p in "${peer_pids[@]}"; do kill "$p" 2>/dev/null; done; wait 2>/dev/null; true')
        full = dict(os.environ)
        full.pop("VANTORIA_DEMO_TZ", None)
        full.pop("VANTORIA_TRUST_DIR", None)
        full.update(env or {})
        full["VANTORIA_HOME"] = home
        err = open(errors, "w", encoding="utf-8") if errors else subprocess.DEVNULL
        try:
            self.proc = subprocess.Popen(list(wrap) + ["bash", "-c", script], cwd=ROOT, env=full,
                                         stdin=subprocess.PIPE, stdout=subprocess.PIPE, stderr=err, text=True)
        finally:
            if errors:
                err.close()
        self.told = {}
        for line in self.proc.stdout:
            line = line.strip()
            if line == "READY":
                break
            if "=" in line:
                key, value = line.split("=", 1)
                self.told[key] = value
        if "PORT" not in self.told:
            self.proc.kill()
            raise AssertionError("the peers did not start: %r" % self.told)

    def stop(self):
        if self.proc.poll() is None:
            try:
                self.proc.stdin.write("\n")
                self.proc.stdin.flush()
            except OSError:
                pass
            try:
                self.proc.wait(timeout=60)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        for pipe in (self.proc.stdin, self.proc.stdout):
            try:
                pipe.close()
            except OSError:
                pass

    def post(self, path, body):
        context = ssl.create_default_context(cafile=self.told["CA"])
        request = urllib.request.Request("https://127.0.0.1:%s%s" % (self.told["PORT"], path),
                                         data=body.encode("big5"), method="POST")
        with urllib.request.urlopen(request, context=context, timeout=30) as answer:
            return answer.read().decode("big5", "replace")

    def today(self, form):
        """Today on the peers' clock: their zone's date, which is not this
        machine's for part of every day."""
        return datetime.datetime.now(zoneinfo.ZoneInfo(self.told["TZ"])).strftime(form)

    def user_property(self, action, extra=""):
        uuid = "U%d" % time.monotonic_ns()
        ticket = "TICKET-1"
        date = self.today("%Y%m%d")
        tcode = hashlib.md5((uuid + date + ticket).encode()).hexdigest().upper()
        body = "=scvType=AP&action=%s&user_id=%s%s&tcode=%s&uuid=%s&ticket=%s&end=" % (
            action, DEMO_ACCOUNT, extra, tcode, uuid, ticket)
        return self.post("/VozOzar/Agent/setUserProperty.aspx", body)


def day_folders(home):
    state = os.path.join(home, "peers", "state")
    return sorted(d for d in os.listdir(state) if d.startswith("day-")) if os.path.isdir(state) else []


def read_book(home):
    folders = day_folders(home)
    if len(folders) != 1:
        return None
    try:
        with open(os.path.join(home, "peers", "state", folders[0], "book.json"), encoding="utf-8") as f:
            return {o["number"]: o for o in json.load(f)}
    except (OSError, ValueError):
        return None


class DemoClockTest(unittest.TestCase):
    def test_the_demo_clock_is_taipei_by_day_and_in_session_at_any_hour(self):
        # UTC instant, the demo's zone, its wall clock.
        cases = [
            ("2026-12-29T03:00:00", "Asia/Taipei", "11:00:00"),
            ("2026-12-29T09:00:00", "Asia/Taipei", "17:00:00"),
            ("2026-12-29T02:00:00", "Asia/Taipei", "10:00:00"),
            ("2026-12-29T13:59:59", "Asia/Taipei", "21:59:59"),
            ("2026-12-29T14:00:00", "Etc/GMT+4", "10:00:00"),
            ("2026-12-29T16:00:00", "Etc/GMT+4", "12:00:00"),
            ("2026-12-29T23:30:00", "Etc/GMT+4", "19:30:00"),
            ("2026-12-30T01:59:00", "Etc/GMT+4", "21:59:00"),
        ]
        for utc, zone, clock in cases:
            with self.subTest(utc=utc):
                got_zone, local = demo_clock.demo_local(datetime.datetime.fromisoformat(utc))
                self.assertEqual((got_zone, local.strftime("%H:%M:%S")), (zone, clock))
                # The zone named gives that clock to every program reading TZ.
                out = subprocess.run(["date", "-u", "-d", utc, "+%s"], capture_output=True, text=True).stdout
                shown = subprocess.run(["date", "-d", "@" + out.strip(), "+%H:%M:%S"], capture_output=True,
                                       text=True, env=dict(os.environ, TZ=zone)).stdout.strip()
                self.assertEqual(shown, clock)

    def test_a_demo_day_keeps_its_zone_across_the_hours_the_zone_would_change(self):
        # UTC instant, the day the demo ran on so far (zone, date), the day it runs on now.
        cases = [
            # A run started again just after 22:00 in Taipei goes on with
            # Taipei's day (its clock 22:01, not 10:01 on the night clock).
            ("2026-12-29T14:01:00", ("Asia/Taipei", "20261229"), ("Asia/Taipei", "20261229")),
            ("2026-12-29T15:44:00", ("Asia/Taipei", "20261229"), ("Asia/Taipei", "20261229")),
            # Past the session's end (23:45 on its clock): the night clock's day.
            ("2026-12-29T15:46:00", ("Asia/Taipei", "20261229"), ("Etc/GMT+4", "20261229")),
            # Just after 10:00 in Taipei the night clock's day goes on (22:01 on it).
            ("2026-12-30T02:01:00", ("Etc/GMT+4", "20261229"), ("Etc/GMT+4", "20261229")),
            ("2026-12-30T03:50:00", ("Etc/GMT+4", "20261229"), ("Asia/Taipei", "20261230")),
            # A day of another date, or none, or a file that names no zone of the demo.
            ("2026-12-29T14:01:00", ("Asia/Taipei", "20261228"), ("Etc/GMT+4", "20261229")),
            ("2026-12-29T14:01:00", None, ("Etc/GMT+4", "20261229")),
            ("2026-12-29T03:00:00", ("Europe/Paris", "20261229"), ("Asia/Taipei", "20261229")),
        ]
        for utc, kept, want in cases:
            with self.subTest(utc=utc, kept=kept):
                self.assertEqual(demo_clock.demo_day(datetime.datetime.fromisoformat(utc), kept), want)
        # The script's form: the file names the day, and a second call keeps it.
        folder = tempfile.mkdtemp(prefix="demo_day_")
        self.addCleanup(shutil.rmtree, folder, True)
        path = os.path.join(folder, "demo_day")
        script = os.path.join(HERE, "demo_clock.py")
        for utc, zone in (("2026-12-29T13:59:00", "Asia/Taipei"), ("2026-12-29T14:01:00", "Asia/Taipei")):
            out = subprocess.run([sys.executable, script, "--utc", utc, "--day-file", path], capture_output=True,
                                 text=True, check=True).stdout.strip()
            self.assertEqual(out, zone)
        with open(path, encoding="utf-8") as f:
            self.assertEqual(f.read().split(), ["Asia/Taipei", "20261229"])

    def test_a_run_on_a_machine_whose_clock_is_before_the_open_shows_a_live_session(self):
        # A zone in which the machine's clock now reads between 01:00 and
        # 07:00 (the demo used to build its day from 09:00 to that clock:
        # nothing).
        utc = datetime.datetime.now(datetime.timezone.utc).replace(tzinfo=None)
        offset = next(h for h in range(-12, 15) if 1 <= (utc + datetime.timedelta(hours=h)).hour < 7)
        machine_zone = "Etc/GMT%+d" % -offset if offset else "Etc/UTC"
        home = tempfile.mkdtemp(prefix="demo_clock_")
        self.addCleanup(shutil.rmtree, home, True)
        peers = Peers(home, {"TZ": machine_zone})
        self.addCleanup(peers.stop)
        now = seconds(peers.told["NOW"])
        with open(os.path.join(home, "ini", "ip.ini"), encoding="utf-8") as f:
            ini = dict(line.strip().split("=", 1) for line in f if "=" in line)
        self.assertLessEqual(seconds(ini["MAIN_ST"] + ":00"), now)
        self.assertLess(now, seconds(ini["MAIN_ET"] + ":00"))
        self.assertEqual(peers.told["TZ"], demo_clock.demo_zone(datetime.datetime.utcnow()))
        # The day's main index runs a record a minute from the open to the
        # demo's clock.
        with open(os.path.join(home, "peers", "demo.json"), encoding="utf-8") as f:
            day = json.load(f)
        main = next(text for name, text in day["on_login"][1] if name == "TSE_FORMER" and "<ID>main</ID>" in text)
        rows = [line.split(",") for line in main.split("<TICKS>")[1].split("</TICKS>")[0].split("\n") if line]
        self.assertGreater(len(rows), 60)
        self.assertEqual(rows[0][2], ini["MAIN_ST"] + ":00")
        self.assertLessEqual(abs(seconds(rows[-1][2]) - now), 120)


class DemoDayTest(unittest.TestCase):
    def test_the_near_month_futures_live_prices_go_on_from_their_history(self):
        sys.path.insert(0, os.path.join(HERE, "quote"))
        import make_demo
        with open(os.path.join(HERE, "quote", "scenarios", "session.json"), encoding="utf-8") as f:
            session = json.load(f)
        clock = seconds("11:00:00")
        day, _ = make_demo.build(session, clock, "day", seconds("23:45:00"))
        # The spread charts' pairs: a step of the price and the most the
        # live price may stand off the history's last trade a second later.
        for cid, step in (("TXFFF", 1.0), ("EXFFF", 0.1), ("FXFFF", 0.1), ("TJFA7", 0.5)):
            with self.subTest(cid=cid):
                rows = [line.split(",") for line in day["history"]["TFE:" + cid]["ticks"].split("\n") if line]
                last_time, last_price = rows[-1][2], float(rows[-1][5])
                self.assertEqual(last_time, "11:00:00")
                live = make_demo.near_month_price(cid, clock + 1)
                self.assertLessEqual(abs(live - last_price), 3 * step + 1e-9)
                # Each stored minute is the price of its time.
                for row in rows[::37]:
                    self.assertAlmostEqual(make_demo.near_month_price(cid, seconds(row[2])), float(row[5]))


    def test_the_near_month_futures_trade_live_only_within_their_session(self):
        sys.path.insert(0, os.path.join(HERE, "quote"))
        import test_quote_server
        peer = test_quote_server.Peer(None)
        self.addCleanup(peer.close)
        # The spread charts span 08:45-13:45 (TJFA7, of the extended
        # session, 08:00-16:15): a trade after the end would stand at the
        # chart's edge as a spike.
        cases = [("TXFFF", "08:44:59", "OK closed"), ("TXFFF", "08:45:00", "OK kept"),
                 ("TXFFF", "13:45:00", "OK kept"), ("TXFFF", "13:45:01", "OK closed"),
                 ("EXFFF", "19:30:00", "OK closed"), ("TJFA7", "16:00:00", "OK kept"),
                 ("TJFA7", "16:15:01", "OK closed")]
        for cid, clock, answer in cases:
            with self.subTest(cid=cid, clock=clock):
                self.assertEqual(peer.cmd("demofutures %s 300 1 %s 17000" % (cid, clock)), answer)

    def demo_day(self, clock="11:00:00"):
        sys.path.insert(0, os.path.join(HERE, "quote"))
        import make_demo
        with open(os.path.join(HERE, "quote", "scenarios", "session.json"), encoding="utf-8") as f:
            session = json.load(f)
        return make_demo.build(session, seconds(clock), "day", seconds("23:45:00"))[0]

    def basic(self, day, market):
        text = next(t for name, t in day["on_login"][0] if name == market and "<ID>basic</ID>" in t)
        return {line.split(",")[0]: line.split(",") for line in text.split("<TICKS>")[1].split("\n") if line}

    def main_rows(self, day, market):
        text = next(t for name, t in day["on_login"][1] if name == market and "<ID>main</ID>" in t)
        return [line.split(",") for line in text.split("<TICKS>")[1].split("</TICKS>")[0].split("\n") if line]

    def test_a_login_long_after_the_start_gets_the_index_day_up_to_the_live_records(self):
        import make_demo
        day = self.demo_day("11:00:00")
        # The live records of 11:00:01 to 11:20:30 (demoindex) carry the
        # day on, a record a minute.
        for second in range(seconds("11:00:01"), seconds("11:20:30"), 7):
            make_demo.extend_main(day, second)
        later = self.demo_day("11:20:00")
        for market in ("TSE_FORMER", "OTC_FORMER"):
            with self.subTest(market=market):
                rows = self.main_rows(day, market)
                self.assertEqual([r[2] for r in rows[-3:]], ["11:18:00", "11:19:00", "11:20:00"])
                self.assertEqual([int(r[0]) for r in rows], list(range(1, len(rows) + 1)))
                self.assertEqual([seconds(r[2]) for r in rows], list(range(seconds("09:00:00"), seconds("11:20:01"), 60)))
                # The same records the day written at 11:20 holds, each
                # minute with its last second's figures; the last minute's
                # goes on to the clock (11:20:26, the last record sent).
                self.assertEqual(rows[:-1], self.main_rows(later, market)[:-1])
                self.assertEqual(rows[-1], self.main_rows(self.demo_day("11:20:26"), market)[-1])
        self.assertEqual(make_demo.extend_main(day, seconds("11:20:59")), 0)

    def test_the_demo_boards_stocks_are_of_their_own_market_and_have_a_day(self):
        day = self.demo_day()
        otc = self.basic(day, "OTC_FORMER")
        # 8069 trades on the OTC market of the watch list, not on 興櫃; the
        # emerging stocks stay emerging.
        self.assertEqual(otc["8069"][5], "OTC")
        self.assertEqual(otc["7301"][5], "EMG")
        # The shipping line of the basic data (分類股票's first category)
        # has its reference and a day of trades up to the clock.
        tse = self.basic(day, "TSE_FORMER")
        self.assertEqual(tse["2603"][:3], ["2603", "長榮", "30.00"])
        rows = [line.split(",") for line in day["history"]["TSE:2603"]["ticks"].split("\n") if line]
        self.assertEqual((rows[0][2], rows[-1][2]), ("09:00:00", "11:00:00"))

    def test_the_live_index_records_carry_an_amount_every_second(self):
        # The quote page's index rows show what traded since the record
        # before: within a minute each second's total is above the last.
        # A stored minute holds the total its last second reached, so that
        # the minute the live records go on from has one minute's amount.
        import make_demo
        day = self.demo_day("11:00:20")
        rows = self.main_rows(day, "TSE_FORMER")
        self.assertEqual((rows[-2][2], rows[-1][2]), ("10:59:00", "11:00:00"))
        self.assertEqual(rows[-2][3], "%.1f" % make_demo.index_figures("999999", seconds("10:59:59"))[2])
        self.assertEqual(rows[-1][3], "%.1f" % make_demo.index_figures("999999", seconds("11:00:20"))[2])
        for market in ("999999", "999998"):
            with self.subTest(market=market):
                totals = [make_demo.index_figures(market, second)[2]
                          for second in range(seconds("10:15:00"), seconds("10:16:01"))]
                self.assertTrue(all(b > a for a, b in zip(totals, totals[1:])), totals[:5])

    def test_the_demo_marks_other_stocks_than_its_most_traded(self):
        # 2330 and 2317, which every walk of the demo orders, are neither
        # under disposition nor innovation-board stocks; another stock of
        # the demo is under disposition.
        sys.path.insert(0, os.path.join(HERE, "web", "pages"))
        import tables
        known = {r.split(",")[0] for r in tables._fixture("get_t30", "demo")}
        t30 = {r.split(",")[0]: r.split(",") for r in tables._fixture("t30_tse_tbl", "demo")}
        t78 = {r.split(",")[0]: [v.strip() for v in r.split(",")] for r in tables._fixture("t78_tse_tbl", "demo")}
        for sid in ("2330", "2317"):
            with self.subTest(sid=sid):
                self.assertIn(t30[sid][6].strip(), ("", "0"))
                kind = t30[sid][18] if len(t30[sid]) > 18 else ""
                self.assertFalse(len(kind) >= 3 and kind[2] == "3", kind)
                if sid in t78:
                    self.assertEqual([m for m in t78[sid][1:6] if m not in ("", "0")], [])
        disposed = [sid for sid, f in t78.items() if f[1] not in ("", "0")]
        self.assertTrue(disposed)
        self.assertEqual([sid for sid in disposed if sid not in known or sid in ("2330", "2317")], [])

    def test_the_demo_margin_quota_is_of_the_day_asked(self):
        sys.path.insert(0, os.path.join(HERE, "web", "pages"))
        import account_bc
        status, _, body = account_bc._answer({"demo": True}, "pbms6001", ["", "2330"], "2330", "2330", "20261229")
        self.assertEqual(status, 200)
        rows = body.decode("utf-8").split("<l>")[1:]
        self.assertEqual(len(rows), 1)
        fields = rows[0].split("</l>")[0].split(",")
        self.assertEqual(fields[0], "2330")
        self.assertEqual(fields[17], "20261229")

    def test_the_demo_warning_list_holds_only_stocks_of_the_demo(self):
        sys.path.insert(0, os.path.join(HERE, "web", "pages"))
        import tables
        known = {r.split(",")[0] for r in tables._fixture("get_t30", "demo")}
        marked = [r.split(",")[0] for r in tables._fixture("t30_tse_tbl", "demo")]
        self.assertTrue(marked)
        self.assertEqual([m for m in marked if m not in known], [])

    def test_the_demo_news_of_today_are_never_stamped_after_the_clock(self):
        sys.path.insert(0, os.path.join(HERE, "web", "pages"))
        import stk_news
        now = datetime.datetime(2026, 12, 29, 12, 36, 0)
        lines = ["N,1,2026/12/29,13:54:00,2330,later", "N,61,2026/12/29,12:36:00,,now",
                 "N,7,2026/12/29,09:10:00,2317,earlier", "N,8,2026/12/28,13:54:00,,yesterday",
                 "N,0,2026/12/29,23:59:00,,a, title, with commas"]
        self.assertEqual(stk_news._until_now(lines, now),
                         ["N,1,2026/12/29,12:34:00,2330,later", "N,61,2026/12/29,12:36:00,,now",
                          "N,7,2026/12/29,09:10:00,2317,earlier", "N,8,2026/12/28,13:54:00,,yesterday",
                          "N,0,2026/12/29,12:35:00,,a, title, with commas"])
        # Just after midnight a late title goes back to 00:00 at the most.
        self.assertEqual(stk_news._until_now(["N,30,2026/12/29,09:00:00,,t"], datetime.datetime(2026, 12, 29, 0, 5)),
                         ["N,30,2026/12/29,00:00:00,,t"])
        # The demo's page asks for it.
        with open(os.path.join(HERE, "web", "demo_pages.json"), encoding="utf-8") as f:
            pages = [p for p in json.load(f)["pages"] if p.get("handler") == "stk_news"]
        self.assertTrue(pages and all(p["args"].get("until_now") for p in pages))


class DemoStateTest(unittest.TestCase):
    def setUp(self):
        self.home = tempfile.mkdtemp(prefix="demo_state_")
        self.addCleanup(shutil.rmtree, self.home, True)

    def start(self):
        # On Taipei's clock whatever the hour, so both runs are of one day.
        peers = Peers(self.home, {"VANTORIA_DEMO_TZ": "Asia/Taipei"})
        self.addCleanup(peers.stop)
        self.peers = peers
        return peers

    def accept(self, number, shares="1000", date=None):
        """An order as the web peer's order page notes it."""
        path = os.path.join(self.home, "peers", "state", day_folders(self.home)[0], "accepted.jsonl")
        with open(path, "a", encoding="utf-8") as f:
            f.write(json.dumps({"account": DEMO_ACCOUNT, "branch": "9A01", "market": "0", "stock": "2330",
                                "order": "現股買進", "price": "100.00", "shares": shares, "number": number,
                                "date": date or self.peers.today("%Y/%m/%d")}, ensure_ascii=False) + "\n")

    def test_layouts_watch_lists_and_the_days_orders_outlive_a_restart(self):
        peers = self.start()
        # A new user gets the default layouts and watch list.
        self.assertTrue(peers.user_property("GET").startswith("自選股;2330,2317,6488,8069;#\t[]"))
        self.assertIn("儲存成功", peers.user_property("SET", "&form_id=LAYOUT-1001&portfolio_stock="))
        self.assertIn("儲存成功", peers.user_property("SET", "&form_id=&portfolio_stock=%A6%DB%BF%EF;2330;%23"))
        start_of_day = set(wait_for(lambda: read_book(self.home), "the book"))
        self.accept("W0001")
        wait_for(lambda: "W0001" in (read_book(self.home) or {}), "the order in the book")
        peers.stop()

        peers = self.start()
        self.assertEqual(peers.user_property("GET"), "自選;2330;#\tLAYOUT-1001")
        book = wait_for(lambda: read_book(self.home), "the book")
        self.assertEqual(set(book), start_of_day | {"W0001"})
        # The accepted file is not taken in twice, and goes on.
        self.accept("W0002")
        book = wait_for(lambda: (lambda b: b if b and "W0002" in b else None)(read_book(self.home)), "W0002")
        self.assertEqual(set(book), start_of_day | {"W0001", "W0002"})
        self.assertEqual(book["W0001"]["lots"], 1)

    @unittest.skipIf(shutil.which("faketime") is None, "needs faketime")
    def test_a_restart_after_the_hour_the_zone_would_change_goes_on_with_its_day(self):
        today = datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d")
        log = os.path.join(self.home, "log")
        os.makedirs(log)

        def start(utc, zone, clock):
            # The machine's clock at that UTC time (faketime reads it in TZ);
            # the demo's zone and clock it starts on.
            peers = Peers(self.home, {"TZ": "UTC"}, wrap=["faketime", today + " " + utc])
            self.addCleanup(peers.stop)
            self.assertEqual((peers.told["TZ"], peers.told["NOW"][:5]), (zone, clock))
            return peers

        # 21:59 in Taipei: Taipei's clock.
        peers = start("13:59:00", "Asia/Taipei", "21:59")
        wait_for(lambda: read_book(self.home), "the book")
        self.accept("W0001", date=today.replace("-", "/"))
        wait_for(lambda: "W0001" in (read_book(self.home) or {}), "the order in the book")
        peers.stop()
        with open(os.path.join(log, "rt_msg.log"), "w", encoding="utf-8") as f:
            f.write("notice^^1^^")
        folders = day_folders(self.home)
        # 22:01 in Taipei: the day goes on, on its clock, with its book and its notices.
        peers = start("14:01:00", "Asia/Taipei", "22:01")
        self.assertEqual(day_folders(self.home), folders)
        self.assertIn("W0001", wait_for(lambda: read_book(self.home), "the book"))
        self.assertTrue(os.path.exists(os.path.join(log, "rt_msg.log")))
        peers.stop()
        # Past the session's end (23:50 in Taipei): the night clock's day, a
        # new book, and the notices of the day before put aside.
        peers = start("15:50:00", "Etc/GMT+4", "11:50")
        self.assertNotEqual(day_folders(self.home), folders)
        self.assertNotIn("W0001", wait_for(lambda: read_book(self.home), "the book"))
        self.assertFalse(os.path.exists(os.path.join(log, "rt_msg.log")))
        self.assertEqual([n for n in os.listdir(log) if n.startswith("rt_msg")],
                         ["rt_msg-Asia_Taipei-%s.log" % today.replace("-", "")])

    def test_a_new_day_starts_a_new_book_and_keeps_the_layouts(self):
        peers = self.start()
        self.assertIn("儲存成功", peers.user_property("SET", "&form_id=LAYOUT-1001&portfolio_stock="))
        start_of_day = set(wait_for(lambda: read_book(self.home), "the book"))
        self.accept("W0001")
        wait_for(lambda: "W0001" in (read_book(self.home) or {}), "the order in the book")
        peers.stop()
        # The day's folder as yesterday's would be.
        state = os.path.join(self.home, "peers", "state")
        folder = day_folders(self.home)[0]
        os.rename(os.path.join(state, folder), os.path.join(state, "day-20000101-" + folder.split("-", 2)[2]))

        peers = self.start()
        self.assertTrue(peers.user_property("GET").endswith("\tLAYOUT-1001"))
        self.assertEqual(len(day_folders(self.home)), 1)
        self.assertEqual(set(wait_for(lambda: read_book(self.home), "the book")), start_of_day)

    def test_a_first_start_on_a_new_home_prints_only_its_own_lines(self):
        # What a newcomer's first run meets: a home with nothing in it.
        errors = os.path.join(tempfile.mkdtemp(prefix="demo_errors_"), "stderr")
        self.addCleanup(shutil.rmtree, os.path.dirname(errors), True)
        peers = Peers(self.home, {"VANTORIA_DEMO_TZ": "Asia/Taipei"}, errors=errors)
        self.addCleanup(peers.stop)
        peers.stop()
        with open(errors, encoding="utf-8", errors="replace") as f:
            lines = f.read().splitlines()
        # The script's own lines, in their order, and nothing else (a line
        # that is none of them stands in the list as it came).
        own = ["start_peers: the demo's clock: ", "start_peers: web peer on ", "start_peers: quote peer on ",
               "start_peers: demo login: "]
        self.assertEqual([next((head for head in own if line.startswith(head)), line) for line in lines], own)
        # The reset lists are there for the terminal all the same.
        for name in ("KReset.ini", "KD5Reset.ini"):
            with open(os.path.join(self.home, "ini", name)) as f:
                self.assertEqual(f.read(), "1000,4000")

    def test_a_home_of_earlier_runs_drops_the_index_caches_once(self):
        # A home of a run before the indexes' history came in the terminal's
        # units: the broker's state, a cached day history of 1000 and a reset
        # list of the user's own.
        os.makedirs(os.path.join(self.home, "peers", "state"))
        os.makedirs(os.path.join(self.home, "ini"))
        with open(os.path.join(self.home, "ini", "KReset.ini"), "w") as f:
            f.write("2330\r\n")
        lists = ("KReset.ini", "KD5Reset.ini")

        def read(name):
            with open(os.path.join(self.home, "ini", name)) as f:
                return f.read()

        self.start().stop()
        self.assertEqual([read(n) for n in lists], ["2330,1000,4000", "1000,4000"])
        # The terminal empties the lists when it has deleted the files; a
        # later start names the indexes no more.
        for name in lists:
            open(os.path.join(self.home, "ini", name), "w").close()
        self.start().stop()
        self.assertEqual([read(n) for n in lists], ["", ""])

    def test_an_unreadable_book_starts_the_day_again(self):
        peers = self.start()
        start_of_day = set(wait_for(lambda: read_book(self.home), "the book"))
        peers.stop()
        folder = os.path.join(self.home, "peers", "state", day_folders(self.home)[0])
        with open(os.path.join(folder, "book.json"), "w", encoding="utf-8") as f:
            f.write("[{\"number\": ")
        with open(os.path.join(self.home, "peers", "state", "user.json"), "w", encoding="utf-8") as f:
            f.write("not json")
        peers = self.start()
        self.assertEqual(set(wait_for(lambda: read_book(self.home), "the book")), start_of_day)
        self.assertTrue(peers.user_property("GET").startswith("自選股;2330,2317,6488,8069;#\t[]"))


if __name__ == "__main__":
    unittest.main()
