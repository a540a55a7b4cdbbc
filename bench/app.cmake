# Loading a layout of 30 pages.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/app_load_panel.cpp LIBS vt_app)
