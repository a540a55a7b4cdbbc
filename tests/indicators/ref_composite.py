#!/usr/bin/env python3
"""Reference values of the deviation, composite, sentiment, direction and
volatility indicators, written from their definitions and not from the
program's code, so the C++ tests can compare every value.

    python3 ref_composite.py NAME PERIOD... < bars.csv

Bars oldest first on stdin (see ref_common) (with volume and date); one output line per bar,
oldest first: the values, then each text as a value column (1 buy, -1 sell,
0 none) and an empty signal field (ref_common.emit). Single-precision rounding (f32) stands wherever the indicator keeps a
32-bit value.
"""
import datetime
import math
import sys

from ref_common import BUY, FLT_MIN, SELL, Keyed, cross, cross_text, emit, f32, read_bars


def fl(b):
    return f32(b.open), f32(b.high), f32(b.low), f32(b.close), f32(b.change), f32(b.volume)


def mean_f32(values):
    """32-bit running sum over the values in the order given, divided by their count; None when empty."""
    s, n = 0.0, 0
    for v in values:
        s = f32(s + v)
        n += 1
    return None if n == 0 else f32(s / n)


# --- deviation -------------------------------------------------------------


def bias(bars, n1, n2):
    rows = []
    for i, b in enumerate(bars):
        c = f32(b.close)
        row = []
        for n in (n1, n2):
            ma = mean_f32(f32(bars[j].close) for j in bars.window(i, n)) or 0.0
            bi = f32(f32(f32(c - ma) / ma) * 100) if ma != 0 else 0.0
            row += [ma, bi]
        ma1, b1, ma2, b2 = row
        rows.append([ma1, ma2, b1, b2, f32(b1 - b2)])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][2], rows[i][2], rows[i - 1][3], rows[i][3])]
    return rows, texts


def typical(b):
    return f32((f32(b.high) + f32(b.low) + f32(b.close)) * (1.0 / 3.0))


def cci(bars, n1, n2):
    typ = [typical(b) for b in bars]
    ma = [[0.0, 0.0] for _ in bars]
    rows = []
    for i in range(len(bars)):
        vals = []
        for p, n in enumerate((n1, n2)):
            m = mean_f32(typ[j] for j in bars.window(i, n))
            ma[i][p] = 100.0 if m is None else m
        for p, n in enumerate((n1, n2)):
            md = mean_f32(f32(abs(f32(ma[j][p] - typ[j]))) for j in bars.window(i, n)) or 0.0
            div = f32(0.015 * md)
            c = 100.0 if md == 0 else f32(f32(typ[i] - ma[i][p]) / div)
            vals.append((md, c))
        rows.append([typ[i], ma[i][0], ma[i][1], vals[0][0], vals[1][0], vals[0][1], vals[1][1]])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][5], rows[i][5], rows[i - 1][6], rows[i][6])]
    return rows, texts


def dpo(bars, n):
    ma = []
    rows = []
    for i in range(len(bars)):
        s, cnt = 0.0, 0
        for j in bars.window(i, n):
            s = f32(s + bars[j].close)
            cnt += 1
        ma.append(f32(s / cnt) if cnt else 0.0)
        back = bars.back(i, int(n / 2) + 1)
        value = f32(ma[i] - ma[back]) if back is not None else 0.0
        rows.append([ma[i], value])
    return rows, [[] for _ in rows]


def elder_ray(bars, n, bull):
    ma = []
    rows = []
    for i, b in enumerate(bars):
        _, h, l, c, _, _ = fl(b)
        prev = bars.back(i, 1)
        if n < 1:
            m = 0.0
        elif prev is not None and bars.back(i, n) is not None:
            m = f32(c / n + ma[prev] * (1 - 1 / n))
        else:
            older = [bars.back(i, d) for d in range(1, n + 1)]
            m = mean_f32(f32(bars[j].close) for j in older if j is not None) or 0.0
        ma.append(m)
        rows.append([m, f32((h if bull else l) - m)])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][1], rows[i][1], 0, 0)]
    return rows, texts


# --- composite and sentiment -------------------------------------------------


def running_mean_100(values):
    m = mean_f32(values)
    return 100.0 if m is None else m


def accelerator_osc(bars, n1, n2):
    med = [f32(f32(f32(b.high) + f32(b.low)) * 0.5) for b in bars]
    rows = []
    diff = []
    for i in range(len(bars)):
        ma1 = running_mean_100(med[j] for j in bars.window(i, n1))
        ma2 = running_mean_100(med[j] for j in bars.window(i, n2))
        d = f32(ma1 - ma2)
        diff.append(d)
        dma = running_mean_100(diff[j] for j in bars.window(i, n1))
        osc = f32(d - dma)
        older = bars.back(i, 1)
        if older is None:
            rising = 1
        else:
            prev = rows[older]
            rising = 1 if osc > prev[4] else 0 if osc < prev[4] else prev[5]
        rows.append([ma1, ma2, d, dma, osc, rising])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][4], rows[i][4], 0, 0)]
    return rows, texts


def majority_oscillator(bars, *periods):
    rows = []
    for i in range(len(bars)):
        row = []
        for n in periods:
            m = up = down = 0
            for j in bars.window(i, n):
                m += 1
                ch = f32(bars[j].change)
                if ch > 0:
                    up += m
                elif ch < 0:
                    down += m
            d = f32((n + 1) * (n + 1) * 0.5)
            u = f32(f32(up / d) * 100)
            w = f32(f32(down / d) * 100)
            row.append(f32(u - w))
        rows.append(row)
    return rows, [[] for _ in rows]


def up_count(bars, i, n):
    return sum(1 for j in bars.window(i, n) if f32(bars[j].change) > 0)


def majority_rule(bars, n):
    rows = [[f32(f32(up_count(bars, i, n) / n) * 100)] for i in range(len(bars))]
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        p, c = rows[i - 1][0], rows[i][0]
        t = ""
        if cross(p, c, 80, 80) == "down":
            t = SELL
        if cross(p, c, 20, 20) == "over":
            t = BUY
        texts[i] = [t]
    return rows, texts


def psy(bars, n1, n2):
    rows = [[f32(f32(up_count(bars, i, n1) / n1) * 100), f32(f32(up_count(bars, i, n2) / n2) * 100)]
            for i in range(len(bars))]
    texts = [["", ""] for _ in rows]
    for i in range(1, len(rows)):
        p, c = rows[i - 1], rows[i]
        t = ""
        if cross(p[0], c[0], 30, 30) == "over":
            t = BUY
        if cross(p[0], c[0], 70, 70) == "down":
            t = SELL
        texts[i] = [t, cross_text(p[0], c[0], p[1], c[1])]
    return rows, texts


def qstick(bars, n1, n2):
    body = [f32(f32(b.close) - f32(b.open)) for b in bars]
    rows = []
    for i in range(len(bars)):
        row = [body[i]]
        for n in (n1, n2):
            m = mean_f32(body[j] for j in bars.window(i, n))
            row.append(0.0 if m is None else f32(m * 100))
        rows.append(row)
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][1], rows[i][1], rows[i - 1][2], rows[i][2])]
    return rows, texts


def ultimate_oscillator(bars, n):
    bp, tr = [], []
    rows = []
    for i, b in enumerate(bars):
        _, h, l, c, d, _ = fl(b)
        older = bars.back(i, 1)
        p = f32(bars[older].close) if older is not None else f32(c - d)
        true_low = l if p >= l else p
        bp.append(f32(c - true_low))
        tr.append(max(f32(h - l), f32(h - p), f32(p - l)))
        ratios = []
        sums = []
        for mult in (1, 2, 4):
            length = n * mult
            mb = mean_f32(bp[j] for j in bars.window(i, length))
            mt = mean_f32(tr[j] for j in bars.window(i, length))
            wb = 0.0 if mb is None else f32(f32(length) * mb)
            wt = 0.0 if mt is None else f32(f32(length) * mt)
            sums += [wb, wt]
            ratios.append(100.0 if wt == 0 else f32(wb / wt))
        s = f32(f32(f32(4 * ratios[0]) + f32(2 * ratios[1])) + ratios[2])
        v = f32(f32(s * 100) / 7)
        uo = float(min(100, max(0, math.trunc(v))))
        rows.append([bp[i], tr[i]] + sums + [uo])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        p, c = rows[i - 1][-1], rows[i][-1]
        t = ""
        if p < 20 and c > 20:
            t = SELL
        if p > 80 and c < 80:
            t = BUY
        texts[i] = [t]
    return rows, texts


# --- direction and volatility ------------------------------------------------


def atr(bars, n):
    trs = []
    rows = []
    for i, b in enumerate(bars):
        h, l = f32(b.high), f32(b.low)
        older = bars.back(i, 1)
        if older is not None:
            c = f32(bars[older].close)
            hl, ch, cl = f32(h - l), f32(c - h), f32(c - l)
            t = max(abs(hl), abs(ch), abs(cl))
        else:
            hl = ch = cl = t = 0.0
        trs.append(t)
        a = mean_f32(trs[j] for j in bars.window(i, n)) or 0.0
        rows.append([hl, ch, cl, t, a])
    return rows, [[] for _ in rows]


def dmi(bars, n, m):
    count = len(bars)
    pdm = [0.0] * count
    mdm = [0.0] * count
    trs = [0.0] * count
    sums = [[0.0, 0.0, 0.0] for _ in bars]
    pdi = [0.0] * count
    mdi = [0.0] * count
    dx = [0.0] * count
    adx = [0.0] * count
    adx_back = [0.0] * count
    adxr = [0.0] * count
    valid = [0] * count
    for j in range(1, count):
        b, p = bars[j], bars[j - 1]
        up = f32(b.high - p.high)
        down = f32(p.low - b.low)
        up = max(up, 0.0)
        down = max(down, 0.0)
        pdm[j] = up if up > down else 0.0
        mdm[j] = down if down > up else 0.0
        trs[j] = max(f32(abs(b.high - b.low)), f32(abs(b.high - p.close)), f32(abs(b.low - p.close)), FLT_MIN)
    totals = [0.0, 0.0, 0.0]
    for j in range(1, count):
        vals = (pdm[j], mdm[j], trs[j])
        if j <= n:
            totals = [f32(t + v) for t, v in zip(totals, vals)]
            continue
        w = f32(1 - f32(1 / n))
        totals = [f32(f32(t * w) + v) for t, v in zip(totals, vals)]
        sums[j] = list(totals)
        pdi[j] = f32(f32(totals[0] / totals[2]) * 100)
        mdi[j] = f32(f32(totals[1] / totals[2]) * 100)
        s = f32(pdi[j] + mdi[j])
        dx[j] = f32(f32(abs(f32(pdi[j] - mdi[j])) / s) * 100) if s != 0 else 0.0
    dx_sum = 0.0
    for j in range(n + 1, count):
        i = j - n
        if i <= n:
            dx_sum = f32(dx_sum + dx[j])
            adx[j] = f32(dx_sum / i)
        else:
            adx[j] = f32(dx[j] / n + adx[j - 1] * (1 - 1 / n))
    # ADXR from the ADX of the record m keys older; none without one.
    for j in range(2 * n + m, count):
        back = bars.back(j, m)
        if back is None:
            continue
        adx_back[j] = adx[back]
        adxr[j] = f32(f32(adx[j] + adx_back[j]) * 0.5)
        valid[j] = 1
    rows = [[pdm[j], mdm[j], trs[j]] + sums[j] + [pdi[j], mdi[j], dx[j], adx[j], adx_back[j], adxr[j], valid[j]]
            for j in range(count)]
    texts = [[""] for _ in rows]
    prev = None
    for j in range(count):
        if not valid[j]:
            continue
        if prev is not None:
            texts[j] = [cross_text(pdi[prev], pdi[j], mdi[prev], mdi[j])]
        prev = j
    return rows, texts


def vhf(bars, n):
    rows = []
    for i, b in enumerate(bars):
        r = f32(b.close)
        hi = lo = dev = 0.0
        k = 0
        for j in bars.window(i, n):
            c = f32(bars[j].close)
            k += 1
            if k == 1:
                hi = lo = c
            hi = max(hi, c)
            lo = min(lo, c)
            dev = f32(abs(dev) + abs(f32(r - c)))
        rng = f32(abs(f32(hi - lo)))
        v = 1.0 if dev == 0 else f32(rng / dev)
        rows.append([hi, lo, rng, dev, v])
    return rows, [[] for _ in rows]


def rwi(bars, n):
    trs = []
    rows = []
    for i, b in enumerate(bars):
        _, h, l, c, _, _ = fl(b)
        older = bars.back(i, 1)
        pc = f32(bars[older].close) if older is not None else c
        trs.append(max(f32(abs(h - l)), f32(abs(pc - h)), f32(abs(pc - l))))
        s, cnt, a = 0.0, 0, 0.0
        ref_low, ref_high = l, h
        for j in bars.window(i, n):
            cnt += 1
            s = f32(s + trs[j])
            a = f32(s / cnt)
            ref_low = min(f32(bars[j].low), l)
            ref_high = max(f32(bars[j].high), h)
        d = f32(math.sqrt(n) * a) if n > 0 else 0.0
        if d > 0:
            lo, hi = f32(f32(ref_high - l) / d), f32(f32(h - ref_low) / d)
        else:
            lo = hi = 1.0
        rows.append([trs[i], a, ref_low, ref_high, lo, hi])
    return rows, [[] for _ in rows]


# --- MINR --------------------------------------------------------------------


class MinrRec:
    def __init__(self, bar):
        self.bar = bar
        self.avg_gain = self.avg_loss = self.rsi = self.week_rsi = 0.0
        self.mid = self.high = self.low = 0.0
        self.range_high = self.range_low = self.near_high = self.near_low = 0.0
        self.far_high = self.far_low = self.range_high_floor = self.range_low_ceiling = 0.0
        self.signal = ""


def minr_formula(recs, p):
    for i, r in enumerate(recs):
        _, h, l, _, _, _ = fl(r.bar)
        hh, ll = h, l
        s, cnt = 0.0, 0
        for j in reversed(recs.window(i, p)):
            o2, h2, l2, c2, _, _ = fl(recs[j].bar)
            t = f32(f32(f32(f32(o2 + c2) + h2) + l2) * 0.25)
            cnt += 1
            s = f32(s + t)
            hh = max(hh, h2)
            ll = min(ll, l2)
        r.mid, r.high, r.low = f32(s / cnt), hh, ll

        def gain_loss(j):
            ch = f32(recs[j].bar.change)
            return (ch if ch > 0 else 0.0), (-ch if ch < 0 else 0.0)

        if recs.back(i, p) is not None:
            # Wilder's rule from the record one key older; without one both
            # averages keep the record's values.
            w2 = f32(1 / p)
            w1 = f32(w2 * (p - 1))
            g, lo = gain_loss(i)
            older = recs.back(i, 1)
            if older is not None:
                r.avg_gain = f32(f32(w1 * recs[older].avg_gain) + f32(w2 * g))
                r.avg_loss = f32(f32(w1 * recs[older].avg_loss) + f32(w2 * lo))
        else:
            gs = ls = 0.0
            cnt = 0
            for j in recs.window(i, p):
                g, lo = gain_loss(j)
                cnt += 1
                gs = f32(gs + g)
                ls = f32(ls + lo)
            r.avg_gain, r.avg_loss = f32(gs / cnt), f32(ls / cnt)
        s = f32(r.avg_gain + r.avg_loss)
        r.rsi = f32(f32(r.avg_gain / s) * 100) if s > 0 else 100.0


def minr_ranges(recs, range_days, near_days, far_days):
    for i, r in enumerate(recs):
        for n, hi_name, lo_name in ((range_days, "range_high", "range_low"), (near_days, "near_high", "near_low"),
                                    (far_days, "far_high", "far_low")):
            hi = lo = r.rsi
            for j in recs.window(i, n):
                hi = max(hi, recs[j].rsi)
                lo = min(lo, recs[j].rsi)
            setattr(r, hi_name, hi)
            setattr(r, lo_name, lo)
    for i, r in enumerate(recs):
        a, b = r.range_high, r.range_low
        for j in recs.window(i, near_days):
            a = min(a, recs[j].range_high)
            b = max(b, recs[j].range_low)
        r.range_high_floor, r.range_low_ceiling = a, b


def week_range(date):
    try:
        d = datetime.date(int(date[0:4]), int(date[5:7]), int(date[8:10]))
    except ValueError:
        return None
    monday = d - datetime.timedelta(days=d.weekday())
    return monday, monday + datetime.timedelta(days=6)


class WeekBar:
    pass


def weekly_bars(recs):
    """Weeks oldest first, and for each daily index its week's index (or None)."""
    weeks = []
    day_week = [None] * len(recs)
    current = None
    for i in range(len(recs) - 1, -1, -1):
        b = recs[i].bar
        if not b.date:
            continue
        rng = week_range(b.date)
        if rng is None:
            continue
        if rng != current:
            current = rng
            w = WeekBar()
            w.date, w.open, w.high, w.low, w.close = b.date, b.open, b.high, b.low, b.close
            w.change = w.volume = 0.0
            weeks.append(w)
        w = weeks[-1]
        w.date = max(w.date, b.date)
        if b.date <= w.date:
            w.open = b.open
        w.high = max(w.high, b.high)
        w.low = min(w.low, b.low)
        if b.date >= w.date:
            w.close = b.close
        w.change += b.change
        w.volume += b.volume
        day_week[i] = len(weeks) - 1
    weeks.reverse()
    last = len(weeks) - 1
    day_week = [None if k is None else last - k for k in day_week]
    return weeks, day_week


def minr(bars, p, range_days, overbought, near_days, far_days):
    recs = Keyed([MinrRec(b) for b in bars], bars.keys)
    minr_formula(recs, p)
    minr_ranges(recs, range_days, near_days, far_days)
    weeks, day_week = weekly_bars(recs)
    wrecs = Keyed([MinrRec(w) for w in weeks], range(len(weeks), 0, -1))
    minr_formula(wrecs, p)
    minr_ranges(wrecs, range_days, near_days, far_days)
    last = ""
    n, s = overbought, 100 - overbought
    for i, dr in enumerate(recs):
        if day_week[i] is None:
            continue
        wr = wrecs[day_week[i]]
        d, w = dr.rsi, wr.rsi
        dr.week_rsi = w
        t = ""
        if w > 50:
            if (d < w and d > n) or d >= dr.near_high or dr.range_low >= dr.range_low_ceiling or d >= dr.far_high:
                t = BUY
        elif n <= w:
            if d >= dr.far_high or w >= wr.far_high:
                t = BUY
        if w < 50:
            if (d > w and d < s) or d <= dr.near_low or dr.range_high <= dr.range_high_floor or d <= dr.far_low:
                t = SELL
        elif w < s:
            if d <= dr.far_low or w <= wr.far_low:
                t = SELL
        if t:
            dr.signal = t if t != last else ""
            last = t
    rows = [[r.avg_gain, r.avg_loss, r.rsi, r.week_rsi, r.mid, r.high, r.low, r.range_high, r.range_low, r.near_high,
             r.near_low, r.far_high, r.far_low, r.range_high_floor, r.range_low_ceiling] for r in recs]
    return rows, [[r.signal] for r in recs]


INDICATORS = {
    "BIAS": bias,
    "CCI": cci,
    "DPO": dpo,
    "ElderRayBearish": lambda bars, n: elder_ray(bars, n, False),
    "ElderRayBullish": lambda bars, n: elder_ray(bars, n, True),
    "AcceleratorOSC": accelerator_osc,
    "MajorityOscillator": majority_oscillator,
    "MajorityRule": majority_rule,
    "PSY": psy,
    "Qstick": qstick,
    "UltimateOscillator": ultimate_oscillator,
    "ATR": atr,
    "DMI": dmi,
    "MINR": minr,
    "VHF": vhf,
    "RWI": rwi,
}


def main():
    name = sys.argv[1]
    periods = [int(v) for v in sys.argv[2:]]
    rows, texts = INDICATORS[name](read_bars(), *periods)
    emit(rows, texts)


if __name__ == "__main__":
    main()
