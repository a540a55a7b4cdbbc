# The whole quote road: server, feed, day store, RtTick, stores and 20 forms.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/quote_road.cpp LIBS vt_quote vt_test_support)
