if(TARGET benchmark::benchmark)
  vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/core_bench.cpp LIBS vt_core vt_test_support benchmark::benchmark)
endif()
