# The table query service: cutting and filing a large T30 table, and a whole
# account bundle from the fake broker on loopback.
if(TARGET benchmark::benchmark)
  vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/trade_query.cpp LIBS vt_trade vt_test_support benchmark::benchmark)
endif()
