# The five market overviews redrawn by one index message at the close, over
# a full day of stored index records (median and 99th percentile).
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/views_overviews.cpp LIBS vt_views vt_test_support)
target_sources(bench_views_overviews PRIVATE ${PROJECT_SOURCE_DIR}/tests/views/overview_fixture.cpp)
target_include_directories(bench_views_overviews PRIVATE ${PROJECT_SOURCE_DIR}/tests/views)
