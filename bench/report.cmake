# The inventory views over the generated book of 200 holdings from the fake
# account service: each grid, holder and tab opened, and the "全下" batch.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/report_inventory.cpp LIBS vt_report vt_test_support Qt6::Widgets)
# The unrealised profit grid over 200 positions and the settlement holder,
# with the trial calculation over every row.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/report_settlement.cpp LIBS vt_report vt_test_support Qt6::Widgets)
# The day-trade holder over 200 positions (trial, detail, quote messages),
# a 2,000-line statement and the margin quota lookup.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/report_profit.cpp LIBS vt_report vt_test_support Qt6::Widgets)
