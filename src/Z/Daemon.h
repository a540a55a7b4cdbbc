#pragma once
// The quote daemon: the one object through which the terminal talks to the
// quote server (two connections, the decoding tasks, the day store).
#include "Z/Net.h"
#include "Z/Storage.h"
#include "Z/Tasks.h"
#include "Z/Threads.h"

#include <ace/Service_Object.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>

class InfoDaemonZ : public ACE_Service_Object {
public:
    explicit InfoDaemonZ(INotifyForm* listener);
    ~InfoDaemonZ() override;

    int init(int argc = 0, ACE_TCHAR* argv[] = nullptr) override;
    int fini() override;
    void stop();
    // The same as stop(), under the name its callers in the dispatcher use.
    void reset() { stop(); }

    void setProperties(const std::string& quote_host, uint16_t quote_port, const std::string& storage_host,
                       uint16_t storage_port, const std::string& login_line);
    void set_delay_storage(bool on) { delay_storage = on; }
    void set_min_tick(bool on);

    int req_subscribe(uint8_t market, const std::set<std::string>& ids);
    int req_storage(uint8_t market, const std::string& id, int first, int last);
    ssize_t req_ranking(const std::string& a, const std::string& b, bool flag);
    ssize_t unsub_ranking(const std::string& t);
    ssize_t req_ranking_list(const std::string& a, const std::string& b, const std::string& c);
    bool remove_storage(uint8_t market, const std::string& id);

    std::string get_host() const;
    std::string get_real_ip() const { return get_host(); }
    InfoACEStorage* get_store() { return &store; }

    // Used by the quote login.
    void set_login_ok(bool on) { login_ok = on; }
    void set_one_connection(bool on) { one_connection = on; }
    void set_instance_key(const std::string& key);
    std::string get_instance_key() const;
    void set_redirect(const std::string& host, uint16_t port);
    std::string get_redirect_host() const;
    uint16_t get_redirect_port() const { return redirect_port; }
    void check_instance_key();
    int load_hist(const std::string& file_name);
    void refresh_hist();

    bool is_login_ok() const { return login_ok.load(); }
    bool is_one_connection() const { return one_connection.load(); }
    bool is_quote_up() const { return quote_up.load(); }
    bool is_storage_up() const { return storage_up.load(); }
    // A connection of the current session was reported lost. False after a
    // reconnection, so a late warning of the old session can be told apart.
    bool link_lost() const { return quote_client.loss_reported() || storage_client.loss_reported(); }

    // Time-outs and intervals; tests shorten them.
    ACE_Time_Value connect_timeout{2};
    void set_frame_timeout(const ACE_Time_Value& t);
    void set_login_timeouts(const ACE_Time_Value& answer, const ACE_Time_Value& block);
    void set_keep_alive_interval(int seconds) { keep_alive.interval = seconds; }

private:
    static const char* market_name(uint8_t m);
    std::map<std::string, int>* subs_table(uint8_t m);
    bool reserved(const std::string& id) const;
    bool send_batch(const char* head, const std::string& batch);
    void queue_request(const std::string& market, const std::string& id, const std::string& serial);
    void set_subscribed(uint8_t m, const std::set<std::string>& ids);
    void pause();
    std::string tick_file_path(const std::string& name) const;

public:
    std::string quote_host;
    std::string storage_host;
    std::string connected_host;
    uint16_t quote_port = 21168;
    uint16_t storage_port = 11268;
    std::atomic<bool> quote_up{false};
    std::atomic<bool> storage_up{false};
    INotifyForm* listener;
    std::map<std::string, int> tse_subs, otc_subs, tfe_subs;
    std::map<std::string, int> first_serial;
    std::atomic<bool> login_ok{false};
    std::atomic<bool> one_connection{false};
    // Declared before the handlers and tasks that use them.
    InfoACEStorage store;
    Unzipper unzipper;
    RcvClientZ quote_client;
    RequestClientZ storage_client;
    ClientConnector quote_connector;
    ClientConnector storage_connector;
    ConnectDetectThread keep_alive;
    InfoHandler<TSE_Factory> tse_handler;
    InfoHandler<OTC_Factory> otc_handler;
    InfoHandler<TFE_Factory> tfe_handler;
    InfoHandler<TSE_Factory_BO> tse_bo_handler;
    InfoHandler<OTC_Factory_BO> otc_bo_handler;
    FormerInfoHandler tse_former_handler;
    FormerInfoHandler otc_former_handler;
    FormerInfoHandler tfe_former_handler;
    InfoHandler<TSE_Factory_Bitty> tse_bitty_handler;
    InfoHandler<OTC_Factory_Bitty> otc_bitty_handler;
    SimpleReplyHandler simple_reply;
    bool delay_storage = false;
    uint16_t redirect_port = 0;
    std::string address_list;
    bool min_tick_on = false;

private:
    mutable std::mutex text_lock_;
    std::string instance_key;
    std::string redirect_host;
    bool finished_ = false;
};
