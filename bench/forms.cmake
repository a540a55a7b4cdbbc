# The quote-board base under a trade feed's load.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/forms_board.cpp LIBS vt_forms)
