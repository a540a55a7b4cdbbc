/*
 * Runs the repair work once from a dialog and turns the way it ends into the program's exit code.
 * Construction queues OnOK, which runs the callback and then closes; a window close goes through
 * closeEvent to OnCancel instead. Both paths meet in CloseDialog, and closed_ makes the first one
 * final.
 */
#include "fix/CMainDlg.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace fix {

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("About fix"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("fix: the update repair tool of Vantoria"), this));
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    layout->addWidget(buttons);
}

CMainDlg::CMainDlg(std::function<void()> start_archiver) : start_archiver_(std::move(start_archiver)) {
    setWindowTitle(QStringLiteral("fix"));
    auto* layout = new QVBoxLayout(this);
    auto* ok = new QPushButton(QStringLiteral("OK"), this);
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    auto* about = new QPushButton(QStringLiteral("About"), this);
    ok->setDefault(true);
    layout->addWidget(ok);
    layout->addWidget(cancel);
    layout->addWidget(about);
    connect(ok, &QPushButton::clicked, this, [this] { OnOK(); });
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(about, &QPushButton::clicked, this, [this] { OnAppAbout(); });
    OnInitDialog();
}

void CMainDlg::OnInitDialog() {
    close_requested_ = false;
    // Posted, not called: the OK command arrives as the first event of the
    // program's event loop, once the dialog exists.
    QMetaObject::invokeMethod(
            this, [this] { OnOK(); }, Qt::QueuedConnection);
}

// A later OK, queued or clicked, finds closed_ set and does not start the work twice. A normal run
// exits with IDOK, which is 1, not 0.
void CMainDlg::OnOK() {
    if (closed_) return;
    if (start_archiver_) start_archiver_();
    if (!closed_) CloseDialog(IDOK);
}

// Without a prior closeEvent this does nothing, so the Cancel button or Escape (through reject)
// cannot end the program before the work has run.
void CMainDlg::OnCancel() {
    if (closed_ || !close_requested_) return;
    CloseDialog(IDCANCEL);
}

void CMainDlg::OnAppAbout() {
    CAboutDlg about(this);
    about.exec();
}

void CMainDlg::closeEvent(QCloseEvent* event) {
    close_requested_ = true;
    // Ignored so that Qt does not close the dialog itself; CloseDialog ends it.
    event->ignore();
    OnCancel();
}

// Needs a running event loop, since exit() has no effect before exec(). Deletion is deferred
// because a member function of this dialog is still on the stack.
void CMainDlg::CloseDialog(int command) {
    closed_ = true;
    QCoreApplication::exit(command);
    deleteLater();
}

}  // namespace fix
