# The technical chart host: opening a stock of 2,200 day bars to the first
# paint of its charts (from the cache and through the local web peer), and
# one live trade merged and its charts repainted.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/chart_host.cpp LIBS vt_chart vt_test_support)
target_sources(bench_chart_host PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart/super_sk_fixture.cpp
                                        ${PROJECT_SOURCE_DIR}/tests/chart/sk_host_fixture.cpp)
target_include_directories(bench_chart_host PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart)
