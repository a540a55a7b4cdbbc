// The order sender's log and the request identifiers: the log opens on a
// lower-case switch, is the owner's only, and neither it nor the web
// client's log ever holds the ticket, a request code, the signing text or
// the signature; identifiers are fresh on every call, and a failed one is
// empty, never an earlier one.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "orders_fixture.h"
#include "platform/Files.h"
#include "trade/CertUtil.h"

using namespace ordertest;

namespace {

std::string log_path(const std::string& suffix) {
    return platform::base_folder() + "/log/" + MyDiffDT::instance()->format_time(2) + suffix;
}

class OrderLog : public OrdersTest {};

}  // namespace

TEST_F(OrderLog, LogsHoldNoTicketCodeSigningTextOrSignature) {
    MyGVar::instance()->set("DEBUG_ORDERIF", "y");
    MyGVar::instance()->set("DEBUG_URL", "Y");
    Orders orders;
    orders.add({{"acc_mix", kMixA1},
                {"stock_id", "2330"},
                {"MT", "1"},
                {"trade_type", "現"},
                {"buy_sell", "買進"},
                {"quantity", "1"},
                {"price_strategy", "限價"},
                {"quoted_price", "580"}});
    ASSERT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    use_certificates();
    ASSERT_TRUE(MyOrderInterface::instance()->set_list(&orders.list, 0));
    MyGVar::instance()->set("DEBUG_URL", "");

    const std::string order_log = file_text(log_path("_order_if.log"));
    EXPECT_NE(order_log.find(" ========= begin ============= "), std::string::npos);
    EXPECT_NE(order_log.find(" deal_output , tC= 0"), std::string::npos);
    EXPECT_NE(order_log.find(" do_cert_and_sent, cert_str=  *** "), std::string::npos);
    struct stat st {};
    ASSERT_EQ(::stat(log_path("_order_if.log").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);

    // What the service saw, and so what must not reach a log.
    std::vector<std::string> secrets = {"TKT-TEST", kSsnA};
    for (const auto& r : peer->requests()) {
        std::smatch m;
        const std::string all = r.body + r.query;
        for (const char* pattern : {"tcode[=>]([0-9A-F]{32})", "signvalue>([A-Za-z0-9+/=]{40})"}) {
            std::string rest = all;
            while (std::regex_search(rest, m, std::regex(pattern))) {
                secrets.push_back(m[1]);
                rest = m.suffix();
            }
        }
    }
    ASSERT_GE(secrets.size(), 5u);
    const std::string web_log = file_text(log_path("_DEBUG_WINURL.log"));
    ASSERT_FALSE(web_log.empty());
    for (const auto& s : secrets) {
        EXPECT_EQ(order_log.find(s), std::string::npos) << "order log: " << s;
        EXPECT_EQ(web_log.find(s), std::string::npos) << "web log: " << s;
    }
}

TEST_F(OrderLog, RequestIdentifiersAreFreshAndAFailureIsEmpty) {
    OrderInterface* oi = MyOrderInterface::instance();
    const std::string a = oi->get_uuid();
    const std::string b = oi->get_uuid();
    EXPECT_NE(a, b);
    // Version 1 in ACE's text form (its variant adds thread and process).
    EXPECT_TRUE(std::regex_match(
            a, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-1[0-9a-f]{3}-[0-9a-f]{4}-[0-9a-f]{12}(-[0-9]+-[0-9]+)?")))
            << a;
    auto saved = oi->uuid_source;
    oi->uuid_source = [] { return std::string(); };
    EXPECT_EQ(oi->get_uuid(), "");
    oi->uuid_source = saved;

    // The program's other requests take theirs from here.
    trade::install_order_hooks();
    ASSERT_TRUE(core::hooks().get_uuid);
    EXPECT_NE(core::hooks().get_uuid(), b);
    core::hooks().get_uuid = nullptr;

    // A fresh sender has nothing under way.
    OrderInterface fresh;
    EXPECT_EQ(fresh.act, -1);
    EXPECT_EQ(fresh.One, 10);
    EXPECT_FALSE(fresh.cert_selected);
    EXPECT_TRUE(fresh.group_list.empty());
    EXPECT_FALSE(fresh.myIP.empty());
}
