/*
 * Logs one line from the main thread and one from a second thread, then checks that both reached
 * the day's file under the test home and that stderr stayed empty.
 */
#include <gtest/gtest.h>

#include <ace/Log_Msg.h>

#include <thread>

#include "app/NetworkLog.h"
#include "core/Helpers.h"
#include "platform/SysUtils.h"
#include "support/test_home.h"

TEST(NetworkLog, EveryThreadWritesToTheDayFileAndNothingToTheTerminal) {
    app::log_network_to_file();
    testing::internal::CaptureStderr();
    ACE_DEBUG((LM_DEBUG, ACE_TEXT(" -- %t -- from the main thread.\n")));
    std::thread worker([] { ACE_DEBUG((LM_INFO, ACE_TEXT(" -- %t -- from a worker: %d\n"), 42)); });
    // Joining first means the worker's line is issued before stderr and the file are read.
    worker.join();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

    std::string text =
            read_file_text(testsupport::test_home() + "/log/" + FormatDateTime("yyyymmdd", Now()) + "_ACE.log");
    EXPECT_NE(text.find("from the main thread."), std::string::npos) << text;
    EXPECT_NE(text.find("from a worker: 42"), std::string::npos) << text;
}
