# The order reply views under a burst of replies: the view of every order
# and the view of the cancellable ones open while the book fills.
vantoria_bench(${CMAKE_CURRENT_SOURCE_DIR}/replies_views.cpp LIBS vt_order vt_test_support Qt6::Widgets)
