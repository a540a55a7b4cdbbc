// The chart tests' stand-in host, shared with the indicator form tests.
#include "chart/sk_host_fixture.cpp"
