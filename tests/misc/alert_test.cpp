// The price alert form's stock entry: what a stock handed over (or typed)
// shows, and the stocks it refuses.
#include <gtest/gtest.h>

#include <QRadioButton>
#include <QWidget>

#include "core/NameValue.h"
#include "misc/TfrmAlert.h"
#include "platform/ExtCtrls.h"
#include "stores/StockBase.h"
#include "support/gui_driver.h"

namespace {

NameValue* record(const char* id, const char* name, const char* market) {
    auto* r = new NameValue;
    r->set("stock_id", id);
    r->set("stock_name", name);
    r->set("MT", market);
    return r;
}

class AlertForm : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        StockBase* base = MyStockBase::instance();
        base->clear_data(0);
        base->insert_data(record("2330", "台積電", "1"), 0);
        base->insert_data(record("6488", "環球晶", "2"), 0);
        base->insert_data(record("TXFE5", "台指05", "3"), 0);
    }
    static void TearDownTestSuite() { MyStockBase::instance()->clear_data(0); }

    std::vector<std::string> box_texts() {
        std::vector<std::string> out;
        for (const auto& r : boxes.asked()) out.push_back(r.caption + "|" + r.text);
        return out;
    }
    testsupport::BoxAnswers boxes;
};

TEST_F(AlertForm, AStockHandedOverShowsItsNameOrItsRefusal) {
    struct Case {
        const char* code;
        const char* name;
        const char* message;  // "" none
    };
    const Case cases[] = {
            {"2330", "台積電", ""},
            {"6488", "環球晶", ""},
            {"TXFE5", "", "警示設定僅支援 [上市][上櫃] 股票!"},
            {"9999", "", "無此股票代號 !"},
            {"2330.BT", "", "警示設定不支援 [盤中零股] !"},
            {"1.BT", "", "警示設定不支援 [盤中零股] !"},
            {"2330123", "", "股票代號輸入錯誤!"},
            {"233", "", ""},           // still typing
            {"台積電", "台積電", ""},  // a name of six Big5 bytes is looked up too
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        boxes.clear();
        TfrmAlert form(nullptr);
        EXPECT_EQ(form.Caption(), "警示");
        form.set_stock(c.code);
        EXPECT_EQ(form.ledstock_id->Text(), c.code);
        EXPECT_EQ(form.labstock_name->Caption(), c.name);
        const std::string message = c.message;
        EXPECT_EQ(box_texts(),
                  message.empty() ? std::vector<std::string>{} : std::vector<std::string>{"訊息視窗|" + message});
    }
}

TEST_F(AlertForm, TypingChecksOnEveryChangeAndAnEmptyHandOverChangesNothing) {
    TfrmAlert form(nullptr);
    testsupport::show_and_activate(&form);
    testsupport::type_text(form.ledstock_id, "233");
    EXPECT_EQ(form.labstock_name->Caption(), "");
    testsupport::type_text(form.ledstock_id, "0");
    EXPECT_EQ(form.labstock_name->Caption(), "台積電");
    testsupport::render_to_home(&form, "alert_stock");
    form.set_stock("");
    EXPECT_EQ(form.ledstock_id->Text(), "2330");
    EXPECT_EQ(form.labstock_name->Caption(), "台積電");
    EXPECT_TRUE(boxes.asked().empty());

    // The same stock handed over again is checked again: a refusal had
    // emptied the name, a new hand-over of a good stock shows it.
    form.labstock_name->setCaption("");
    form.set_stock("2330");
    EXPECT_EQ(form.labstock_name->Caption(), "台積電");
    form.Hide();
}

}  // namespace

// Every choice of the form's radio groups (有效日's 當天 and 2 週, the three
// 通知方式, the frequencies, the price and volume kinds) is shown whole: as
// tall as its text needs, below the group's caption and inside its frame,
// and as wide as its caption.
TEST_F(AlertForm, EveryRadioChoiceIsShownWhole) {
    TfrmAlert form(nullptr);
    testsupport::show_and_activate(&form);
    testsupport::process_events(20);
    testsupport::render_to_home(&form, "alert_radios");
    for (TRadioGroup* group :
         {form.rdgPri, form.rdgPriOpr, form.rdgQty, form.rdgExpDate, form.rdgNtfKind, form.rdgAltType}) {
        const QWidget* frame = group->widget();
        const int title = frame->fontMetrics().height();
        for (int i = 0; i < group->Items()->Count(); ++i) {
            const QRadioButton* b = group->button(i);
            ASSERT_NE(b, nullptr);
            const std::string what = group->Name() + " " + (*group->Items())[i];
            const QSize needs = b->sizeHint();
            EXPECT_GE(b->height(), needs.height()) << what << " is cut at its foot";
            EXPECT_GE(b->width(), needs.width()) << what << " is cut at its right";
            EXPECT_GE(b->y(), title) << what << " runs into the caption";
            EXPECT_LE(b->y() + b->height(), frame->height() - 1) << what << " runs past the frame";
            EXPECT_LE(b->x() + b->width(), frame->width() - 1) << what << " runs past the frame";
        }
    }
    form.Hide();
}
