// Shared main of the test programs: an offscreen QApplication (so that the
// GUI thread, Synchronize and forms work headless) and a fresh base folder.
#include "test_home.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <cstdlib>

int main(int argc, char** argv) {
    if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
    testsupport::make_test_home();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
