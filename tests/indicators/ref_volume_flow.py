#!/usr/bin/env python3
"""Reference values of the Aroon, swing, volume, pressure and money-flow
indicators, written from their definitions and not from the program's code.

    python3 ref_volume_flow.py NAME PERIOD... < bars.csv

Bars oldest first on stdin (see ref_common) (with volume and date); one output line per bar,
oldest first: the values, then each text as a value column (1 buy, -1 sell,
0 none) and an empty signal field (ref_common.emit). f32 marks every 32-bit value;
the running on-balance volume and price-volume trend are doubles.
"""
import sys

from ref_common import BUY, SELL, cross, cross_text, emit, f32, read_bars


def mean_f32(values):
    s, n = 0.0, 0
    for v in values:
        s = f32(s + v)
        n += 1
    return None if n == 0 else f32(s / n)


def mean_double(values):
    s, n = 0.0, 0
    for v in values:
        s += v
        n += 1
    return None if n == 0 else s / n


def pair_signals(rows, a, b):
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][a], rows[i][a], rows[i - 1][b], rows[i][b])]
    return texts


# --- Aroon and swing -----------------------------------------------------------


def aroon(bars, n):
    rows = []
    for i in range(len(bars)):
        idx = list(bars.window(i, n))
        hh = ll = None
        for j in idx:
            h, l = f32(bars[j].high), f32(bars[j].low)
            if hh is None:
                hh, ll = h, l
            hh = max(hh, h)
            ll = min(ll, l)
        # Keys since the newest bar holding each extreme.
        dh = next(bars.keys[j] - bars.keys[i] for j in idx if f32(bars[j].high) == hh)
        dl = next(bars.keys[j] - bars.keys[i] for j in idx if f32(bars[j].low) == ll)
        up = f32((n - dh) / n * 100)
        down = f32((n - dl) / n * 100)
        rows.append([up, down, f32(up - down)])
    return rows, [[] for _ in rows]


def swing_index(bars, _period=1):
    rows = []
    asi = 0.0
    for i, b in enumerate(bars):
        o, h, l, c = f32(b.open), f32(b.high), f32(b.low), f32(b.close)
        older = bars.back(i, 1)
        if older is None:
            # No record one key older: SI and ASI 0.
            rows.append([0.0] * 13)
            asi = 0.0
            continue
        p = bars[older]
        asi = rows[older][12]
        oy, ly, cy = f32(p.open), f32(p.low), f32(p.close)
        a, bb, cr, d = f32(abs(h - cy)), f32(abs(l - cy)), f32(abs(h - ly)), f32(abs(cy - oy))
        e, f, g = f32(c - cy), f32(c - o), f32(cy - oy)
        x = f32(0.5 * f + e + 0.25 * g)
        k = a if a >= bb else bb
        t = 3.0
        m = max(a, bb, cr)
        if m == a:
            r = f32(a - 0.5 * bb + 0.25 * d)
        elif m == bb:
            r = f32(bb - 0.5 * a + 0.25 * d)
        else:
            r = f32(cr + 0.25 * d)
        si = 0.0 if r == 0 else f32(x / r * 50 * (k / t))
        asi = f32(asi + si)
        rows.append([a, bb, cr, d, e, f, g, x, k, t, r, si, asi])
    return rows, [[] for _ in rows]


# --- volume lines ----------------------------------------------------------------


def vol(bars, *periods):
    rows = [[mean_double(bars[j].volume for j in bars.window(i, n)) for n in periods] for i in range(len(bars))]
    return rows, pair_signals(rows, 0, 1)


def obv(bars, *periods):
    values = []
    rows = []
    for i, b in enumerate(bars):
        # The record one key older, else the running value of the walk.
        older = bars.back(i, 1)
        prev = values[older] if older is not None else (values[-1] if values else 0.0)
        ch = f32(b.change)
        values.append(prev + b.volume if ch > 0 else prev - b.volume if ch < 0 else prev)
        rows.append([f32(mean_double(values[j] for j in bars.window(i, n))) for n in periods] + [values[i]])
    return rows, pair_signals(rows, 0, 1)


def pvt(bars, *periods):
    values = []
    rows = []
    for i, b in enumerate(bars):
        close, change = f32(b.close), f32(b.change)
        older = bars.back(i, 1)
        prev_close, prev = (f32(bars[older].close), values[older]) if older is not None else (close, 0.0)
        ratio = f32(change / prev_close) if prev_close != 0 else 0.0
        values.append(ratio * b.volume + prev)
        rows.append([f32(mean_double(values[j] for j in bars.window(i, n))) for n in periods] + [values[i]])
    return rows, [[] for _ in rows]


def vb(bars, n):
    rows = []
    for i in range(len(bars)):
        up = down = flat = 0.0
        for j in bars.window(i, n):
            b = bars[j]
            a = abs(f32(b.close) * b.volume)
            ch = f32(b.change)
            if ch > 0:
                up += a
            elif ch < 0:
                down += a
            else:
                flat += a
        num, den = flat * 0.5 + up, flat * 0.5 + down
        rows.append([up, down, flat, 100.0 if den == 0 else f32(num / den * 100)])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [BUY if cross(rows[i - 1][3], rows[i][3], 50, 50) == "over" else ""]
    return rows, texts


def vr(bars, n):
    rows = []
    for i in range(len(bars)):
        up = down = 0.0
        for j in bars.window(i, n):
            b = bars[j]
            amount = f32(abs(f32(f32(b.volume) * f32(b.close))))
            ch = f32(b.change)
            if ch > 0:
                up = f32(up + amount)
            elif ch < 0:
                down = f32(down + amount)
        rows.append([100.0 if down == 0 else f32(f32(up / down) * 100)])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [BUY if cross(rows[i - 1][0], rows[i][0], 50, 50) == "over" else ""]
    return rows, texts


# --- pressure ------------------------------------------------------------------


def pressure(bars, terms, periods):
    rows = []
    for i in range(len(bars)):
        up_t, down_t = terms[i]
        row = [up_t, down_t]
        for n in periods:
            su = sd = 0.0
            for j in bars.window(i, n):
                su = f32(su + terms[j][0])
                sd = f32(sd + terms[j][1])
            row.append(0.0 if sd == 0 else f32(su / sd))
        rows.append(row)
    return rows, [[] for _ in rows]


def ar(bars, *periods):
    terms = [(f32(f32(b.high) - f32(b.open)), f32(f32(b.open) - f32(b.low))) for b in bars]
    return pressure(bars, terms, periods)


def arcr(bars, *periods):
    terms = []
    for i, b in enumerate(bars):
        h, l = f32(b.high), f32(b.low)
        m = f32(f32(h + l) * 0.5)
        older = bars.back(i, 1)
        if older is not None:
            p = bars[older]
            prev_l = f32(p.low)
            prev_m = f32(f32(f32(p.high) + prev_l) * 0.5)
        else:
            prev_l, prev_m = l, m
        terms.append((f32(h - prev_l), f32(prev_m - l)))
    return pressure(bars, terms, periods)


def br(bars, *periods):
    terms = []
    for b in bars:
        p = f32(f32(b.close) - f32(b.change))
        terms.append((f32(f32(b.high) - p), f32(p - f32(b.low))))
    return pressure(bars, terms, periods)


# --- money flow ------------------------------------------------------------------


def mfr(bars, n, m):
    rows = []
    flows = []
    mfis = []
    third = f32(1 / 3)
    for i, b in enumerate(bars):
        h, l, c, v = f32(b.high), f32(b.low), f32(b.close), f32(b.volume)
        tp = f32(f32(f32(h + l) + c) * third)
        mf = f32(tp * v)
        older = bars.back(i, 1)
        prev = flows[older][0] if older is not None else 0.0
        pos = mf if mf > prev else 0.0
        neg = mf if mf < prev else 0.0
        flows.append((mf, pos, neg))
        ps = qs = 0.0
        for j in bars.window(i, n):
            ps = f32(ps + flows[j][1])
            qs = f32(qs + flows[j][2])
        total = f32(ps + qs)
        mfi = 100.0 if total == 0 else f32(f32(ps / total) * 100)
        mfis.append(mfi)
        sig = mean_f32(mfis[j] for j in bars.window(i, m))
        rows.append([tp, mf, pos, neg, mfi, sig])
    texts = [["", ""] for _ in rows]
    for i in range(1, len(rows)):
        p, c = rows[i - 1], rows[i]
        level = ""
        if p[4] < 30 and c[4] > 30:
            level = BUY
        if p[4] > 70 and c[4] < 70:
            level = SELL
        texts[i] = [level, cross_text(p[4], c[4], p[5], c[5])]
    return rows, texts


def eom(bars, n, m):
    rows = []
    values = []
    for i, b in enumerate(bars):
        h, l, v = f32(b.high), f32(b.low), f32(b.volume)
        mid = f32(f32(h + l) * 0.5)
        older = bars.back(i, 1)
        if older is not None:
            p = bars[older]
            move = f32(mid - f32(f32(f32(p.high) + f32(p.low)) * 0.5))
        else:
            move = 0.0
        rng = f32(h - l)
        e = 0.0 if v == 0 else f32(f32(f32(move * rng) / v) * 100000)
        values.append(e)
        rows.append([move, e, mean_f32(values[j] for j in bars.window(i, n)), mean_f32(values[j] for j in bars.window(i, m))])
    return rows, pair_signals(rows, 2, 3)


def fi(bars, n):
    forces = []
    rows = []
    for i, b in enumerate(bars):
        v, c, ch = f32(b.volume), f32(b.close), f32(b.change)
        forces.append(0.0 if c == 0 else f32(f32(v * ch) / c))
        rows.append([forces[i], mean_f32(forces[j] for j in bars.window(i, n))])
    texts = [[""] for _ in rows]
    for i in range(1, len(rows)):
        texts[i] = [cross_text(rows[i - 1][1], rows[i][1], 0, 0)]
    return rows, texts


def tapi(bars, n1, n2):
    ratios = []
    rows = []
    for i, b in enumerate(bars):
        v, c = f32(b.volume), f32(b.close)
        ratios.append(f32(v / c) if c != 0 else 0.0)
        row = [ratios[i]]
        for n in (n1, n2):
            m = mean_f32(ratios[j] for j in bars.window(i, n) if f32(bars[j].volume) != 0)
            row.append(0.0 if m is None else m)
        rows.append(row)
    return rows, pair_signals(rows, 1, 2)


INDICATORS = {
    "Aroon": aroon,
    "AroonOscillator": aroon,
    "AccuSwingIndex": swing_index,
    "SwingIndex": swing_index,
    "VOL": vol,
    "OBV": obv,
    "PVT": pvt,
    "VB": vb,
    "VR": vr,
    "AR": ar,
    "ARCR": arcr,
    "BR": br,
    "MFR": mfr,
    "EOM": eom,
    "FI": fi,
    "TAPI": tapi,
}


def main():
    name = sys.argv[1]
    periods = [int(v) for v in sys.argv[2:]]
    rows, texts = INDICATORS[name](read_bars(), *periods)
    emit(rows, texts)


if __name__ == "__main__":
    main()
