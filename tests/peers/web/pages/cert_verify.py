"""The broker's order verification page ("/CertService/FSVA/VerifyTSEOrder.aspx").

The terminal posts, as "text/xml; charset=utf-8", the envelope
<r><uuid/><tcode/><svcType/><key1/><branchid/><pbdata/><signvalue/><order_url/></r>.
The page checks it before any order is looked at:
  - tcode is the upper-case MD5 of uuid + the date "yyyymmdd" + key1 (the
    date of today or the order's placedate);
  - signvalue is the Base64 of a detached CMS signature over the Big5 bytes
    of pbdata, verified with openssl against the customer CA (args "ca");
  - the signer certificate's CN is the holder of every signed record (field
    1 of each pbdata record), and pbdata has one record per order, for the
    same stocks, of the order list in order_url;
then answers as the order page that order_url names ("TSEOrder/<page>?...",
its query Big5 percent-encoded), with tse_order_common's args and checks.
A failed check answers "[E2xx]..." with no order accepted.

Page args: those of tse_order_common, plus "ca" (required): the customer
CA's PEM file.
"""

import base64
import datetime
import hashlib
import os
import subprocess
import tempfile
import urllib.parse
import xml.etree.ElementTree as ET

import tse_order_common
from tse_order_common import reply, write_log


def _openssl(*args):
    return subprocess.run(["openssl", *args], stdout=subprocess.PIPE,
                          stderr=subprocess.PIPE)


def _signer_cn(signature, content, ca):
    """The signer's CN when the signature verifies over content, else None."""
    try:
        der = base64.b64decode(signature, validate=True)
    except ValueError:
        return None
    with tempfile.TemporaryDirectory() as work:
        sig = os.path.join(work, "sig.der")
        data = os.path.join(work, "data.bin")
        signer = os.path.join(work, "signer.pem")
        with open(sig, "wb") as f:
            f.write(der)
        with open(data, "wb") as f:
            f.write(content)
        done = _openssl("cms", "-verify", "-binary", "-inform", "DER",
                        "-in", sig, "-content", data, "-CAfile", ca,
                        "-purpose", "any", "-signer", signer,
                        "-out", os.devnull)
        if done.returncode != 0:
            return None
        subject = _openssl("x509", "-in", signer, "-noout", "-subject",
                           "-nameopt", "RFC2253")
        text = subject.stdout.decode("utf-8", "replace").strip()
        text = text.split("=", 1)[1] if text.startswith("subject=") else text
        for part in text.split(","):
            if part.startswith("CN="):
                return part[3:]
    return None


def _big5_query(query):
    pairs = urllib.parse.parse_qsl(query, keep_blank_values=True,
                                   encoding="latin-1")
    return {k: v.encode("latin-1").decode("big5", "replace") for k, v in pairs}


def handle(request):
    args = request.args or {}
    try:
        root = ET.fromstring(request.body.decode("utf-8"))
    except (ET.ParseError, UnicodeDecodeError):
        return reply("[E200]無法剖析XML文件")
    values = {child.tag: (child.text or "") for child in root}
    order_url = values.get("order_url", "")
    path, _, query = order_url.partition("?")
    page = path.rsplit("/", 1)[-1]
    if not path.startswith("TSEOrder/") or page not in tse_order_common.PAGES:
        return reply("[E205]委託網址錯誤")
    keys = _big5_query(query)
    pbdata = values.get("pbdata", "")
    write_log(args, page, "envelope", "key1=%s branchid=%s svcType=%s" % (
        values.get("key1", ""), values.get("branchid", ""),
        values.get("svcType", "")))
    for record in pbdata.split(";"):
        write_log(args, page, "cert", record)

    dates = {datetime.date.today().strftime("%Y%m%d"),
             keys.get("placedate", "").replace("/", "")}
    uuid, key1 = values.get("uuid", ""), values.get("key1", "")
    if values.get("svcType") != "AP" or values.get("tcode") not in {
            hashlib.md5((uuid + d + key1).encode("utf-8")).hexdigest().upper()
            for d in dates}:
        return reply("[E201]檢查碼錯誤")
    try:
        content = pbdata.encode("big5")
    except UnicodeEncodeError:
        return reply("[E202]簽章內容錯誤")
    cn = _signer_cn(values.get("signvalue", ""), content, args["ca"])
    if cn is None:
        return reply("[E203]簽章驗證失敗")
    write_log(args, page, "signer", cn)
    signed = [r.split(",") for r in pbdata.split(";")]
    if any(r[0] != cn for r in signed):
        return reply("[E204]簽章憑證與委託人不符")
    orders = tse_order_common.records_of(keys.get("orderlist", ""))
    stock_at = 5 if page == "CancelOrder.aspx" else 3
    if len(signed) != len(orders) or any(
            len(s) < 3 or len(o) <= stock_at or s[2] != o[stock_at]
            for s, o in zip(signed, orders)):
        return reply("[E206]簽章內容與委託不符")
    return tse_order_common.answer(page, keys, args)
