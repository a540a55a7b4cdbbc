"""Shared pieces of the indicator references: single-precision rounding, the
bar reader and the output writer.

Bars come on stdin oldest first, one a line: date,open,high,low,close,change,volume.
Each reference prints one line per bar, oldest first: the values joined by
commas ("%.9g"), then the texts (signals) of the bar.
"""
import math
import struct
import sys


def f32(x):
    """x rounded to the nearest single-precision value."""
    if isinstance(x, float) and (math.isinf(x) or math.isnan(x)):
        return x
    return struct.unpack("f", struct.pack("f", x))[0]


FLT_MIN = 1.1754943508222875e-38


class Bar:
    __slots__ = ("date", "open", "high", "low", "close", "change", "volume")

    def __init__(self, fields):
        self.date = fields[0]
        self.open, self.high, self.low, self.close, self.change, self.volume = (float(v) for v in fields[1:7])


def read_bars(stream=sys.stdin):
    bars = []
    for line in stream:
        line = line.strip()
        if line:
            bars.append(Bar(line.split(",")))
    return bars


def window(i, n):
    """Indexes of the window of n bars ending at bar i (oldest first = 0): i, i-1, ... clipped at 0."""
    return range(i, max(i - n, -1), -1)


def cross(prev_a, cur_a, prev_b, cur_b):
    """"over", "down" or "": strict on both bars."""
    if prev_a < prev_b and cur_a > cur_b:
        return "over"
    if prev_a > prev_b and cur_a < cur_b:
        return "down"
    return ""


BUY = "買進"
SELL = "賣出"


def cross_text(prev_a, cur_a, prev_b, cur_b):
    state = cross(prev_a, cur_a, prev_b, cur_b)
    return BUY if state == "over" else SELL if state == "down" else ""


def mark_pairs(rows, line_a, line_b):
    """The crossing text of each row (line_a, line_b: functions of a row); the first row gets none."""
    texts = [""] * len(rows)
    for i in range(1, len(rows)):
        texts[i] = cross_text(line_a(rows[i - 1]), line_a(rows[i]), line_b(rows[i - 1]), line_b(rows[i]))
    return texts


def emit(rows, texts_per_row=None):
    out = sys.stdout
    for i, row in enumerate(rows):
        parts = ["%.9g" % v for v in row]
        if texts_per_row is not None:
            parts += list(texts_per_row[i])
        out.write(",".join(parts) + "\n")
