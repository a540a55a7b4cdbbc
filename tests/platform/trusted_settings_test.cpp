// The trusted settings beside the program: which keys they hold, how a value
// is read, and which paths lie in their folder.
#include "platform/TrustedSettings.h"

#include "platform/Files.h"
#include "support/test_home.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// Keys match after blanks are trimmed and letter case is ignored. The near miss CERT_TOOLS shows
// that the whole name must match, not just its beginning.
TEST(TrustedSettings, TheKeysInAnyLetterCase) {
    struct Case {
        const char* key;
        bool trusted;
    } cases[] = {
            {"UPDATE_PUBLISHER_CERT", true}, {"update_publisher_cert", true},
            {" CERT_TOOL ", true},           {"Second_Browser", true},
            {"ARCHIVER_PATH", true},         {"WEB_IP", false},
            {"CERT_TOOLS", false},           {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::is_trusted_key(c.key), c.trusted) << c.key;
}

TEST(TrustedSettings, ValuesFromTheTrustedFile) {
    // The first two entries become the same key once trimmed and folded to one case, so the second
    // must replace the first, and its value must lose its blanks too.
    const std::string folder = testsupport::set_trusted_settings({{"update_publisher_cert", "first.pem"},
                                                                  {" UPDATE_PUBLISHER_CERT ", " publisher.pem "},
                                                                  {"CERT_TOOL", "/opt/ca/tool"},
                                                                  {"SECOND_BROWSER", "firefox"},
                                                                  {"ARCHIVER_PATH", ""}});
    EXPECT_EQ(platform::trusted_folder(), folder);
    // A relative certificate lies in the trusted folder; the last line wins.
    EXPECT_EQ(platform::trusted_setting("UPDATE_PUBLISHER_CERT"), folder + "/publisher.pem");
    // An absolute path comes back as written. The plain name firefox below is not joined to the
    // folder either, unlike the relative certificate above.
    EXPECT_EQ(platform::trusted_setting("cert_tool"), "/opt/ca/tool");
    EXPECT_EQ(platform::trusted_setting("SECOND_BROWSER"), "firefox");
    EXPECT_EQ(platform::trusted_setting("ARCHIVER_PATH"), "");
    EXPECT_EQ(platform::trusted_setting("WEB_IP"), "");

    EXPECT_TRUE(platform::is_in_trusted_folder(folder));
    EXPECT_TRUE(platform::is_in_trusted_folder(folder + "/trust.ini"));
    // This sibling's path begins with the folder's own path, so a plain prefix comparison would
    // wrongly accept it.
    EXPECT_FALSE(platform::is_in_trusted_folder(folder + "-other/trust.ini"));
    EXPECT_FALSE(platform::is_in_trusted_folder(testsupport::test_home() + "/ini/trust.ini"));

    // An empty set must replace the earlier one, so no value read before may linger.
    testsupport::set_trusted_settings({});
    EXPECT_EQ(platform::trusted_setting("UPDATE_PUBLISHER_CERT"), "");
}

TEST(TrustedSettings, BesideTheExecutableByDefault) {
    const char* chosen = std::getenv("VANTORIA_TRUST_DIR");
    // The text is copied before unsetenv, after which the pointer from getenv may no longer be
    // valid.
    const std::string kept = chosen ? chosen : "";
    unsetenv("VANTORIA_TRUST_DIR");
    EXPECT_EQ(platform::trusted_folder(), platform::executable_folder() + "/trust");
    if (!kept.empty()) setenv("VANTORIA_TRUST_DIR", kept.c_str(), 1);
}

}  // namespace
