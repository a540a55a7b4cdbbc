# The order-reply road end to end: a day's replies from the fake reply
# server through the receiver, the handler, the notify thread and the book.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/reply_book.cpp LIBS vt_trade vt_test_support Qt6::Widgets)
