# Every indicator definition on 2,201 day bars of 9901: full compute and
# newest-bar refresh.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/indicator_definitions.cpp LIBS vt_indicators vt_test_support)
