#pragma once
// The world of the quick order box tests, on top of the dialog tests' one:
// more instruments (an intraday odd-lot series, a stock with marks, one
// without limits, one with a trade unit of 500, a gold id, an emerging one),
// the fake account service for margin quotas, a server clock the test sets,
// a recording RtTick link, and boxes opened undocked.
#include <memory>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "order/TSFastOdr.h"

namespace boxtest {

using dialogtest::Pairs;

// Files a stock with the band table named (the store picks one otherwise).
void add_stock(const Pairs& pairs, const char* ud = "0");
// A last trade of the stock at the price.
void trade_at(const std::string& id, float price, const std::string& time = "13:25:00");
// The server clock at this time of the trading day, or of another date.
void server_at(const std::string& hhmmss, const std::string& date = "");

class QuickBoxTest : public dialogtest::DialogTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // A box of the class, created as the form table creates it, not docked;
    // set_Data("") and show_Data() as a page does.
    template <class T>
    T* open() {
        T* box = NewForm<T>(nullptr, nullptr);
        box->set_Data("");
        box->show_Data();
        opened.push_back(box);
        return box;
    }
    TfrmTSFastOdrRec* open_square() { return open<TfrmTSFastOdrRec>(); }
    TfrmTSFastOdrTab* open_long() { return open<TfrmTSFastOdrTab>(); }
    // Closes the box as its host does (FormClose, then the free).
    void close(TfrmTSFastOdr* box);
    // Types into the stock edit, the price and the quantity.
    static void fill(TfrmTSFastOdr* box, const std::string& stock, const std::string& price,
                     const std::string& quantity);
    // Margin quota requests the account service took.
    int margin_requests();
    // A trade update as RtTick sends it.
    static void tick(TfrmTSFastOdr* box, const std::string& id, float price);

    std::vector<TfrmTSFastOdr*> opened;
    std::vector<std::string> regs;  // "reg <list>", "un_reg"
};

}  // namespace boxtest
