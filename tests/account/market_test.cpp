// The account stores read the process-wide market data stores unless a
// test puts its own tables in their place.
#include <gtest/gtest.h>

#include "account/Market.h"
#include "core/NameValue.h"
#include "stores/StockBase.h"
#include "stores/StockMargin.h"

TEST(AccountMarket, ReadsTheMarketDataStores) {
    account::reset_market();
    auto* stock = new NameValue;
    stock->set("stock_id", "2330");
    stock->set("stock_name", "台積電");
    stock->set("MT", "1");
    stock->set("TAX", "3");
    MyStockBase::instance()->insert_data(stock, 0);
    EXPECT_EQ(account::stock_value("2330", "TAX"), "3");
    EXPECT_EQ(account::stock_record(""), nullptr);
    EXPECT_EQ(account::stock_record("0000"), nullptr);

    EXPECT_EQ(account::trade_unit("2330"), 1000);  // no trading-unit row: 1000

    auto* margin = new NameValue;
    margin->set("mbR", "50");
    MyStockMargin::instance()->set("****F012330", margin);
    NameValue* found = account::margin_record("9A01F012330");
    ASSERT_NE(found, nullptr);  // the branch-wide record
    EXPECT_EQ(found->get("mbR"), "50");
}
