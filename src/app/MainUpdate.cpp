// The main window's update handler: link states in the caption, the quote
// health check on the main-index ticks, the layout menu, status texts.
#include "app/MainForm.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Threads.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"

#include <unistd.h>

#include <cstdlib>

namespace {

GVar* gvar() { return MyGVar::instance(); }

// hours * 60 + minutes of "hh:mm..." (0 for what is not a number).
int minute_of(const std::string& t) {
    return to_int_trim(t.substr(0, 2)) * 60 + to_int_trim(t.size() >= 5 ? t.substr(3, 2) : "");
}

int milliseconds_of(TDateTime t) {
    const double day_ms = t.Val * 86400000.0;
    return static_cast<int>(static_cast<long long>(day_ms + 0.5) % 1000);
}

}  // namespace

void TfrmMain::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        const std::string text = msg->get("msg");
        if (text == "time") {
            quote_health_check(msg);
        } else if (text.find("行情") != std::string::npos) {
            link_status(type, text);
        }
    } else if (type == "RtReply") {
        const std::string text = msg->get("msg");
        if (text.find("委託/成交") != std::string::npos) link_status(type, text);
    } else if (type == "MtPanel") {
        layout_menu(msg);
    } else if (type == "msg") {
        StatusBar1->setSimpleText(msg->get("msg"));
    } else if (type == "TrayIcon") {
        if (msg->get("SH") != "H") return;
        Application->ProcessMessages();
        pause(10, 20);
        RzTrayIcon1->setEnabled(false);
        Application->ProcessMessages();
    } else if (type == "chk_simu") {
        if (gvar()->get("TEST_EV") != "Y") return;
        Application->setTitle("翔禾 - 鼎弈AP" + msg->get("cap") + "[測試環境] ");
        setCaption(Application->Title());
    } else if (type == "alert_setup") {
        if (miAlert2 && miAlert2->Visible()) miAlert1Click(nullptr);
    }
}

void TfrmMain::quote_health_check(NameValue* msg) {
    const std::string server = server_text();
    const std::string clock = server.size() >= 19 ? server.substr(11, 8) : "";
    const std::string local = local_time_text();
    RtTick* tick = MyRtTick::instance();

    main_time = msg->get("main_time");
    ++time_cnt;
    std::string chk;
    bool ran = false;
    int clock_min = 0, tick_min = 0;
    if (!main_time.empty() && clock >= main_st && clock <= main_et && time_cnt % 4 == 3 && !chk_alarmed) {
        ran = true;
        clock_min = minute_of(clock);
        tick_min = minute_of(main_time);
        chk = "Y";
        if (clock_min - tick_min <= 2) {
            chk_mark.clear();
        } else {
            chk_mark = "[檢查異常]";
            chk_alarmed = true;
            chk = "UN";
        }
        if (!chk_mark.empty() && !tick->isBusy) {
            tick->isBusy = 1;
            if (main_fh >= 0) timing_step(local + " Update_Form : MyRtTick::instance()->isBusy = true \n");
            main_msg->set("time", local);
            main_msg->set("data_type", "Main");
            main_msg->set("msg", "行情檢查異常, 請重新登入 !");
            show_msg_list(true, true, true, true);
        }
    }
    if (ran && chk_mark.empty() && clock_min == tick_min) {
        const int clock_s = to_int_trim(clock.substr(6, 2));
        const int tick_s = to_int_trim(main_time.size() >= 8 ? main_time.substr(6, 2) : "");
        if (std::abs(clock_s - tick_s) < 5 && tick->isBusy) {
            if (main_fh >= 0) timing_step(local + " Update_Form : MyRtTick::instance()->isBusy = false \n");
            tick->isBusy = 0;
        }
    }
    if (main_fh >= 0) {
        timing_step(local + "." + std::to_string(milliseconds_of(local_clock())) +
                    " Update_Form : main_time = " + main_time + ", DiffDT= " + server + ", chk= " + chk + "\n");
    }
}

void TfrmMain::link_status(const std::string& type, const std::string& text) {
    if (type == "RtTick") {
        quote_status = text;
        if (text.find("成功]") != std::string::npos) chk_mark.clear();
    } else {
        reply_status = text;
    }
    std::string caption = Application->Title() + "  " + server_text() + quote_status + chk_mark + reply_status;
    if (!sys_status.empty()) caption += "," + sys_status;
    setCaption(caption);
}

void TfrmMain::layout_menu(NameValue* msg) {
    if (!mLoadPanel) return;  // the menus are gone once the window closed
    const std::string action = msg->get("action");
    const std::string id = msg->get("id");
    if (action == "ADD") {
        init_panel_menu();
    } else if (action == "DELETE") {
        if (TMenuItem* item = mLoadPanel->Find(id + " " + msg->get("name"))) {
            mLoadPanel->Remove(item);
            delete item;
        }
    } else if (action == "MODIFY") {
        if (TMenuItem* item = mLoadPanel->Find(id + " " + msg->get("old_name")))
            item->setCaption(id + " " + msg->get("name"));
    } else if (action == "KEEP") {
        // Keeps the layout `id` and the layouts whose code ends in "00".
        for (bool removed = true; removed;) {
            removed = false;
            for (int i = 0; i < mLoadPanel->Count(); ++i) {
                TMenuItem* item = mLoadPanel->Items(i);
                const std::string name = item->Name();
                if (name.compare(0, 6, "mPanel") != 0 || name.size() < 10) continue;
                if (name.substr(8, 2) == "00" || name.substr(6, 4) == id) continue;
                mLoadPanel->Remove(item);
                delete item;
                removed = true;
                break;
            }
        }
    }
}

void TfrmMain::timing_step(const std::string& text) {
    if (main_fh < 0) return;
    const ssize_t written = ::write(main_fh, text.data(), text.size());
    (void)written;
}

void TfrmMain::timing(const std::string& text) {
    if (main_fh < 0) return;
    timing_step(local_time_text() + "." + std::to_string(milliseconds_of(local_clock())) + text);
}

void TfrmMain::init_panel_menu() {
    if (!mLoadPanel) return;
    mLoadPanel->Clear();
    StockGroup* groups = MyStockGroup::instance();
    auto codes = split_to_list(groups->get_group_data("#PANEL#"), ",");
    if (!codes) return;
    const std::string current = MyPanelManager::instance()->get_cID();
    for (const std::string& code : *codes) {
        if (code.empty()) continue;
        auto* item = new TMenuItem(this);
        item->setName("mPanel" + code);
        item->setCaption(code + " " + groups->get_stock_name("PANEL-" + code));
        item->setChecked(code == current);
        item->OnClick = [this](TObject* s) { miDynamicItemClick(s); };
        mLoadPanel->Add(item);
    }
}
