"""The price alert page of the fake broker.

  POST /RIAExch/setAlert.aspx -> handle

The body is the terminal's XML (UTF-8):
  <r><sno></sno><svcType>AP</svcType><svcToken>TOKEN</svcToken>
     <sid>ticket</sid><acctno>account</acctno>...</r>
with the tokens
  get_alert      the account's rules:
                 <r><alert><rule><item stkno=".." code=".." alert_price=".."
                 alert_qty=".." alertType="S|M" expire_date=".." specinfo=".."
                 seqno=".." smsNotify=".." emailNotify=".." /></rule></alert></r>
                 (no item when the account has none)
  get_alert_log  the account's fired alerts of <adate>:
                 <r><alert><log><l date1=".." time1=".." stkno=".." code=".."
                 value=".." curValue=".." setting_sno=".." sno=".." /></log>
                 </alert></r>, or <r>無資料</r> when there is none; each
                 element names setting_sno before its own sno
  set_alert      replaces every rule of the account by the uploaded items
                 (<alert><rule><item .../>...</rule></alert>); each gets a
                 new seqno; an item of code "0000" stands for "no rule".
                 Answers <r><status>1</status></r>.
Attribute values are written and read as XML attribute text.

sid must be the page arg "ticket" ("TICKET-1") and acctno the arg "acctno"
(when given), else "<r><item errmsg=參數錯誤 (sid) /></r>".

Page args:
  "rules": the JSON file of the rules, shared with the quote peer (without
           it, the file the environment's VANTORIA_PEER_ALERT_RULES
           names; without either the rules are kept in memory while the
           peer runs):
           {"next_seqno": n, "accounts": {"<acctno>": [rule, ...]}}, each
           rule a dict of the attributes above
  "log":   the JSON file of the fired alerts, written by the quote peer
           (else the environment's VANTORIA_PEER_ALERT_LOG):
           {"entries": {"<acctno>": [entry, ...]}}
  "fail":  {"<token>": "errmsg" | "exception" | "empty" | "status0"}: that
           token answers "<r><item errmsg=bad request /></r>", a text with
           "exception", an empty body, or <r><status>0</status></r>
"""

import json
import os
import re
import threading
import xml.etree.ElementTree as ET
from xml.sax.saxutils import quoteattr

_lock = threading.Lock()
# The rules and log of a page without files (the demo), kept while it runs.
_memory = {"rules": {"next_seqno": 1, "accounts": {}}, "log": {"entries": {}}}

RULE_ATTRS = ("stkno", "code", "alert_price", "alert_qty", "alertType", "expire_date", "specinfo",
              "seqno", "smsNotify", "emailNotify")
LOG_ATTRS = ("date1", "time1", "stkno", "code", "value", "curValue", "setting_sno", "sno")


def _load(path, empty, which):
    if not path:
        return _memory[which]
    if not os.path.isfile(path):
        return empty
    with open(path, encoding="utf-8") as f:
        return json.load(f)


def _save(path, data):
    tmp = path + ".tmp"
    with open(tmp, "w", encoding="utf-8") as f:
        json.dump(data, f, ensure_ascii=False, indent=1)
    os.replace(tmp, path)


def _tag(text, name):
    m = re.search("<%s>(.*?)</%s>" % (name, name), text, re.S)
    return m.group(1) if m else ""


def _element(name, attrs, values):
    """An attribute the record lacks is left out (an entry without its sno)."""
    return "<%s" % name + "".join(" %s=%s" % (a, quoteattr(str(values[a]))) for a in attrs if a in values) + " />"


def _answer(text):
    return 200, [("Content-Type", "text/xml; charset=utf-8")], text.encode("utf-8")


def handle(request):
    args = request.args or {}
    body = request.body.decode("utf-8", "replace")
    token = _tag(body, "svcToken")
    if _tag(body, "sid") != args.get("ticket", "TICKET-1"):
        return _answer("<r><item errmsg=參數錯誤 (sid) /></r>")
    account = _tag(body, "acctno")
    if "acctno" in args and account != args["acctno"]:
        return _answer("<r><item errmsg=參數錯誤 (acctno) /></r>")
    fail = (args.get("fail") or {}).get(token)
    if fail == "errmsg":
        return _answer("<r><item errmsg=bad request /></r>")
    if fail == "exception":
        return _answer("<r>System.NullReferenceException: exception</r>")
    if fail == "empty":
        return 200, [("Content-Type", "text/xml; charset=utf-8")], b""
    if fail == "status0" and token == "set_alert":
        return _answer("<r><status>0</status></r>")

    with _lock:
        rules_path = args.get("rules") or os.environ.get("VANTORIA_PEER_ALERT_RULES", "")
        rules = _load(rules_path, {"next_seqno": 1, "accounts": {}}, "rules")
        if token == "get_alert":
            items = "".join(_element("item", RULE_ATTRS, r) for r in rules["accounts"].get(account, []))
            return _answer("<r><alert><rule>%s</rule></alert></r>" % items)
        if token == "get_alert_log":
            day = _tag(body, "adate")
            log = _load(args.get("log") or os.environ.get("VANTORIA_PEER_ALERT_LOG", ""), {"entries": {}}, "log")
            entries = [e for e in log["entries"].get(account, []) if not day or e.get("date1") == day]
            if not entries:
                return _answer("<r>無資料</r>")
            return _answer("<r><alert><log>%s</log></alert></r>"
                           % "".join(_element("l", LOG_ATTRS, e) for e in entries))
        if token == "set_alert":
            try:
                root = ET.fromstring(body)
            except ET.ParseError:
                return _answer("<r><status>0</status></r>")
            mine = []
            for item in root.iter("item"):
                rule = {a: item.get(a, "") for a in RULE_ATTRS if a != "seqno"}
                if rule["code"] == "0000":
                    continue
                rule["seqno"] = str(rules["next_seqno"])
                rules["next_seqno"] += 1
                mine.append(rule)
            rules["accounts"][account] = mine
            if rules_path:
                _save(rules_path, rules)
            return _answer("<r><status>1</status></r>")
    return _answer("<r><item errmsg=unknown svcToken /></r>")
