#pragma once
// The world of the order-sending tests: three holders' accounts, the fake
// web service with its order and certificate pages, the customers'
// certificates, a signing control bound the way the login binds it, and a
// stand-in order book and watchdog that keep what they are handed.
#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/NameValue.h"
#include "platform/CGCAPI.h"
#include "support/order_pages.h"
#include "support/web_peer.h"
#include "trade/OrderInterface.h"

namespace ordertest {

// Holder A (two accounts), holder E, and an account without a holder.
extern const char* const kMixA1;  // "9A95-123456-7王小明"
extern const char* const kMixA2;  // "9A95-222222-3王小明"
extern const char* const kMixE;   // "9A95-555555-5陳大文"
extern const char* const kMixNone;
extern const char* const kSsnA;
extern const char* const kSsnE;
// The 21-character exchange account texts of A1 and E.
extern const char* const kAccountA1;
extern const char* const kAccountE;

using Pairs = std::vector<std::pair<std::string, std::string>>;

// Owns the order records of a test, as a confirmation dialog does.
struct Orders {
    std::vector<std::unique_ptr<NameValue>> owned;
    OrderList list;
    NameValue& add(Pairs pairs);
    NameValue& operator[](std::size_t i) { return *owned[i]; }
    std::size_t size() const { return owned.size(); }
};

// The whole of a file; empty when it cannot be read.
std::string file_text(const std::string& path);

// One decoded line of the peer's log: page, kind, text.
using PeerLine = testsupport::OrderPageLine;

class OrdersTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // Pages with these tse_order_common args (JSON object members, without
    // braces, e.g. R"("refuse": {"2330": "..."})"); the log is added.
    void set_order_pages(const std::string& extra_args = "");
    // Certificates in use: CA_IP set and A's certificate selected.
    void use_certificates();
    std::vector<PeerLine> peer_lines(const std::string& kind = "");
    std::vector<testsupport::WebRequest> requests_to(const std::string& path_end);

    static inline testsupport::WebPeer* peer = nullptr;
    static inline std::string cert_folder, customer_ca;
    std::unique_ptr<TCGCAPI> control;
    std::string peer_log;
    std::vector<std::unique_ptr<NameValue>> book;              // what the book was handed
    std::vector<std::pair<std::string, std::string>> watched;  // what the watchdog was handed
    std::vector<std::string> boxes;                            // "caption|text" of message boxes
    std::vector<std::string> msg_list;                         // what the connection window was told
    bool connected = true;
};

}  // namespace ordertest
