"""The broker's order page "TSEOrder/BittyPlaceOrder.aspx" (odd-share orders), unsigned form.

The terminal posts the order query as a form whose values are UTF-8,
percent-encoded. Checks and answers are tse_order_common's; its page args
apply.
"""

import tse_order_common


def handle(request):
    keys = request.form(encoding="utf-8")
    return tse_order_common.answer("BittyPlaceOrder.aspx", keys, request.args)
