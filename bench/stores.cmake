# The quote road through the market data stores and a full day's basic-data
# load; timed programs that print their figures.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/stores_quote_road.cpp LIBS vt_stores)
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/stores_basic_load.cpp LIBS vt_stores)
