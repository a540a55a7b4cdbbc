#include <gtest/gtest.h>

#include <filesystem>

#include "core/Helpers.h"
#include "core/IniKeys.h"
#include "support/test_home.h"

namespace {

std::string common_ini() { return testsupport::test_home() + "/common.ini"; }

}  // namespace

TEST(UpdateIniKeys, TwoWritersKeepEachOthersKeysAndForeignLines) {
    write_file_text(common_ini(),
                    "; kept as written\r\n"
                    "TRADE_SOUND=Y\r\n"
                    "\r\n"
                    "HAPPY_STOCK=N\r\n"
                    "SOMEONE_ELSES=a=b\r\n",
                    0);
    // The menu flips its sound key; the order box its own two.
    core::update_ini_keys(common_ini(), {{"TRADE_SOUND", "N"}});
    core::update_ini_keys(common_ini(), {{"HAPPY_STOCK", "Y"}, {"ASK_INNOVATION_STOCK", "N"}});
    core::update_ini_keys(common_ini(), {{"TRADE_SOUND", "Y"}});
    EXPECT_EQ(read_file_text(common_ini()),
              "; kept as written\r\n"
              "TRADE_SOUND=Y\r\n"
              "\r\n"
              "HAPPY_STOCK=Y\r\n"
              "SOMEONE_ELSES=a=b\r\n"
              "ASK_INNOVATION_STOCK=N\r\n");
}

TEST(UpdateIniKeys, KeysMatchExactlyAndRepeatedLinesAllChange) {
    write_file_text(common_ini(), "KEY=1\r\nkey=lower\r\nKEY_2=2\r\nKEY=old again\r\n", 0);
    core::update_ini_keys(common_ini(), {{"KEY", "x"}, {"KEY", "y"}});
    // A file read later takes the last line of a key: every line of it says the new value.
    EXPECT_EQ(read_file_text(common_ini()), "KEY=y\r\nkey=lower\r\nKEY_2=2\r\nKEY=y\r\n");
}

TEST(UpdateIniKeys, MissingFileIsCreatedAndEmptyKeysIgnored) {
    // The tests before this one in the process wrote the file.
    std::filesystem::remove(common_ini());
    ASSERT_FALSE(std::filesystem::exists(common_ini()));
    core::update_ini_keys(common_ini(), {{"", "lost"}, {"A", "1"}, {"B", ""}, {"A", "2"}});
    EXPECT_EQ(read_file_text(common_ini()), "A=2\r\nB=\r\n");
}
