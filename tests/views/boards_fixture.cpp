// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/MinTick.h"
#include "stores/StockBase.h"
#include "stores/StockOther.h"
#include "stores/StockQP.h"

#include "boards_fixture.h"

#include <cstdlib>
#include <thread>

#include "support/gui_driver.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/RtTickLink.h"
#include "platform/Files.h"
#include "platform/Forms.h"
#include "platform/StdCtrls.h"
#include "quote/Links.h"

using namespace std::chrono_literals;

namespace boardtest {

// Puts the quote boards on a real feed from a test server and reads back what their grids show.
// Road::open starts the peer, the reactor thread and the RtTick dispatcher, points the boards'
// shared RtTickLink at that dispatcher, logs in and waits for the basic data; the destructor takes
// this down again in a fixed order. The waiting helpers keep processing messages on the calling
// thread, since records are handed over to the GUI thread and would otherwise never reach a grid.
// The market data stores are shared singletons, so a new Road empties them first.
bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout) {
    auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (pred()) return true;
        // The deadline is looked at only after a failed test, so the condition is tried at least
        // once even with a zero timeout.
        if (std::chrono::steady_clock::now() > end) return false;
        platform::process_messages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

// For waits that have no condition to test: it runs for the whole time given, handling messages
// throughout.
void pump_for(std::chrono::milliseconds t) {
    auto end = std::chrono::steady_clock::now() + t;
    while (std::chrono::steady_clock::now() < end) {
        platform::process_messages();
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
}

void clean_stores() {
    MyStockBase::instance()->clear_data(0);
    MyStockQP::instance()->clear_data("");
    MyStockOther::instance()->clear_data("");
    MyMinTick::instance()->clear_data();
    // Two sector indexes of the listed market (numbers 1 and 2 of its value
    // message) and one of the over-the-counter market.
    ForceDirectories(platform::path_under_base("ini"));
    // Must be on disk before load_index_conf below reads it. The IX0012 line, for example, stands
    // for number 2 under main index 999999.
    write_file_text("ini/TseOtc.ini",
                    "IX0011,水泥類,999999,1,01\r\nIX0012,食品類,999999,2,02\r\nIX0101,櫃電子,999998,1,01\r\n", 0);
    MyStockBase::instance()->load_index_conf();
}

Road::Road() {
    // Without this, a probe record left by an earlier test could make open return true although
    // nothing was loaded.
    clean_stores();
    MyGVar::instance()->set("TSE_MAIN", "上市,加權");
    MyGVar::instance()->set("OTC_MAIN", "上櫃,櫃買");
}

Road::~Road() {
    // The server first, so no frame is still on its way while the
    // dispatcher's threads, which hand records to the GUI thread, end.
    peer.stop();
    // Records already handed to the GUI thread are worked off here, while the dispatcher still
    // exists.
    pump_for(300ms);
    // The link's functions hold a bare pointer to the dispatcher, so they are dropped before it is
    // destroyed. The dispatcher then goes before the reactor thread, the reverse of their
    // creation.
    forms::rt_tick() = forms::RtTickLink();
    tick.reset();
    reactor.reset();
}

bool Road::subscribed(const std::string& id) {
    // Looks through all "STALL" frames received so far, so a subscription sent before this call
    // counts too.
    return wait_until(
            [&] {
                for (const auto& f : peer.received("STALL"))
                    if (f.payload.find(id) != std::string::npos) return true;
                return false;
            },
            60s);
}

bool Road::play(const std::string& group) { return peer.command("play " + group + " 20").rfind("OK", 0) == 0; }

bool on_screen(TfrmInfoGrid* board) {
    return wait_until(
            [&] {
                // Done on every try, because win_bottom is read right after it.
                board->refresh_rows();
                // Row 0 is the heading, so a count of 1 is an empty board and passes at once. With
                // four data rows the count is 5 and the window must reach row 4.
                return board->gidData->RowCount() <= 1 || board->win_bottom >= board->gidData->RowCount() - 1;
            },
            60s);
}

bool Road::open(const std::string& scenario, const std::string& probe, bool without_odd_lots) {
    if (!peer.start(scenario)) return false;
    reactor = std::make_unique<ReactorThread>();
    tick = std::make_unique<RtTick>();
    tick->pause_scale_percent = 5;
    tick->get_daemon()->set_login_timeouts(ACE_Time_Value(3), ACE_Time_Value(1));
    tick->get_daemon()->set_frame_timeout(ACE_Time_Value(1));
    // The functions below capture this bare pointer and not the Road; it stays valid until the
    // destructor replaces the link.
    RtTick* t = tick.get();
    quote::install_links();
    forms::RtTickLink& link = forms::rt_tick();
    link.reg = [t](IFormBase* f, const std::string& list, const std::string& key) { t->reg(f, list, key); };
    link.un_reg = [t](IFormBase* f, int mode) { t->un_reg(f, mode); };
    link.reg_BF = [t](IFormBase* f, const std::string& list) { t->reg_BF(f, list); };
    link.un_reg_BF = [t](IFormBase* f) { t->un_reg_BF(f); };
    link.subscribe = [t](int mode, const std::string& id, const std::string& text) { t->subscribe(mode, id, text); };
    link.getRankingStks = [t](const std::string& key) { t->getRankingStks(key); };
    link.get_BestFive = [t](const std::string& id) { return t->get_BestFive(id); };
    // Reads the flag at the time of the call, so a board sees the change made near the end of
    // open.
    link.subscribeEnabled = [t] { return t->canSubScribe != 0; };
    link.last_Storage = [t](const std::string& id) -> NameValue* {
        const quote::MinuteTable* table = t->get_Storage(id);
        // Null for an unknown id and for an empty table alike, as rbegin may not be dereferenced
        // on an empty one. The table keeps ownership of the entry.
        return table && !table->empty() ? table->rbegin()->second.get() : nullptr;
    };
    link.get_Storage = [t](const std::string& id) { return t->get_Storage(id); };
    link.get_seq = [t](const std::string& id, int n, const std::string& field) { return t->get_seq(id, n, field); };
    link.insert_Stock_Base_Tse = [t](int mode) { return t->insert_Stock_Base_Tse(mode); };
    link.insert_Stock_Base_Otc = [t](int mode) { return t->insert_Stock_Base_Otc(mode); };
    // The ports are known only once the peer has started.
    tick->setIpPortId("127.0.0.1", peer.quote_port(), peer.storage_port(), "LOGNL0001A123456789");
    if (!tick->isConnected()) return false;
    auto* s = tick->get_daemon()->get_store();
    // All three markets must have their basic data before the insert calls below file it into the
    // stores.
    if (!wait_until([&] { return s->tse.basic_loaded && s->otc.basic_loaded && s->tfe.basic_loaded; })) return false;
    tick->insert_Stock_Base_Tse(without_odd_lots ? 0 : 9);
    tick->insert_Stock_Base_Otc(without_odd_lots ? 1 : 9);
    tick->insert_FO_Base();
    tick->canSubScribe = 1;
    // As after the stored main index was replayed: live index values count.
    tick->tse.ready = tick->otc.ready = true;
    // Looks in the store itself, so true means that the records got through the whole road.
    return MyStockBase::instance()->get(probe) != nullptr;
}

// The Application owns the window and the window owns the panel, so callers do not delete the
// result.
TPanel* new_host(int width, int height) {
    auto* window = new TForm(Application);
    window->SetBounds(0, 0, width, height);
    auto* host = new TPanel(window);
    host->setParent(window);
    host->setAlign(alClient);
    window->Show();
    return host;
}

void file_stock(const std::string& id, const std::string& mt, const std::string& ind, const std::string& n) {
    auto* rec = new NameValue();
    rec->set("stock_id", id);
    rec->set("stock_name", "名" + id);
    rec->set("MT", mt);
    rec->set("yClose", "100.00");
    rec->set("Up", "110.00");
    rec->set("Dn", "90.00");
    // The number n is filed only together with a main index; without one it is ignored.
    if (!ind.empty()) {
        rec->set("ind_code", ind);
        rec->set("stk_code", n);
    }
    MyStockBase::instance()->insert_data(rec, 0);
}

void shot(TControl* control, const std::string& name) {
    testsupport::render_to_home(control, name);
    if (const char* dir = std::getenv("VANTORIA_SHOTS"))
        testsupport::render_to_png(control, std::string(dir) + "/" + name + ".png");
}

std::string cell(TfrmInfoGrid* board, const std::string& id, const std::string& key) {
    const int row = board->get_row(id);
    const int col = board->grid_cols->get_col_idx(key);
    // Covers an unknown id, the heading row and an unknown column. The result then looks the same
    // as a cell that is really empty.
    if (row < 1 || col < 0) return {};
    return board->gidData->Cells(col, row);
}

std::vector<std::string> items(TComboBox* box) {
    std::vector<std::string> out;
    for (int i = 0; i < box->Items()->Count(); ++i) out.push_back(box->Items()->Strings(i));
    return out;
}

std::string row_ids(TfrmInfoGrid* board) {
    std::string ids;
    // Starts after the heading. A comma follows each id, so two rows give "4000,4001," and an
    // empty board gives "".
    for (int r = 1; r < board->gidData->RowCount(); ++r) ids += board->gidData->Cells(board->stock_id_col, r) + ",";
    return ids;
}

}  // namespace boardtest
