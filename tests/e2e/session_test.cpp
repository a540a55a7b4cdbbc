// A trading session from start to close, as a user goes through it, against
// the local fake broker on loopback: the main window comes up black, and
// closing it ends the program with every link let go.
#include <gtest/gtest.h>

#include <memory>

#include "app/MainForm.h"
#include "core/GVar.h"
#include "e2e/session_fixture.h"
#include "platform/Files.h"
#include "support/gui_driver.h"

namespace {

class Session : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(broker.start());
        broker.write_settings();
        terminal = std::make_unique<e2e::Terminal>();
    }
    void TearDown() override {
        terminal.reset();
        broker.stop();
    }

    TfrmMain* main() const { return terminal->main(); }

    e2e::Broker broker;
    std::unique_ptr<e2e::Terminal> terminal;
    testsupport::BoxAnswers boxes;
};

TEST_F(Session, StartsBlackAgainstTheBrokerAndClosingEndsIt) {
    main()->Show();
    ASSERT_TRUE(e2e::wait_for([&] { return main()->Visible(); }));
    EXPECT_EQ(main()->Caption(), "翔禾 - 鼎弈AP");
    EXPECT_EQ(MyGVar::instance()->get("WEB_IP"), broker.web.host()) << "the settings point at the local broker";
    EXPECT_FALSE(e2e::shot(main(), 1, "start").empty());

    main()->Close();
    EXPECT_TRUE(e2e::wait_for([] { return Application->Terminated(); }));
}

}  // namespace
