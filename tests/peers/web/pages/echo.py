"""Small general handlers: the request echoed back, or an answer from args.

A page names one as "handler": "echo" (function handle), "echo:query" or
"echo:fixed".
"""

import json


def handle(request):
    """The request body, unchanged, with the request's content type."""
    return 200, {"Content-Type": request.header("Content-Type",
                                                "application/octet-stream")}, \
        request.body


def fixed(request):
    """Answers the page's args: {"status": ..., "body": ...}."""
    args = request.args or {}
    return args.get("status", 200), [("Content-Type", "text/plain")], \
        args.get("body", "")


def query(request):
    """The query parameters as a JSON object."""
    return 200, {"Content-Type": "application/json"}, \
        json.dumps(request.query, sort_keys=True)
