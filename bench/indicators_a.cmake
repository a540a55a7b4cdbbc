# The averages, bands, stop levels and oscillators on 9901's day bars.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/indicators_a.cpp LIBS vt_indicators vt_test_support)
