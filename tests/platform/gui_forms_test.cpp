// Forms: life-cycle event order, close actions, class names, ownership,
// docking, modal forms and boxes through the hook.
#include <gtest/gtest.h>
#include <QGuiApplication>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QMessageBox>
#include <QPixmap>
#include <QScreen>
#include <QTimer>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>
#include <thread>

#include "platform/Dialogs.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Popups.h"
#include "platform/StdCtrls.h"
#include "support/gui_driver.h"
#include "support/reply_peer.h"
#include "support/x11_keys.h"

using testsupport::BoxAnswers;

namespace {

// A derived form as the program writes them: its controls built in the
// constructor, its handlers bound there too.
class TfrmProbe : public TForm {
    VCL_CLASS(TfrmProbe, TForm)
public:
    explicit TfrmProbe(TComponent* owner, std::vector<std::string>* log) : TForm(owner), log_(log) {
        edit = new TEdit(this);
        edit->setParent(this);
        edit->setName("edtCode");
        OnCreate = [this](TObject*) { log_->push_back("create:" + edit->Name()); };
        OnShow = [this](TObject*) { log_->push_back("show"); };
        OnHide = [this](TObject*) { log_->push_back("hide"); };
        OnCloseQuery = [this](TObject*, bool& can) {
            log_->push_back("closequery");
            can = allow_close;
        };
        OnClose = [this](TObject*, TCloseAction& a) {
            log_->push_back("close");
            a = action;
        };
        // OnDestroy still sees the derived form whole: its edit is there.
        OnDestroy = [this](TObject*) { log_->push_back("destroy:" + edit->Name()); };
    }
    TEdit* edit;
    bool allow_close = true;
    TCloseAction action = caHide;

private:
    std::vector<std::string>* log_;
};

class TfrmProbeChild : public TfrmProbe {
    VCL_CLASS(TfrmProbeChild, TfrmProbe)
public:
    using TfrmProbe::TfrmProbe;
};

}  // namespace

TEST(FormLifeCycle, EventsFireInTheVclOrder) {
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(Application, &log);
    f->Show();
    f->Close();
    f->Free();
    EXPECT_EQ(log,
              (std::vector<std::string>{"create:edtCode", "show", "closequery", "close", "hide", "destroy:edtCode"}));
}

TEST(FormLifeCycle, OnCreateComesOnFirstShowForAPlainNew) {
    std::vector<std::string> log;
    auto* f = new TfrmProbe(nullptr, &log);
    EXPECT_TRUE(log.empty());
    f->Show();
    EXPECT_EQ(log, (std::vector<std::string>{"create:edtCode", "show"}));
    f->Show();  // already shown: nothing again
    EXPECT_EQ(log.size(), 2u);
    f->Free();
}

// A form whose own part dies in its destructor: OnDestroy must still see it.
class TfrmWithState : public TForm {
    VCL_CLASS(TfrmWithState, TForm)
public:
    TfrmWithState(TComponent* owner, std::vector<std::string>* log) : TForm(owner), log_(log) {
        codes = {"2330", "2317"};
        OnDestroy = [this](TObject*) { log_->push_back("destroy:" + std::to_string(codes.size()) + ":" + state); };
    }
    ~TfrmWithState() override {
        state = "gone";
        codes.clear();
    }
    std::vector<std::string> codes;
    std::string state = "whole";

private:
    std::vector<std::string>* log_;
};

TEST(FormLifeCycle, EveryWayOfDeletingAFormFiresOnDestroyWhileItIsWhole) {
    const std::vector<std::pair<std::string, std::function<void(TfrmWithState*)>>> ways = {
            {"Free", [](TfrmWithState* f) { f->Free(); }},
            {"delete", [](TfrmWithState* f) { delete f; }},
            {"delete through a base", [](TfrmWithState* f) { delete static_cast<TComponent*>(f); }},
            {"unique_ptr", [](TfrmWithState* f) { std::unique_ptr<TfrmWithState> owned(f); }},
            {"owner", [](TfrmWithState* f) { delete f->Owner(); }},
    };
    for (const auto& [name, destroy] : ways) {
        std::vector<std::string> log;
        auto* owner = new TComponent(nullptr);
        auto* f = NewForm<TfrmWithState>(owner, &log);
        destroy(f);
        EXPECT_EQ(log, std::vector<std::string>{"destroy:2:whole"}) << name;
        if (name != "owner") delete owner;
    }
}

TEST(FormLifeCycle, CloseActions) {
    struct Case {
        TCloseAction action;
        bool allow;
        bool visible_after;
        bool freed;
    };
    const Case cases[] = {
            {caHide, true, false, false},
            {caNone, true, true, false},
            {caFree, true, false, true},
            {caHide, false, true, false},  // OnCloseQuery refuses
    };
    for (const Case& c : cases) {
        std::vector<std::string> log;
        auto* f = NewForm<TfrmProbe>(Application, &log);
        f->action = c.action;
        f->allow_close = c.allow;
        f->Show();
        QPointer<QWidget> w = f->widget();
        f->Close();
        testsupport::process_events();  // Release frees on the next pass
        EXPECT_EQ(w.isNull(), c.freed) << c.action;
        if (!c.freed) {
            EXPECT_EQ(f->Visible(), c.visible_after) << c.action;
            f->Free();
        } else {
            EXPECT_EQ(log.back(), "destroy:edtCode");
        }
    }
}

TEST(FormLifeCycle, ClosingTheMainFormTerminates) {
    std::vector<std::string> log;
    TfrmProbe* f = nullptr;
    auto* saved = Application->MainForm();
    Application->setMainForm(nullptr);
    f = new TfrmProbe(Application, &log);
    Application->setMainForm(f);
    f->Show();
    f->Close();
    EXPECT_TRUE(Application->Terminated());
    f->Free();
    EXPECT_EQ(Application->MainForm(), nullptr);
    Application->setMainForm(saved);
}

TEST(MainMenus, ABlackFormStillShowsItsMenuBarInTheSystemColours) {
    auto form = std::make_unique<TForm>(nullptr);
    form->SetBounds(0, 0, 400, 200);
    form->setColor(clBlack);
    auto* menu = new TMainMenu(form.get());
    auto* item = new TMenuItem(form.get());
    item->setCaption("系統");
    menu->Items()->Add(item);
    form->setMenu(menu);
    form->Show();
    testsupport::process_events();
    const QImage shot = form->widget()->grab().toImage();
    // The bar's background, right of its one item, and the client area below.
    EXPECT_NE(shot.pixelColor(390, 5), QColor(Qt::black)) << "the menu bar took the form's colour";
    EXPECT_EQ(shot.pixelColor(200, 150), QColor(Qt::black));
}

TEST(ClassNames, NameAndBaseNameOfEachLevel) {
    std::vector<std::string> log;
    auto* f = new TfrmProbeChild(Application, &log);
    EXPECT_EQ(f->ClassName(), "TfrmProbeChild");
    EXPECT_EQ(f->ClassParent()->ClassName(), "TfrmProbe");
    EXPECT_EQ(f->ClassParent()->ClassParent()->ClassName(), "TForm");
    EXPECT_TRUE(f->InheritsFrom(TCustomForm::StaticClass()));
    EXPECT_EQ(f->edit->ClassName(), "TEdit");
    EXPECT_EQ(f->edit->ClassParent()->ClassName(), "TCustomEdit");
    // Application's search by class name finds derived classes too.
    auto found = Application->FindComponentsByClass("TfrmProbe");
    EXPECT_NE(std::find(found.begin(), found.end(), f), found.end());
    EXPECT_EQ(Application->FindComponentByClass("TfrmNoSuchForm"), nullptr);
    f->Free();
    found = Application->FindComponentsByClass("TfrmProbe");
    EXPECT_EQ(std::find(found.begin(), found.end(), f), found.end());
}

TEST(Ownership, OwnerFreesComponentsAndDeletedOnesLeaveTheirLists) {
    auto* form = new TForm(nullptr);
    auto* panel = new TWinControl(form);
    panel->setParent(form);
    auto* inner = new TEdit(form);  // owned by the form, parented by the panel
    inner->setParent(panel);
    auto* stray = new TEdit(form);
    stray->setName("Stray");
    EXPECT_EQ(form->ComponentCount(), 3);
    EXPECT_EQ(form->FindComponent("stray"), stray);  // case-insensitive

    delete stray;
    EXPECT_EQ(form->ComponentCount(), 2);
    EXPECT_EQ(form->FindComponent("Stray"), nullptr);

    QPointer<QWidget> inner_widget = inner->widget();
    delete panel;  // takes its child controls with it
    EXPECT_TRUE(inner_widget.isNull());
    EXPECT_EQ(form->ComponentCount(), 0);
    EXPECT_EQ(form->ControlCount(), 0);
    delete form;
}

TEST(Ownership, AWidgetDeletedByQtIsNotDeletedAgain) {
    auto* form = new TForm(nullptr);
    auto* edit = new TEdit(nullptr);  // no owner: only the Qt chain would free it
    edit->setParent(form);
    QWidget* w = edit->widget();
    delete w;  // Qt's side goes first
    EXPECT_EQ(edit->widget(), nullptr);
    edit->setText("x");  // harmless without a widget
    delete edit;
    delete form;
}

TEST(Docking, AFormDocksIntoAPanelAndUndocks) {
    auto* host_form = new TForm(nullptr);
    host_form->SetBounds(0, 0, 400, 300);
    auto* host = new TWinControl(host_form);
    host->setParent(host_form);
    host->setAlign(alClient);
    testsupport::show_and_activate(host_form);

    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(Application, &log);
    f->setBorderStyle(bsNone);
    f->setParent(host);
    f->setAlign(alClient);
    f->Show();
    EXPECT_EQ(f->Parent(), host);
    EXPECT_FALSE(f->widget()->isWindow());
    EXPECT_EQ(f->BoundsRect(), Rect(0, 0, 400, 300));
    EXPECT_EQ(f->Parent()->ClassName(), "TWinControl");

    host_form->SetBounds(0, 0, 500, 200);
    EXPECT_EQ(f->BoundsRect(), Rect(0, 0, 500, 200));

    f->setAlign(alNone);
    f->setParent(nullptr);
    EXPECT_TRUE(f->widget()->isWindow());
    EXPECT_TRUE(f->widget()->isVisible());
    EXPECT_EQ(host->ControlCount(), 0);
    f->Free();
    delete host_form;
}

TEST(Docking, ADockedFormGoesWithItsPanelAndSeesItselfWholeInOnDestroy) {
    auto* page = new TForm(nullptr);
    auto* host = new TWinControl(page);
    host->setParent(page);
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(Application, &log);  // owned elsewhere, docked here
    f->setParent(host);
    auto* box = new TWinControl(f);  // a control of the form's own
    box->setParent(f);
    delete host;
    EXPECT_EQ(log.back(), "destroy:edtCode");
    auto found = Application->FindComponentsByClass("TfrmProbe");
    EXPECT_EQ(std::find(found.begin(), found.end(), f), found.end());
    delete page;
}

// Without a hook a modal form runs its own event loop; each way of ending
// the form ends that loop.
TEST(ModalForms, TheRealModalLoopEndsWithTheModalResultTheHideOrTheClose) {
    platform::set_headless_for_tests(false);
    struct Case {
        const char* name;
        std::function<void(TForm*)> end;
        TModalResult expected;
    };
    const Case cases[] = {
            {"ModalResult", [](TForm* f) { f->setModalResult(mrOk); }, mrOk},
            {"Hide", [](TForm* f) { f->Hide(); }, mrCancel},
            {"Close", [](TForm* f) { f->Close(); }, mrCancel},
            {"window hidden by Qt", [](TForm* f) { f->widget()->hide(); }, mrCancel},
    };
    for (const Case& c : cases) {
        auto* f = NewForm<TForm>(nullptr);
        bool ended_inside = false;
        QTimer::singleShot(0, [&] {
            c.end(f);
            ended_inside = true;
        });
        EXPECT_EQ(f->ShowModal(), c.expected) << c.name;
        EXPECT_TRUE(ended_inside) << c.name;
        EXPECT_FALSE(f->Visible()) << c.name;
        f->Free();
    }
    platform::set_headless_for_tests(std::nullopt);
}

// A modal form opened from a key handler is mapped and focused a while after
// it is shown; the keys typed until then, which the X server has queued for
// the opener's window, reach the form's focus control in the order they
// were typed. Only a real X server shows the wait: this runs under xvfb-run
// (the test script's test of the same name); offscreen it is skipped.
TEST(ModalForms, KeysTypedBeforeTheFormHasTheFocusReachItsFocusControl) {
    if (QGuiApplication::platformName() != "xcb") GTEST_SKIP() << "needs a real X server";
    platform::set_headless_for_tests(false);
    std::unique_ptr<TForm> opener(NewForm<TForm>(nullptr));
    opener->SetBounds(40, 40, 300, 120);
    auto* board = new TEdit(opener.get());
    board->setParent(opener.get());
    board->SetBounds(10, 10, 120, 24);
    testsupport::show_and_activate(opener.get());
    ASSERT_TRUE(testsupport::pump_until([&] { return opener->widget()->isActiveWindow(); }, std::chrono::seconds(30)));

    std::unique_ptr<TForm> finder(NewForm<TForm>(nullptr));
    finder->SetBounds(80, 80, 240, 80);
    auto* box = new TEdit(finder.get());
    box->setParent(finder.get());
    box->SetBounds(10, 10, 120, 24);
    box->setText("2");
    finder->OnShow = [&](TObject*) { box->SetFocus(); };
    // The user goes on typing while the form opens.
    ASSERT_TRUE(testsupport::queue_x_keys(opener->widget(), "330"));
    QElapsedTimer waited;
    waited.start();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (box->Text().size() >= 4 || waited.elapsed() > 10000) finder->setModalResult(mrOk);
    });
    poll.start(10);
    finder->ShowModal();
    poll.stop();
    EXPECT_EQ(box->Text(), "2330");
    EXPECT_EQ(board->Text(), "") << "a key reached the window under the form";
    platform::set_headless_for_tests(std::nullopt);
}

TEST(ModalForms, AFormShownModallyTwiceAndFreedLeavesNoModalWindowBehind) {
    // Reused dialogs (the notices window, the alert settings) are shown
    // modally again and again; once freed, no later window may find them.
    auto previous = platform::set_modal_hook([](const platform::ModalRequest&) { return platform::ModalAnswer{}; });
    auto* dialog = new TForm(Application);
    dialog->ShowModal();
    dialog->ShowModal();
    EXPECT_EQ(QGuiApplication::modalWindow(), nullptr);
    delete dialog;
    TForm other(nullptr);
    other.Show();  // walked the freed window's entry before the mend
    EXPECT_TRUE(other.Visible());
    other.Hide();
    platform::set_modal_hook(previous);
}

TEST(ModalForms, ShowModalGoesThroughTheHookWithTheFormUp) {
    BoxAnswers boxes;
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(Application, &log);
    f->setCaption("登入");
    auto* ok = new TButton(f);
    ok->setParent(f);
    ok->setModalResult(mrOk);
    boxes.on_form("登入", [&](TCustomForm* form) {
        EXPECT_TRUE(form->Visible());
        EXPECT_TRUE(form->Modal());
        testsupport::type_text(f->edit, "A123");
        testsupport::click(ok);
        return 0;
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_FALSE(f->Visible());
    EXPECT_EQ(f->edit->Text(), "A123");
    EXPECT_EQ(boxes.texts(), std::vector<std::string>{"登入"});
    EXPECT_EQ(log, (std::vector<std::string>{"create:edtCode", "show", "closequery", "close", "hide"}));
    f->Free();
}

TEST(ModalForms, ABoxInsideAModalFormIsAskedNested) {
    BoxAnswers boxes;
    boxes.answer("確定要離開", IDNO);
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(Application, &log);
    f->setCaption("設定");
    int depth_seen = 0;
    int box_result = 0;
    boxes.on_form("設定", [&](TCustomForm* form) {
        box_result = MessageBox(form->Handle(), "確定要離開?", "提示", MB_YESNO | MB_ICONQUESTION);
        depth_seen = boxes.asked().back().depth;
        return mrCancel;
    });
    EXPECT_EQ(f->ShowModal(), mrCancel);
    EXPECT_EQ(box_result, IDNO);
    EXPECT_EQ(depth_seen, 2);
    EXPECT_EQ(boxes.texts(), (std::vector<std::string>{"設定", "確定要離開?"}));
    EXPECT_EQ(platform::modal_depth(), 0);
    f->Free();
}

TEST(ModalForms, CloseRefusedSendsTheFormBackForAnotherAnswer) {
    BoxAnswers boxes;
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(Application, &log);
    f->setCaption("下單");
    int passes = 0;
    boxes.on_form("下單", [&](TCustomForm*) {
        // First answer refused by OnCloseQuery, second one accepted.
        f->allow_close = ++passes > 1;
        return mrOk;
    });
    EXPECT_EQ(f->ShowModal(), mrOk);
    EXPECT_EQ(passes, 2);
    f->Free();
}

// An input box asked from a stay-on-top modal form is that form's own
// window, so the window manager keeps it above the form that asks.
TEST(ModalForms, AnInputBoxAskedFromAStayOnTopFormIsOwnedByIt) {
    platform::set_headless_for_tests(false);
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(nullptr, &log);
    f->setFormStyle(fsStayOnTop);
    QWidget* owner_of_box = nullptr;
    bool asked = false;
    std::string answer;
    QTimer::singleShot(0, [&] {
        QTimer::singleShot(0, [&] {
            if (auto* box = QApplication::activeModalWidget()) {
                owner_of_box = box->parentWidget() ? box->parentWidget()->window() : nullptr;
                box->close();
            }
        });
        answer = InputBox("新增群組名稱", "新名稱", "新增");
        asked = true;
        f->setModalResult(mrOk);
    });
    f->ShowModal();
    ASSERT_TRUE(asked);
    EXPECT_EQ(answer, "新增");
    EXPECT_EQ(owner_of_box, f->widget()->window());
    f->Free();
    platform::set_headless_for_tests(std::nullopt);
}

TEST(MessageBoxes, HeadlessWithoutHookAnswersTheDefaultAndLogs) {
    std::vector<std::string> lines;
    platform::set_gui_log([&](const std::string& l) { lines.push_back(l); });
    struct Case {
        int flags;
        int expected;
    };
    const Case cases[] = {
            {MB_OK | MB_ICONINFORMATION, IDOK},         {MB_YESNO | MB_ICONQUESTION, IDYES},
            {MB_YESNO | MB_DEFBUTTON2, IDNO},           {MB_YESNOCANCEL | MB_DEFBUTTON2 | MB_TOPMOST, IDNO},
            {MB_YESNOCANCEL | MB_DEFBUTTON3, IDCANCEL}, {MB_OKCANCEL | MB_ICONWARNING, IDOK},
    };
    for (const Case& c : cases) EXPECT_EQ(Application->MessageBox("庫存不足", "警告", c.flags), c.expected) << c.flags;
    ASSERT_EQ(lines.size(), std::size(cases));
    EXPECT_NE(lines[0].find("庫存不足"), std::string::npos);
    EXPECT_NE(lines[0].find("警告"), std::string::npos);
    // InputBox keeps its default; a modal form is cancelled.
    EXPECT_EQ(InputBox("輸入", "股票代號", "2330"), "2330");
    std::vector<std::string> log;
    auto* f = NewForm<TfrmProbe>(nullptr, &log);
    EXPECT_EQ(f->ShowModal(), mrCancel);
    f->Free();
    platform::set_gui_log(nullptr);
}

TEST(MessageBoxes, TheHookAnswersByTextAndRecordsTheQuestion) {
    BoxAnswers boxes;
    boxes.answer("刪除", IDYES);
    boxes.answer("名稱", IDOK, "我的群組");
    EXPECT_EQ(MessageBox(nullptr, "確定刪除此群組?", "確認", MB_YESNO | MB_DEFBUTTON2), IDYES);
    EXPECT_EQ(MessageBox(nullptr, "其他問題", "確認", MB_YESNO | MB_DEFBUTTON2), IDNO);  // no rule: default
    std::string value = "舊名";
    EXPECT_TRUE(InputQuery("群組", "名稱", value));
    EXPECT_EQ(value, "我的群組");
    ASSERT_EQ(boxes.asked().size(), 3u);
    EXPECT_EQ(boxes.asked()[0].caption, "確認");
    EXPECT_EQ(boxes.asked()[0].buttons, (std::vector<int>{IDYES, IDNO}));
    EXPECT_EQ(boxes.asked()[2].default_text, "舊名");
}

TEST(MessageBoxes, ABoxAskedFromAWorkerIsAnsweredOnTheGuiThread) {
    BoxAnswers boxes;
    std::thread::id asked_on;
    boxes.otherwise([&](const platform::ModalRequest&) {
        asked_on = std::this_thread::get_id();
        return platform::ModalAnswer{IDNO, "", clBlack};
    });
    std::atomic<int> result{0};
    std::thread worker([&] { result = MessageBox(nullptr, "重新連線?", "行情", MB_YESNO); });
    Application->ProcessMessagesUntil([&] { return result.load() != 0; }, 5000);
    worker.join();
    EXPECT_EQ(result.load(), IDNO);
    EXPECT_EQ(asked_on, std::this_thread::get_id());
}

TEST(MessageBoxes, AHandlerExceptionReachesOnException) {
    auto* f = new TForm(nullptr);
    auto* b = new TButton(f);
    b->setParent(f);
    b->OnClick = [](TObject*) { throw EConvertError("'x' is not a valid integer value"); };
    std::string seen;
    TObject* sender = nullptr;
    Application->OnException = [&](TObject* s, const std::exception& e) {
        seen = e.what();
        sender = s;
    };
    testsupport::show_and_activate(f);
    testsupport::click(b);
    EXPECT_EQ(seen, "'x' is not a valid integer value");
    EXPECT_EQ(sender, b);
    Application->OnException = nullptr;
    // Without OnException the error is shown as a box (answered here).
    BoxAnswers boxes;
    testsupport::click(b);
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].flags & MB_ICONERROR, MB_ICONERROR);
    delete f;
}

// A window opens where its Position says: centred on the screen or on the
// main window, at its designed place kept on the screen (a title bar above
// the screen's edge could not be reached), or, by default, where the
// window system puts it (the program does not move it).
TEST(Forms, AWindowOpensWhereItsPositionSays) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    TForm main(nullptr);
    main.SetBounds(area.x() + 100, area.y() + 80, 600, 400);
    main.Show();
    TCustomForm* old_main = Application->MainForm();
    Application->setMainForm(&main);
    const QRect main_frame = main.widget()->frameGeometry();
    struct Case {
        TPosition position;
        int left, top;
        int want_left, want_top;  // -1: centred as the position says
    } cases[] = {
            {poScreenCenter, 0, 0, -1, -1},
            {poMainFormCenter, 0, 0, -1, -1},
            {poDesigned, 40, 60, area.x() + 40, area.y() + 60},
            {poDesigned, -50, -30, area.x(), area.y()},
            {poDesigned, 40, 5000, area.x() + 40, -2},  // -2: its frame's bottom on the screen's
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.position));
        TForm f(nullptr);
        f.setPosition(c.position);
        f.SetBounds(area.x() + c.left, area.y() + c.top, 300, 200);
        f.Show();
        int want_left = c.want_left, want_top = c.want_top;
        if (want_top == -2)
            want_top = area.y() + area.height() - 200 - (main_frame.height() - main.widget()->geometry().height());
        if (c.position == poScreenCenter) {
            want_left = area.x() + (area.width() - 300) / 2;
            want_top = area.y() + (area.height() - 200) / 2;
        } else if (c.position == poMainFormCenter) {
            want_left = main_frame.x() + (main_frame.width() - 300) / 2;
            want_top = main_frame.y() + (main_frame.height() - 200) / 2;
        }
        EXPECT_EQ(f.Left(), want_left);
        EXPECT_EQ(f.Top(), want_top);
        EXPECT_EQ(f.Width(), 300);
        EXPECT_EQ(f.Height(), 200);
    }
    // Designed without a place of its own: over the main window.
    TForm unplaced(nullptr);
    unplaced.setClientWidth(200);
    unplaced.setClientHeight(100);
    unplaced.Show();
    EXPECT_EQ(unplaced.Left(), main_frame.x() + (main_frame.width() - unplaced.Width()) / 2);
    EXPECT_EQ(unplaced.Top(), main_frame.y() + (main_frame.height() - unplaced.Height()) / 2);
    // Default: sized, but placed by the window system.
    TForm placed(nullptr);
    placed.setPosition(poDefault);
    placed.SetBounds(0, 0, 320, 240);
    EXPECT_FALSE(placed.widget()->testAttribute(Qt::WA_Moved));
    EXPECT_EQ(placed.Width(), 320);
    placed.Show();
    // Once shown, a move is the program's again.
    placed.SetBounds(area.x() + 10, area.y() + 20, 320, 240);
    EXPECT_EQ(placed.Left(), area.x() + 10);
    Application->setMainForm(old_main);
}

// A dialog placed beside the mouse by its own size (the order confirmation
// of 440 × 336, 10 pixels above the work area's bottom) still has to fit its
// frame, title bar and borders included, once the window manager has put it
// around: the frame moves back inside the screen's free area.
TEST(Forms, AFramedWindowIsMovedInsideTheFreeArea) {
    const platform::FrameRect screen{0, 0, 1024, 768};
    struct Case {
        const char* what;
        platform::FrameRect frame, want;
    } cases[] = {
            // 422 = 768 - 336 - 10; a 25-pixel title bar and 4-pixel borders.
            {"bottom edge 15 pixels past", {600, 422, 448, 361}, {576, 407, 448, 361}},
            {"inside already", {100, 100, 448, 361}, {100, 100, 448, 361}},
            {"past the right edge", {900, 50, 448, 361}, {576, 50, 448, 361}},
            {"above and left of the screen", {-20, -5, 448, 361}, {0, 0, 448, 361}},
            // Fitted to the screen: its close box and its lower edge in reach.
            {"larger than the screen", {10, 10, 1200, 900}, {0, 0, 1024, 768}},
            {"wider than the screen", {60, 34, 1100, 700}, {0, 34, 1024, 700}},
    };
    for (const Case& c : cases) {
        const platform::FrameRect got = platform::keep_frame_inside(c.frame, screen);
        EXPECT_EQ(got.left, c.want.left) << c.what;
        EXPECT_EQ(got.top, c.want.top) << c.what;
        EXPECT_EQ(got.width, c.want.width) << c.what;
        EXPECT_EQ(got.height, c.want.height) << c.what;
    }
    // A work area that leaves a panel at the top.
    const platform::FrameRect below_panel = platform::keep_frame_inside({50, 0, 300, 200}, {0, 30, 1024, 738});
    EXPECT_EQ(below_panel.top, 30);
}

// On a screen smaller than the main window (800 × 600), a dialog centred on
// the main window (the login dialog, 700 × 552) still opens inside the
// screen's free area.
TEST(Forms, ADialogCentredOnALargerMainWindowStaysOnTheScreen) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    TForm main(nullptr);
    main.SetBounds(area.x(), area.y(), area.width() + 224, area.height() + 138);
    main.Show();
    TCustomForm* old_main = Application->MainForm();
    Application->setMainForm(&main);
    TForm login(nullptr);
    login.setBorderStyle(bsNone);
    login.setPosition(poMainFormCenter);
    login.SetBounds(0, 0, std::min(700, area.width()), std::min(552, area.height()));
    login.Show();
    EXPECT_GE(login.Left(), area.x());
    EXPECT_GE(login.Top(), area.y());
    EXPECT_LE(login.Left() + login.Width(), area.x() + area.width()) << "past the right edge";
    EXPECT_LE(login.Top() + login.Height(), area.y() + area.height()) << "past the bottom edge";
    Application->setMainForm(old_main);
}

// On a small screen (800 × 600) a window designed larger than the screen's
// free area opens fitted to it, so that its close box and its lower edge can
// be reached: the pages of 申購作業 and E-mail 回報 (900 × 700, centred on the
// screen), 即時通知訊息 (900 × 600 at 60, 60) and the main window itself
// (1024 × 738, placed by the window system).
TEST(Forms, AWindowLargerThanTheScreenOpensFittedToIt) {
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    // Run on an 800 × 600 screen by the test script (platform.WindowsFitASmallScreen).
    if (area.width() >= 900 || area.height() >= 700) GTEST_SKIP() << "needs a screen smaller than 900 × 700";
    struct Case {
        const char* what;
        TPosition position;
        int left, top, width, height;
    } cases[] = {
            {"browser page", poDesigned, (area.width() - 900) / 2, (area.height() - 700) / 2, 900, 700},
            {"notices", poDesigned, 60, 60, 900, 600},
            {"main window", poDefault, 0, 0, 1024, 738},
            {"centred on the screen", poScreenCenter, 0, 0, 900, 700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TForm f(nullptr);
        f.setPosition(c.position);
        f.SetBounds(c.left, c.top, c.width, c.height);
        f.Show();
        EXPECT_LE(f.Width(), area.width());
        EXPECT_LE(f.Height(), area.height());
        EXPECT_GE(f.Left(), area.x());
        EXPECT_GE(f.Top(), area.y());
        EXPECT_LE(f.Left() + f.Width(), area.x() + area.width()) << "the close box off the screen";
        EXPECT_LE(f.Top() + f.Height(), area.y() + area.height());
        // Its whole width and height are used, no more is taken away.
        EXPECT_EQ(f.Width(), area.width());
        EXPECT_EQ(f.Height(), area.height());
    }
    // A window that fits keeps its size.
    TForm small(nullptr);
    small.SetBounds(60, 60, area.width() / 2, area.height() / 2);
    small.Show();
    EXPECT_EQ(small.Width(), area.width() / 2);
    EXPECT_EQ(small.Height(), area.height() / 2);
}

// A form shown modally while a window kept on top is up (the connection
// messages, 連線管理) is kept on top too for its run, so that it opens in
// front of it (關於), and so is a message box asked over it; once it closes
// it is an ordinary window again.
TEST(ModalForms, AModalFormOpensInFrontOfAWindowKeptOnTop) {
    platform::set_headless_for_tests(false);
    TForm messages(nullptr);
    messages.setFormStyle(fsStayOnTop);
    messages.SetBounds(350, 137, 363, 180);
    messages.Show();
    auto* about = NewForm<TForm>(nullptr);
    bool on_top_while_up = false, box_on_top = false;
    QTimer::singleShot(0, [&] {
        on_top_while_up = about->widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        platform::ModalRequest req;
        req.caption = "訊息視窗";
        req.text = "確定";
        box_on_top = platform::make_message_box(req)->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        about->setModalResult(mrOk);
    });
    EXPECT_EQ(about->ShowModal(), mrOk);
    EXPECT_TRUE(on_top_while_up) << "the about box opened behind the window kept on top";
    EXPECT_TRUE(box_on_top) << "a box asked over it opened behind it";
    EXPECT_FALSE(about->widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_EQ(about->FormStyle(), fsNormal);
    // Without a window kept on top nothing changes.
    messages.Hide();
    bool plain_while_up = true;
    QTimer::singleShot(0, [&] {
        plain_while_up = !about->widget()->windowFlags().testFlag(Qt::WindowStaysOnTopHint);
        about->setModalResult(mrOk);
    });
    about->ShowModal();
    EXPECT_TRUE(plain_while_up);
    about->Free();
    platform::set_headless_for_tests(std::nullopt);
}

// A window that a menu command opens comes to the front, even when the main
// window takes the focus back as the menu closes (as a window manager may
// do); a window the user went to in between keeps it.
TEST(MenuCommands, AWindowACommandOpensComesToTheFront) {
    TForm main(nullptr);
    main.SetBounds(0, 0, 800, 600);
    TCustomForm* old_main = Application->MainForm();
    Application->setMainForm(&main);
    testsupport::show_and_activate(&main);
    TMainMenu menu(&main);
    auto* item = new TMenuItem(&main);
    item->setCaption("申購作業");
    menu.Items()->Add(item);
    TForm page(nullptr);
    page.SetBounds(60, 30, 900, 700);
    item->OnClick = [&](TObject*) {
        page.Show();
        main.widget()->activateWindow();  // the focus goes back to the menu's window
    };
    ASSERT_TRUE(testsupport::pump_until([&] { return main.widget()->isActiveWindow(); }));
    testsupport::click_menu_item(item);
    EXPECT_TRUE(testsupport::pump_until([&] { return page.widget()->isActiveWindow(); }))
            << "the new window stayed behind the main window";

    // Shown again while another window of the user's is in front: that one
    // keeps the focus.
    page.Hide();
    TForm other(nullptr);
    other.SetBounds(200, 200, 200, 100);
    item->OnClick = [&](TObject*) {
        page.Show();
        other.widget()->activateWindow();
    };
    testsupport::show_and_activate(&other);
    ASSERT_TRUE(testsupport::pump_until([&] { return other.widget()->isActiveWindow(); }));
    testsupport::click_menu_item(item);
    ASSERT_TRUE(testsupport::pump_until([&] { return other.widget()->isActiveWindow(); }));
    testsupport::process_events(50);
    EXPECT_TRUE(other.widget()->isActiveWindow()) << "the new window took the focus from the user's window";
    Application->setMainForm(old_main);
}

namespace {

TEST(FormMouse, EveryEventReachesTheFormOnce) {
    auto form = std::make_unique<TForm>(nullptr);
    form->setBorderStyle(bsNone);
    form->SetBounds(0, 0, 200, 100);
    form->Show();
    int moves = 0, downs = 0, ups = 0, double_clicks = 0;
    form->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++moves; };
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    form->OnMouseUp = [&](TObject*, TMouseButton, TShiftState, int, int) { ++ups; };
    form->OnDblClick = [&](TObject*) { ++double_clicks; };
    testsupport::mouse_move(form.get(), 50, 50);
    testsupport::double_click(form.get(), 50, 50);
    EXPECT_EQ(moves, 1);
    EXPECT_EQ(downs, 2);  // the double click's second press carries ssDouble
    EXPECT_EQ(ups, 2);
    EXPECT_EQ(double_clicks, 1);
}

}  // namespace
