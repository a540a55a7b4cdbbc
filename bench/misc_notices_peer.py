#!/usr/bin/env python3
"""The quote peer's alert check per tick: 1,000 rules over 100 stocks (ten
a stock, sorted by threshold), ticks of random stocks and prices around the
thresholds; prints the median and the 99th percentile in microseconds."""

import json
import os
import random
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "peers", "quote"))
import quote_server  # noqa: E402

codes = ["100H", "100L", "100BH", "100BL", "100SH", "100SL", "200H", "200A"]
rules = []
for i in range(1000):
    stock = str(1000 + i % 100)
    code = codes[i % len(codes)]
    price = "%d" % (500 + (i * 7) % 100)
    rules.append({"stkno": stock, "code": code, "alert_price": price if code.startswith("100") else "",
                  "alert_qty": "" if code.startswith("100") else "50", "alertType": "M",
                  "expire_date": "2999/12/31", "seqno": str(i + 1)})
folder = tempfile.mkdtemp()
path = os.path.join(folder, "rules.json")
with open(path, "w") as f:
    json.dump({"next_seqno": 1001, "accounts": {"A": rules}}, f)
alerts = quote_server.Alerts()
alerts.watch(path, "")  # no log file: the check alone
random.seed(1)
ticks = [(str(1000 + random.randrange(100)), 500 + random.random() * 100) for _ in range(20000)]
thresholds = {}
for r in rules:
    thresholds.setdefault(r["stkno"], []).append(float(r["alert_price"] or r["alert_qty"]))
bare = []
for stock, price in ticks:
    t0 = time.perf_counter()
    hits = [t for t in thresholds.get(stock, ()) if price >= t]
    bare.append((time.perf_counter() - t0) * 1e6)
quiet, firing = [], []
for stock, price in ticks:
    t0 = time.perf_counter()
    fired = alerts.check(stock, price, 1, 0, price - 0.5, price, "10:00:00")
    (firing if fired else quiet).append((time.perf_counter() - t0) * 1e6)
for name, times in (("ticks firing nothing", quiet), ("ticks that fire", firing), ("anchor, bare loop", bare)):
    times.sort()
    if times:
        print("peer alert check, 1,000 rules, %s (%d): median %.1f us, p99 %.1f us"
              % (name, len(times), times[len(times) // 2], times[len(times) * 99 // 100]))
print("  load %.1f %.1f %.1f" % os.getloadavg())
