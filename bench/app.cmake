# Loading a layout of 30 pages.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/app_load_panel.cpp LIBS vt_app)
# A login through the dialog against the local peers.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/app_login.cpp LIBS vt_app vt_test_support)
# The log housekeeping of every start on 5,000 log files and 60 dated folders.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/app_log_rotate.cpp LIBS vt_app)
# Reading and building one page of 400 nested splits.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/app_nested_page.cpp LIBS vt_app)
# How long a repair whose fix brings no new program holds the login window.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/app_repair_hold.cpp LIBS vt_app vt_test_support)
