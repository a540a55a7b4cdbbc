// The dispatcher as the forms reach it: the link the board base calls, the
// on-top flag of real content forms, and a form that ends while registered.
#include "quote_fixture.h"

#include "forms/LumoraForm.h"
#include "forms/RtTickLink.h"
#include "quote/Links.h"

#include <gtest/gtest.h>

using namespace qtest;

namespace {

class TfrmQuoteProbe : public LumoraForm {
    VCL_CLASS(TfrmQuoteProbe, LumoraForm)
public:
    TfrmQuoteProbe() : LumoraForm(nullptr, nullptr, false) {}
    void Update_Form(NameValue* msg) override {
        if (msg->get("data_type") == "RtTick") ++ticks;
    }
    void set_Data(const std::string&) override {}
    void show_Data() override {}
    int ticks = 0;
};

}  // namespace

TEST(Links, ContentFormsRegisterThroughTheLinkAndLeaveWhenTheyEnd) {
    clean_stores();
    quote::install_links();
    RtTick& tick = *MyRtTick::instance();
    put_stock("2330", "1");
    auto* shown = new TfrmQuoteProbe();
    auto* hidden = new TfrmQuoteProbe();
    shown->isOnTop = true;
    forms::rt_reg(shown, "2330,", "");
    forms::rt_reg(hidden, "2330,", "");
    forms::rt_reg_BF(hidden, "2330,");
    EXPECT_EQ(tick.reg_count(), 2u);
    EXPECT_FALSE(forms::rt_subscribeEnabled());
    tick.canSubScribe = 1;
    EXPECT_TRUE(forms::rt_subscribeEnabled());

    tick.doShow(tse_info(tse_tick("2330", 1, 100, 1), 99).get());
    EXPECT_EQ(shown->ticks, 1);
    EXPECT_EQ(hidden->ticks, 0) << "a form off the showing page gets no ticks";
    EXPECT_NE(forms::rt_get_BestFive("2330"), nullptr);

    // A form that ends without unregistering leaves both tables.
    hidden->Free();
    EXPECT_EQ(tick.reg_count(), 1u);
    EXPECT_EQ(tick.reg_bf_count(), 0u);
    tick.doShow(tse_info(tse_tick("2330", 2, 100, 1)).get());
    EXPECT_EQ(shown->ticks, 2);
    forms::rt_un_reg(shown, 0);
    EXPECT_EQ(tick.reg_count(), 0u);
    shown->Free();
}
