# A whole session against the local fake broker: login to the first live
# price, beside the loopback floor, and memory through a day of trades.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/session.cpp LIBS vt_app vt_test_support)
target_sources(bench_session PRIVATE ${PROJECT_SOURCE_DIR}/tests/e2e/session_fixture.cpp)
