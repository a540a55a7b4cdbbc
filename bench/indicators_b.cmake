# The indicators from BIAS to TAPI on 2,201 day bars of 9901: full
# compute and newest-bar refresh.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/indicators_b.cpp LIBS vt_indicators vt_test_support)
