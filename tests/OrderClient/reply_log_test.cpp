// The reply logs' batches: what is written while a log is held reaches
// the file in one piece at the release, and nothing of it is lost when the
// log is closed or moved to a new file meanwhile.
#include "OrderClient/ReplyLog.h"
#include "platform/Files.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

using OrderClient::ReplyLog;

namespace {

std::string contents(const std::string& relative) {
    std::string text;
    platform::read_file(platform::path_under_base(relative), text);
    return text;
}

class ReplyLogBatch : public ::testing::Test {
protected:
    void SetUp() override { testsupport::clear_test_home(); }
};

}  // namespace

TEST_F(ReplyLogBatch, HeldLinesAreWrittenTogetherAtTheLastRelease) {
    ReplyLog log;
    ASSERT_TRUE(log.open_fixed("log/batch.log"));
    log.write("before\n");
    log.hold();
    log.write("one\n");
    log.hold();  // holds nest
    log.write("two\n");
    log.release();
    EXPECT_EQ(contents("log/batch.log"), "before\n");
    log.write("three\n");
    log.release();
    EXPECT_EQ(contents("log/batch.log"), "before\none\ntwo\nthree\n");
    log.write("after\n");
    EXPECT_EQ(contents("log/batch.log"), "before\none\ntwo\nthree\nafter\n");
    log.release();  // one release too many changes nothing
    log.write("last\n");
    EXPECT_EQ(contents("log/batch.log"), "before\none\ntwo\nthree\nafter\nlast\n");
}

TEST_F(ReplyLogBatch, ARotationWritesTheHeldLinesToTheFileTheyWereMeantFor) {
    ReplyLog log;
    ASSERT_TRUE(log.open_fixed("log/day1.log"));
    log.hold();
    log.write("of day one\n");
    ASSERT_TRUE(log.open_fixed("log/day2.log"));
    log.write("of day two\n");
    EXPECT_EQ(contents("log/day1.log"), "of day one\n");
    EXPECT_EQ(contents("log/day2.log"), "");
    log.release();
    EXPECT_EQ(contents("log/day1.log"), "of day one\n");
    EXPECT_EQ(contents("log/day2.log"), "of day two\n");
}

TEST_F(ReplyLogBatch, ClosingOrDestroyingAHeldLogLosesNoLine) {
    {
        ReplyLog log;
        ASSERT_TRUE(log.open_fixed("log/closed.log"));
        log.hold();
        log.write("held at close\n");
        log.close();
        EXPECT_EQ(contents("log/closed.log"), "held at close\n");
        log.write("after close\n");  // a closed log takes nothing
        log.release();
    }
    EXPECT_EQ(contents("log/closed.log"), "held at close\n");
    {
        ReplyLog log;
        ASSERT_TRUE(log.open_fixed("log/exit.log"));
        log.hold();
        log.write("held at exit\n");
    }
    EXPECT_EQ(contents("log/exit.log"), "held at exit\n");
}
