// Trial profit of a position row at another price.
#include "account_fixture.h"

#include "account/RateInfo.h"

using namespace acctest;

// Prices one position row at a trial price and checks the figure written back into it as cal_pf. A
// cash row takes the closing amount less fee and tax, then its cost. A margin-buy row takes its
// gain so far plus the change in closing proceeds, and a short-sale row takes the price of buying
// back from a fixed sum. The fee is truncated, halved, rounded and raised to at least 20, and the
// tax is truncated, so the expected figures depend on the order of rounding too. The rows share
// one stock, whose TAX of 3 is charged as 3 per thousand.
TEST_F(AccountTest, TrialProfitMovesTheProfitByTheClosingFigure) {
    market.add_stock("2330", {{"TAX", "3"}});
    struct Case {
        const char* name;
        // Figures are text and may carry separators, such as 10,100; a field left out here is
        // absent from the row.
        std::map<std::string, std::string> row;
        // Empty means the caller gives no price. The row's own cal_tP is then used, 11.2 in the
        // first case, and without that the result is empty too.
        const char* price;
        // Whole-number text. At an unchanged price the row's own profit comes back rounded, -70.4
        // as -70.
        const char* expected;
    } cases[] = {
            // A1 = 11200; F1 = round(trunc(15.96) x 0.5) = 8 -> 20; T1 = trunc(33.6) = 33;
            // N1 = 33 + 20 - 11200 = -11147; B = 10100 - 10170 + 70 = 0; 11147 - 10170.
            {"cash row",
             {{"trade_type", "現"},
              {"buy_sell", "買"},
              {"profit", "-70"},
              {"tP", "10.15"},
              {"cal_tP", "11.2"},
              {"tp_net_pay", "10,100"},
              {"cost", "10,170"},
              {"tQr", "1,000"}},
             "",
             "977"},
            {"trial price equal to the current price",
             {{"trade_type", "現"}, {"buy_sell", "買"}, {"profit", "-70.4"}, {"tP", "10.15"}, {"tQr", "1000"}},
             "10.15",
             "-70"},
            {"no trial price", {{"trade_type", "現"}, {"tP", "10.15"}, {"tQr", "1000"}}, "", ""},
            // 1,500 shares are whole lots: A1 = round(15232.5) = 15233; F1 = 20;
            // T1 = trunc(45.70) = 45; N1 = -15168; B = 0; 15168 - 15000.
            {"separator in the quantity, whole lots round",
             {{"trade_type", "現"},
              {"buy_sell", "買"},
              {"profit", "100"},
              {"tP", "10.1"},
              {"tp_net_pay", "15100"},
              {"cost", "15000"},
              {"tQr", "1,500"}},
             "10.155",
             "168"},
            // 1,550 shares are odd: A1 = floor(15740.25) = 15740; F1 = 20;
            // T1 = trunc(47.22) = 47; N1 = -15673; B = 0; 15673 - 15500.
            {"odd quantity floors",
             {{"trade_type", "現"},
              {"buy_sell", "買"},
              {"profit", "100"},
              {"tP", "10.1"},
              {"tp_net_pay", "15600"},
              {"cost", "15500"},
              {"tQr", "1550"}},
             "10.155",
             "173"},
            // A1 - F1 - T1 = 55000 - 39 - 165 = 54796; at 50: 50000 - 36 - 150 = 49814;
            // 19814 - 20036 + 54796 - 49814.
            {"margin-buy row",
             {{"trade_type", "資"},
              {"buy_sell", "買"},
              {"profit", "0"},
              {"tP", "50"},
              {"tp_net_pay", "19814"},
              {"cost", "20036"},
              {"tQr", "1000"}},
             "55",
             "4760"},
            // B = 100000 + 71 + 99549 - 90000 = 109620; A1 = 95000, F1 = 68.
            {"short-sale row",
             {{"trade_type", "券"},
              {"buy_sell", "賣"},
              {"profit", "0"},
              {"tP", "100"},
              {"tp_net_pay", "99549"},
              {"cost", "90000"},
              {"tQr", "1000"}},
             "95",
             "14552"},
            {"type containing but not equal to 資",
             {{"trade_type", "資買"}, {"buy_sell", "買"}, {"profit", "5"}, {"tP", "50"}, {"tQr", "1000"}},
             "55",
             "0"},
            // Side from the trade type: 賣 makes N1 = A1 + F1 = 11220; B = 0;
            // 11220 - 10000.
            {"side taken from the trade type",
             {{"trade_type", "現賣"},
              {"profit", "0"},
              {"tP", "10"},
              {"tp_net_pay", "10000"},
              {"cost", "10000"},
              {"tQr", "1000"}},
             "11.2",
             "1220"},
    };
    for (auto& c : cases) {
        // A new row for each case, so a cal_pf left by an earlier one cannot hide a missing result
        // where empty is expected.
        NameValue row;
        for (auto& [k, v] : c.row) row.set(k, v);
        row.set("stock_id", "2330");
        MyRateInfo::instance()->cal_pf(&row, c.price);
        EXPECT_EQ(row.get("cal_pf"), c.expected) << c.name;
    }
}
