// The quote side of the connection manager's wiring. Kept apart from the
// reply side: the quote dispatcher's header and the order book's both
// declare a record named Reg_Base.
#include "misc/TfrmMsgList.h"
#include "quote/RtTick.h"
#include "stores/StockGroup.h"

namespace misc {

namespace {

IFormBase* find_or_create() { return msg_list_window(true); }

// The dispatcher moves the window back on screen; it brings it forward only
// for the storage notice.
void dispatcher_shows(IFormBase* window, bool bring_to_front) {
    show_msg_list(window, bring_to_front, bring_to_front, true);
}

}  // namespace

void install_msg_list_quote() {
    RtTick* tick = MyRtTick::instance();
    quote::StatusTargets targets = tick->status_targets();
    targets.msg_list = find_or_create;
    targets.show_msg_list = dispatcher_shows;
    tick->set_status_targets(targets);

    MsgListLinks& l = msg_list_links();
    l.info_connected = [] { return MyRtTick::instance()->isConnected(); };
    l.info_connect = [](int mode) { MyRtTick::instance()->connect(mode); };
    l.real_info_ip = [] { return MyRtTick::instance()->get_real_info_ip(); };
    l.set_info_connected = [](bool on) { MyRtTick::instance()->set_is_connect(on); };
    l.set_info_ip = [](const std::string& list) { MyRtTick::instance()->set_info_ip(list); };
    l.insert_stock_base_tse = [](int act) { return MyRtTick::instance()->insert_Stock_Base_Tse(act); };
    l.insert_stock_base_otc = [](int act) { return MyRtTick::instance()->insert_Stock_Base_Otc(act); };
    l.insert_fo_base = [] { return MyRtTick::instance()->insert_FO_Base(); };
    l.group_data = [](const std::string& key) { return MyStockGroup::instance()->get_group_data(key); };
    l.resubscribe = [] {
        RtTick* t = MyRtTick::instance();
        t->canSubScribe = 1;
        t->subscribe(99, "", "");
    };
}

}  // namespace misc
