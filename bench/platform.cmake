# Timed programs of the GUI layer: grid cell writes under a quote feed's
# load, and candlestick frames drawn on a bitmap.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/platform_grid.cpp LIBS vt_platform)
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/platform_canvas.cpp LIBS vt_platform)
# The publisher's check before a start, and a checked start, on a file of the
# terminal's size, beside a plain SHA-256 of the same bytes.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/platform_checked_start.cpp LIBS vt_platform vt_test_support)
