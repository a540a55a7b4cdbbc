#!/usr/bin/env python3
"""Reference values of the averages, bands, channels and stop levels,
computed over the whole series from the oldest bar: the values a full
computation of the chart must give. Usage: ref_averages_bands.py NAME PERIODS...
with the bars on stdin (see ref_common)."""
import math
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ref_common import f32, mean_f32, cross, run, signals_by, line_cross, band_rule  # noqa: E402


def closes(b):
    return [f32(c) for c in b.close]


def window_mean(terms, divisor, whole):
    """The exact sum of the terms (the averages slide their sums in double
    precision, where sums of single-precision prices are exact): a whole
    window's times the reciprocal of its divisor, a shorter one's over its
    divisor, rounded to double and then to single precision."""
    if not terms:
        return 0.0
    s = math.fsum(terms)
    return f32(s * (1.0 / whole)) if divisor == whole else f32(s / divisor)


def usa(b, *periods):
    c = closes(b)
    lines = [[window_mean([c[j] for j in b.window(i, n)], len(b.window(i, n)), n) for i in range(b.n)]
             for n in periods]
    rows = [[ln[i] for ln in lines] for i in range(b.n)]
    return rows, signals_by(b, rows, line_cross(lines[0], lines[1]))


def wma(b, *periods):
    """Weights 1 (the oldest bar present in the window) to m (the bar)."""
    c = closes(b)
    lines = []
    for n in periods:
        line = []
        for i in range(b.n):
            w = list(reversed(b.window(i, n)))
            m = len(w)
            line.append(window_mean([(k + 1) * c[j] for k, j in enumerate(w)], m * (m + 1) // 2, n * (n + 1) // 2))
        lines.append(line)
    rows = [[ln[i] for ln in lines] for i in range(b.n)]
    return rows, signals_by(b, rows, line_cross(lines[0], lines[1]))


def typical_prices(b):
    return [f32((f32(b.high[i]) + f32(b.low[i]) + f32(b.close[i])) * (1.0 / 3.0)) for i in range(b.n)]


def typical_price(b, p1, p2, p3):
    t = typical_prices(b)
    avgs = [[mean_f32([t[j] for j in b.window(i, n)]) for i in range(b.n)] for n in (p1, p2, p3)]
    rows = [[t[i], avgs[0][i], avgs[1][i], avgs[2][i]] for i in range(b.n)]
    return rows, signals_by(b, rows, line_cross(avgs[0], avgs[1]))


def m3avg(b, period):
    c = closes(b)
    rows, diff = [], []
    for i in range(b.n):
        ma = [mean_f32([c[j] for j in b.window(i, n)]) for n in (3, 6, 9, 12)]
        s = 0.0
        for m in ma:
            s = f32(s + m)
        mean = f32(s * 0.25)
        d = f32(c[i] - mean)
        rows.append(ma + [mean, d])
        diff.append(d)
    zero = [0.0] * b.n
    return rows, signals_by(b, rows, line_cross(diff, zero))


def mae(b, days, spread):
    c = closes(b)
    rows, up, lo = [], [], []
    for i in range(b.n):
        middle = mean_f32([c[j] for j in b.window(i, days)])
        amount = f32(spread * middle * 0.01)
        u, l = f32(middle + amount), f32(middle - amount)
        rows.append([middle, u, l])
        up.append(u)
        lo.append(l)
    return rows, signals_by(b, rows, band_rule(c, up, lo))


def alf(b, n):
    rows = []
    for i in range(b.n):
        c = f32(b.close[i])
        r = b.at(i, n)
        d = f32(f32(b.close[r]) - f32(b.change[r])) if r is not None else c
        v = 0.0
        if d != 0:
            q = f32(c / d)
            v = f32((q - 1) * 100)
        rows.append([v])
    return rows, [''] * b.n


def alligator(b, jaw, teeth, lips):
    med = [f32((f32(b.high[i]) + f32(b.low[i])) * 0.5) for i in range(b.n)]
    avgs = []
    for n in (jaw, teeth, lips):
        avg = [None] * b.n
        s = 0.0
        for i in range(b.n):
            if i < n - 1:
                s = f32(s + med[i])
            elif i == n - 1:
                s = f32(s + med[i])
                avg[i] = f32(s / n)
            else:
                avg[i] = f32(avg[i - 1] * (n - 1) / (n + 1) + med[i] * 2 / (n + 1))
        avgs.append(avg)
    shown = []
    for avg, shift in zip(avgs, (8, 5, 3)):
        line = []
        for i in range(b.n):
            r = b.at(i, shift)
            line.append(avg[r] if r is not None else None)
        shown.append(line)
    valid = [all(ln[i] is not None for ln in shown) for i in range(b.n)]
    rows = []
    for i in range(b.n):
        vals = [med[i]] + [a[i] for a in avgs] + [s[i] for s in shown]
        rows.append([0.0 if v is None else v for v in vals] + [1.0 if valid[i] else 0.0])
    jaw_a = [0.0 if v is None else v for v in avgs[0]]
    teeth_a = [0.0 if v is None else v for v in avgs[1]]
    return rows, signals_by(b, rows, line_cross(jaw_a, teeth_a), valid)


def bol(b, n):
    c = closes(b)
    rows, up2, dn2 = [], [], []
    for i in range(b.n):
        w = b.window(i, n)
        mean = mean_f32([c[j] for j in w])
        ss, sq = 0.0, 0.0
        for j in w:
            d = f32(c[j] - mean)
            sq = f32(d * d)
            ss = f32(ss + sq)
        sd = f32(math.sqrt(f32(ss / len(w)))) if w else 0.0
        row = [mean, sq, sd, f32(mean + 2 * sd), f32(mean - 2 * sd), f32(mean + sd), f32(mean - sd)]
        rows.append(row)
        up2.append(row[3])
        dn2.append(row[4])
    return rows, signals_by(b, rows, band_rule(c, up2, dn2))


def price_channel(b, n):
    rows, up, lo = [], [], []
    for i in range(b.n):
        u, l = f32(b.high[i]), f32(b.low[i])
        first = True
        for d in range(1, n + 1):
            j = b.at(i, d)
            if j is None:
                continue
            h, lw = f32(b.high[j]), f32(b.low[j])
            if first:
                u, l, first = h, lw, False
            u, l = max(u, h), min(l, lw)
        rows.append([u, l])
        up.append(u)
        lo.append(l)
    return rows, signals_by(b, rows, band_rule(closes(b), up, lo))


def reference_bar(b, i):
    r = b.at(i, 1)
    return r if r is not None else i


def golden_k_line(b, n):
    rows, top, bottom = [], [], []
    for i in range(b.n):
        r = reference_bar(b, i)
        h, l = f32(b.high[r]), f32(b.low[r])
        middle, rng = f32((h + l) * 0.5), f32(h - l)
        row = [f32(h + 0.618 * rng), f32(h + 0.382 * rng), middle, f32(l - 0.382 * rng), f32(l - 0.618 * rng)]
        rows.append(row)
        top.append(row[0])
        bottom.append(row[4])
    return rows, signals_by(b, rows, band_rule(closes(b), top, bottom))


def kc(b, n):
    rows, up, lo = [], [], []
    for i in range(b.n):
        st = sr = 0.0
        count = 0
        for j in b.window(i, n):
            h, l, c = f32(b.high[j]), f32(b.low[j]), f32(b.close[j])
            count += 1
            st = f32(st + f32((h + l + c) * (1.0 / 3.0)))
            sr = f32(sr + f32(h - l))
        middle = f32(st / count) if count else 0.0
        mr = f32(sr / count) if count else 0.0
        row = [middle, mr, f32(middle + mr), f32(middle - mr)]
        rows.append(row)
        up.append(row[2])
        lo.append(row[3])
    return rows, signals_by(b, rows, band_rule(closes(b), up, lo))


def cdp(b, n):
    rows = []
    for i in range(b.n):
        r = reference_bar(b, i)
        h, l, c = f32(b.high[r]), f32(b.low[r]), f32(b.close[r])
        s = f32((h + l) + 2.0 * c)
        p = f32(s * 0.25)
        pt = f32(h - l)
        rows.append([pt, f32(p + pt), f32(2.0 * p - l), p, f32(2.0 * p - h), f32(p - pt)])
    return rows, [''] * b.n


def mike_base(b, n):
    rows, sr, ss = [], [], []
    for i in range(b.n):
        h, l, c = f32(b.high[i]), f32(b.low[i]), f32(b.close[i])
        t = f32(((h + l) + 2 * c) * 0.25)
        hh, ll = h, l
        for j in b.window(i, n):
            hh, ll = max(hh, f32(b.high[j])), min(ll, f32(b.low[j]))
        row = [f32(2 * hh - ll), f32((hh - ll) + t), f32((t - ll) + t), f32(t - (hh - t)), f32(t - (hh - ll)),
               f32(2 * ll - hh)]
        rows.append(row)
        sr.append(row[0])
        ss.append(row[5])
    return rows, signals_by(b, rows, band_rule(closes(b), sr, ss))


def sar(b, n):
    def extreme(i, trend):
        w = b.window(i, n)
        if not w:
            return 0.0
        hi = max(f32(b.high[j]) for j in w)
        lo = min(f32(b.low[j]) for j in w)
        return hi if trend == 1 else lo

    def clamp(x):
        return 0.02 if x < 0.02 or math.isnan(x) else 0.2 if x > 0.2 else x

    af, ep, sr, trend, rev = [0.0] * b.n, [0.0] * b.n, [0.0] * b.n, [0] * b.n, [0] * b.n
    for i in range(b.n):
        h, l = f32(b.high[i]), f32(b.low[i])
        p = b.at(i, 1)
        if p is None:
            up = f32(b.change[i]) > 0
            trend[i], ep[i], sr[i], af[i], rev[i] = (1, h, l) + (f32(0.02), 0) if up else (-1, l, h) + (f32(0.02), 0)
            continue
        ph, pl = f32(b.high[p]), f32(b.low[p])
        if rev[p]:
            trend[i] = -trend[p]
            af[i] = f32(0.02)
            ep[i] = extreme(i, trend[i])
            sr[i] = ep[p]
            rev[i] = 0
        else:
            a = af[p]
            if (trend[p] == 1 and h > ph) or (trend[p] == -1 and l < pl):
                a = f32(a + f32(0.02))
            ep[i] = extreme(i, trend[p])
            af[i] = f32(clamp(a))
            diff = f32(ep[p] - sr[p])
            prod = f32(af[p] * diff)
            sr[i] = f32(sr[p] + prod)
            rev[i] = 1 if (trend[p] == 1 and l < sr[p]) or (trend[p] == -1 and h > sr[p]) else 0
            trend[i] = trend[p]
    rows = [[af[i], ep[i], sr[i], float(trend[i]), float(rev[i])] for i in range(b.n)]
    return rows, [''] * b.n


def three_check_point(b, n):
    rows, up, lo = [], [], []
    for i in range(b.n):
        r = reference_bar(b, i)
        h, l = f32(b.high[r]), f32(b.low[r])
        d, s = f32(h - l), f32(h + l)
        row = [f32(s * 0.5), f32(l + d * 1.382), f32(h - d * 1.382)]
        rows.append(row)
        up.append(row[1])
        lo.append(row[2])
    return rows, signals_by(b, rows, band_rule(closes(b), up, lo))


def tower(b, p1, p2, p3):
    c = closes(b)
    rows, ma1, ma2 = [], [], []
    state = 1
    for i in range(b.n):
        mas = [mean_f32([c[j] for j in b.window(i, p)]) for p in (p1, p2, p3)]
        rh, rl = f32(b.high[i]), f32(b.low[i])
        first = True
        for d in range(1, p1 + 1):
            j = b.at(i, d)
            if j is None:
                continue
            hj, lj = f32(b.high[j]), f32(b.low[j])
            if first:
                rh, rl, first = hj, lj, False
            rh, rl = max(rh, hj), min(rl, lj)
        if c[i] > rh:
            state = 1
        elif c[i] < rl:
            state = 0
        rows.append([rh, rl, float(state)] + mas)
        ma1.append(mas[0])
        ma2.append(mas[1])
    return rows, signals_by(b, rows, line_cross(ma1, ma2))


TABLE = {
    'USA': usa, 'WMA': wma, 'TypicalPrice': typical_price, 'M3avg': m3avg, 'MAE': mae,
    'ALF': alf, 'Alligator': alligator, 'BOL': bol, 'PriceChannel': price_channel,
    'GoldenKLine': golden_k_line, 'KC': kc, 'CDP': cdp, 'MikeBase': mike_base, 'SAR': sar,
    'ThreeCheckPoint': three_check_point, 'Tower': tower,
}

if __name__ == '__main__':
    run(TABLE)
