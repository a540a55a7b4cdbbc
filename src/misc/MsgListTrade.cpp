// The reply side of the connection manager's wiring: the order book, the
// table service, the trading calendar and the order sender's notice.
#include "misc/TfrmMsgList.h"
#include "trade/OrderInterface.h"
#include "trade/QueryInfo.h"
#include "trade/RtReply.h"
#include "trade/TDay.h"

namespace misc {

void install_msg_list_trade() {
    MyRtReply::instance()->create_msg_list = []() -> IFormBase* { return msg_list_window(true); };
    trade::order_hooks().tell_msg_list = [](const NameValue& message) {
        TfrmMsgList* window = msg_list_window(true);
        if (!window) return;
        NameValue copy(message);
        window->Update_Form(&copy);
        show_msg_list(window, false, false, true);
    };

    MsgListLinks& l = msg_list_links();
    l.reply_connected = [] { return MyRtReply::instance()->isConnected(); };
    l.reply_connect = [] { MyRtReply::instance()->connect(); };
    l.qry_tables = [](const std::string& account, const std::string& table) {
        MyQueryInfo::instance()->qry_tables(account, table, "");
    };
    l.set_msg_form = [](IFormBase* form) { MyQueryInfo::instance()->set_msg_form(form); };
    l.tday_value = [](const std::string& key) { return MyTDay::instance()->get_value(key); };
}

}  // namespace misc
