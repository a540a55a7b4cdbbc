# Every indicator definition of the chart bases on 2,200 day bars of 9901:
# full compute, newest-bar refresh and the redraw of 600 bars.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/indicators.cpp LIBS vt_chart vt_test_support)
target_sources(bench_indicators PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart/sk_host_fixture.cpp)
target_include_directories(bench_indicators PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart)
