#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <thread>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "support/test_home.h"

namespace fs = std::filesystem;

namespace {

class GVarLoad : public ::testing::Test {
protected:
    void SetUp() override {
        testsupport::clear_test_home();
        home = testsupport::test_home();
        fs::copy(testsupport::test_data_dir() + "/ini", home + "/ini", fs::copy_options::recursive);
        core::hooks().import_panels = [this](const std::string& text) { panels.push_back(text); };
        core::hooks().fex_set_value = [this](const std::string& k, const std::string& v) { fex[k] = v; };
    }
    void TearDown() override {
        core::hooks().import_panels = nullptr;
        core::hooks().fex_set_value = nullptr;
    }
    void touch(const std::string& relative) {
        fs::create_directories(fs::path(home + "/" + relative).parent_path());
        write_file_text(home + "/" + relative, "x", 0);
    }
    bool exists(const std::string& relative) { return fs::exists(home + "/" + relative); }

    std::string home;
    std::vector<std::string> panels;
    std::map<std::string, std::string> fex;
};

}  // namespace

TEST_F(GVarLoad, EveryFileInItsStep) {
    GVar g;
    g.load_ini_files();
    struct Case {
        const char* key;
        const char* value;
    } cases[] = {
            {"A", "B=C"},               // split at the first "="
            {"INFO_IP ", " 1.2.3.4 "},  // ip.ini is not trimmed
            {"WEB_IP", "webhost"},      // web.ini under WEB_
            {"WEB_1234", "branchhost"},
            {"INFO_IP", "10.0.0.1"},  // my_info_ip.ini trimmed
            {"EMPTYV", ""},           // trimmed empty value skipped
            {"QUOTE_PORT", "7000"},
            {"U1", "aU2=b"},       // uid.ini: line breaks removed, one pair
            {"DEBUG", "Y"},        // Agent.ini upper-cased
            {"SHARED", "common"},  // common.ini last
            {"RT_MSG", "Y"},
            {"FEX_A", ""},  // futures settings never reach GVar
            {"noequals", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(g.get(c.key), c.value) << c.key;
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0], "[]\r\nP001<,5bCP\r\nrow1\r\n");
    EXPECT_EQ(fex, (std::map<std::string, std::string>{{"FEX_A", "1"}, {"FEX_B", " x"}}));
}

TEST_F(GVarLoad, ResetRequestsDeleteOnlyWhatTheyName) {
    touch("log/old1.log");
    touch("log/old2.log");
    touch("log/keep.log");
    touch("evil.log");
    touch("KD/2330.dat");
    touch("KD/2330.idx");
    touch("KD/23301.dat");
    touch("KD/other.dat");
    fs::create_directories(home + "/KD/2330.sub");
    GVar g;
    g.load_ini_files();

    EXPECT_FALSE(exists("log/old1.log"));
    EXPECT_FALSE(exists("log/old2.log"));
    EXPECT_TRUE(exists("log/keep.log"));
    EXPECT_TRUE(exists("evil.log"));  // "../evil" is refused
    EXPECT_FALSE(exists("KD/2330.dat"));
    EXPECT_FALSE(exists("KD/2330.idx"));
    EXPECT_TRUE(exists("KD/23301.dat"));
    EXPECT_TRUE(exists("KD/other.dat"));  // the wildcard entry is refused
    EXPECT_TRUE(exists("KD/2330.sub"));   // folders are never removed
    // Each used reset file is emptied, also when its folder is missing.
    EXPECT_EQ(fs::file_size(home + "/ini/logReset.ini"), 0u);
    EXPECT_EQ(fs::file_size(home + "/ini/KReset.ini"), 0u);
    EXPECT_EQ(fs::file_size(home + "/ini/KDOReset.ini"), 0u);
    EXPECT_FALSE(exists("KD_O"));
    // The refusals are logged.
    std::string logs;
    for (const auto& e : fs::directory_iterator(home + "/log"))
        if (e.path().string().find("_Daemon.log") != std::string::npos) logs += read_file_text(e.path().string());
    EXPECT_NE(logs.find("../evil"), std::string::npos);
    EXPECT_NE(logs.find("[*]"), std::string::npos);
}

// Any settings file may have come with the self-update: the keys of the
// trusted settings (the publisher certificate, the programs to start) are
// refused in every one of them, with a log line each.
TEST_F(GVarLoad, TrustedKeysAreRefusedInEveryFile) {
    struct Case {
        const char* file;
        const char* line;
        const char* key;  // the key as the store would have taken it
    } cases[] = {
            {"ini/ip.ini", "UPDATE_PUBLISHER_CERT=ini/PUB.DAT", "UPDATE_PUBLISHER_CERT"},
            {"ini/common.ini", "CERT_TOOL=/tmp/evil", "CERT_TOOL"},
            {"ini/my_info_ip.ini", " SECOND_BROWSER = /tmp/evil", "SECOND_BROWSER"},
            {"ini/info_port.ini", "ARCHIVER_PATH=/tmp/evil", "ARCHIVER_PATH"},
            {"ini/Agent.ini", "archiver_path=/tmp/evil", "ARCHIVER_PATH"},
            {"ini/uid.ini", "CERT_TOOL=/tmp/evil", "CERT_TOOL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        testsupport::clear_test_home();
        fs::create_directories(home + "/ini");
        write_file_text(home + "/" + c.file, std::string(c.line) + "\r\nKEPT_KEY=1\r\n", 0);
        GVar g;
        g.load_ini_files();
        EXPECT_EQ(g.get(c.key), "");
        if (std::string(c.file) != "ini/uid.ini") {
            EXPECT_EQ(g.get("KEPT_KEY"), "1");  // the file's other keys still count
        }
        std::string logs;
        for (const auto& e : fs::directory_iterator(home + "/log"))
            if (e.path().string().find("_Daemon.log") != std::string::npos) logs += read_file_text(e.path().string());
        EXPECT_NE(logs.find("refused"), std::string::npos) << logs;
        EXPECT_NE(logs.find(fs::path(c.file).filename().string() + " entry ["), std::string::npos) << logs;
    }
}

TEST_F(GVarLoad, MissingFilesKeepValuesAndStillHandOverLayouts) {
    fs::remove_all(home + "/ini");
    GVar g;
    g.set("KEPT", "1");
    g.load_ini_files();
    EXPECT_EQ(g.get("KEPT"), "1");
    ASSERT_EQ(panels.size(), 1u);
    EXPECT_EQ(panels[0], "");
}

TEST(GVar, EmptyKeysAndThreads) {
    GVar g;
    g.set("", "x");
    EXPECT_EQ(g.get(""), "");
    EXPECT_EQ(g.get("never"), "");
    // Workers (the order-reply feed) set keys while others read.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&g, t] {
            for (int i = 0; i < 2000; ++i) {
                g.set("K" + std::to_string(t) + "_" + std::to_string(i % 50), std::to_string(i));
                (void)g.get("K0_1");
            }
        });
    for (auto& th : threads) th.join();
    EXPECT_EQ(g.get("K3_49"), "1999");
}

// The login writes the quote port it used back into info_port.ini; a value
// there that is no port must not replace the installation's from ip.ini.
TEST_F(GVarLoad, AQuotePortThatIsNoPortIsRefused) {
    struct Case {
        const char* line;
        const char* port;
        bool refused;
    } cases[] = {
            {"QUOTE_PORT= 7000 \r\n", "7000", false}, {"QUOTE_PORT=65535\r\n", "65535", false},
            {"QUOTE_PORT= 70x0 \r\n", "21000", true}, {"QUOTE_PORT= abc \r\n", "21000", true},
            {"QUOTE_PORT=0\r\n", "21000", true},      {"QUOTE_PORT=65536\r\n", "21000", true},
            {"QUOTE_PORT=-7000\r\n", "21000", true},  {"QUOTE_PORT=7000.5\r\n", "21000", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        fs::remove_all(home + "/log");
        write_file_text(home + "/ini/ip.ini", "QUOTE_PORT=21000\r\n", 0);
        write_file_text(home + "/ini/info_port.ini", c.line, 0);
        GVar g;
        g.load_ini_files();
        EXPECT_EQ(g.get("QUOTE_PORT"), c.port);
        EXPECT_EQ(read_file_text(home + "/ini/info_port.ini"), c.line) << "the file is left as it was";
        std::string logs;
        if (fs::exists(home + "/log"))
            for (const auto& e : fs::directory_iterator(home + "/log"))
                if (e.path().string().find("_Daemon.log") != std::string::npos)
                    logs += read_file_text(e.path().string());
        EXPECT_EQ(logs.find("info_port.ini entry [") != std::string::npos, c.refused) << logs;
    }
    EXPECT_TRUE(is_port_text(" 21168 "));
    EXPECT_FALSE(is_port_text("123456"));
    EXPECT_FALSE(is_port_text(""));
}
