#include "app/Startup.h"

#include "app/PanelManager.h"
#include "app/ShellServices.h"
#include "forms/FormHooks.h"
#include "misc/TfrmDrag.h"
#include "misc/TfrmMainTain.h"
#include "misc/TfrmMsgList.h"
#include "quote/Links.h"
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
}

}  // namespace app
