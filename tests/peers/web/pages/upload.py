"""The log-upload page of the fake broker.

  POST /HtmlProducer/LogFileUpload.aspx -> handle

The keys travel in the address (uid, upload_file, streamType, tcode, uuid,
ticket) and the body is the whole archive; the server records both with
every request. The page answers 200 "OK", or the status of the page arg
"status" (500 for a server that refuses the archive). A request without
uid, upload_file or streamType=BIN answers 400.
"""


def handle(request):
    args = request.args or {}
    query = request.query
    if not query.get("uid") or not query.get("upload_file") or query.get("streamType") != "BIN":
        return 400, {"Content-Type": "text/plain"}, "missing keys"
    status = int(args.get("status", 200))
    return status, {"Content-Type": "text/plain"}, "OK" if status == 200 else "refused"
