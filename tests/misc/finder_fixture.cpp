// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include "finder_fixture.h"

#include <cstdlib>
#include <thread>

#include "core/GVar.h"
#include "core/Helpers.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/Threads.h"
#include "quote/Links.h"
#include "stores/FexVar.h"
#include "support/gui_driver.h"
#include "support/source_dir.h"

using namespace std::chrono_literals;

namespace pickertest {

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        if (std::chrono::steady_clock::now() > end) return false;
        platform::process_messages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

Market::Market() {
    MyGVar::instance()->set("TSE_MAIN", "上市,加權");
    MyGVar::instance()->set("OTC_MAIN", "上櫃,櫃買");
    FexVar* fex = MyFexVar::instance();
    fex->set_value("TXF", "台指期");
    fex->set_value("MXF", "小台指");
    fex->set_value("TXO", "台指選");
}

Market::~Market() {
    peer.stop();
    auto end = std::chrono::steady_clock::now() + 300ms;
    while (std::chrono::steady_clock::now() < end) platform::process_messages();
    tick.reset();
    reactor.reset();
}

// The quote feed's basic data names only the odd-lot and emerging lines; at
// login the stock table of the web service names the others. Here the names
// come from the scenario's own basic lines, filed as that table files them.
void Market::name_from_scenario() {
    const std::string text = read_file_text(testsupport::source_dir() + "/tests/peers/quote/scenarios/finder.json");
    StockBase* base = MyStockBase::instance();
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find("\\n", at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        at = end + 2;
        const std::size_t tag = line.rfind('>');
        if (tag != std::string::npos) line = line.substr(tag + 1);
        const std::size_t c1 = line.find(',');
        const std::size_t c2 = c1 == std::string::npos ? c1 : line.find(',', c1 + 1);
        if (c2 == std::string::npos) continue;
        const std::string id = line.substr(0, c1);
        const NameValue* rec = base->get(id, false, 1);
        if (!rec) continue;
        const bool odd_lot = id.find(".BT") != std::string::npos;
        if (!odd_lot && !rec->get("stock_name").empty()) continue;
        auto* named = new NameValue();
        named->set("stock_id", id);
        named->set("MT", rec->get("MT"));
        named->set("stock_name", line.substr(c1 + 1, c2 - c1 - 1));
        // The table's class files an odd-lot line into its market's lists.
        if (odd_lot) named->set("stock_class", "24");
        base->insert_data(named, odd_lot ? 3 : 0);
    }
}

bool Market::open(GroupFile groups) {
    if (groups != GroupFile::none) {
        const std::string source = testsupport::test_data_dir() +
                                   (groups == GroupFile::old_form ? "/INDY_GROUP_old.DAT" : "/INDY_GROUP_new.DAT");
        ForceDirectories(platform::path_under_base("ini"));
        write_file_text("ini/INDY_GROUP.DAT", read_file_text(source), 0);
        // The group store decides at its construction from this file how it
        // sorts the groups: it starts anew, as the program does on this file,
        // without what an earlier test of the process left in it.
        MyStockGroup::close();
    }
    if (!peer.start("finder.json")) return false;
    reactor = std::make_unique<ReactorThread>();
    tick = std::make_unique<RtTick>();
    tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
    tick->get_daemon()->set_frame_timeout(ACE_Time_Value(1));
    quote::install_links();
    tick->setIpPortId("127.0.0.1", peer.quote_port(), peer.storage_port(), "LOGNL0001A123456789");
    if (!tick->isConnected()) return false;
    auto* s = tick->get_daemon()->get_store();
    if (!wait_until([&] { return s->tse.basic_loaded && s->otc.basic_loaded && s->tfe.basic_loaded; })) return false;
    tick->insert_Stock_Base_Tse(9);
    tick->insert_Stock_Base_Otc(9);
    tick->insert_FO_Base();
    name_from_scenario();
    if (groups != GroupFile::none) MyStockGroup::instance()->load_groups("ini/INDY_GROUP.DAT");
    return MyStockBase::instance()->get("2330") && MyStockBase::instance()->get("731999");
}

void shot(TControl* control, const std::string& name) {
    testsupport::render_to_home(control, name);
    if (const char* dir = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(control, std::string(dir) + "/" + name + ".png");
}

}  // namespace pickertest
