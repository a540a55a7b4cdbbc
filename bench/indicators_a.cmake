vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/indicators_a.cpp LIBS vt_indicators vt_test_support)
