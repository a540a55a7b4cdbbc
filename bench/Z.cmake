# The quote feed end to end: a recorded day through the daemon, without the GUI.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/Z_feed.cpp LIBS vt_Z)
