// The account tests' doubles (market, clocks, store reset, recording forms)
// serve the order book's tests too.
#include "account/account_fixture.cpp"
