// The shell's files include the account stores, the quote dispatcher and the
// tick stores beside Qt; this file keeps that possible in any order.
#include <QWidget>

#include "account/Registrations.h"
#include "quote/RtTick.h"
#include "stores/IdMap.h"
#include "trade/RtReply.h"

#include <gtest/gtest.h>

TEST(HeadersTogether, StoresDispatcherAndQtInOneFile) {
    Reg_Base account_reg;
    quote::Reg_Base quote_reg;
    account_reg.number = 1;
    quote_reg.id = 2;
    EXPECT_NE(account_reg.number, quote_reg.id);
}
