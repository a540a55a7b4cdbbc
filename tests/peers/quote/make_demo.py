#!/usr/bin/env python3
"""Writes the demo's market day: the session market (session.json) with
every screen's data beside it, its history running from 09:00 to a given
time of the day, so that the demo's live records (sent at the wall clock's
time) go on from it.

    python3 make_demo.py OUT.json [--until HH:MM:SS] [--session-end HH:MM:SS]
                        [--stocks day|session]

--until defaults to the local time now; the history stops at the session's
end (--session-end, 13:30:00 unless given) however late it is. The demo run
gives the end of its own session (it trades until late in the evening), so
that the day's history reaches the live trades without a gap. --stocks says what the watch list's stocks (2330, 2317, 6488,
8069, and 2603) have stored: "day" (the default, the demo run's) a trade a minute from
09:00, walking from the reference to where the live trades of
scripts/start_peers.sh go on; "session" the session market's few trades
(2330's three, 6488's two), on whose serials the end-to-end tests' trades go
on. Either way each stored record's open, high, low and total agree with the
trades before it. Beside the session market the day holds:
- the main indexes 999999 and 999998, one record a minute from 09:00, their
  43 and 26 sector values waving around their references, the amounts and
  the buy and sell counts rising (the records of `index_line`, whose live
  form the quote server's `demoindex` command sends at the wall clock's
  time, so that history and live records agree);
- the warrants of 2330 (03123P, 03123C, 70123Y, 031234) and of 2317
  (03124C), each with history and the book its last trade left;
- the odd-lot series 6488.BT of the over-the-counter market;
- the emerging stocks 7301-7340 under names of their own (invented
  companies), each with its day, a trade every ten minutes, some rising and
  some falling;
- the options of TXO for the futures month of TXFA7, strikes 16000 to 18000
  by 100, calls (A7) and puts (M7), the strike without a decimal;
- history of the odd-lot series 2330.BT and 2317.BT (the listed market's,
  asked for as TSE like their board lots, with their books) and of TXFA7
  and the options near the money;
- the near-month futures of the spread charts' pairs, TXFFF, EXFFF and FXFFF
  (on the listed index and its electronics and finance sectors), and TJFA7,
  a product of the extended session (ini/ext_future.ini), each with its day
  from 08:45 (TJFA7 from 08:00, until 16:15);
- the foreign indexes of ../intl_index_conf.dat (of the futures market, as
  the feed carries them), each with its session's values to the clock.
The file is some hundred KB; the demo writes it at start, into its own folder.
It prints "SERIALS id=n ...": the serial each instrument's live trades go on
from (one past its history).
"""

import argparse
import datetime
import json
import math
import os

from make_day import text_tick

START = 9 * 3600
END = 13 * 3600 + 30 * 60
TSE_SUBS, OTC_SUBS = 43, 26
WARRANTS = [("03123P", "台積電元大54售01", "2330", 1.50), ("03123C", "台積電凱基5A牛", "2330", 2.10),
            ("70123Y", "台積電元大5B熊", "2330", 0.95), ("031234", "台積電凱基54購01", "2330", 3.40),
            ("03124C", "鴻海元大55購01", "2317", 1.20)]
# The names of the emerging stocks 7301-7340 (invented companies).
EMERGING_NAMES = ["昱晟生技", "鼎翔精密", "華岳光電", "泓霖材料", "沛宇綠能", "康澤醫材", "宸緯科技", "立禾電子",
                  "崴鈦精工", "瀚昇半導", "冠佑食品", "承昌機電", "晉陽雲端", "岱豐化學", "弘碩航太", "凱瑞醫藥",
                  "聚芯微電", "盛暘能源", "旭嵐光學", "東霈工業", "昶宏精密", "晨曦生醫", "博翰資訊", "泰銘紡織",
                  "晟禾農科", "宇騰網通", "嘉燁電子", "恆毅環保", "興翊機械", "悅康醫療", "森鈺材料", "銓峰科技",
                  "翊昇車電", "和沅生技", "鼎霖營造", "璟程軟體", "聿新半導", "華禎儲能", "佳昀光電", "瑞澔精材"]
EMERGING = [("%d" % (7301 + n), name) for n, name in enumerate(EMERGING_NAMES)]
STRIKES = list(range(16000, 18001, 100))
FUTURES = 17000.0
# The spread charts' near-month futures on the listed index (slot 0) and its
# electronics (13) and finance (17) sectors, and an extended-session product:
# id, reference, step of the walk, first second, last second.
# id, reference, the listed market's slot it follows (None: a walk of its
# own), the price step, first second, last second.
NEAR_MONTHS = [("TXFFF", 17000.0, 0, 1.0, 8 * 3600 + 45 * 60, 13 * 3600 + 45 * 60),
               ("EXFFF", 230.0, 13, 0.1, 8 * 3600 + 45 * 60, 13 * 3600 + 45 * 60),
               ("FXFFF", 270.0, 17, 0.1, 8 * 3600 + 45 * 60, 13 * 3600 + 45 * 60),
               ("TJFA7", 2500.0, None, 0.5, 8 * 3600, 16 * 3600 + 15 * 60)]

# The foreign indexes of ini/intl_index_conf.dat (tests/peers): id,
# reference, first and last second of the session in Taiwan's time (a
# session past midnight ends after 24:00), the step of its walk.
FOREIGN = [("DJII", 38000.0, 22 * 3600 + 30 * 60, 29 * 3600, 1.0),
           ("NASI", 16500.0, 22 * 3600 + 30 * 60, 29 * 3600, 1.0),
           ("SPXI", 5000.0, 22 * 3600 + 30 * 60, 29 * 3600, 0.1),
           ("N22I", 39000.0, 8 * 3600, 14 * 3600, 1.0),
           ("KOSI", 2600.0, 8 * 3600, 14 * 3600 + 30 * 60, 0.1),
           ("HSII", 17500.0, 9 * 3600 + 30 * 60, 16 * 3600, 1.0),
           ("DAXI", 18000.0, 16 * 3600, 24 * 3600 + 30 * 60, 1.0),
           ("FTSI", 8000.0, 16 * 3600, 24 * 3600 + 30 * 60, 0.1)]


def hms(second):
    return "%02d:%02d:%02d" % (second // 3600 % 24, second // 60 % 60, second % 60)


def seconds_of(text):
    h, m, s = (int(x) for x in text.split(":"))
    return h * 3600 + m * 60 + s


def minute_amount(m):
    """The share of one minute's amount (about 1 on average)."""
    close = max(0, (END - START) // 60 - m)
    return 0.4 + 1.6 * math.exp(-m / 25.0) + 1.2 * math.exp(-close / 20.0) + 0.3 * ((m * 7919) % 11) / 10.0


def index_figures(market, second):
    """The index record of a market at a second of the day: its sector
    values and references, amount, quantity, count, buy and sell counts and
    the up and down counts. Later seconds carry larger totals."""
    tse = market == "999999"
    subs = TSE_SUBS if tse else OTC_SUBS
    k = max(0, second - START) / 60.0
    refs = [(17000.0 if tse else 200.0) if n == 0 else 100.0 + 10 * n for n in range(subs)]
    values = []
    for n in range(subs):
        amplitude = refs[n] * (0.012 if n == 0 else 0.006 + 0.002 * (n % 5))
        drift = refs[n] * 0.004 * (1 if n % 3 else -1)
        values.append(refs[n] + drift + amplitude * math.sin(k / 37.0 + n))
    m = int(k)
    # The amount traded rises fastest after the open and before the close,
    # and second by second within the minute: each second's record carries
    # what traded since the one before (the quote page's 分量).
    into_minute = (max(0, second - START) % 60 + 1) / 60.0
    total = (sum(minute_amount(i) for i in range(m)) + minute_amount(m) * into_minute) * (1.0e9 if tse else 1.0e8)
    qty, cnt = int(total / (2.5e7 if tse else 2.5e6)), int(total / (9.0e7 if tse else 9.0e6))
    # Buy and sell orders and lots, each rising, the buyers ahead in the
    # morning and the sellers after.
    buy = sum(1.0 + 0.5 * math.sin(i / 40.0) for i in range(m + 1))
    sell = sum(1.0 - 0.4 * math.sin(i / 40.0 + 0.5) for i in range(m + 1))
    stats = []
    for g in range(6 if tse else 1):
        stats += [int(200 + 9 * buy) + g, int(190 + 8 * sell) + g, int(900 + 45 * buy) + g, int(850 + 41 * sell) + g]
    counts = [12 + m % 3, 150, 3 + m % 2, 400 + m % 50, 350 - m % 40, 0, 0, 0, 0, 0, 0]
    return values, refs, total, qty, cnt, stats, counts


def index_line(market, serial, second, live, upto=None):
    """One index record: the feed's form (live) or the history's. A
    history record stands for its minute as the terminal keeps it from the
    live records, the last of which it holds: it carries the figures of the
    minute's last second, or of `upto` (the clock) within the minute."""
    at = second if live or upto is None else min(second + 59, upto)
    values, refs, total, qty, cnt, stats, counts = index_figures(market, at)
    tse = market == "999999"
    if live:
        f = ["0"] * (133 if tse else 93)
        f[0], f[1], f[2], f[3] = str(serial), market, "", hms(second)
        f[4], f[5], f[6] = "%.1f" % total, str(qty), str(cnt)
        for i in range(len(values)):
            f[7 + i] = "%.2f" % values[i]
            f[(50 if tse else 40) + i] = "%.2f" % refs[i]
        if tse:
            f[93:117] = [str(v) for v in stats]
            f[117:128] = [str(v) for v in counts]
        else:
            f[73:77] = [str(v) for v in stats]
            f[77:88] = [str(v) for v in counts]
        return ",".join(f)
    f = [str(serial), market, hms(second), "%.1f" % total, str(qty), str(cnt)]
    if tse:
        f += ["%.2f" % v for v in values] + ["%.2f" % r for r in refs]
        f += [str(v) for v in stats] + [str(v) for v in counts]
    else:
        f += ["%.2f" % v for v in values[:25]] + ["%.2f" % r for r in refs[:25]]
        f += [str(v) for v in stats] + [str(v) for v in counts] + ["0"] * 5
        f += ["%.2f" % values[25], "%.2f" % refs[25]]
    return ",".join(f)


def option_ref(strike, call):
    inner = max(0.0, (FUTURES - strike) if call else (strike - FUTURES))
    return round(inner + 150.0 * math.exp(-abs(strike - FUTURES) / 500.0) + 1.0, 0)


def option_ids():
    for k in STRIKES:
        yield "TXO%05dA7" % k, k, True
        yield "TXO%05dM7" % k, k, False


def tfe_line(serial, cid, time, price, vol, total, change, high, low, opened):
    return ",".join([str(serial), cid, time, "%.1f" % (price - 1), "%.1f" % (price + 1), "%.1f" % price, str(vol),
                     str(total), "%.1f" % change, "%.1f" % high, "%.1f" % low, "%.1f" % opened, "", ""])


class Day:
    """The running day of one instrument: open, high, low and total volume
    after each trade, as the market's records carry them."""

    def __init__(self):
        self.opened = self.high = self.low = self.last = None
        self.total = 0
        # The volumes traded at the ask (a trade not below the one before)
        # and at the bid (a lower one): 外盤量 and 內盤量.
        self.outside = self.inside = 0

    def trade(self, price, vol):
        if self.opened is None:
            self.opened = self.high = self.low = price
        self.high, self.low = max(self.high, price), min(self.low, price)
        self.total += vol
        if self.last is not None and price < self.last:
            self.inside += vol
        else:
            self.outside += vol
        self.last = price
        return self

    def powers(self):
        return (self.outside, self.inside, 0)


def minute_steps(until, every, start=START):
    second = start
    while second <= until:
        yield second
        second += every


def book(price, tick):
    """The best five a trade at the price leaves: bids from a tick below it
    down, asks from the price up, their volumes rising away from it."""
    bids = ["%.2f,%d" % (price - tick * (n + 1), 10 * (n + 1)) for n in range(5)]
    asks = ["%.2f,%d" % (price + tick * n, 5 + 10 * n) for n in range(5)]
    return ",".join(bids + asks)


def stock_history(sid, ref, tick, until):
    """A stock's day, a trade every five minutes from 09:00: its tick lines
    and the best five its last trade left ("" for both before the open)."""
    lines, day, price = [], Day(), None
    for n, second in enumerate(minute_steps(until, 300)):
        price = round(ref + tick * ((n % 9) - 3), 2)
        lines.append(stock_line(n + 1, sid, second, price, 1 + n % 4, ref, tick, day))
    if not lines:
        return "", ""
    return "\n".join(lines) + "\n", book(price, tick)


def emerging_ref(sid):
    """An emerging stock's reference price, as the session market's basic
    data gives it (make_session.py)."""
    return 20.0 + int(sid) % 50


def emerging_history(sid, ref, until):
    """An emerging stock's day, a trade every ten minutes from 09:00 on the
    market's price steps: from its reference towards a close of its own
    (between 8 % under and 8 % over), a few steps either side."""
    n_id = int(sid)
    tick = 0.05 if ref < 50 else 0.1
    target = ref * (1 + ((n_id * 37) % 17 - 8) / 100.0)
    steps = list(minute_steps(until, 600))
    lines, day, price = [], Day(), ref
    for n, second in enumerate(steps):
        share = n / max(1, len(steps) - 1)
        wave = 2 * math.sin(n / 3.0 + n_id % 5)
        price = round(round((ref + (target - ref) * share) / tick + wave) * tick, 2)
        vol = (1 + n_id * 13 % 9) * (1 + (n + n_id) % 4)
        lines.append(stock_line(n + 1, sid, second, price, vol, ref, tick, day))
    if not lines:
        return "", ""
    return "\n".join(lines) + "\n", book(price, tick)


def stock_line(serial, sid, second, price, vol, ref, tick, day):
    """A stored trade of a stock and the day after it."""
    day.trade(price, vol)
    return text_tick(serial, sid, hms(second), "%.2f" % price, vol, day.total, "%.2f" % (price - ref),
                     "%.2f" % day.high, "%.2f" % day.low, "%.2f" % day.opened, "%.2f" % (price - tick),
                     "%.2f" % price, day.powers())


# The watch list's stocks: market, id, reference, tick, and the price the
# demo's live trades go on around (scripts/start_peers.sh).
WATCHED = [("TSE", "2330", 500.0, 0.5, 503.0), ("TSE", "2317", 100.0, 0.5, 100.5),
           ("OTC", "6488", 600.0, 1.0, 602.0), ("OTC", "8069", 80.0, 0.1, 80.0),
           # The shipping line of the demo's basic data (its only stock of
           # 航運業, the first category of 分類股票), traded all day too.
           ("TSE", "2603", 30.0, 0.05, 30.1)]
# Listed stocks of the demo's basic data beyond the session market's.
LISTED_EXTRA = "2603,長榮,30.00,33.00,27.00,0\n"


def watched_day(sid, ref, tick, live, until):
    """A watched stock's stored day, a trade a minute from 09:00: from the
    reference to the live trades' level, waving a few ticks either side,
    the volumes heavier after the open and before the close."""
    lines, day, price = [], Day(), ref
    steps = list(minute_steps(until, 60))
    for n, second in enumerate(steps):
        share = n / max(1, len(steps) - 1)
        wave = 4 * math.sin(n / 17.0) + 2 * math.sin(n / 5.0 + int(sid) % 7)
        price = round(ref + tick * round((live - ref) * share / tick + wave), 2)
        vol = max(1, int(round(minute_amount(n) * (3 + n * 7 % 5) * (1 + int(sid) % 4))))
        lines.append(stock_line(n + 1, sid, second, price, vol, ref, tick, day))
    if not lines:
        return "", ""
    return "\n".join(lines) + "\n", book(price, tick)


def agreeing(ticks):
    """Stored stock trades with each record's open, high, low and total
    made to agree with the trades up to it (the volumes taken from the
    totals' steps, so the day's volume stays)."""
    out, day, last = [], Day(), 0
    for line in (l for l in ticks.split("\n") if l):
        f = line.split(",")
        total = int(f[7])
        vol, last = max(0, total - last), total
        day.trade(float(f[3]), vol)
        f[4], f[9], f[10], f[14] = str(vol), "%.2f" % day.high, "%.2f" % day.low, "%.2f" % day.opened
        if len(f) > 13:
            f[11], f[12], f[13] = (str(v) for v in day.powers())
        out.append(",".join(f))
    return "\n".join(out) + "\n" if out else ""


def futures_history(cid, ref, step, until):
    lines, day = [], Day()
    for n, second in enumerate(minute_steps(until, 300)):
        price = ref + step * ((n % 7) - 3)
        day.trade(price, 2 + n % 3)
        lines.append(tfe_line(n + 1, cid, hms(second), price, 2 + n % 3, day.total, price - ref, day.high, day.low,
                              day.opened))
    return "\n".join(lines) + "\n" if lines else ""


def near_month_price(cid, second):
    """A near-month future's price at a second of the day: on the index it
    follows (the index of that second, a basis that wanders and a little
    noise) or on a walk of its own; before the index opens it holds the
    reference. The day's history takes it at each minute and the live
    trades (the quote server's demofutures) at each second, so the two
    join."""
    _, ref, slot, step, first, _ = next(m for m in NEAR_MONTHS if m[0] == cid)
    k = max(0, second - first) / 60.0
    n = int(k)
    if slot is None:
        value = ref * (1 + 0.006 * math.sin(k / 50.0) + 0.002 * math.sin(k / 9.0))
    else:
        value = index_figures("999999", second)[0][slot] if second >= START else ref
        value += ref * (0.0015 * math.sin(k / 30.0) + 0.0004 * ((n * 7919) % 5 - 2))
    return round(round(value / step) * step, 2)


def near_month_trades(cid, second):
    """Whether a near-month future trades at a second of the day: within
    its session (NEAR_MONTHS), as the spread charts' time axes span it."""
    _, _, _, _, first, last = next(m for m in NEAR_MONTHS if m[0] == cid)
    return first <= second <= last


def near_month_history(cid, ref, slot, step, first, until):
    """A near-month future's day, a trade a minute (near_month_price)."""
    lines, day = [], Day()
    for n, second in enumerate(minute_steps(until, 60, first)):
        price = near_month_price(cid, second)
        vol = 1 + (n * 7) % 13
        day.trade(price, vol)
        lines.append(tfe_line(n + 1, cid, hms(second), price, vol, day.total, price - ref, day.high, day.low,
                              day.opened))
    return "\n".join(lines) + "\n" if lines else ""


def foreign_history(cid, ref, first, last, step, clock):
    """A foreign index's session, a value every five minutes from its open
    to the demo's clock (a session past midnight that the clock has not
    reached yet: the one that ended this morning), waving around its
    reference and back to it at the last value."""
    until = clock if clock >= first or last <= 24 * 3600 else clock + 24 * 3600
    lines, day = [], Day()
    steps = list(minute_steps(min(until, last), 300, first))
    for n, second in enumerate(steps):
        # The wave ends on the reference, around which the live values go on.
        k = len(steps) - 1 - n
        value = ref * (1 + 0.004 * math.sin(k / 11.0) + 0.0015 * math.sin(k / 3.0))
        price = round(round(value / step) * step, 2)
        day.trade(price, 0)
        lines.append(tfe_line(n + 1, cid, hms(second), price, 0, 0, price - ref, day.high, day.low, day.opened))
    return "\n".join(lines) + "\n" if lines else ""


def extend_main(scenario, second):
    """The day's main index records (the login's "main" sections of
    999999 and 999998) carried on, a record a minute, to the minute of the
    given second, so that a login long after the day was written gets the
    day up to the live records (the quote server's demoindex) without a
    gap. Returns how many records were added."""
    added = 0
    frames = scenario.get("on_login", [])
    for f, pairs in enumerate(frames):
        for i, (name, text) in enumerate(pairs):
            market = {"TSE_FORMER": "999999", "OTC_FORMER": "999998"}.get(name)
            if not market or "<ID>main</ID>" not in text or "<TICKS>" not in text:
                continue
            head, rest = text.split("<TICKS>", 1)
            ticks, tail = rest.split("</TICKS>", 1)
            lines = [l for l in ticks.split("\n") if l]
            serial, last = (int(lines[-1].split(",")[0]), seconds_of(lines[-1].split(",")[2])) if lines \
                else (0, START - 60)
            # The last minute written goes on to the clock.
            if lines and last >= START:
                lines[-1] = index_line(market, serial, last, False, second)
            more = []
            for minute in range(last + 60, second // 60 * 60 + 1, 60):
                if minute < START:
                    continue
                serial += 1
                more.append(index_line(market, serial, minute, False, second))
            if more or lines:
                added += len(more)
                pairs[i] = [name, head + "<TICKS>" + "".join(l + "\n" for l in lines + more) + "</TICKS>" + tail]
    return added


def widen(frame, extra):
    name, text = frame
    head, tail = text.split("</TICKS>", 1)
    return [name, head + extra + "</TICKS>" + tail]


def build(session, until, stocks="day", end=END):
    scenario = json.loads(json.dumps(session))
    clock = until
    until = min(until, end)
    warrants = "".join("%s,%s,%.2f,%.2f,%.2f,0\n" % (w, name, p, p * 2, 0.01) for w, name, _, p in WARRANTS)
    otc_odd = "6488.BT,環球晶,600.00,660.00,540.00,OTC,24,0\n"
    options = "".join("%s,%.1f,%.1f,%.1f,O,1,0,N,\n" % (sid, option_ref(k, c), option_ref(k, c) * 10, 0.1)
                      for sid, k, c in option_ids())
    options += "".join("%s,%g,%g,%g,F,0,0,N,\n" % (cid, ref, round(ref * 1.1, 1), round(ref * 0.9, 1))
                       for cid, ref, _, _, _, _ in NEAR_MONTHS)
    options += "".join("%s,%g,%g,%g,F,0,0,N,\n" % (cid, ref, round(ref * 1.1, 1), round(ref * 0.9, 1))
                       for cid, ref, _, _, _ in FOREIGN)
    basic = scenario["on_login"][0]
    for i, frame in enumerate(basic):
        if frame[0] == "TSE_FORMER":
            basic[i] = widen(frame, warrants + LISTED_EXTRA)
        elif frame[0] == "OTC_FORMER":
            text = frame[1]
            for sid, name in EMERGING:
                text = text.replace("\n%s,股%s," % (sid, sid), "\n%s,%s," % (sid, name))
            # 8069 is an over-the-counter stock of the demo (its watch list
            # and live trades are the OTC market's), not an emerging one.
            text = text.replace("\n8069,元太,80.00,88.00,72.00,EMG,31,79.5\n", "\n8069,元太,80.00,88.00,72.00,OTC,31,0\n")
            basic[i] = widen([frame[0], text], otc_odd)
        elif frame[0] == "TFE_FORMER":
            # The session's one option written with a strike decimal: the
            # demo's options all have whole strikes.
            basic[i] = widen([frame[0], frame[1].replace("TXO17000A7,120,1820,0.1,O,1,1,N,\n", "")], options)
    section = "<ID>main</ID><TICKS>%s</TICKS><BESTFIVE></BESTFIVE>"
    mains = []
    for market, name in (("999999", "TSE_FORMER"), ("999998", "OTC_FORMER")):
        lines = [index_line(market, n + 1, s, False, until) for n, s in enumerate(minute_steps(until, 60))]
        mains.append([name, section % ("\n".join(lines) + "\n" if lines else "")])
    # The session's one-record main sections give way to the day's.
    second = scenario["on_login"][1]
    second[:] = [f for f in second if "<ID>main</ID>" not in f[1]] + mains
    history = scenario.setdefault("history", {})
    for market, sid, ref, tick, live in WATCHED:
        key = "%s:%s" % (market, sid)
        if stocks == "day":
            ticks, five = watched_day(sid, ref, tick, live, until)
            history[key] = {"ticks": ticks, "bestfive": five}
        elif key in history:
            history[key]["ticks"] = agreeing(history[key]["ticks"])
    # An odd lot's history is its market's (the client asks for TSE, as for
    # the board lot).
    for sid, ref, tick in (("2330.BT", 500.0, 0.5), ("2317.BT", 100.0, 0.1)):
        ticks, five = stock_history(sid, ref, tick, until)
        history["TSE:" + sid] = {"ticks": ticks, "bestfive": five}
    for w, _, _, p in WARRANTS:
        ticks, five = stock_history(w, p, 0.01 if p < 5 else 0.05, until)
        history["TSE:" + w] = {"ticks": ticks, "bestfive": five}
    for sid, _ in EMERGING:
        ticks, five = emerging_history(sid, emerging_ref(sid), until)
        history["OTC:" + sid] = {"ticks": ticks, "bestfive": five}
    history["TFE:TXFA7"] = {"ticks": futures_history("TXFA7", FUTURES, 5, until), "bestfive": ""}
    for cid, ref, slot, step, first, last in NEAR_MONTHS:
        history["TFE:" + cid] = {"ticks": near_month_history(cid, ref, slot, step, first, min(clock, last)),
                                 "bestfive": ""}
    for cid, ref, first, last, step in FOREIGN:
        history["TFE:" + cid] = {"ticks": foreign_history(cid, ref, first, last, step, clock), "bestfive": ""}
    for sid, k, c in option_ids():
        if abs(k - FUTURES) <= 300:
            history["TFE:" + sid] = {"ticks": futures_history(sid, option_ref(k, c), 1, until), "bestfive": ""}
    # The serial each instrument's live trades go on from.
    serials = {key.split(":", 1)[1]: sum(1 for line in h["ticks"].split("\n") if line) + 1
               for key, h in history.items()}
    return scenario, serials


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("out")
    ap.add_argument("--until", default="")
    ap.add_argument("--session-end", default="")
    ap.add_argument("--stocks", choices=("day", "session"), default="day")
    args = ap.parse_args()
    until = seconds_of(args.until) if args.until else seconds_of(datetime.datetime.now().strftime("%H:%M:%S"))
    here = os.path.dirname(os.path.abspath(__file__))
    with open(os.path.join(here, "scenarios", "session.json"), encoding="utf-8") as f:
        session = json.load(f)
    end = seconds_of(args.session_end) if args.session_end else END
    scenario, serials = build(session, until, args.stocks, end)
    with open(args.out, "w", encoding="utf-8") as f:
        json.dump(scenario, f, ensure_ascii=False)
        f.write("\n")
    # The next serial of every instrument with history, for the live trades.
    print("SERIALS " + " ".join("%s=%d" % kv for kv in sorted(serials.items())))


if __name__ == "__main__":
    main()
