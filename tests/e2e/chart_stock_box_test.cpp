// The chart's stock box as a trader uses it: with 03123P on show, then with
// 2317, the code of 2330, a stock the box lists, typed over it and Enter
// pressed. The chart shows 2330 and keeps showing it while the market
// trades; a pick from the box's list shows the stock picked.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "app/MainForm.h"
#include "chart/TfrmSuperSk.h"
#include "e2e/session_fixture.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"

namespace {

class ChartStockBox : public e2e::SessionTest {
protected:
    // The user types the code over what the box holds and presses Enter.
    void type_code(const std::string& code) {
        testsupport::focus(host->cbxID);
        host->cbxID->SelectAll();
        testsupport::type_text(host->cbxID, code);
        testsupport::press_key(host->cbxID, VK_RETURN);
    }
    bool shows(const std::string& id) const {
        return host->m_stock_id == id && host->get_KMap() && !host->get_KMap()->empty();
    }
    // The box's item of the stock, -1 when it lists none.
    int listed(const std::string& id) const {
        for (int i = 0; i < host->cbxID->Items()->Count(); ++i)
            if (host->cbxID->Items()->Strings(i).rfind(id + " ", 0) == 0) return i;
        return -1;
    }
    std::string state() const {
        return "shows " + host->m_stock_id + ", the box reads \"" + host->cbxID->Text() + "\"";
    }

    // A trade of 2330 from the quote server; true once the chart took it.
    bool trade_2330(const std::string& time, int volume) {
        const std::string answer = broker.quote.command("trade TSE 2330 " + std::to_string(serial) + " 507.00 " +
                                                        std::to_string(volume) + " " + time + " 500");
        EXPECT_EQ(answer, "OK sent");
        const auto taken = static_cast<std::uint32_t>(serial++);
        return e2e::wait_for([&] { return host->get_bar_serial().bar_seq == taken; });
    }

    TfrmSuperSk* host = nullptr;
    // The market's next serial of 2330 (the session stored three).
    int serial = 4;
};

TEST_F(ChartStockBox, ACodeTypedWithEnterShowsThatStockAndKeepsIt) {
    host = log_in_and_open_chart("2330");
    ASSERT_NE(host, nullptr);
    // The box lists each stock shown, the newest first.
    for (const char* id : {"2317", "2330", "03123P"}) {
        type_code(id);
        ASSERT_TRUE(e2e::wait_for([&] { return shows(id); })) << state();
    }
    ASSERT_GE(listed("2330"), 1) << "the box lists 2330 below the stock shown";

    int shot = 1, minute = 0;
    for (const char* from : {"03123P", "2317"}) {
        SCOPED_TRACE(std::string("2330 typed over ") + from);
        if (host->m_stock_id != from) {
            type_code(from);
            ASSERT_TRUE(e2e::wait_for([&] { return shows(from); })) << state();
        }
        type_code("2330");
        EXPECT_TRUE(e2e::wait_for([&] { return shows("2330"); })) << state();
        testsupport::process_until_idle();
        EXPECT_EQ(host->m_stock_id, "2330") << state();
        EXPECT_EQ(host->cbxID->Text().substr(0, 5), "2330 ") << state();
        e2e::shot(main(), shot++, std::string("2330-typed-over-") + from);
        // The market trades on: the chart stays on 2330 and takes its trades.
        for (int volume : {3, 5}) ASSERT_TRUE(trade_2330("10:0" + std::to_string(minute++) + ":10", volume)) << state();
        EXPECT_EQ(host->m_stock_id, "2330") << state();
        EXPECT_EQ(host->cbxID->Text().substr(0, 5), "2330 ") << state();
    }

    // A pick from the list loads the stock picked.
    const int item = listed("03123P");
    ASSERT_GE(item, 0);
    testsupport::pick_combo_item(host->cbxID, item);
    EXPECT_TRUE(e2e::wait_for([&] { return shows("03123P"); })) << state();
    e2e::shot(main(), shot, "03123P-picked-from-the-list");

    EXPECT_TRUE(boxes.texts().empty()) << e2e::joined(boxes.texts());
    e2e::leave_through_the_menu(main(), *terminal, boxes);
}

}  // namespace
