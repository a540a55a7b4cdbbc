#pragma once
// The dialogs of fix. The main dialog is created hidden and never shown: it
// posts itself the OK command, whose handler does the work and ends the
// program. It stays a dialog so that the program keeps the shape the terminal
// starts (a window-system program that ends through its dialog's command).
#include <QDialog>
#include <functional>

namespace fix {

// Command ids, also the program's exit codes.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int ID_APP_ABOUT = 57664;

class CAboutDlg : public QDialog {
public:
    explicit CAboutDlg(QWidget* parent);
};

class CMainDlg : public QDialog {
public:
    // start_archiver is the OK command's work.
    explicit CMainDlg(std::function<void()> start_archiver);

    bool close_requested() const { return close_requested_; }

    void OnOK();
    void OnCancel();
    void OnAppAbout();

    void accept() override { OnOK(); }
    void reject() override { OnCancel(); }

protected:
    // The window system's close command: remembered, then handled as Cancel.
    void closeEvent(QCloseEvent* event) override;

private:
    void OnInitDialog();
    void CloseDialog(int command);

    std::function<void()> start_archiver_;
    bool close_requested_ = false;
    bool closed_ = false;
};

}  // namespace fix
