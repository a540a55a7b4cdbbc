# The intraday trend and spread charts, offscreen 800 x 400: the full redraw
# of a 270-minute day and one live trade up to the copied bitmap.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/views_intraday.cpp LIBS vt_views vt_test_support)
