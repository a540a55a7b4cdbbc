#pragma once
// The world of the account grid tests: the generated book of the fake
// account service (its four accounts in the account list, its stocks in the
// basic data and the trade units), the web peer answering the inventory
// and lot services from that book, the order pages for the batches, the
// clocks, the reply connection and answers for every modal box.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "account/AccountHooks.h"
#include "forms/LumoraForm.h"
#include "support/gui_driver.h"
#include "support/order_pages.h"
#include "support/web_peer.h"

class TAdvStringGrid;
class TfrmBGrid;

namespace reporttest {

extern const char* const kMixA;  // 9A01-123456-7: the 200 holdings
extern const char* const kMixB;  // 9A01-234567-8
extern const char* const kMixC;  // 9A01-345678-9
extern const char* const kMixD;  // 9A01-456789-0: holds nothing

// The whole text of a file under the base folder ("log/Bill.log"); empty
// when there is none.
std::string base_file_text(const std::string& relative);

// One data list the peer received: service code, account, stock field.
struct PeerCall {
    std::string code, account, stock, datalist;
};

class ReportTest : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    void SetUp() override;
    void TearDown() override;

    // The account service's page with these extra args (JSON members
    // without braces), on top of the book and the request log.
    void set_service(const std::string& extra_args = "");
    // The same page, answered as `page` says besides (a short transfer, a
    // dropped connection).
    void set_service(const std::string& extra_args, testsupport::PageSpec page);
    std::vector<PeerCall> calls(const std::string& code = "");
    std::vector<testsupport::OrderPageLine> orders();
    // The local (and server) clock's time of day.
    void at(const std::string& hms);
    // Renders under $VANTORIA_HOME/shots (and $VANTORIA_SHOTS when set).
    static bool shot(TControl* form, const std::string& name);
    static void serve_queue();
    // The account box's item of that text chosen as the user does.
    static void choose_account(TfrmBGrid* grid, const std::string& text);
    static std::string status(TfrmBGrid* grid);
    // The column's texts of the body rows (from `from` on).
    static std::vector<std::string> column(TfrmBGrid* grid, const std::string& name, int from);

    static inline testsupport::WebPeer* peer = nullptr;
    static inline std::string book_file;
    std::string service_log, order_log;
    std::unique_ptr<testsupport::BoxAnswers> boxes;
    bool connected = true;
    std::vector<std::string> msg_list;
    std::string clock = "10:00:00";
    account::Hooks saved_hooks;
};

}  // namespace reporttest
