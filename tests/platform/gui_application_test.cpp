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
    struct Seen {
        bool created = false;
        bool shown = false;
        int ticks = 0;
    };
    TfrmMainProbe(TComponent* owner, Seen* seen) : TForm(owner), seen_(seen) {
        timer = new TTimer(this);
        timer->setInterval(30);
        timer->setEnabled(false);
        OnCreate = [this](TObject*) {
            seen_->created = true;
            timer->setEnabled(true);
        };
        OnShow = [this](TObject*) { seen_->shown = true; };
        timer->OnTimer = [this](TObject*) {
            ++seen_->ticks;
            if (seen_->ticks == 1) throw Exception("tick failed");
            if (seen_->ticks == 3) Close();  // the main form: closing ends the program
        };
    }
    TTimer* timer;

private:
    Seen* seen_;
};

class TfrmOther : public TForm {
    VCL_CLASS(TfrmOther, TForm)
public:
    using TForm::TForm;
};
}  // namespace

// CreateForm for forms whose constructor takes more than the owner.
template <class T, class... Args>
void create_form(T*& reference, Args... args) {
    reference = new T(Application, args...);
    if (!Application->MainForm()) Application->setMainForm(reference);
    reference->AfterConstruction();
}

TEST(Application, CreateFormRunAndTerminate) {
    Application->Initialize();
    Application->setTitle("Vantoria");
    TfrmMainProbe::Seen seen;
    TfrmMainProbe* main_form = nullptr;
    TfrmOther* other = nullptr;
    create_form(main_form, &seen);
    Application->CreateForm(other);
    EXPECT_EQ(Application->MainForm(), main_form);  // the first one
    EXPECT_TRUE(seen.created);
    EXPECT_EQ(Application->FindComponentByClass("TfrmOther"), other);
    EXPECT_EQ(Application->ComponentCount(), 2);

    std::vector<std::string> errors;
    Application->OnException = [&](TObject* sender, const std::exception& e) {
        EXPECT_EQ(sender, main_form->timer);
        errors.push_back(e.what());
    };
    Application->Run();  // returns once the main form closes, the forms gone
    EXPECT_TRUE(Application->Terminated());
    EXPECT_TRUE(seen.shown);
    EXPECT_EQ(seen.ticks, 3);
    EXPECT_EQ(Application->ComponentCount(), 0);
    EXPECT_EQ(Application->MainForm(), nullptr);
    EXPECT_EQ(errors, std::vector<std::string>{"tick failed"});
    Application->OnException = nullptr;
}
