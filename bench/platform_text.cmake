# The text conversions every quote and reply record passes through.
if(TARGET benchmark::benchmark)
  vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/platform_text.cpp LIBS vt_platform benchmark::benchmark)
endif()
