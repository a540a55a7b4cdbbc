# The single-stock quote page from the local peers: opening a day of 8,000
# trades, each web tab, and the GUI time of one live trade (median, p99).
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/views_stock_page.cpp LIBS vt_views vt_quote vt_test_support)
target_sources(bench_views_stock_page PRIVATE ${PROJECT_SOURCE_DIR}/tests/views/boards_fixture.cpp)
target_include_directories(bench_views_stock_page PRIVATE ${PROJECT_SOURCE_DIR}/tests/views)
