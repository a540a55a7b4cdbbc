# The quote boards under a market-open burst from the fake quote server: a
# category board and a watch list, with GUI busy share and send-to-cell time.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/views_boards.cpp LIBS vt_views vt_quote vt_test_support)
target_sources(bench_views_boards PRIVATE ${PROJECT_SOURCE_DIR}/tests/views/boards_fixture.cpp)
target_include_directories(bench_views_boards PRIVATE ${PROJECT_SOURCE_DIR}/tests/views)

# The option T-quote board under a steady option market: 260 series, GUI
# busy share and send-to-cell time.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/views_tquote.cpp LIBS vt_views vt_quote vt_test_support)
target_sources(bench_views_tquote PRIVATE ${PROJECT_SOURCE_DIR}/tests/views/boards_fixture.cpp)
target_include_directories(bench_views_tquote PRIVATE ${PROJECT_SOURCE_DIR}/tests/views)
