#!/usr/bin/env python3
"""Reference values of the stochastic, relative-strength and momentum
oscillators, computed over the whole series from the oldest bar: the values
a full computation of the chart must give. Usage: ref_oscillators.py NAME
PERIODS... with the bars on stdin (see ref_common)."""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from ref_common import f32, mean_f32, cross, run, signals_by, line_cross  # noqa: E402


def closes(b):
    return [f32(c) for c in b.close]


def level_rule(values, over_level, over_text, down_level, down_text):
    """Crossing a level upwards gives over_text, then crossing the other level
    downwards gives down_text (tested last)."""
    def rule(p, i):
        s = ''
        if over_level is not None and cross(values[p], values[i], over_level, over_level) == 'over':
            s = over_text
        if down_level is not None and cross(values[p], values[i], down_level, down_level) == 'down':
            s = down_text
        return s
    return rule


def window_extremes(b, i, n):
    hh, ll = f32(b.high[i]), f32(b.low[i])
    for j in b.window(i, n):
        hh, ll = max(hh, f32(b.high[j])), min(ll, f32(b.low[j]))
    return hh, ll


def kd(b, n):
    rows, K, D = [], [0.0] * b.n, [0.0] * b.n
    for i in range(b.n):
        c = f32(b.close[i])
        p = b.at(i, 1)
        pk, pd = (K[p], D[p]) if p is not None and b.at(i, n) is not None else (50.0, 50.0)
        hh, ll = window_extremes(b, i, n)
        cll, hl = f32(c - ll), f32(hh - ll)
        rsv = f32(cll / hl * 100) if hl > 0 else 0.0
        K[i] = f32(2.0 / 3.0 * pk + 1.0 / 3.0 * rsv)
        D[i] = f32(2.0 / 3.0 * pd + 1.0 / 3.0 * K[i])
        rows.append([hh, ll, cll, hl, rsv, K[i], D[i], f32(3 * D[i] - 2 * K[i])])
    return rows, signals_by(b, rows, line_cross(K, D))


def quick_kd(b, n):
    rows, K, D = [], [50.0] * b.n, [50.0] * b.n
    for i in range(b.n):
        p = b.at(i, 1)
        if p is not None:
            c = f32(b.close[i])
            hh, ll = window_extremes(b, i, n)
            K[i] = f32(f32(c - ll) / f32(hh - ll) * 100) if hh - ll > 0 else 50.0
            D[i] = f32(2.0 / 3.0 * D[p] + 1.0 / 3.0 * K[i])
        rows.append([K[i], D[i], f32(3 * D[i] - 2 * K[i])])
    return rows, signals_by(b, rows, line_cross(K, D))


def wms(b, n):
    vals = []
    for i in range(b.n):
        c, h, l = f32(b.close[i]), f32(b.high[i]), f32(b.low[i])
        hh, ll = max(h, c), min(l, c)
        for j in b.window(i, n):
            hh, ll = max(hh, f32(b.high[j])), min(ll, f32(b.low[j]))
        vals.append(f32(f32(hh - c) / f32(hh - ll) * 100) if hh - ll != 0 else 0.0)
    return [[v] for v in vals], signals_by(b, vals, wms_rule(vals))


def wms_rule(vals):
    def rule(p, i):
        s = ''
        if cross(vals[p], vals[i], 20, 20) == 'over':
            s = 'S'
        if cross(vals[p], vals[i], 80, 80) == 'down':
            s = 'B'
        return s
    return rule


def gain_loss(b, j):
    c = f32(b.change[j])
    return (c if c > 0 else 0.0), (-c if c < 0 else 0.0)


def stoch_rsi(b, a, n):
    up, dn, rsi, st = [0.0] * b.n, [0.0] * b.n, [0.0] * b.n, [0.0] * b.n
    for i in range(b.n):
        if b.at(i, n - 1) is None:
            sg = sl = 0.0
            count = 0
            for j in b.window(i, n):
                g, l = gain_loss(b, j)
                sg, sl = f32(sg + g), f32(sl + l)
                count += 1
            up[i], dn[i] = f32(sg / count), f32(sl / count)
        else:
            g, l = gain_loss(b, i)
            p = b.at(i, 1)
            pu, pd = (up[p], dn[p]) if p is not None else (0.0, 0.0)
            up[i] = f32(pu * (1 - 1.0 / n) + g * (1.0 / n))
            dn[i] = f32(pd * (1 - 1.0 / n) + l * (1.0 / n))
        r = 100.0
        if dn[i] != 0:
            r = f32(100 - f32(100 / f32(1 + f32(up[i] / dn[i]))))
        rsi[i] = r
        w = [rsi[j] for j in b.window(i, a)]
        hi, lo = max(w + [r]), min(w + [r])
        # A range under 0.001 RSI points is none: over unchanged prices the
        # float RSI wobbles in its last places while its averages fade.
        st[i] = 100.0 if f32(hi - lo) < 1e-3 else f32((r - lo) / (hi - lo) * 100)
    rows = [[up[i], dn[i], st[i], rsi[i]] for i in range(b.n)]
    return rows, signals_by(b, rows, level_rule(rsi, 30, 'B', 70, 'S'))


def rsi(b, a, n):
    up, dn, r, sig = [0.0] * b.n, [0.0] * b.n, [0.0] * b.n, [0.0] * b.n
    w1, w2 = f32((a - 1) / a) if a else 0.0, f32(1.0 / a) if a else 0.0
    for i in range(b.n):
        if b.at(i, a) is not None:
            g, l = gain_loss(b, i)
            o = b.at(i, 1)
            up[i] = f32(up[o] * w1 + g * w2)
            dn[i] = f32(dn[o] * w1 + l * w2)
        else:
            sg = sl = 0.0
            count = 0
            for j in b.window(i, a):
                g, l = gain_loss(b, j)
                sg, sl = f32(sg + g), f32(sl + l)
                count += 1
            up[i], dn[i] = (f32(sg / count), f32(sl / count)) if count else (0.0, 0.0)
        total = f32(up[i] + dn[i])
        r[i] = 100.0 if total <= 0 else f32(up[i] / total * 100)
        sig[i] = mean_f32([r[j] for j in b.window(i, n)])
    rows = [[up[i], dn[i], r[i], sig[i]] for i in range(b.n)]
    return rows, signals_by(b, rows, level_rule(r, 30, 'B', 70, 'S'))


def rmi(b, n):
    c = closes(b)
    um, dm, vals, rows = [0.0] * b.n, [0.0] * b.n, [], []
    for i in range(b.n):
        ref = b.at(i, n)
        d = f32(c[i] - (c[ref] if ref is not None else c[i]))
        um[i], dm[i] = (d if d > 0 else 0.0), (-d if d < 0 else 0.0)
        su = sd = 0.0
        count = 0
        for j in b.window(i, n):
            su, sd = f32(su + um[j]), f32(sd + dm[j])
            count += 1
        au, ad = (f32(su / count), f32(sd / count)) if count else (0.0, 0.0)
        total = f32(au + ad)
        v = f32(au / total * 100) if total != 0 else 100.0
        vals.append(v)
        rows.append([um[i], dm[i], su, sd, v])
    return rows, signals_by(b, rows, level_rule(vals, 50, 'B', 50, 'S'))


def cmo(b, n):
    vals = []
    for i in range(b.n):
        su = sd = 0.0
        for j in b.window(i, n):
            c = f32(b.change[j])
            if c > 0:
                su = f32(su + c)
            elif c < 0:
                sd = f32(sd + -c)
        total, diff = f32(su + sd), f32(su - sd)
        vals.append(f32(diff / total * 100) if total != 0 else 100.0)
    return [[v] for v in vals], signals_by(b, vals, level_rule(vals, 50, 'B', -50, 'S'))


def ema_line(b, source, n):
    out = [0.0] * b.n
    for i in range(b.n):
        p = b.at(i, 1)
        if b.at(i, n) is not None and p is not None:
            out[i] = f32(out[p] * (n - 1) / (n + 1) + source[i] * 2 / (n + 1))
        else:
            out[i] = mean_f32([source[j] for j in b.window(i, n)])
    return out


def macd(b, short, long, signal):
    demand = [f32((f32(b.high[i]) + f32(b.low[i]) + 2 * f32(b.close[i])) * 0.25) for i in range(b.n)]
    es, el = ema_line(b, demand, short), ema_line(b, demand, long)
    dif = [f32(es[i] - el[i]) for i in range(b.n)]
    m = ema_line(b, dif, signal)
    bar = [f32(dif[i] - m[i]) for i in range(b.n)]
    rows = [[demand[i], es[i], el[i], dif[i], m[i], bar[i]] for i in range(b.n)]

    def rule(p, i):
        s = ''
        x = cross(dif[p], dif[i], m[p], m[i])
        s = 'B' if x == 'over' else 'S' if x == 'down' else s
        z = cross(dif[p], dif[i], 0, 0)
        s = 'B' if z == 'over' else 'S' if z == 'down' else s
        return s
    return rows, signals_by(b, rows, rule)


def back_close(b, i, n):
    r = b.at(i, n)
    return f32(b.close[r]) if r is not None else f32(b.close[i])


def mtm(b, *periods):
    rows = [[f32(f32(b.close[i]) - back_close(b, i, n)) for n in periods] for i in range(b.n)]
    return rows, [''] * b.n


def osc(b, *periods):
    rows = []
    for i in range(b.n):
        c = f32(b.close[i])
        rows.append([f32(c / q * 100) if q != 0 else 100.0 for q in (back_close(b, i, n) for n in periods)])
    return rows, [''] * b.n


def roc(b, *periods):
    rows = []
    for i in range(b.n):
        c = f32(b.close[i])
        rows.append([f32(f32(c - q) / q * 100) if q != 0 else 0.0 for q in (back_close(b, i, n) for n in periods)])
    return rows, [''] * b.n


def kst(b, *periods):
    c = closes(b)
    ratios = []
    for n in periods:
        ratio = []
        for i in range(b.n):
            r = b.at(i, n)
            ratio.append(f32(c[i] / c[r]) if r is not None and c[r] != 0 else 1.0)
        ratios.append(ratio)
    rows = []
    for i in range(b.n):
        avgs = []
        for k, n in enumerate(periods):
            w = b.window(i, n)
            s = 0.0
            for j in w:
                s = f32(s + ratios[k][j])
            avgs.append(f32(f32(s / len(w)) * 100) if w else 100.0)
        t = 0.0
        for weight, a in zip((1, 2, 3, 4), avgs):
            t = f32(t + f32(weight * a))
        rows.append([ratios[k][i] for k in range(4)] + avgs + [f32(0.1 * t)])
    return rows, [''] * b.n


def price_oscillator(b, short, long):
    c = closes(b)
    rows, ms, ml = [], [], []
    for i in range(b.n):
        s = mean_f32([c[j] for j in b.window(i, short)])
        lg = mean_f32([c[j] for j in b.window(i, long)])
        rows.append([s, lg, f32((s - lg) / lg * 100) if lg != 0 else 0.0])
        ms.append(s)
        ml.append(lg)
    return rows, signals_by(b, rows, line_cross(ms, ml))


TABLE = {
    'KD': kd, 'QuickKD': quick_kd, 'WMS': wms, 'StochRSI': stoch_rsi, 'RSI': rsi, 'RMI': rmi,
    'CMO': cmo, 'MACD': macd, 'MTM': mtm, 'OSC': osc, 'ROC': roc, 'KST': kst,
    'PriceOscillator': price_oscillator,
}

if __name__ == '__main__':
    run(TABLE)
