#pragma once
// The world of the reply-view tests: the dialog tests' world (accounts, the
// basic data, the web service with its order pages, answers for every box)
// plus the day's order book filled with orders of every kind, the server
// clock and trading date at 10:00 of an open day, and the grid helpers.
#include <memory>
#include <string>
#include <vector>

#include "dialogs_fixture.h"
#include "platform/Forms.h"
#include "platform/Grids.h"

class TfrmBGrid;

namespace replytest {

using dialogtest::Pairs;

class ReplyTest : public dialogtest::DialogTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // Files an order in the book: a whole-lot buy of 3000 shares of 2330 at
    // 20.00 of account kMix, accepted ("00") with its exchange number,
    // entered from the terminal; pairs replace or add fields. The book's
    // own row (null when it did not take it).
    NameValue* book_order(const std::string& number, const Pairs& pairs = {});
    // A fill of the TRADEHIST book.
    void book_fill(const std::string& uno, const Pairs& pairs);
    // The cells of a column, data rows in order.
    static std::vector<std::string> column(TfrmBGrid* form, const std::string& key);
    static int row_of(TfrmBGrid* form, const std::string& unique_no);
    // Opens a view of the factory id on a free window, shown and filled.
    template <class T>
    T* open(int width = 1100, int height = 320);

    std::string today;
};

template <class T>
T* ReplyTest::open(int width, int height) {
    auto* form = NewForm<T>(Application, nullptr);
    form->SetBounds(0, 0, width, height);
    form->set_Data("");
    form->show_Data();
    return form;
}

}  // namespace replytest
