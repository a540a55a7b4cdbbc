# Scroll and zoom redraws of 600 day bars in the K-line chart and two
# fixture indicator panels of one host (frames per second, median and p99).
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/chart_framework.cpp LIBS vt_chart vt_test_support)
target_sources(bench_chart_framework PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart/sk_host_fixture.cpp)
target_include_directories(bench_chart_framework PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart)
