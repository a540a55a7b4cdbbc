/*
 * Runs the client end of a quote service with a quote link, a storage link and market handlers
 * around one shared store. Starting opens the handlers, the store and the unzipper before it
 * connects, so they are ready when data arrives. Subscription calls compare the wanted instruments
 * with a table per market, send the difference in length-prefixed frames and queue storage
 * requests for history the store lacks. Stopping a session saves and clears its state, while the
 * final teardown also joins the threads in a fixed order. Day files tied to an instance key carry
 * ticks from one session to the next.
 */
#include "Z/Daemon.h"
#include "Z/DayFiles.h"
#include "Z/Text.h"

#include <ace/INET_Addr.h>
#include <ace/Log_Msg.h>

#include <chrono>
#include <cstdio>
#include <thread>

// Members are built in the order the class declares them, whatever the order here. Several receive
// the address of another member (store, unzipper, quote_client), so changing the declarations
// changes which of those exist already at that point.
InfoDaemonZ::InfoDaemonZ(INotifyForm* l)
        : listener(l),
          store(l, 1),
          unzipper(2, 41943040),
          quote_client(l, &unzipper),
          storage_client(l, &unzipper, &quote_client, 30),
          quote_connector(this, &quote_client, "NONAME"),
          storage_connector(&storage_client, "NONAME"),
          keep_alive(&quote_client, 60),
          tse_handler(&store, l, "TSE", 1, 2),
          otc_handler(&store, l, "OTC", 1),
          tfe_handler(&store, l, "TFE", 1),
          tse_bo_handler(&store, l, "TSE_BO", 1),
          otc_bo_handler(&store, l, "OTC_BO", 1),
          tse_former_handler(&store, "TSE_FORMER", 1),
          otc_former_handler(&store, "OTC_FORMER", 1),
          tfe_former_handler(&store, "TFE_FORMER", 1),
          tse_bitty_handler(&store, l, "TSE_BITTY", 1),
          otc_bitty_handler(&store, l, "OTC_BITTY", 1),
          simple_reply(&store, l, "SimpleReply") {}

// Does nothing more if fini was already called, because finished_ is then set.
InfoDaemonZ::~InfoDaemonZ() { fini(); }

void InfoDaemonZ::setProperties(const std::string& qh, uint16_t qp, const std::string& sh, uint16_t sp,
                                const std::string& line) {
    quote_host = qh;
    quote_port = qp;
    storage_host = sh;
    storage_port = sp;
    quote_connector.set_login_line(line);
    storage_connector.set_login_line(line);
    // The host text may be a comma-separated list; init splits it and tries the entries in turn,
    // all on the quote port.
    address_list = qh;
}

// The handler, the store and the request calls here each look at their own copy of the switch, so
// all three are set together.
void InfoDaemonZ::set_min_tick(bool on) {
    min_tick_on = on;
    tfe_handler.set_min_tick(on ? 1 : 0);
    store.min_tick = on;
}

void InfoDaemonZ::set_frame_timeout(const ACE_Time_Value& t) {
    quote_client.frame_timeout = t;
    storage_client.frame_timeout = t;
}

void InfoDaemonZ::set_login_timeouts(const ACE_Time_Value& answer, const ACE_Time_Value& block) {
    for (ClientConnector* c : {&quote_connector, &storage_connector}) {
        c->answer_timeout = answer;
        c->block_timeout = block;
    }
}

void InfoDaemonZ::set_instance_key(const std::string& key) {
    std::lock_guard g(text_lock_);
    instance_key = key;
}

// Returns a copy made under the lock, so the caller's text cannot change when another thread sets
// a new key.
std::string InfoDaemonZ::get_instance_key() const {
    std::lock_guard g(text_lock_);
    return instance_key;
}

void InfoDaemonZ::set_redirect(const std::string& host, uint16_t port) {
    std::lock_guard g(text_lock_);
    redirect_host = host;
    redirect_port = port;
}

std::string InfoDaemonZ::get_redirect_host() const {
    std::lock_guard g(text_lock_);
    return redirect_host;
}

std::string InfoDaemonZ::get_host() const {
    std::lock_guard g(text_lock_);
    return connected_host;
}

void InfoDaemonZ::pause() { std::this_thread::sleep_for(std::chrono::milliseconds(10)); }

// ---- connect and stop

int InfoDaemonZ::init(int, ACE_TCHAR*[]) {
    tse_handler.open();
    otc_handler.open();
    tfe_handler.open();
    tse_bo_handler.open();
    otc_bo_handler.open();
    tse_bitty_handler.open();
    otc_bitty_handler.open();
    tse_former_handler.open();
    otc_former_handler.open();
    tfe_former_handler.open();
    store.open();
    unzipper.open();
    simple_reply.open();

    std::vector<std::string> hosts;
    // The test is <= so that the text behind the last comma counts too: "a,b" gives two entries,
    // "a," gives "a" and an empty one. An empty list gives one empty entry, which then fails to
    // resolve.
    for (std::size_t pos = 0; pos <= address_list.size();) {
        std::size_t comma = address_list.find(',', pos);
        if (comma == std::string::npos) comma = address_list.size();
        hosts.push_back(address_list.substr(pos, comma - pos));
        pos = comma + 1;
    }

    // A quote link that is already up is kept and the whole connect loop is skipped.
    if (!quote_up.load()) {
        // Entry 0 is tried first, so the next one to fall back on is 1.
        std::size_t next_entry = 1;
        std::string h = hosts.empty() ? std::string() : hosts[0];
        uint16_t p = quote_port;
        // Counted over the whole call and not per host, so hosts that redirect to each other
        // cannot keep the loop going.
        int redirects = 0;
        for (;;) {
            ACE_INET_Addr addr;
            // An empty or unresolvable name skips the connect and takes the same path as a refused
            // connection.
            bool resolved = !h.empty() && addr.set(p, h.c_str()) == 0;
            std::string dotted = resolved ? addr.get_host_addr() : std::string();
            // Cleared before each attempt, so that a host found after a failure was set during
            // this attempt and is not left over from an earlier one.
            set_redirect("", 0);
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] QuoteService connecting: IP: %s  port:%d\n"), h.c_str(), p));
            bool ok = resolved && quote_connector.connect_to(addr, connect_timeout) == 0;
            if (!ok) {
                ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Connector failed to connect! errno: %d, %m\n"), errno));
                // The failed attempt is closed before the connector is used again for a redirect
                // or the next entry.
                quote_connector.disconnect();
                std::string rh = get_redirect_host();
                if (!rh.empty() && redirects < Z::max_redirects) {
                    ++redirects;
                    // A redirect that names no port keeps to the quote port.
                    p = redirect_port != 0 ? redirect_port : quote_port;
                    h = rh;
                    continue;
                }
                if (!rh.empty())
                    ACE_DEBUG((LM_ERROR,
                               ACE_TEXT("-- %t -- [%T] QuoteService: more than %d redirects, redirect to %s not "
                                        "followed\n"),
                               Z::max_redirects, rh.c_str()));
                if (next_entry >= hosts.size()) break;
                h = hosts[next_entry++];
                p = quote_port;
                continue;
            }
            {
                std::lock_guard g(text_lock_);
                // This is the host really reached, which after a redirect is not an entry of the
                // list.
                connected_host = h;
            }
            quote_up = true;
            ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] QuoteService successfully connected!\n")));
            storage_client.set_one_connection(one_connection.load());
            // With one connection no second link is opened, and storage counts as up together with
            // the quote link.
            if (one_connection.load()) {
                storage_up = true;
            } else if (!storage_up.load()) {
                ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Storage connecting: IP: %s  port:%d\n"), dotted.c_str(),
                           storage_port));
                // The storage link goes to the address the quote link was resolved to, a redirect
                // included, but on the storage port.
                ACE_INET_Addr saddr(storage_port, dotted.c_str());
                storage_up = storage_connector.connect_to(saddr, connect_timeout) == 0;
                if (storage_up.load())
                    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Storage successfully connected!\n")));
                else
                    ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Storage Connector failed to connect! errno: %d, %m\n"),
                               errno));
            }
            if (storage_up.load()) {
                ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] Quote & Storage successfully connected: IP: %s\n"),
                           h.c_str()));
                break;
            }
            // A quote link without storage is not kept: it is dropped and the next entry is tried,
            // or the loop ends with both links down.
            quote_connector.disconnect();
            quote_up = false;
            if (next_entry >= hosts.size()) break;
            h = hosts[next_entry++];
            p = quote_port;
        }
    }
    if (!quote_up.load()) ACE_DEBUG((LM_ERROR, ACE_TEXT("-- %t -- [%T] Quote connect failed!\n")));
    if (!storage_up.load()) ACE_DEBUG((LM_ERROR, ACE_TEXT("-- %t -- [%T] Storage connect failed!\n")));
    // The keep-alive task starts only when both links are up; in all other cases the caller gets
    // -1.
    if (quote_up.load() && storage_up.load()) {
        keep_alive.open();
        return 0;
    }
    return -1;
}

int InfoDaemonZ::fini() {
    // The teardown runs once; the destructor calls it again after an explicit call.
    if (finished_) return 0;
    finished_ = true;
    // The periodic work ends before the links it works with are dropped.
    keep_alive.end_task();
    storage_client.stop_timer();
    quote_client.drop_connection();
    storage_client.drop_connection();
    // A read still running on the reactor thread may report the loss; it
    // is over before the warning threads and the tasks stop.
    quote_client.wait_for_upcall();
    storage_client.wait_for_upcall();
    storage_client.stop_requests();
    storage_up = quote_up = false;

    // Stop blocks go behind what is queued, in this order, and every thread
    // is joined before the notify threads end, so that no thread reaches the
    // listener after fini returns.
    QueueTask* tasks[] = {&tse_handler,       &otc_handler,        &tfe_handler,        &tse_bitty_handler,
                          &otc_bitty_handler, &tse_former_handler, &otc_former_handler, &tfe_former_handler,
                          &tse_bo_handler,    &otc_bo_handler,     &unzipper,           &simple_reply};
    // Every task gets its stop block before the first one is waited for, so they can finish side
    // by side.
    for (QueueTask* t : tasks) t->send_stop();
    store.stop_task();
    // What the workers still hand to the listener is dropped from here on:
    // the GUI thread is here, not delivering, and a worker must not wait on
    // a full notify queue for it.
    NotifyThread* notifiers[] = {tse_handler.get_notify_thread(),
                                 otc_handler.get_notify_thread(),
                                 tfe_handler.get_notify_thread(),
                                 tse_bo_handler.get_notify_thread(),
                                 otc_bo_handler.get_notify_thread(),
                                 tse_bitty_handler.get_notify_thread(),
                                 otc_bitty_handler.get_notify_thread(),
                                 simple_reply.notify_thread.get(),
                                 store.get_notifier()};
    // Must come before the waits below: a worker blocked on a full notify queue would never reach
    // its stop block, and the join would hang. Entries may be null, hence the test.
    for (NotifyThread* n : notifiers)
        if (n) n->refuse_puts();
    for (QueueTask* t : tasks) t->wait();
    // Only now, with the workers joined, can no task still hand something to these threads.
    tse_handler.stop_notify_thread();
    otc_handler.stop_notify_thread();
    tfe_handler.stop_notify_thread();
    tse_bo_handler.stop_notify_thread();
    otc_bo_handler.stop_notify_thread();
    tse_bitty_handler.stop_notify_thread();
    otc_bitty_handler.stop_notify_thread();
    simple_reply.stop_notify_thread();
    if (store.get_notifier()) store.get_notifier()->stop();
    quote_client.warning.Terminate();
    storage_client.warning.Terminate();
    return 0;
}

// Ends the session but, unlike fini, sends the handler tasks no stop block and leaves finished_
// alone, so a later fini still does its full work.
void InfoDaemonZ::stop() {
    store.set_closed(true);
    keep_alive.set_stopping(true);
    // The ticks must be saved before the store is cleared below. Emptying the key makes a second
    // stop skip this step; otherwise refresh_hist could find an empty store and remove the files
    // just written.
    if (!get_instance_key().empty()) {
        refresh_hist();
        set_instance_key("");
    }
    // Lowered before the links go, so that a subscription call made meanwhile sends no frames.
    login_ok = false;
    storage_up = false;
    quote_up = false;
    quote_connector.disconnect();
    pause();
    storage_connector.disconnect();
    pause();
    storage_client.discard_requests();
    pause();
    // Each pass follows the data from the unzipper through the handlers to the store. A thread may
    // still be working on a block it took before its queue was emptied and pass the result on
    // afterwards; the later passes clear that away.
    for (int pass = 0; pass < 3; ++pass) {
        unzipper.discard_queue();
        pause();
        tse_handler.reset_tables();
        pause();
        otc_handler.reset_tables();
        pause();
        tfe_handler.reset_tables();
        tse_former_handler.discard_queue();
        pause();
        otc_former_handler.discard_queue();
        pause();
        tfe_former_handler.discard_queue();
        pause();
        simple_reply.discard_queue();
        pause();
        store.clear_all();
        pause();
    }
    // With empty tables the first subscription after the next login sends every instrument as new.
    tse_subs.clear();
    otc_subs.clear();
    tfe_subs.clear();
    first_serial.clear();
    store.set_closed(false);
    keep_alive.set_stopping(false);
    keep_alive.end_task();
}

// ---- subscriptions and requests

const char* InfoDaemonZ::market_name(uint8_t m) {
    switch (m) {
        case 0: return "TSE";
        case 1: return "OTC";
        case 2: return "TFE";
        default: return nullptr;
    }
}

// Null for an unknown market, which the caller must test before use.
std::map<std::string, int>* InfoDaemonZ::subs_table(uint8_t m) {
    switch (m) {
        case 0: return &tse_subs;
        case 1: return &otc_subs;
        case 2: return &tfe_subs;
        default: return nullptr;
    }
}

// These ids can be subscribed, but no storage request is made for them.
bool InfoDaemonZ::reserved(const std::string& id) const {
    return id == "999999" || id == "999998" || id == "999900" || id == "999800";
}

bool InfoDaemonZ::send_batch(const char* head, const std::string& batch) {
    char len[8];
    // The frame is a five-letter head, the payload length in four digits, then the payload:
    // "STALL" with ",ABCD" becomes "STALL0005,ABCD". Payloads must stay below 10000 bytes to fit
    // the four digits.
    std::snprintf(len, sizeof len, "%04d", static_cast<int>(batch.size()));
    std::string frame = std::string(head) + len + batch;
    ACE_Time_Value ten(10);
    return quote_client.send_msg(frame.data(), frame.size(), &ten) >= 1;
}

void InfoDaemonZ::set_subscribed(uint8_t m, const std::set<std::string>& ids) {
    switch (m) {
        case 0: tse_handler.set_subscribed(ids); break;
        case 1: otc_handler.set_subscribed(ids); break;
        case 2: tfe_handler.set_subscribed(ids); break;
        default: break;
    }
}

// S is the complete wanted set and not an addition: subscribed ids that are missing from it get
// removed. Returns 0 for an unknown market or a failed send.
int InfoDaemonZ::req_subscribe(uint8_t m, const std::set<std::string>& S) {
    const char* N = market_name(m);
    auto* T = subs_table(m);
    if (!N || !T) return 0;
    if (login_ok.load()) {
        // A copy, because the table is overwritten with S before the removals are worked out.
        std::map<std::string, int> O = *T;
        std::string batch;
        std::size_t c = 0;
        for (const auto& id : S) {
            if (id.empty()) continue;
            if (!T->count(id)) {
                if (delay_storage) {
                    store.reset_former(m, id);
                    first_serial[id] = 0;
                } else {
                    // Remembers how far the store had got at the moment of subscribing; the
                    // storage request sends this number along.
                    first_serial[id] = store.get_last_serial(N, id);
                }
                // c counts the payload bytes and is tested before an id is added. At 3996 an id of
                // 5 characters still goes in and makes 4002; the next id then starts a new frame.
                // Ids of up to 95 characters so stay within 4095 bytes.
                if (c >= 4000) {
                    if (!send_batch("STALL", batch)) return 0;
                    batch.clear();
                    c = 0;
                }
                batch += "," + id;
                if (batch.size() > 4095) batch.resize(4095);
                c += id.size() + 1;
            } else if (delay_storage) {
                // The id is subscribed already and no new frame goes out for it, so what the store
                // holds is published again.
                store.publish_snapshot(N, id);
                if (m != 2) store.publish_snapshot(N, id + ".BT");
                store.publish_suspend(N, id);
            }
        }
        // Sends the last, partly filled batch; nothing goes out when no id was new.
        if (c >= 1 && !send_batch("STALL", batch)) return 0;
        // Reached only when the sends above succeeded. After a failure the table keeps its old
        // content, and the next call treats the same ids as new again.
        T->clear();
        for (const auto& id : S) (*T)[id] = 1;
        if (!store.main_closed.load()) {
            batch.clear();
            c = 0;
            for (const auto& [id, v] : O) {
                // Two of the reserved ids are never unsubscribed on the wire, although they leave
                // the table when S lacks them.
                if (S.count(id) || id == "999999" || id == "999998") continue;
                if (delay_storage)
                    store.reset_former(m, id);
                else
                    store.forget_former(m, id);
                if (c >= 4000) {
                    if (!send_batch("STRMV", batch)) return 0;
                    batch.clear();
                    c = 0;
                }
                batch += "," + id;
                c += id.size() + 1;
            }
            if (c >= 1 && !send_batch("STRMV", batch)) return 0;
        }
    }
    // Done without a login too. The table is left alone in that case, so the first call after the
    // login still sends the ids.
    set_subscribed(m, S);
    for (const auto& id : S) {
        if (id.empty() || reserved(id) || delay_storage) continue;
        // History that the store already has is published from there, and no request is queued.
        if (store.has_former(N, id)) {
            store.publish_snapshot(N, id);
            if (m != 2) store.publish_snapshot(N, id + ".BT");
            continue;
        }
        std::string sent = id;
        // The "(m)" mark is added only for market 2 with the minute switch's flag min_tick_on set
        // and the store's basic flag present for the id.
        if (m == 2 && min_tick_on && store.get_basic_flag(N, id)) sent = id + "(m)";
        std::string serial;
        if (login_ok.load()) {
            char buf[300];
            auto it = first_serial.find(sent);
            std::snprintf(buf, sizeof buf, "%05d,%s", it == first_serial.end() ? 0 : it->second, id.c_str());
            // The serial is padded to five digits: 42 for ABCD gives "00042,ABCD". Before the
            // login it stays empty and the request is queued all the same.
            serial = buf;
        }
        queue_request(N, sent, serial);
    }
    return 1;
}

// Returns 1 also when there is nothing to request, and 0 only for an unknown market. The numbers f
// and l matter only for ids marked "(d)" in market 2 with min_tick_on set.
int InfoDaemonZ::req_storage(uint8_t m, const std::string& id, int f, int l) {
    if (id.empty() || reserved(id)) return 1;
    const char* N = market_name(m);
    if (!N) return 0;
    std::string sent = id;
    bool range = false;
    std::string plain;
    if (m == 2 && min_tick_on) {
        if (id.find("(d)") == std::string::npos) {
            if (store.get_basic_flag(N, id)) sent = id + "(m)";
        } else {
            range = true;
            // Bounds below 1 are raised to 1, so zero and negative numbers never reach the request
            // text.
            f = std::max(f, 1);
            l = std::max(l, 1);
            // Cuts the last three characters, taking the mark to stand at the end. The id contains
            // "(d)", so the length cannot go below zero.
            plain = id.substr(0, id.size() - 3);
        }
    }
    if (store.has_former(N, id)) {
        store.publish_snapshot(N, id);
        return 1;
    }
    std::string serial;
    if (login_ok.load()) {
        char buf[600];
        if (range) {
            // The upper number is sent as l + 1: ABC(d) with 1 and 5 gives "00001,ABC:00006,ABC".
            std::snprintf(buf, sizeof buf, "%05d,%s:%05d,%s", f, plain.c_str(), l + 1, plain.c_str());
        } else {
            auto it = first_serial.find(sent);
            std::snprintf(buf, sizeof buf, "%05d,%s", it == first_serial.end() ? 0 : it->second, sent.c_str());
        }
        serial = buf;
    }
    queue_request(N, sent, serial);
    return 1;
}

// A request travels as one chain of three message blocks: market, id, serial. An empty serial
// still gets its block, so the chain has the same shape before and after login.
void InfoDaemonZ::queue_request(const std::string& market, const std::string& id, const std::string& serial) {
    auto block = [](const std::string& s) {
        // One byte more than the text; the extra byte is not counted in the block's length.
        auto* b = new ACE_Message_Block(s.size() + 1);
        b->copy(s.data(), s.size());
        return b;
    };
    ACE_Message_Block* first = block(market);
    ACE_Message_Block* second = block(id);
    first->cont(second);
    second->cont(block(serial));
    storage_client.start_requests();
    int r = storage_client.put(first);
    if (r < 0) {
        ACE_DEBUG((LM_INFO, ACE_TEXT("-- %t -- [%T] put reqstorage fail: %s:%s [ret:%d]\n"), market.c_str(), id.c_str(),
                   r));
        // A failed put leaves the chain with this method. Releasing the first block also releases
        // the two chained behind it.
        first->release();
    }
}

ssize_t InfoDaemonZ::req_ranking(const std::string& a, const std::string& b, bool flag) {
    std::string payload = "," + a + "," + b + ",N," + (flag ? "Y" : "N");
    // The 9 is the head and the length digits that send_batch puts in front, so the result is the
    // size of the whole frame: ",X,Y,N,Y" has 8 bytes and gives 17.
    return send_batch("SREQM", payload) ? static_cast<ssize_t>(payload.size() + 9) : -1;
}

// Same head and layout as req_ranking, with a fixed word as the first field and the second left
// empty.
ssize_t InfoDaemonZ::unsub_ranking(const std::string& t) {
    std::string payload = ",UNSUB_RANKING,,N," + t;
    return send_batch("SREQM", payload) ? static_cast<ssize_t>(payload.size() + 9) : -1;
}

ssize_t InfoDaemonZ::req_ranking_list(const std::string& a, const std::string& b, const std::string& c) {
    std::string payload = "," + a + "," + b + ",N," + c;
    return send_batch("SREQM", payload) ? static_cast<ssize_t>(payload.size() + 9) : -1;
}

bool InfoDaemonZ::remove_storage(uint8_t m, const std::string& id) { return store.reset_former(m, id); }

// ---- day files

std::string InfoDaemonZ::tick_file_path(const std::string& name) const { return Z::tick_folder() + "/" + name; }

// Decides whether the day files belong to the current instance. On a match they are loaded into
// the store; otherwise they are removed and the new key is written.
void InfoDaemonZ::check_instance_key() {
    std::string folder = Z::tick_folder();
    Z::make_folder(folder);
    std::string key = get_instance_key();
    std::string content;
    bool same = false;
    if (Z::read_file(tick_file_path("instance_key.dat"), content)) {
        std::size_t eol = content.find('\n');
        // Without a line end the whole content counts as the first line.
        std::string first = content.substr(0, eol);
        if (first.size() < 1024) {
            std::size_t a = first.find_first_not_of(" \t\r");
            std::size_t b = first.find_last_not_of(" \t\r");
            first = a == std::string::npos ? std::string() : first.substr(a, b - a + 1);
            // An empty key never matches, not even an empty first line, so files without a known
            // instance are not loaded.
            same = !key.empty() && first == key;
        }
    }
    if (!same) {
        // The old files go before the new key is written. If the program ends in between, the old
        // key is still there and the next start finds the mismatch again.
        for (const auto& n : Z::list_folder(folder))
            if (n.find(".hist") != std::string::npos) Z::remove_file(tick_file_path(n));
        Z::write_file_atomic(tick_file_path("instance_key.dat"), key + "\n");
        return;
    }
    // Loaded ahead of the tick files. The names are looked up regardless of case, so files spelled
    // with BASIC are found here, and the loop below leaves those out.
    load_hist("TSE_basic.hist");
    load_hist("OTC_basic.hist");
    load_hist("TFE_basic.hist");
    for (const auto& n : Z::list_folder(folder))
        if (n.find(".hist") != std::string::npos && n.find("BASIC") == std::string::npos &&
            n.find(".hist.tmp") == std::string::npos)
            load_hist(n);
}

int InfoDaemonZ::load_hist(const std::string& file_name) {
    if (file_name.find(".hist") == std::string::npos) return -1;
    std::string existing = Z::find_name_nocase(Z::tick_folder(), file_name);
    if (existing.empty()) return -1;
    std::string content;
    // The word ENDING closes a complete file; one that was cut short lacks it and is refused, as
    // is a file with nothing in front of it.
    if (!Z::read_file(tick_file_path(existing), content) || content.size() <= 6 ||
        content.compare(content.size() - 6, 6, "ENDING") != 0)
        return -1;
    content.resize(content.size() - 6);
    std::string name;
    if (file_name.find("TSE_") != std::string::npos || file_name.find("tse_") != std::string::npos)
        name = "TSE_FORMER";
    else if (file_name.find("OTC_") != std::string::npos || file_name.find("otc_") != std::string::npos)
        name = "OTC_FORMER";
    else if (file_name.find("TFE_") != std::string::npos || file_name.find("tfe_") != std::string::npos)
        name = "TFE_FORMER";
    std::size_t end = file_name.rfind(".hist");
    if (end == std::string::npos || end <= 4) return -1;
    // The id stands between the four-character prefix and the extension: "TSE_ABCD.hist" gives
    // ABCD.
    std::string id = file_name.substr(4, end - 4);
    if (id.empty()) return -1;
    // The file's content goes in as the ticks part only; the BESTFIVE part is passed empty.
    store.put_former(name, "<ID>" + id + "</ID><TICKS>" + content + "</TICKS><BESTFIVE></BESTFIVE>", 0);
    return 0;
}

void InfoDaemonZ::refresh_hist() {
    // Without a key the files could not be matched to an instance at the next start, so nothing is
    // saved or removed.
    if (get_instance_key().empty()) return;
    // The new files first, each renamed over its old one; only then the
    // files of instruments the store no longer holds go.
    std::set<std::string> written;
    // Fills written with the names that must survive the clean-up below; names with BASIC are kept
    // whether listed or not.
    store.save_day_files(&written);
    for (const auto& n : Z::list_folder(Z::tick_folder()))
        if (n.find(".hist") != std::string::npos && n.find("BASIC") == std::string::npos && !written.count(n))
            Z::remove_file(tick_file_path(n));
}
