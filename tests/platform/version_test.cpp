#include "platform/version.h"

#include <gtest/gtest.h>
#include <algorithm>
#include <string>

TEST(Version, IsDottedTriple) {
    std::string v = platform::program_version();
    EXPECT_EQ(std::count(v.begin(), v.end(), '.'), 2);
}
