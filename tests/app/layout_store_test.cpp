// The stored layouts: the page texts of the open pages, and the user's
// layouts saved to the fake broker and read back as the login does.
#include "app/PagePanel.h"
#include "app/PanelManager.h"

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "platform/Big5.h"
#include "platform/Pagers.h"
#include "stores/StockGroup.h"
#include "support/web_peer_suite.h"
#include "user_property_peer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using testsupport::PageSpec;

namespace {

// Builds a page that answers with the given text in Big5, the encoding the form fields are read
// back from as well.
PageSpec reply(const std::string& utf8) {
    PageSpec p;
    p.body = platform::utf8_to_big5(utf8);
    return p;
}

// Works on layouts without the dialog. A PanelManager made in a test still stores its layouts in
// the shared StockGroup, which is why SetUp empties that store.
class LayoutStore : public testsupport::WebPeerSuite<> {
protected:
    void SetUp() override {
        apptest::point_at_peer(peer);
        core::hooks().get_uuid = [this] { return "uuid-" + std::to_string(++uuids); };
        MyStockGroup::instance()->clear_all();
    }
    void TearDown() override { core::hooks().get_uuid = nullptr; }

    // Returns the first field of that name as UTF-8. The marker keeps a missing field apart from
    // one sent empty, as portfolio_stock is.
    std::string field(const testsupport::WebRequest& r, const std::string& name) {
        for (const auto& [k, v] : r.form_params())
            if (k == name) return platform::big5_to_utf8(v);
        return "<absent>";
    }
    // The layouts text the user's GET would answer, as the login reads it.
    std::string fetch_layouts() {
        const std::string uuid = "uuid-get";
        // The code is the MD5 of uuid, day text and ticket joined in that order. The same uuid and
        // ticket go into the request, so changing one of them here means changing it there too.
        const std::string tcode = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + "TICKET1");
        const std::string reply = MyWINURL::instance()->send_post(
                apptest::kUserPropertyPath,
                "=scvType=AP&action=GET&user_id=A123456789&tcode=" + tcode + "&uuid=" + uuid + "&ticket=TICKET1", "");
        const std::size_t tab = reply.find('\t');
        // The layouts start after the first tab. Without one the whole reply is put into the
        // result, so a failing comparison shows what the page said.
        return tab == std::string::npos ? "<no tab: " + reply + ">" : reply.substr(tab + 1);
    }
    int uuids = 0;
};

}  // namespace

TEST_F(LayoutStore, SavedLayoutsComeBackThroughTheLoginsRequest) {
    PanelManager pm;
    // Imported first so that a default layout sits in the store beside the user's own; the second
    // import adds to it.
    pm.import_Panels("[]\r\n0001,預設\r\n#PANEL\r\n1#,,,,#0:-1:-1:-1:1101:-1:-1:::/#x#\r\n[]\r\n");
    // Layout names and page titles travel in Base64, which lets a name hold Chinese text and a
    // blank without upsetting the commas and "#" signs around it.
    const std::string mine = "[]\r\n1234<," + WINURL::encode64("我的 版面") +
                             ",\r\n#PANEL\r\n1#,,,,#0:-1:-1:-1:1101:-1:-1:::/#" + WINURL::encode64("看盤") +
                             "#\r\n[]\r\n5678," + WINURL::encode64("MACD") +
                             ",\r\n#PANEL\r\n2#,,,,#0:-1:-1:-1:-1:-1:-1:::/#MACD#\r\n[]\r\n";
    pm.import_Panels(mine);
    // Listed but empty: not sent.
    MyStockGroup::instance()->set_group("#PANEL#", MyStockGroup::instance()->get_group_data("#PANEL#") + "9999,", "");
    EXPECT_EQ(pm.get_cID(), "1234");
    // The name comes back decoded, while the text to send has to carry it encoded again.
    EXPECT_EQ(pm.get_cName(), "我的 版面");

    EXPECT_EQ(pm.save_Panels(false), "版面設定 : 儲存成功 !");
    auto reqs = peer->requests();
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_EQ(field(reqs[0], "action"), "SET");
    EXPECT_EQ(field(reqs[0], "portfolio_stock"), "");
    // The default layout stays at home; the others go in list order.
    EXPECT_EQ(field(reqs[0], "form_id"), mine);

    // Read back as the login does, into a fresh store.
    const std::string back = fetch_layouts();
    EXPECT_EQ(back, mine);
    // Without this the second manager would find the layouts of the first, and the checks below
    // would pass without the import doing anything.
    MyStockGroup::instance()->clear_all();
    PanelManager again;
    again.import_Panels(back);
    EXPECT_EQ(again.get_cID(), "1234");
    // 0001 is gone because it was not sent; only what the broker held comes back.
    EXPECT_EQ(MyStockGroup::instance()->get_group_data("#PANEL#"), "1234,5678,");
    EXPECT_EQ(MyStockGroup::instance()->get_stock_name("PANEL-5678"), "MACD");
    // The page text is stored as it came, with its title still in Base64; only the layout's own
    // name is decoded on import.
    EXPECT_EQ(MyStockGroup::instance()->get_stock_data("PANEL-1234"),
              "#PANEL\r\n1#,,,,#0:-1:-1:-1:1101:-1:-1:::/#" + WINURL::encode64("看盤") + "#\r\n");
}

TEST_F(LayoutStore, RepliesDecideTheStatus) {
    // Success needs 成功 or the like and no sign of failure. On failure the reply's text follows the
    // status with its tags removed, so an empty reply leaves a trailing blank.
    struct Case {
        const char* reply;
        const char* status;
    } cases[] = {
            {"<l>儲存成功</l>", "版面設定 : 儲存成功 !"},
            {"成功", "版面設定 : 儲存成功 !"},
            {"<l>失敗</l>", "版面設定 : 儲存失敗 失敗"},
            {"", "版面設定 : 儲存失敗 "},
            // Holding "成" is not enough when the reply reports a failure.
            {"<l>儲存成功? 失敗</l>", "版面設定 : 儲存失敗 儲存成功? 失敗"},
            {"完成 exception", "版面設定 : 儲存失敗 完成 exception"},
    };
    PanelManager pm;
    // The layout needs some page text, because an empty one is not sent and the save would end
    // before the reply is looked at.
    pm.import_Panels("[]\r\n1234<,x\r\nC\r\n[]\r\n");
    for (const Case& c : cases) {
        peer->set_page("POST", apptest::kUserPropertyPath, reply(c.reply));
        EXPECT_EQ(pm.save_Panels(false), c.status) << c.reply;
    }
}

TEST_F(LayoutStore, NothingToSaveSendsNothingUnlessForced) {
    PanelManager pm;
    // 0000 is a default layout even when it is the current one, so nothing is left to send.
    pm.import_Panels("[]\r\n0000<,default\r\nC\r\n[]\r\n");
    EXPECT_EQ(pm.save_Panels(false), "版面設定 : 儲存失敗, 未設定任何版面 !");
    EXPECT_TRUE(peer->requests().empty());
    EXPECT_EQ(pm.save_Panels(true), "版面設定 : 儲存成功 !");
    auto reqs = peer->requests();
    ASSERT_EQ(reqs.size(), 1u);
    // A forced save with no layouts sends a single blank rather than an empty field.
    EXPECT_EQ(field(reqs[0], "form_id"), " ");
}

TEST_F(LayoutStore, WrongRequestCodeIsRefusedByThePeer) {
    // Changes the ticket that goes into the request code, so it no longer agrees with the peer's.
    // The refusal reaches the user as the text after the status.
    MyGVar::instance()->set("Ticket", "OTHER");
    PanelManager pm;
    pm.import_Panels("[]\r\n1234<,x\r\nC\r\n[]\r\n");
    EXPECT_EQ(pm.save_Panels(false), "版面設定 : 儲存失敗 驗證失敗");
}

// Needs no broker: the pages live in a local pager, and the text is built from them without being
// saved.
TEST(LayoutText, OpenPagesWriteTheirPageStrings) {
    TAdvOfficePager pager(nullptr);
    PanelManager pm;
    pm.set_PageControl(&pager, nullptr);
    // The page opened as 104 is written back as 4, while its title, already in Base64, comes out
    // the same.
    ASSERT_NE(pm.add_Panel("104#,,,,#0:-1:-1:-1:-1:-1:-1:::/#" + WINURL::encode64("技術") + "#"), nullptr);
    // This title is given plain and is still read; writing the page turns it into Base64, so the
    // text out differs from the text in.
    ASSERT_NE(pm.add_Panel("2#,,,,#0:-1:-1:-1:-1:-1:-1:::/#MACD#"), nullptr);
    EXPECT_EQ(pm.get_Panels_String(), "#PANEL\r\n4#,,,,#0:-1:-1:-1:-1:-1:-1:::/#" + WINURL::encode64("技術") +
                                              "#\r\n#PANEL\r\n2#,,,,#0:-1:-1:-1:-1:-1:-1:::/#" +
                                              WINURL::encode64("MACD") + "#\r\n");
    pm.delete_all_Panel(false);
    EXPECT_EQ(pm.get_Panels_String(), "");
}
