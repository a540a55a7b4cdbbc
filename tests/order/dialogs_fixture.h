#pragma once
// The world of the order dialog tests: two accounts (one that has not
// signed the electronic order agreement), the instruments of the pickers'
// cases in the basic data, the fake web service with its order pages, an
// owner form that records the dialogs' answers, and answers for every
// modal box and dialog.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/NameValue.h"
#include "forms/LumoraForm.h"
#include "support/gui_driver.h"
#include "support/order_pages.h"
#include "support/web_peer.h"

namespace dialogtest {

extern const char* const kMix;          // an ordinary account
extern const char* const kMixUnsigned;  // ORDER_SIGN "E"
extern const char* const kMixOther;     // another holder

// Records what a dialog tells its owner: "data_type|send|msg".
class Owner : public LumoraForm {
    VCL_CLASS(Owner, LumoraForm)
public:
    Owner() : LumoraForm(nullptr, nullptr) {}
    void Update_Form(NameValue* msg) override {
        if (!msg) return;
        heard.push_back(msg->get("data_type") + "|" + msg->get("send") + "|" + msg->get("msg"));
        if (msg->get("data_type") == "odr_confirm") sent_seq = msg->get("sent_seq");
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    std::vector<std::string> heard;
    std::string sent_seq;
};

using Pairs = std::vector<std::pair<std::string, std::string>>;
std::unique_ptr<NameValue> record(const Pairs& pairs);

// One decoded request line of the peer's log.
using PeerLine = testsupport::OrderPageLine;

class DialogTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // A new account store holding the three accounts of the cases, and no
    // current account: the store a test starts from, as a process does.
    static void fresh_accounts();
    // Order pages with these extra page args (JSON members without braces).
    void set_order_pages(const std::string& extra_args = "");
    // Accepted orders of the stock are answered with this text.
    void answer_stock(const std::string& stock, const std::string& text);
    std::vector<PeerLine> peer_lines(const std::string& kind = "odr");
    // Renders the form to PNG (also under $VANTORIA_SHOTS when set, to be
    // looked at); true when written.
    static bool shot(TControl* form, const std::string& name);
    // Runs the event loop until deferred deletes have been served.
    static void serve_queue();

    static inline testsupport::WebPeer* peer = nullptr;
    std::string peer_log;
    std::unique_ptr<testsupport::BoxAnswers> boxes;
    std::unique_ptr<Owner> owner;
    bool connected = true;
    std::vector<std::string> msg_list;
};

}  // namespace dialogtest
