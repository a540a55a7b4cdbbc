#pragma once
// One fake web server for all the tests of a suite: started before the
// suite's first test and stopped after its last, so each test only sets the
// pages it needs and clears the recorded requests.
#include "support/web_peer.h"

#include <gtest/gtest.h>

namespace testsupport {

template <class Base = ::testing::Test>
class WebPeerSuite : public Base {
protected:
    static void SetUpTestSuite() {
        peer = new WebPeer;
        peer->start();
    }
    static void TearDownTestSuite() {
        delete peer;
        peer = nullptr;
    }

    static inline WebPeer* peer = nullptr;
};

}  // namespace testsupport
