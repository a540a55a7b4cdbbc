# The stock finder and the watch-list editor's search box on the finder
# market: each keystroke through search, sort and grid fill.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/misc_finder.cpp LIBS vt_misc vt_quote vt_test_support)
target_sources(bench_misc_finder PRIVATE ${PROJECT_SOURCE_DIR}/tests/misc/finder_fixture.cpp)
target_include_directories(bench_misc_finder PRIVATE ${PROJECT_SOURCE_DIR}/tests/misc ${PROJECT_SOURCE_DIR}/tests)
target_compile_definitions(bench_misc_finder PRIVATE VANTORIA_TEST_FOLDER="tests/misc")

# The notices window opening on a notice log of 50,000 notices.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/misc_notices.cpp LIBS vt_misc vt_test_support)

# Trade to pop-up for a firing alert, with 1,000 rules and 2,000 other
# trades a second from the fake quote server.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/misc_alert_popup.cpp LIBS vt_misc vt_quote vt_test_support)
