#include "app/Startup.h"

#include "app/FormTable.h"
#include "app/LogUpload.h"
#include "app/Login.h"
#include "app/MainForm.h"
#include "app/Menus.h"
#include "app/MtPanel.h"
#include "app/NetworkLog.h"
#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/FormHooks.h"
#include "misc/SessionForms.h"
#include "misc/TfrmAlert.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmMainTain.h"
#include "misc/TfrmMsgList.h"
#include "misc/TfrmPWD.h"
#include "platform/SysUtils.h"
#include "quote/Links.h"
#include "report/Calculator.h"
#include "report/QryMargin.h"
#include "stores/FexVar.h"
#include "trade/OrderInterface.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"
#include "views/WatchListEditor.h"

namespace app {

void install_service_hooks() {
    stores::install_fexvar_hook();
    trade::install_tday_hook();
    trade::install_reply_hooks();
    trade::install_query_hooks();
    trade::install_order_hooks();
    install_panel_hooks();
    forms::install_form_hooks();
    quote::install_links();
    misc::install();
    views::watch_list_editor() = misc::run_main_tain;
    misc::install_msg_list();
    ShellWindows& w = shell_windows();
    w.msg_list = [](bool create) -> IFormBase* { return misc::msg_list_window(create); };
    w.show_msg_list = misc::show_msg_list;
    w.hide_msg_list = misc::hide_msg_list;
    w.change_password = [](const std::string& kind, int number, const std::string& encoded) {
        misc::change_password(kind, number != 0, encoded);
    };
    w.layout_dialog = [](TfrmMain* main) { show_layout_dialog(main, true); };
    MenuServices& menus = menu_services();
    menus.dialogs["TfrmAlert"] = [](TComponent* owner) -> TCustomForm* { return misc::make_alert_form(owner); };
    menus.alert_set_stock = misc::alert_set_stock;
    misc::install_alert_links();
    menus.dialogs["TfrmRealMsg"] = misc::make_real_msg;
    menus.dialogs["TfrmNote"] = misc::make_note;
    menus.dialogs["TfrmTSCustInfo"] = misc::make_cust_info;
    menus.dialogs["TfrmTSQryMargin"] = report::make_margin_query;
    menus.dialogs["TfrmTSProfitCalculator"] = report::make_profit_calculator;
    report::install_report_hooks();
}

TfrmMain* start_terminal(const std::string& exe_name) {
    log_network_to_file();
    install_service_hooks();
    install_login_dialog();
    install_log_upload();
    init_form_factory();
    MyGVar::instance()->set("APP_EXE_NAME", exe_name);
    write_file_text("log/" + FormatDateTime("yyyymmdd", Now()) + "_update_file.log",
                    FormatDateTime("hh:nn:ss", Now()) + " APP_EXE_NAME= " + exe_name + " ", 1);
    Application->setTitle(title_for(exe_name, false));
    TfrmMain* main_window = nullptr;
    Application->CreateForm(main_window);
    install_service_defaults(main_window);
    return main_window;
}

}  // namespace app
