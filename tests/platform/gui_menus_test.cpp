// Menus: building and finding items, clicks through the driver, radio and
// auto-check items, popup menus with their PopupComponent, and the file and
// colour dialogs through the modal hook.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <algorithm>
#include <functional>

#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "support/gui_driver.h"

using namespace testsupport;

namespace {
TMenuItem* item(TComponent* owner, const std::string& caption, std::vector<std::string>* log = nullptr) {
    auto* i = new TMenuItem(owner);
    i->setCaption(caption);
    if (log) i->OnClick = [log, caption](TObject*) { log->push_back(caption); };
    return i;
}
}  // namespace

TEST(Menus, ItemsByIndexFindIgnoringAmpersandAndEditing) {
    auto* form = NewForm<TForm>(nullptr);
    auto* menu = new TMainMenu(form);
    form->setMenu(menu);
    std::vector<std::string> log;
    TMenuItem* file = item(form, "檔案(&F)");
    menu->Items()->Add(file);
    file->Add(item(form, "開新版面(&N)", &log));
    file->Add(item(form, "-"));
    file->Add(item(form, "結束(&X)", &log));
    file->Insert(0, item(form, "登入", &log));

    ASSERT_EQ(file->Count(), 4);
    EXPECT_EQ(file->Items(0)->Caption(), "登入");
    EXPECT_TRUE((*file)[2]->IsLine());
    EXPECT_EQ(file->Find("結束(X)"), file->Items(3));
    EXPECT_EQ(file->Find("&結束(&X)"), file->Items(3));
    EXPECT_EQ(file->Find("結束(x)"), file->Items(3));  // letter case aside, as Windows
    EXPECT_EQ(menu->FindItemByCaption("檔案(f)"), file);
    EXPECT_EQ(menu->FindItemByCaption("開新版面(N)"), file->Items(1));
    EXPECT_EQ(find_menu_item(menu, "檔案(F)/結束(X)"), file->Items(3));
    EXPECT_EQ(platform::strip_accelerator("A&&B&C"), "A&BC");
    EXPECT_EQ(file->Items(3)->GetParentMenu(), menu);

    click_menu_item(find_menu_item(menu, "檔案(F)/登入"));
    EXPECT_EQ(log, std::vector<std::string>{"登入"});
    // Hidden and disabled items do not click.
    file->Items(0)->setEnabled(false);
    click_menu_item(file->Items(0));
    file->Items(1)->setVisible(false);
    click_menu_item(file->Items(1));
    EXPECT_EQ(log.size(), 1u);

    // The form's client area sits under the menu bar.
    EXPECT_LT(form->ClientHeight(), form->Height());

    // Delete takes the item out without freeing it; Clear frees.
    TMenuItem* out = file->Items(1);
    file->Delete(1);
    EXPECT_EQ(file->Count(), 3);
    EXPECT_EQ(out->Parent(), nullptr);
    delete out;
    file->Clear();
    EXPECT_EQ(file->Count(), 0);
    form->Free();
}

// The main window's menus end groups with a separator that must stay visible.
TEST(Menus, ATrailingSeparatorTakesItsPlaceInPopupsAndSubMenus) {
    TPopupMenu popup(nullptr);
    TMainMenu bar(nullptr);
    TMenuItem* top = item(&bar, "視窗");
    bar.Items()->Add(top);
    struct Case {
        const char* name;
        TMenuItem* root;
        std::function<QMenu*()> menu;
    };
    const Case cases[] = {
            {"popup", popup.Items(), [&] { return popup.qmenu(); }},
            {"sub-menu", top, [&] { return top->menu(); }},
    };
    for (const Case& c : cases) {
        c.root->Add(item(&popup, "新增"));
        const int without = c.menu()->sizeHint().height();
        c.root->Add(item(&popup, "-"));
        EXPECT_GT(c.menu()->sizeHint().height(), without) << c.name;
    }
    popup.setAutoLineReduction(maManual);
    popup.setAutoHotkeys(maManual);
    EXPECT_EQ(popup.AutoLineReduction(), maManual);
}

TEST(Menus, AutoCheckAndRadioGroups) {
    auto* owner = new TComponent(nullptr);
    auto* menu = new TPopupMenu(owner);
    TMenuItem* a = item(owner, "日線");
    TMenuItem* b = item(owner, "週線");
    TMenuItem* lock = item(owner, "鎖定");
    for (TMenuItem* i : {a, b}) {
        i->setRadioItem(true);
        i->setAutoCheck(true);
        i->setGroupIndex(3);
        menu->Items()->Add(i);
    }
    lock->setAutoCheck(true);
    menu->Items()->Add(lock);
    click_menu_item(a);
    click_menu_item(b);
    EXPECT_FALSE(a->Checked());
    EXPECT_TRUE(b->Checked());
    click_menu_item(lock);
    click_menu_item(lock);
    EXPECT_FALSE(lock->Checked());
    a->setChecked(true);  // in code too the group follows
    EXPECT_FALSE(b->Checked());
    delete owner;
}

TEST(Menus, PopupMenuOnRightClickKnowsItsComponent) {
    auto* form = NewForm<TForm>(nullptr);
    auto* panel = new TPanel(form);
    panel->setParent(form);
    panel->SetBounds(10, 10, 100, 100);
    auto* menu = new TPopupMenu(form);
    std::vector<std::string> log;
    menu->Items()->Add(item(form, "分割視窗", &log));
    menu->OnPopup = [&](TObject*) { log.push_back("popup"); };
    panel->setPopupMenu(menu);
    show_and_activate(form);

    context_click(panel, 20, 30);
    EXPECT_EQ(menu->PopupComponent(), panel);
    EXPECT_EQ(menu->PopupPoint(), panel->ClientToScreen(Point(20, 30)));
    click_menu_item(menu->Items()->Items(0));
    EXPECT_EQ(log, (std::vector<std::string>{"popup", "分割視窗"}));

    // A menu deleted before its control leaves no dangling pointer.
    delete menu;
    EXPECT_EQ(panel->PopupMenu(), nullptr);
    context_click(panel, 20, 30);
    form->Free();
}

// A form embedded in a panel (a page's form) passes no mouse event on to its
// window, yet a right click on it, or on a control of it without a menu of
// its own, shows the menu of the panel around it, which knows the panel as
// the component popped up for; a control with its own menu keeps it, and a
// form standing alone shows nothing of another window.
TEST(Menus, ARightClickOnAFormInAPanelShowsThePanelsMenu) {
    auto* page = NewForm<TForm>(nullptr);
    auto* host = new TPanel(page);
    host->setParent(page);
    host->SetBounds(0, 0, 300, 200);
    auto* menu = new TPopupMenu(page);
    std::vector<std::string> log;
    menu->Items()->Add(item(page, "視窗刪除", &log));
    menu->OnPopup = [&](TObject*) { log.push_back("popup"); };
    host->setPopupMenu(menu);
    auto* inner = NewForm<TForm>(page);
    inner->setParent(host);
    inner->setBorderStyle(bsNone);
    inner->SetBounds(0, 0, 300, 200);
    auto* label_panel = new TPanel(inner);
    label_panel->setParent(inner);
    label_panel->SetBounds(10, 10, 100, 50);
    auto* own = new TPanel(inner);
    own->setParent(inner);
    own->SetBounds(150, 10, 100, 50);
    auto* own_menu = new TPopupMenu(page);
    own_menu->Items()->Add(item(page, "複製", &log));
    own_menu->OnPopup = [&](TObject*) { log.push_back("own popup"); };
    own->setPopupMenu(own_menu);
    inner->Show();
    show_and_activate(page);

    for (TControl* clicked : std::vector<TControl*>{inner, label_panel}) {
        log.clear();
        menu->setPopupComponent(nullptr);
        context_click(clicked, 20, 20);
        EXPECT_EQ(log, std::vector<std::string>{"popup"}) << clicked->ClassName();
        EXPECT_EQ(menu->PopupComponent(), host);
    }
    log.clear();
    context_click(own, 20, 20);
    EXPECT_EQ(log, std::vector<std::string>{"own popup"});

    // A parent that takes the click itself (its OnContextPopup) shows none.
    bool asked = false;
    host->OnContextPopup = [&](TObject*, TPoint, bool& handled) { asked = handled = true; };
    log.clear();
    context_click(label_panel, 20, 20);
    EXPECT_TRUE(asked);
    EXPECT_TRUE(log.empty());

    auto* alone = NewForm<TForm>(nullptr);
    auto* alone_panel = new TPanel(alone);
    alone_panel->setParent(alone);
    alone_panel->SetBounds(0, 0, 100, 100);
    show_and_activate(alone);
    log.clear();
    context_click(alone_panel, 20, 20);
    EXPECT_TRUE(log.empty());
    alone->Free();
    page->Free();
}

// 系統/離開系統 clears the whole bar from its own click, while Qt's menu
// code that delivered the click still uses the action and its menu: those
// stay until the event loop next turns, off screen and cut off from the
// freed items; an item freed outside a click lets its Qt objects go at once.
TEST(Menus, AnItemClearingTheBarFromItsOwnClickLeavesQtItsActionUntilTheLoopTurns) {
    auto* form = NewForm<TForm>(nullptr);
    auto* menu = new TMainMenu(form);
    form->setMenu(menu);
    TMenuItem* system = item(form, "系統");
    menu->Items()->Add(system);
    TMenuItem* leave = item(form, "離開系統");
    system->Add(leave);
    QPointer<QAction> action = leave->action();
    QPointer<QMenu> dropdown = system->menu();
    bool cleared = false, kept = false;
    leave->OnClick = [&](TObject*) {
        // The handler goes with its item: what it needs is taken first.
        TMainMenu* bar = menu;
        bool* done = &cleared;
        bool* still_there = &kept;
        QPointer<QAction>* a = &action;
        QPointer<QMenu>* m = &dropdown;
        bar->Items()->Clear();
        *done = true;
        // Still there for the code that called us, and off screen.
        *still_there = !a->isNull() && !m->isNull() && !(*a)->isVisible();
    };
    action->trigger();
    ASSERT_TRUE(cleared);
    EXPECT_TRUE(kept);
    EXPECT_EQ(menu->Items()->Count(), 0);
    process_events();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(action.isNull());
    EXPECT_TRUE(dropdown.isNull());

    TMenuItem* other = item(form, "其他");
    menu->Items()->Add(other);
    QPointer<QAction> at_once = other->action();
    delete other;
    EXPECT_TRUE(at_once.isNull());
    delete form;
}

TEST(CommonDialogs, FileAndColourDialogsGoThroughTheHook) {
    auto* dlg = new TSaveDialog(nullptr);
    dlg->setFilter("文字檔|*.txt|所有檔案|*.*");
    dlg->setDefaultExt("txt");
    dlg->setFileName("layout");
    {
        // Headless without a hook nothing is chosen.
        EXPECT_FALSE(dlg->Execute());
        EXPECT_EQ(dlg->FileName(), "layout");
    }
    BoxAnswers boxes;
    boxes.answer("存檔", IDOK, "/tmp/out/my_layout");
    dlg->setTitle("存檔");
    EXPECT_TRUE(dlg->Execute());
    EXPECT_EQ(dlg->FileName(), "/tmp/out/my_layout.txt");
    ASSERT_EQ(boxes.asked().size(), 1u);
    EXPECT_EQ(boxes.asked()[0].kind, platform::ModalRequest::SaveDialog);
    EXPECT_EQ(boxes.asked()[0].filter, "文字檔|*.txt|所有檔案|*.*");
    EXPECT_EQ(platform::qt_filter_from_vcl("文字檔|*.txt|所有檔案|*.a;*.b"), "文字檔 (*.txt);;所有檔案 (*.a *.b)");

    auto* colour = new TColorDialog(nullptr);
    colour->setColor(clRed);
    boxes.otherwise([](const platform::ModalRequest& r) {
        EXPECT_EQ(r.color, clRed);
        return platform::ModalAnswer{IDOK, "", clNavy};
    });
    EXPECT_TRUE(colour->Execute());
    EXPECT_EQ(colour->Color(), clNavy);
    delete colour;
    delete dlg;
}

// A file dialog without a title of its own reads as the system's: 另存新檔
// to save, 開啟 to open; a title given stays.
TEST(CommonDialogs, AFileDialogWithoutATitleIsCaptionedAsTheSystemsAre) {
    BoxAnswers boxes;
    boxes.otherwise([](const platform::ModalRequest&) { return platform::ModalAnswer{IDCANCEL, "", clBlack}; });
    TSaveDialog save(nullptr);
    TOpenDialog open(nullptr);
    EXPECT_FALSE(save.Execute());
    EXPECT_FALSE(open.Execute());
    save.setTitle("匯出");
    EXPECT_FALSE(save.Execute());
    ASSERT_EQ(boxes.asked().size(), 3u);
    EXPECT_EQ(boxes.asked()[0].caption, "另存新檔");
    EXPECT_EQ(boxes.asked()[1].caption, "開啟");
    EXPECT_EQ(boxes.asked()[2].caption, "匯出");
}

// The dialogs a user sees speak the customer's language: message-box
// buttons as a Taiwan system captions them, the text shown as plain text,
// and Qt's own menus and dialogs through its zh_TW translations.
TEST(CommonDialogs, MessageBoxesAndQtsOwnTextsAreChinese) {
    struct Case {
        int flags;
        std::vector<std::string> captions;
    } cases[] = {
            {MB_OK, {"確定"}},
            {MB_OKCANCEL, {"確定", "取消"}},
            {MB_YESNO, {"是", "否"}},
            {MB_YESNOCANCEL, {"是", "否", "取消"}},
            {MB_ABORTRETRYIGNORE, {"中止", "重試", "略過"}},
            {MB_RETRYCANCEL, {"重試", "取消"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        platform::ModalRequest req;
        req.caption = "訊息視窗";
        req.text = "<b>伺服器</b> 訊息";
        req.flags = c.flags;
        req.buttons = platform::message_box_buttons(c.flags);
        req.default_button = platform::message_box_default(c.flags);
        auto box = platform::make_message_box(req);
        std::vector<std::string> shown;
        for (QAbstractButton* b : box->buttons()) shown.push_back(b->text().toStdString());
        std::sort(shown.begin(), shown.end());
        std::vector<std::string> want = c.captions;
        std::sort(want.begin(), want.end());
        EXPECT_EQ(shown, want);
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->text().toStdString(), "<b>伺服器</b> 訊息");
    }

    ASSERT_TRUE(platform::install_translations()) << "qt6-translations-l10n is not installed";
    EXPECT_TRUE(platform::install_translations());
    // The edits' right-click menu and the file dialog's labels.
    EXPECT_NE(QCoreApplication::translate("QLineEdit", "&Copy").toStdString(), "&Copy");
    EXPECT_NE(QCoreApplication::translate("QFileDialog", "File &name:").toStdString(), "File &name:");
}

// A save dialog with no folder of its own opens in the base folder, with the
// name, the filters (a lone description included) and the title it was given.
TEST(CommonDialogs, TheSaveDialogOpensInTheBaseFolderWithItsNameAndFilter) {
    BoxAnswers boxes;
    boxes.answer("temp", IDCANCEL);
    TSaveDialog dlg(nullptr);
    dlg.setFilter("Text files (*.ini)");
    dlg.setTitle("temp");
    EXPECT_FALSE(dlg.Execute());
    ASSERT_EQ(boxes.asked().size(), 1u);
    const platform::ModalRequest& req = boxes.asked()[0];
    EXPECT_EQ(req.initial_dir, platform::base_folder());
    EXPECT_EQ(platform::qt_filter_from_vcl(req.filter), "Text files (*.ini)");

    auto shown = platform::make_file_dialog(req, true, 1);
    EXPECT_EQ(shown->windowTitle().toStdString(), "temp");
    EXPECT_EQ(shown->directory().absolutePath().toStdString(),
              QDir(QString::fromStdString(platform::base_folder())).absolutePath().toStdString());
    EXPECT_EQ(shown->nameFilters(), QStringList{"Text files (*.ini)"});
    EXPECT_EQ(shown->acceptMode(), QFileDialog::AcceptSave);

    platform::ModalRequest named = req;
    named.filter = "CSV file|*.csv|Html file|*.htm|Execl file|*.xls";
    named.default_text = "board";
    auto second = platform::make_file_dialog(named, true, 2);
    EXPECT_EQ(second->selectedNameFilter().toStdString(), "Html file (*.htm)");
    EXPECT_EQ(second->directory().absolutePath(), shown->directory().absolutePath());
    ASSERT_FALSE(second->selectedFiles().isEmpty());
    EXPECT_EQ(QFileInfo(second->selectedFiles().front()).fileName().toStdString(), "board");
}
