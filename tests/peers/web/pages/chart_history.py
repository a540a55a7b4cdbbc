"""The broker's chart history pages, over seeded series.

Every instrument's history comes from one generator, seeded by its id, so
that a test, a Python reference and the C++ helper tests/support/chart_series.h
all see the same bars. Dates lie on the calendar the tables pages serve
(weekdays, less fixtures/tables/holidays.txt), except where a series asks for
short or long weeks of its own (below).

Pages (all answers Big5 or UTF-8 text, lines ended by CR LF, newest first):
  POST "/<root>/Query/getKData.aspx"    day prices; the body must begin
        "=scvType=AP&"; fields last_day, stockid (or style=FEX, comn, stock,
        poc, eprice for futures and options), tcode, uuid, ticket
        "date,open,high,low,close,volume,change"
  POST "/MoMExch/Query/KDStockX.aspx"   back-adjusted day prices: the body is
        the percent-encoded "<r>...<sid>ticket</sid>...<stockid>id</stockid>
        <max_rec>n</max_rec></r>"; answers UTF-8 "<kLine><l>line</l>...</kLine>"
  GET  "/<root>/Query/getStkLegalBS.aspx"  institutional figures, 10 fields
  GET  "/<root>/Query/getStkTopMBS.aspx"   margin figures, 13 fields
  POST "/<root>/Query/K1Stock.aspx"     one-minute bars of the last days; the
        body must begin "=svcTypeAP&"; fields last_day (yyyymmdd), stockid,
        maxRec; answers "yyyymmdd;bars;yyyymmdd;bars;..." with the bars of a
        day oldest first, separated by LF, every second pair of lines glued
        into one 13-field line, and bars after 14:20 as well

Every page but KDStockX checks tcode (upper-case MD5 of uuid + yyyymmdd +
ticket) and answers "識別碼錯誤" when it is wrong; KDStockX checks sid. Only
lines dated after last_day are sent; none gives "0" (day pages) or
"無資料" (K1Stock).

Page args (all optional):
  "ticket":   the login ticket ("TICKET-1")
  "date":     the server date yyyymmdd the tcode is made with (default: the
              local date, or a day either side)
  "end":      the newest completed day of every series: "yyyy/mm/dd", or
              "t-1" (the default), the trading day before the current one
              of the tables calendar (today when it trades, else the next
              trading day)
  "today":    true: the series also carry the current trading day's partial
              bar, dated after "end" (a line after info_date)
  "levels":   {id: "price"}: that series scaled so that its newest
              completed day closes at the price (the demo's stocks meet
              their quote day's reference)
  "switches": {stock id: [switch, ...]} changes the answers for one stock:
      "zero"      the answer is "0"          "nodata"   the answer "無資料"
      "html"      an "<!DOCTYPE html>" page   "wrap"     every line as <l>..</l>
      "short"     every 7th line cut to 5 fields
      "hyphen"    the first line's date written yyyy-mm-dd
      "disorder"  the 3rd and 4th lines swapped, the 5th line repeated
      "high0"     the 2nd line's high written 0
      "huge"      the 2nd line's volume written 6,000,000,000 (HUGE_VOLUME),
                  past 2**32
      "badline"   the answer's middle line replaced by "2026/0x/01,1,2"
      "cutline"   the answer's middle line cut to its first 14 characters
      "nul"       a NUL byte in place of the 14th character of the answer's
                  middle line
      "badnum"    the open of the answer's middle line written "12a.5"
      "hang"      the request is read and never answered
      "badcode"   answers "識別碼錯誤" whatever the tcode
      "full"      lines are sent whatever last_day says

Series (ids known; any other id gets a plain series of its own seed):
  "9901"   listed stock, 2,200 days: 20 flat days, a 15-day rise without a
           down day, a 12-day suspension, limit-up and limit-down runs,
           zero-volume days, open = low days, gaps up and down, weeks of 1, 2
           and 6 trading days, up-day volumes that take OBV past 2**24
  "2330"   listed stock, 2,200 days, a 12-day suspension, limit-up and
           limit-down runs, two ex-dividend days
  "6488"   over-the-counter stock          "03123P"  warrant (prices < 10)
  "1000", "4000"  indexes (volume field = the amount traded, in hundredths
           of 億 in the day pages and in 億 in K1Stock)
  "TXFA7"  futures (no "comn")            "DOWI"     foreign index (no volume)

From the command line (the C++ helper runs this):
  chart_history.py series ID [--end yyyy/mm/dd] [--kind tick|adj|hold|mbs|
                    week|month|min] [--today]
prints the lines of that kind, newest first ("min": the K1Stock text).
The default end of the command line is FIXED_END, so that tests that do not
name one are the same on every day.
"""

import datetime
import html
import os
import random
import sys
import urllib.parse
import zlib

sys.dont_write_bytecode = True
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import tables  # noqa: E402  (the calendar the tables pages serve)

FIXED_END = "2026/06/30"
DAYS = 2200
# The volume of switch "huge": past 2**32.
HUGE_VOLUME = 6000000000


# ----------------------------------------------------------------- prices
# Prices are held in hundredths (integers) so that ticks and limits are exact.

def tick_of(cents):
    """The listed market's price step for a price, in hundredths."""
    if cents < 1000:
        return 1
    if cents < 5000:
        return 5
    if cents < 10000:
        return 10
    if cents < 50000:
        return 50
    if cents < 100000:
        return 100
    return 500


def to_tick(cents, up=False):
    t = tick_of(cents)
    return -(-cents // t) * t if up else cents // t * t


def limit_up(ref):
    return to_tick(ref * 110 // 100)


def limit_down(ref):
    return to_tick(-(-ref * 90 // 100), up=True)


def fmt_price(cents):
    text = "%d.%02d" % divmod(cents, 100) if cents >= 0 else "-" + fmt_price(-cents)
    return text.rstrip("0").rstrip(".") if "." in text else text


def fmt_change(cents):
    sign = "-" if cents < 0 else ""
    return sign + "%d.%02d" % divmod(abs(cents), 100)


# --------------------------------------------------------------- calendar

def _date(text):
    return datetime.datetime.strptime(text, "%Y/%m/%d").date()


def _sunday(day):
    return day - datetime.timedelta(days=(day.weekday() + 1) % 7)


class Profile:
    def __init__(self, sid):
        self.sid = sid
        self.seed = zlib.crc32(sid.encode("latin-1"))
        self.kind = "stock"        # stock, index, future, foreign, warrant
        self.start = 5000          # oldest close, hundredths
        self.sigma = 0.018
        self.drift = 0.0004
        self.volume = (25000, 60000)  # down-day and up-day volume means
        self.ticked = True         # listed-market ticks and limits
        self.suspension = None     # (first, count) as positions from the newest
        self.short_weeks = {}      # weeks back from the end's week: allowed weekdays
        self.features = {}         # position from the newest: feature name
        self.dividends = {}        # position from the newest: cash dividend (hundredths)


def profile(sid):
    p = Profile(sid)
    if sid == "9901":
        p.start = 3000
        p.suspension = (400, 12)
        # Weeks counted back from the end's week: a one-day week, a two-day
        # week and a six-day week with a Saturday session.
        p.short_weeks = {30: {2}, 45: {3, 4}, 60: {0, 1, 2, 3, 4, 5}}
        for i in range(40, 60):
            p.features[i] = "flat"
        for i in range(80, 95):
            p.features[i] = "rise"
        for i in range(120, 125):
            p.features[i] = "limit_up"
        for i in range(130, 134):
            p.features[i] = "limit_down"
        for i in (150, 151, 300):
            p.features[i] = "no_volume"
        for i in range(160, 170, 2):
            p.features[i] = "open_low"
        p.features[170] = "gap_up"
        p.features[180] = "gap_down"
    elif sid == "2330":
        p.start = 9000
        p.drift = 0.0007
        p.volume = (20000, 35000)
        p.suspension = (700, 12)
        for i in range(200, 204):
            p.features[i] = "limit_up"
        for i in range(210, 213):
            p.features[i] = "limit_down"
        p.dividends = {250: 300, 500: 250}
    elif sid == "6488":
        p.start = 20000
        p.sigma = 0.025
    elif sid == "03123P":
        p.kind = "warrant"
        p.start = 300
        p.sigma = 0.05
        p.drift = -0.0005
    elif sid in ("1000", "4000"):
        p.kind = "index"
        p.ticked = False
        p.start = 900000 if sid == "1000" else 14000
        p.sigma = 0.01
        # The amount traded, in hundredths of 億 as the service sends an
        # index's day: 1000's days of 1,800 to 8,400 億, 4000's a tenth of
        # them, as the demo's feed trades them over its session.
        p.volume = (300000, 600000) if sid == "1000" else (30000, 60000)
    elif sid.startswith("TX"):
        p.kind = "future"
        p.ticked = False
        p.start = 1500000
        p.sigma = 0.012
        p.volume = (60000, 90000)
    elif sid == "DOWI" or (len(sid) == 4 and sid.endswith("I") and sid[:3].isalpha()):
        p.kind = "foreign"
        p.ticked = False
        p.start = 3000000
        p.sigma = 0.01
        p.volume = (0, 0)
    return p


def calendar(p, end, count):
    """count trading dates of the series, newest first, ending at end."""
    end_day = _date(end)
    end_sunday = _sunday(end_day)
    holidays = tables._holidays()
    dates = []
    day = end_day
    skip_first, skip_count = p.suspension or (None, 0)
    trading = 0  # calendar trading days passed, suspension included
    while len(dates) < count:
        week_back = (end_sunday - _sunday(day)).days // 7
        allowed = p.short_weeks.get(week_back)
        if allowed is not None:
            trades = day.weekday() in allowed
        else:
            trades = day.weekday() < 5 and day.strftime("%Y/%m/%d") not in holidays
        if trades:
            suspended = skip_first is not None and skip_first <= trading < skip_first + skip_count
            trading += 1
            if not suspended:
                dates.append(day.strftime("%Y/%m/%d"))
        day -= datetime.timedelta(days=1)
    return dates


# ----------------------------------------------------------------- series

class Bar:
    __slots__ = ("date", "open", "high", "low", "close", "volume", "change")

    def line(self, kind="stock"):
        return "%s,%s,%s,%s,%s,%d,%s" % (self.date, fmt_price(self.open), fmt_price(self.high),
                                         fmt_price(self.low), fmt_price(self.close), self.volume,
                                         fmt_change(self.change))


def _round(p, cents, up=False):
    cents = max(1, int(round(cents)))
    if p.ticked:
        return to_tick(cents, up)
    if p.kind == "future":
        return cents // 100 * 100  # whole index points
    return cents


_CACHE = {}
# Page arg "levels": the newest completed close of a series, by id (cents).
_LEVELS = {}


def series(sid, end=FIXED_END, today=False):
    """The bars of an instrument, newest first; with today, the current
    trading day's partial bar (dated the trading day after end) first."""
    key = (sid, end, today, _LEVELS.get(sid))
    if key in _CACHE:
        return _CACHE[key]
    p = profile(sid)
    dates = calendar(p, end, DAYS)
    rnd = random.Random(p.seed)
    bars = []
    prev = p.start
    extra = 1 if today else 0
    for i in range(DAYS - 1, -1 - extra, -1):  # position from the newest completed bar
        feature = p.features.get(i)
        ref = prev - p.dividends.get(i, 0)
        lo, hi = (limit_down(ref), limit_up(ref)) if p.ticked else (1, 10**12)
        ret = rnd.gauss(p.drift, p.sigma)
        ret = max(-0.085, min(0.085, ret))
        close = _round(p, ref * (1 + ret))
        op = _round(p, ref * (1 + rnd.gauss(0, p.sigma / 3)))
        close, op = min(max(close, lo), hi), min(max(op, lo), hi)
        high = min(hi, _round(p, max(op, close) * (1 + abs(rnd.gauss(0, p.sigma / 2))), up=True))
        low = max(lo, _round(p, min(op, close) * (1 - abs(rnd.gauss(0, p.sigma / 2)))))
        vmean = p.volume[1] if close > ref else p.volume[0]
        volume = int(vmean * (0.6 + 0.8 * rnd.random())) if vmean else 0
        if feature == "flat":
            op = high = low = close = prev
            volume = max(1, volume // 20)
        elif feature == "rise":
            close = min(hi, _round(p, prev * 1.025))
            op, low, high = prev, prev, close
        elif feature == "limit_up":
            close = high = hi
            if p.features.get(i + 1) == "limit_up":
                op = low = hi  # locked at the limit all day
            else:
                op = low = min(op, close)
        elif feature == "limit_down":
            close = low = lo
            if p.features.get(i + 1) == "limit_down":
                op = high = lo
            else:
                op = high = max(op, close)
        elif feature == "no_volume":
            op = high = low = close = prev
            volume = 0
        elif feature == "open_low":
            low = op = min(op, close)
            high = max(high, close)
        elif feature == "gap_up" and bars:
            low = op = min(hi, _round(p, bars[-1].high * 1.03, up=True))
            close = high = max(close, op)
            high = min(hi, max(high, op))
        elif feature == "gap_down" and bars:
            high = op = max(lo, _round(p, bars[-1].low * 0.97))
            close = low = min(close, op)
            low = max(lo, min(low, op))
        b = Bar()
        b.open, b.high, b.low, b.close, b.volume = op, high, low, close, volume
        b.change = close - prev
        bars.append(b)
        prev = close
    bars.reverse()
    level = _LEVELS.get(sid)
    if level and bars:
        # The whole walk scaled so that the newest completed bar closes at
        # the level, on the instrument's own ticks.
        factor = level / float(bars[1 if today and len(bars) > 1 else 0].close)
        for b in bars:
            b.open, b.close = _round(p, b.open * factor), _round(p, b.close * factor)
            b.high = max(b.open, b.close, _round(p, b.high * factor, up=True))
            b.low = min(b.open, b.close, _round(p, b.low * factor))
        for n, b in enumerate(bars):
            b.change = b.close - bars[n + 1].close if n + 1 < len(bars) else 0
    if today:
        tdate = tables._step(_date(end), 1, tables._holidays()).strftime("%Y/%m/%d")
        dates = [tdate] + dates
    for b, d in zip(bars, dates):
        b.date = d
    _CACHE[key] = bars
    return bars


def adjusted(sid, end=FIXED_END, today=False):
    """Back-adjusted bars: prices before each ex-dividend day scaled by
    (reference / close before it), two decimals."""
    p = profile(sid)
    bars = series(sid, end, today)
    extra = 1 if today else 0
    factor = 1.0
    out = []
    for n, b in enumerate(bars):
        i = n - extra
        a = Bar()
        a.date, a.volume = b.date, b.volume
        a.open, a.high, a.low, a.close = (int(round(v * factor)) for v in (b.open, b.high, b.low, b.close))
        out.append(a)
        div = p.dividends.get(i)
        if div and n + 1 < len(bars):
            before = bars[n + 1].close
            factor *= (before - div) / before
    for n, a in enumerate(out):
        a.change = a.close - out[n + 1].close if n + 1 < len(out) else bars[n].change
    return out


def hold_lines(sid, end=FIXED_END, today=False):
    """Institutional lines: date and nine figures; every 37th day's dealers
    bought is negative, as the source sometimes sends."""
    rnd = random.Random(zlib.crc32(("hold" + sid).encode()))
    lines = []
    held = [rnd.randint(1000, 5000), rnd.randint(5000, 20000), rnd.randint(100000, 900000)]
    rows = []
    for n, b in enumerate(reversed(series(sid, end, today))):
        figures = []
        for g in range(3):
            bought, sold = rnd.randint(0, 3000 * (g + 1)), rnd.randint(0, 3000 * (g + 1))
            held[g] = max(0, held[g] + bought - sold)
            figures += [bought, sold, held[g]]
        if n % 37 == 5:
            figures[0] = -5
        rows.append("%s,%s" % (b.date, ",".join(str(f) for f in figures)))
    lines = list(reversed(rows))
    return lines


def mbs_lines(sid, end=FIXED_END, today=False):
    """Margin lines of 13 fields: date, margin balance, short balance, margin
    purchases, margin sales, cash repayments, margin limit, usage rate, short
    sales, short covering, stock repayments, short-to-margin ratio, offsets."""
    rnd = random.Random(zlib.crc32(("mbs" + sid).encode()))
    margin, short = rnd.randint(5000, 20000), rnd.randint(500, 3000)
    rows = []
    for b in reversed(series(sid, end, today)):
        buy, sell, repay = rnd.randint(0, 900), rnd.randint(0, 800), rnd.randint(0, 60)
        margin = max(0, margin + buy - sell - repay)
        ssell, scover, srepay = rnd.randint(0, 200), rnd.randint(0, 180), rnd.randint(0, 10)
        short = max(0, short + ssell - scover - srepay)
        limit = 250000
        ratio = "%.2f" % (short * 100.0 / margin if margin else 0)
        rows.append("%s,%d,%d,%d,%d,%d,%d,%.2f,%d,%d,%d,%s,%d" % (
            b.date, margin, short, buy, sell, repay, limit, margin * 100.0 / limit,
            ssell, scover, srepay, ratio, rnd.randint(0, 50)))
    return list(reversed(rows))


def period_bars(sid, period, end=FIXED_END, today=False):
    """Week ("week") or month ("month") bars of the day series, newest
    first: a week is told by its Sunday, a month by "yyyy/mm"; open of the
    oldest day, close and date of the newest, extremes and summed volume;
    change against the next older period (the oldest keeps 0)."""
    groups = []
    for b in series(sid, end, today):
        day = _date(b.date)
        label = _sunday(day) if period == "week" else b.date[:7]
        if groups and groups[-1][0] == label:
            groups[-1][1].append(b)
        else:
            groups.append((label, [b]))
    out = []
    for _, days in groups:
        w = Bar()
        w.date, w.close, w.open = days[0].date, days[0].close, days[-1].open
        w.high, w.low = max(d.high for d in days), min(d.low for d in days)
        w.volume = sum(d.volume for d in days)
        out.append(w)
    for n, w in enumerate(out):
        w.change = w.close - out[n + 1].close if n + 1 < len(out) else 0
    return out


# ------------------------------------------------------------ minute bars

MINUTE_DAYS = 60


def minute_days(sid, end=FIXED_END, today=False):
    """[(yyyymmdd, [(hh:mm, open, high, low, close, volume, change)])] of the
    newest MINUTE_DAYS days (and today's with today), newest day first, its
    bars oldest first: one bar
    a minute 09:01 .. 13:30 ending at the day's close, and three after-hours
    bars 14:21, 14:25 and 14:30 (which the host never takes)."""
    p = profile(sid)
    days = []
    for b in series(sid, end, today)[:MINUTE_DAYS + (1 if today else 0)]:
        rnd = random.Random(zlib.crc32((sid + b.date).encode()))
        times = ["%02d:%02d" % divmod(m, 60) for m in range(9 * 60 + 1, 13 * 60 + 31)]
        count = len(times)
        # A walk from the open that ends at the close, held inside the
        # day's high and low.
        path = [b.open]
        for n in range(1, count):
            left = count - n
            target = path[-1] + (b.close - path[-1]) / left
            step = rnd.gauss(0, (b.high - b.low + 1) / 30.0)
            path.append(min(b.high, max(b.low, target + step)))
        path[-1] = b.close
        # After hours the price stands at the close.
        times += ["14:21", "14:25", "14:30"]
        path += [b.close] * 3
        prev = b.open
        bars = []
        # An index's minute volume is in 億 (its day's in hundredths of 億).
        if p.kind == "index":
            per = max(0.01, round(b.volume / 100.0 / count, 2)) if b.volume else 0
        else:
            per = max(1, b.volume // count) if b.volume else 0
        for n, t in enumerate(times):
            c = _round(p, path[n])
            o = _round(p, prev)
            h, l = max(o, c), min(o, c)
            bars.append((t, o, h, l, c, per, c - prev))
            prev = c
        days.append((b.date.replace("/", ""), bars))
    return days


def minute_text(sid, end=FIXED_END, today=False, after=None):
    """The K1Stock answer: days after `after` (yyyymmdd) only; every second
    pair of bars of a day glued into one 13-field line."""
    parts = []
    for date, bars in minute_days(sid, end, today):
        if after and date <= after:
            continue
        lines = []
        n = 0
        while n < len(bars):
            one = _minute_fields(bars[n])
            if n % 4 == 0 and n + 1 < len(bars):
                two = _minute_fields(bars[n + 1])
                # The first bar's change (two decimals) runs straight into
                # the second bar's time.
                lines.append(",".join(one[:6]) + "," + one[6] + ",".join(two))
                n += 2
            else:
                lines.append(",".join(one))
                n += 1
        parts.append(date + ";" + "\n".join(lines))
    return ";".join(parts) + (";" if parts else "")


def _minute_fields(bar):
    t, o, h, l, c, v, ch = bar
    volume = "%.2f" % v if isinstance(v, float) else str(v)
    return [t, fmt_price(o), fmt_price(h), fmt_price(l), fmt_price(c), volume, fmt_change(ch)]


# ------------------------------------------------------------------ pages

def _end(args):
    end = args.get("end", "t-1")
    if end != "t-1":
        return end
    # The current trading day of the tables calendar, and the one before it.
    holidays = tables._holidays()
    day = datetime.date.today()
    while not tables._is_trading(day, holidays):
        day += datetime.timedelta(days=1)
    return tables._step(day, -1, holidays).strftime("%Y/%m/%d")


def _switches(args, sid):
    return set((args.get("switches") or {}).get(sid, []))


def _tcode_ok(params, args):
    return tables._tcode_ok(params, args.get("ticket", "TICKET-1"), args.get("date"))


def _big5(text):
    return text.encode("big5")


def _apply(lines, sw):
    lines = list(lines)
    if "disorder" in sw and len(lines) > 5:
        lines[2], lines[3] = lines[3], lines[2]
        lines.insert(5, lines[4])
    if "high0" in sw and len(lines) > 1:
        f = lines[1].split(",")
        if len(f) > 2:
            f[2] = "0"
            lines[1] = ",".join(f)
    if "short" in sw:
        lines = [",".join(l.split(",")[:5]) if n % 7 == 6 else l for n, l in enumerate(lines)]
    if "huge" in sw and len(lines) > 1:
        f = lines[1].split(",")
        if len(f) > 5:
            f[5] = str(HUGE_VOLUME)
            lines[1] = ",".join(f)
    if "hyphen" in sw and lines:
        lines[0] = lines[0][:10].replace("/", "-") + lines[0][10:]
    return lines


def _damage_middle(lines, sw):
    """The answer's own middle line damaged (after last_day has chosen the
    lines), so that it lies inside what is sent, never at its end."""
    if len(lines) < 3:
        return lines
    lines = list(lines)
    mid = len(lines) // 2
    if "badline" in sw:
        lines[mid] = "2026/0x/01,1,2"
    if "cutline" in sw:
        lines[mid] = lines[mid][:14]
    if "nul" in sw:
        lines[mid] = lines[mid][:13] + "\0" + lines[mid][14:]
    if "badnum" in sw:
        f = lines[mid].split(",")
        f[1] = "12a.5"
        lines[mid] = ",".join(f)
    return lines


def _day_answer(lines, sw, last_day, nothing="0"):
    if "full" not in sw:
        lines = [l for l in lines if l[:10] > last_day]
    if not lines:
        return nothing
    lines = _damage_middle(_apply(lines, sw), sw)
    if "wrap" in sw:
        return "".join("<l>%s</l>\r\n" % l for l in lines)
    return "".join(l + "\r\n" for l in lines)


def _refusal(sw):
    if "html" in sw:
        return "<!DOCTYPE html>\r\n<html><body>Runtime Error</body></html>\r\n"
    if "zero" in sw:
        return "0"
    if "nodata" in sw:
        return "無資料"
    if "badcode" in sw:
        return "識別碼錯誤"
    return None


def _text(status_text):
    return 200, {"Content-Type": "text/html"}, _big5(status_text)


def handle(request):
    args = request.args or {}
    path = request.path
    params = tables._params(request)
    body = request.body.decode("latin-1")
    end = _end(args)
    today = bool(args.get("today"))
    # The page's own levels (one page table serves one set of them).
    _LEVELS.clear()
    for level_id, price in (args.get("levels") or {}).items():
        _LEVELS[level_id] = int(round(float(price) * 100))
    if path.endswith("/KDStockX.aspx"):
        return _kdstockx(request, args, end, today)
    if path.endswith("/getKData.aspx") and not body.startswith("=scvType=AP&"):
        return 400, {"Content-Type": "text/plain"}, "body must begin =scvType=AP&"
    if path.endswith("/K1Stock.aspx") and not body.startswith("=svcTypeAP&"):
        return 400, {"Content-Type": "text/plain"}, "body must begin =svcTypeAP&"
    sid = params.get("stockid", "")
    if path.endswith("/getKData.aspx") and params.get("style") == "FEX":
        # A futures or options series by product code and delivery month;
        # the "fex" arg maps such a pair to a series id (TXF: "TXFA7").
        fex = dict({"TXF": "TXFA7"}, **(args.get("fex") or {}))
        product = params.get("comn", "")
        sid = fex.get(product + params.get("stock", ""), fex.get(product, product))
    sw = _switches(args, sid)
    if "hang" in sw:
        return _hang(request)
    if not _tcode_ok(params, args):
        return _text("識別碼錯誤")
    refusal = _refusal(sw)
    if refusal is not None:
        return _text(refusal)
    last_day = params.get("last_day", "")
    if path.endswith("/getKData.aspx"):
        lines = [b.line() for b in series(sid, end, today)]
        return _text(_day_answer(lines, sw, last_day))
    if path.endswith("/getStkLegalBS.aspx"):
        return _text(_day_answer(hold_lines(sid, end, today), sw, last_day))
    if path.endswith("/getStkTopMBS.aspx"):
        return _text(_day_answer(mbs_lines(sid, end, today), sw, last_day))
    if path.endswith("/K1Stock.aspx"):
        text = minute_text(sid, end, today, None if "full" in sw else last_day)
        if not text:
            return _text("無資料")
        if "wrap" in sw:
            text = "<l>" + text.replace(";", "</l>;<l>") + "</l>"
        return _text(text)
    return 404, {"Content-Type": "text/plain"}, "no such chart page"


def _hang(request):
    # The server's own hang option holds a page forever; a handler waits on
    # the server's stop (a long sleep the server cuts off when it ends).
    import time
    while True:
        time.sleep(3600)


def _tag(text, name):
    a = text.find("<%s>" % name)
    b = text.find("</%s>" % name)
    return html.unescape(text[a + len(name) + 2:b]) if a >= 0 and b > a else ""


def _kdstockx(request, args, end, today):
    text = urllib.parse.unquote(request.body.decode("latin-1"), encoding="latin-1")
    sid = _tag(text, "stockid")
    sw = _switches(args, sid)
    if "hang" in sw:
        return _hang(request)
    if _tag(text, "sid") != args.get("ticket", "TICKET-1") or "badcode" in sw:
        return 200, {"Content-Type": "text/xml"}, "<r><err>sid</err></r>".encode("utf-8")
    if "html" in sw:
        return 200, {"Content-Type": "text/html"}, b"<!DOCTYPE html><html></html>"
    max_rec = int(_tag(text, "max_rec") or DAYS)
    lines = [b.line() for b in adjusted(sid, end, today)[:max_rec]]
    lines = _apply(lines, sw)
    inner = "".join("<l>%s</l>" % l for l in lines)
    answer = "<r><kLine>%s</kLine></r>" % inner
    return 200, {"Content-Type": "text/xml; charset=utf-8"}, answer.encode("utf-8")


# ----------------------------------------------------------- command line

def main(argv):
    import argparse
    ap = argparse.ArgumentParser(description="print a chart series")
    ap.add_argument("what", choices=["series"])
    ap.add_argument("sid")
    ap.add_argument("--end", default=FIXED_END)
    ap.add_argument("--kind", default="tick",
                    choices=["tick", "adj", "hold", "mbs", "week", "month", "min"])
    ap.add_argument("--today", action="store_true")
    a = ap.parse_args(argv)
    if a.kind == "tick":
        lines = [b.line() for b in series(a.sid, a.end, a.today)]
    elif a.kind == "adj":
        lines = [b.line() for b in adjusted(a.sid, a.end, a.today)]
    elif a.kind == "hold":
        lines = hold_lines(a.sid, a.end, a.today)
    elif a.kind == "mbs":
        lines = mbs_lines(a.sid, a.end, a.today)
    elif a.kind in ("week", "month"):
        lines = [b.line() for b in period_bars(a.sid, a.kind, a.end, a.today)]
    else:
        sys.stdout.write(minute_text(a.sid, a.end, a.today))
        return 0
    sys.stdout.write("".join(l + "\n" for l in lines))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
