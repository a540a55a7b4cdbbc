# A quick order box filled by typing a stock while the account service
# answers late: margin queries per entry and the time to a filled box.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/order_quick_box.cpp LIBS vt_order vt_test_support)

# The staging box: an import of 2,000 staged orders with one box open (time
# to the grid filled, number of staging-file writes).
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/order_staging_import.cpp LIBS vt_order vt_test_support)
