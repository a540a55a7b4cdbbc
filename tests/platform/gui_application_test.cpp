// The application object: CreateForm and MainForm, Run until Terminate,
// exceptions escaping a timer. Its own program, since Terminate is for good.
#include <gtest/gtest.h>

#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "support/gui_driver.h"

namespace {
class TfrmMainProbe : public TForm {
    VCL_CLASS(TfrmMainProbe, TForm)
public:
    explicit TfrmMainProbe(TComponent* owner) : TForm(owner) {
        timer = new TTimer(this);
        timer->setInterval(30);
        timer->setEnabled(false);
        OnCreate = [this](TObject*) {
            created = true;
            timer->setEnabled(true);
        };
        OnShow = [this](TObject*) { shown = true; };
        timer->OnTimer = [this](TObject*) {
            ++ticks;
            if (ticks == 1) throw Exception("tick failed");
            if (ticks == 3) Close();  // the main form: closing ends the program
        };
    }
    TTimer* timer;
    bool created = false;
    bool shown = false;
    int ticks = 0;
};

class TfrmOther : public TForm {
    VCL_CLASS(TfrmOther, TForm)
public:
    using TForm::TForm;
};
}  // namespace

TEST(Application, CreateFormRunAndTerminate) {
    Application->Initialize();
    Application->setTitle("Vantoria");
    TfrmMainProbe* main_form = nullptr;
    TfrmOther* other = nullptr;
    Application->CreateForm(main_form);
    Application->CreateForm(other);
    EXPECT_EQ(Application->MainForm(), main_form);  // the first one
    EXPECT_TRUE(main_form->created);
    EXPECT_EQ(Application->FindComponentByClass("TfrmOther"), other);
    EXPECT_EQ(Application->ComponentCount(), 2);

    std::vector<std::string> errors;
    Application->OnException = [&](TObject* sender, const std::exception& e) {
        EXPECT_EQ(sender, main_form->timer);
        errors.push_back(e.what());
    };
    Application->Run();  // returns once the main form closes
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(main_form->shown);
    EXPECT_EQ(main_form->ticks, 3);
    EXPECT_EQ(errors, std::vector<std::string>{"tick failed"});
    Application->OnException = nullptr;
}
