# Pricing trades and closing open holdings.
if(TARGET benchmark::benchmark)
  vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/account_closing.cpp LIBS vt_account benchmark::benchmark)
endif()
