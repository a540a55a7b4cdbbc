// The hidden main dialog of fix: its posted OK does the work once and ends
// the event loop with 1; Cancel ends it, with 2, only after the close command.
#include "fix/CMainDlg.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QPointer>

namespace {

TEST(FixDialog, PostedOkStartsTheArchiverOnceUnseenAndEndsWithOne) {
    int started = 0;
    bool anything_visible = true;
    QPointer<fix::CMainDlg> dialog;
    dialog = new fix::CMainDlg([&] {
        ++started;
        anything_visible = false;
        for (QWidget* w : QApplication::topLevelWidgets()) anything_visible = anything_visible || w->isVisible();
        // Cancel (Escape) without the close command changes nothing.
        dialog->reject();
    });
    EXPECT_EQ(started, 0) << "OK is posted, not run while the dialog is made";
    EXPECT_EQ(QApplication::exec(), fix::IDOK);
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(anything_visible);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull()) << "OK destroys the dialog";
}

TEST(FixDialog, TheCloseCommandEndsWithTwo) {
    QPointer<fix::CMainDlg> dialog;
    dialog = new fix::CMainDlg([&] {
        // Sent from inside the event loop, where an ending takes effect.
        QCloseEvent close;
        QCoreApplication::sendEvent(dialog.data(), &close);
    });
    EXPECT_EQ(QApplication::exec(), fix::IDCANCEL);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
}

}  // namespace
