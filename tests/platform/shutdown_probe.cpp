// A program as the terminal's main is written (Initialize, CreateForm, Run,
// return), for the shutdown tests: it prints what happens, in order.
//   shutdown_probe run         the main form closes itself from a timer
//   shutdown_probe hidden      ShowMainForm false; a timer ends the program
//   shutdown_probe terminate   Terminate in the main form's OnCreate
//   shutdown_probe early      a timer made before the application object
//                              ends the program
//   shutdown_probe second LOCK a second copy: asks the holder of LOCK to
//                              come forward and says whether it did
#include <QApplication>
#include <cstdio>
#include <cstring>
#include <string>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Instance.h"

namespace {
std::string g_mode;

void say(const std::string& s) {
    std::printf("%s\n", s.c_str());
    std::fflush(stdout);
}

// Something the main form owns, to see it go after the form's OnDestroy.
class TReactorProbe : public TComponent {
    VCL_CLASS(TReactorProbe, TComponent)
public:
    using TComponent::TComponent;
    ~TReactorProbe() override { say("main form's component destroyed"); }
};

class TfrmMain : public TForm {
    VCL_CLASS(TfrmMain, TForm)
public:
    explicit TfrmMain(TComponent* owner) : TForm(owner) {
        new TReactorProbe(this);
        timer_ = new TTimer(this);
        timer_->setInterval(20);
        // In "early" mode only the early timer ends the program, so its line
        // never loses a race with this one on a busy machine.
        if (g_mode == "early") timer_->setEnabled(false);
        timer_->OnTimer = [this](TObject*) {
            timer_->setEnabled(false);
            say(std::string("main form visible: ") + (Visible() ? "yes" : "no"));
            if (g_mode == "hidden")
                Application->Terminate();
            else
                Close();
        };
        OnCreate = [](TObject*) {
            if (g_mode == "terminate") Application->Terminate();
        };
        OnShow = [](TObject*) { say("main form shown"); };
        OnDestroy = [this](TObject*) { say("main form destroyed, state " + state_); };
    }
    ~TfrmMain() override { state_ = "gone"; }

private:
    TTimer* timer_;
    std::string state_ = "whole";
};

class TfrmOther : public TForm {
    VCL_CLASS(TfrmOther, TForm)
public:
    explicit TfrmOther(TComponent* owner) : TForm(owner) {
        OnDestroy = [](TObject*) { say("other form destroyed"); };
    }
};
}  // namespace

int main(int argc, char** argv) {
    g_mode = argc > 1 ? argv[1] : "run";
    TTimer early(nullptr);  // before the application object
    early.setInterval(10);
    early.OnTimer = [&](TObject*) {
        early.setEnabled(false);
        say("early timer fired");
        Application->Terminate();
    };
    if (g_mode != "early") early.setEnabled(false);
    Application->Initialize();
    if (g_mode == "second" && argc > 2) {
        platform::SingleInstance instance(argv[2]);
        if (instance.acquire()) {
            say("first copy");
            return 1;
        }
        say(instance.ask_running_copy_forward() ? "came forward" : "no answer");
        return 0;
    }
    QObject::connect(qApp, &QObject::destroyed, [] { say("qt application destroyed"); });
    TfrmMain* main_form = nullptr;
    TfrmOther* other = nullptr;
    Application->CreateForm(main_form);
    Application->CreateForm(other);
    if (g_mode == "hidden") Application->setShowMainForm(false);
    Application->Run();
    say("main returns");
    return 0;
}
