/*
 * Checks the form of the two version strings, not fixed numbers, so a new release needs no change
 * here: 1.2.3 pairs with 1.2.3.4.
 */
#include "platform/version.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>

TEST(Version, ProgramVersionIsDottedTripleAndFileVersionAddsTheBuild) {
    const std::string v = platform::program_version();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2);
    const std::string f = platform::file_version();
    EXPECT_EQ(std::count(f.begin(), f.end(), '.'), 3);
    EXPECT_EQ(f.rfind(v + ".", 0), 0u) << f;
    EXPECT_EQ(f.find_first_not_of("0123456789."), std::string::npos) << f;
}
