# The day history meeting damaged replies: the files it writes that differ
# from what the good history gives, and the service's forms it refuses.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/chart_history_damage.cpp LIBS vt_chart vt_test_support)
target_sources(bench_chart_history_damage PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart/super_sk_fixture.cpp)
target_include_directories(bench_chart_history_damage PRIVATE ${PROJECT_SOURCE_DIR}/tests/chart)
