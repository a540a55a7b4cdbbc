/*
 * Feeds layout texts to import_Panels and reads the outcome back from the StockGroup singleton,
 * where a layout's text and name lie under "PANEL-" plus its code and the accepted codes are
 * listed in "#PANEL#". That store outlives a test, so the fixture empties it before each one. The
 * last test goes through the core hook, so it asks the shared manager, not a local one, for the
 * current code.
 */
#include "app/PanelManager.h"

#include "core/DiffDT.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/WINURL.h"
#include "platform/Files.h"
#include "stores/StockGroup.h"

#include <gtest/gtest.h>

namespace {

class PanelImport : public ::testing::Test {
protected:
    void SetUp() override { MyStockGroup::instance()->clear_all(); }
    StockGroup* groups() { return MyStockGroup::instance(); }
};

}  // namespace

TEST_F(PanelImport, FilesEachLayoutAndTheCurrentOne) {
    const std::string name = WINURL::encode64("看盤一");
    // Each block is a "[]" line, a "code,name" line and the layout's own lines. The "<" in "B002<"
    // marks the current layout and is not part of the code.
    const std::string text = "[]\r\nA001," + name +
                             "\r\nP1\r\nP2\r\n"
                             "[]\r\nB002<,plain\r\nQ1\r\n"
                             "[]\r\nC03,short code\r\nX\r\n"
                             "[]\r\nD0044,too long\r\nY\r\n";
    PanelManager pm;
    pm.import_Panels(text);

    EXPECT_EQ(groups()->get_stock_data("PANEL-A001"), "P1\r\nP2\r\n");
    EXPECT_EQ(groups()->get_stock_name("PANEL-A001"), "看盤一");
    // "plain" is not Base64, so the name stays as written.
    EXPECT_EQ(groups()->get_stock_name("PANEL-B002"), "plain");
    EXPECT_EQ(groups()->get_stock_data("PANEL-C03"), "");
    // D0044 must not be cut to four characters, which would file it as D004.
    EXPECT_EQ(groups()->get_stock_data("PANEL-D004"), "");
    // A five-character code without the mark is a code of its own.
    EXPECT_EQ(groups()->get_stock_data("PANEL-D0044"), "Y\r\n");
    EXPECT_EQ(groups()->get_group_data("#PANEL#"), "A001,B002,D0044,");
    EXPECT_EQ(pm.get_cID(), "B002");
    EXPECT_EQ(pm.get_cName(), "plain");
    // Each block dropped is logged.
    const std::string log = read_file_text(
            platform::path_under_base("log/" + MyDiffDT::instance()->format_time(2) + "_panelManager.log"));
    EXPECT_NE(log.find(" import_Panels:: a block with a code of 3 characters dropped"), std::string::npos) << log;
}

TEST_F(PanelImport, ReimportKeepsOneCodeEntryAndOtherTextsChangeNothing) {
    PanelManager pm;
    pm.import_Panels("[]\r\nA001,x\r\nP\r\n");
    pm.import_Panels("[]\r\nA001,y\r\nR\r\n");
    EXPECT_EQ(groups()->get_group_data("#PANEL#"), "A001,");
    EXPECT_EQ(groups()->get_stock_data("PANEL-A001"), "R\r\n");

    // Neither text opens a block with "[]", so A001 stays the one code. No import here carried the
    // "<" mark, so the current code is empty.
    pm.import_Panels("");
    pm.import_Panels("A002,z\r\nP\r\n");
    EXPECT_EQ(groups()->get_group_data("#PANEL#"), "A001,");
    EXPECT_EQ(pm.get_cID(), "");
}

TEST_F(PanelImport, SettingsLoaderReachesThePageManagerThroughItsHook) {
    app::install_panel_hooks();
    ASSERT_TRUE(core::hooks().import_panels);
    core::hooks().import_panels("[]\r\nE005<,main\r\nZ\r\n");
    EXPECT_EQ(MyPanelManager::instance()->get_cID(), "E005");
    EXPECT_EQ(groups()->get_group_data("#PANEL#"), "E005,");
}
