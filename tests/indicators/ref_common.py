"""Shared helpers of the indicator references: bar input, single-precision
rounding, windows by key and the crossing test.

Input on stdin, one bar a line, oldest first: key,open,high,low,close,change
and, for the references that read them, volume,date.
Output on stdout, one line a bar in the same order: the indicator's values
("%.9g") and, last, its signal (B buy, S sell, empty none).
"""
import math
import struct
import sys


def f32(x):
    """x rounded to the nearest single-precision value."""
    if math.isnan(x) or math.isinf(x):
        return x
    return struct.unpack('f', struct.pack('f', x))[0]


def window_by_key(index_of, k, n):
    """Indexes of the items with keys k .. k+n-1 that exist, newest first
    (index_of: key to index)."""
    found = (index_of.get(k + d) for d in range(max(n, 0)))
    return [j for j in found if j is not None]


class Bars:
    def __init__(self, lines):
        self.key, self.open, self.high, self.low, self.close, self.change = [], [], [], [], [], []
        for line in lines:
            line = line.strip()
            if not line:
                continue
            parts = line.split(',')
            k, o, h, l, c, d = parts[:6]
            self.key.append(int(k))
            self.open.append(float(o))
            self.high.append(float(h))
            self.low.append(float(l))
            self.close.append(float(c))
            self.change.append(float(d))
        self.n = len(self.key)
        self.by_key = {k: i for i, k in enumerate(self.key)}

    def at(self, i, back):
        """Index of the bar `back` keys older than bar i, or None."""
        return self.by_key.get(self.key[i] + back)

    def window(self, i, n):
        """Indices of the bars with keys key(i) .. key(i)+n-1 that exist,
        newest first (the bar itself first)."""
        return window_by_key(self.by_key, self.key[i], n)


def cross(a1, a2, b1, b2):
    if a1 < b1 and a2 > b2:
        return 'over'
    if a1 > b1 and a2 < b2:
        return 'down'
    return ''


def mean_f32(values):
    """Single-precision running sum divided by the count; 0 for none."""
    s = 0.0
    for v in values:
        s = f32(s + v)
    return f32(s / len(values)) if values else 0.0


def run(table):
    name = sys.argv[1]
    periods = [int(p) for p in sys.argv[2:]]
    bars = Bars(sys.stdin.read().splitlines())
    rows, signals = table[name](bars, *periods)
    out = []
    for row, sig in zip(rows, signals):
        out.append(','.join('%.9g' % v for v in row) + ',' + sig)
    sys.stdout.write('\n'.join(out) + ('\n' if out else ''))


def signals_by(bars, rows, rule, valid=None):
    """The shared signal walk of a full computation: the first valid record
    only gives the previous values; rule(prev_i, i) gives 'B', 'S' or ''."""
    sig = [''] * bars.n
    prev = None
    for i in range(bars.n):
        if valid is not None and not valid[i]:
            continue
        if prev is not None:
            sig[i] = rule(prev, i)
        prev = i
    return sig


def line_cross(a, b, over='B', down='S'):
    """A rule crossing line a over line b (lists by bar index)."""
    def rule(p, i):
        s = cross(a[p], a[i], b[p], b[i])
        return over if s == 'over' else down if s == 'down' else ''
    return rule


def band_rule(close, upper, lower):
    """Close falling through the upper line sells; rising through the lower
    line buys, tested last."""
    def rule(p, i):
        s = ''
        if cross(close[p], close[i], upper[p], upper[i]) == 'down':
            s = 'S'
        if cross(close[p], close[i], lower[p], lower[i]) == 'over':
            s = 'B'
        return s
    return rule


# --- bar objects, windows by key and text columns (the deviation,
# --- volatility, volume and flow references) -----------------------------

FLT_MIN = 1.1754943508222875e-38
BUY = "買進"
SELL = "賣出"


class Bar:
    __slots__ = ("key", "date", "open", "high", "low", "close", "change", "volume")

    def __init__(self, parts):
        self.key = int(parts[0])
        self.open, self.high, self.low, self.close, self.change = (float(v) for v in parts[1:6])
        self.volume = float(parts[6]) if len(parts) > 6 else 0.0
        self.date = parts[7] if len(parts) > 7 else ""


class Keyed(list):
    """Items oldest first, each with a key (1 the newest, larger keys older);
    a key may be missing. Windows and look-backs go by key."""

    def __init__(self, items, keys):
        super().__init__(items)
        self.keys = list(keys)
        self.index_of = {k: i for i, k in enumerate(self.keys)}

    def window(self, i, n):
        """Indexes of the items with keys key(i) .. key(i)+n-1 that exist,
        newest first (the item itself first)."""
        return window_by_key(self.index_of, self.keys[i], n)

    def back(self, i, d):
        """Index of the item with key key(i)+d, or None."""
        return self.index_of.get(self.keys[i] + d)


def keyed_bars(bars):
    return Keyed(bars, [b.key for b in bars])


def read_bars(stream=sys.stdin):
    """The bars as objects, oldest first, found by key."""
    return keyed_bars([Bar(line.strip().split(",")) for line in stream if line.strip()])


def cross_text(prev_a, cur_a, prev_b, cur_b):
    state = cross(prev_a, cur_a, prev_b, cur_b)
    return BUY if state == "over" else SELL if state == "down" else ""


def text_value(text):
    """A signal text as a value column: 1 buy, -1 sell, 0 none."""
    return 1.0 if text == BUY else -1.0 if text == SELL else 0.0


def emit(rows, texts_per_row=None):
    """The values, then each text as a value column, then an empty signal."""
    out = sys.stdout
    for i, row in enumerate(rows):
        values = list(row) + [text_value(t) for t in (texts_per_row[i] if texts_per_row is not None else [])]
        out.write(",".join("%.9g" % v for v in values) + ",\n")
