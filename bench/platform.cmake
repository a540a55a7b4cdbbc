# Timed programs of the GUI layer: grid cell writes under a quote feed's
# load, and candlestick frames drawn on a bitmap.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/platform_grid.cpp LIBS vt_platform)
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/platform_canvas.cpp LIBS vt_platform)
