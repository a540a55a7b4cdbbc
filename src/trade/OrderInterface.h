#pragma once
// The order sender: takes the confirmed orders of a confirmation dialog,
// groups them by account holder, cuts each group into requests of at most
// ten orders, signs each request with the holder's certificate when
// certificates are in use, posts it to the web service and writes the
// service's answer into the orders; accepted orders go to the order book and
// to the order response watchdog. It also makes the request identifiers of
// the whole program. GUI thread only; set_list is not re-entrant.
//
// Settings: DEBUG_ORDERIF, CHK_CONNECT, WEB_ROOT, WEB_IP, CA_IP, Ticket,
// BRANCHID, ID_C, login_id.
#include <ace/Singleton.h>
#include <ace/Thread_Mutex.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/NameValue.h"

// The caller's order records; the sender changes them in place and never
// takes them over.
using OrderList = std::vector<NameValue*>;

namespace trade {

// Where the sender's outcomes go besides the order book. Unset, the
// reply connection is the order book's and accepted orders go to the
// response watchdog; a test or another front end may put itself in between.
// The connection window lives above this folder: while tell_msg_list is
// unset its message only reaches the order log.
struct OrderHooks {
    // Whether the order-reply connection is up.
    std::function<bool()> reply_connected;
    // OdrResponse::set_timer (order key, order text).
    std::function<void(const std::string& unique_no, const std::string& text)> watch_order;
    // TfrmMsgList::Update_Form with data_type (the sender) and msg.
    std::function<void(const NameValue& message)> tell_msg_list;
};
OrderHooks& order_hooks();

// Makes OrderInterface::get_uuid the request identifier of core's requests.
void install_order_hooks();

// Outcomes the sender writes into orders it could not send.
extern const char* const kNotSentAfterFailure;
extern const char* const kNotSentNoUuid;
extern const char* const kNotSentNoHolder;
extern const char* const kNotSentNoFamily;
extern const char* const kNoCertificate;
extern const char* const kReplyMismatch;

}  // namespace trade

class OrderInterface {
public:
    OrderInterface();
    ~OrderInterface();
    OrderInterface(const OrderInterface&) = delete;
    OrderInterface& operator=(const OrderInterface&) = delete;

    // A new version-1 UUID text; empty when none could be made.
    std::string get_uuid();

    // Sends the orders (null is fine) for the action code. True when at least
    // one holder group was accepted; every order carries its outcome in
    // response_msg (and the fields of an accepted order) afterwards.
    bool set_list(OrderList* orders, int act);
    // Sends send_list as requests of at most One orders; the result of the
    // last request posted.
    bool do_ssn_list(const std::string& ssn_id, int act);
    // Signs (when certificates are in use) and posts one request, then reads
    // its reply. tC is the request's number within send_list; date8 is the
    // request's server date "yyyymmdd", of the reading of the clock its other
    // dates came from, for the signed envelope's code (empty: the date now).
    bool do_cert_and_sent(const std::string& ssn_id, const std::string& order_url, const std::string& cert_str, int tC,
                          const std::string& date8 = {});
    // Writes the reply of request tC into its orders; true for a valid result.
    bool deal_output(const std::string& out_str, int tC);

    // The order log (when DEBUG_ORDERIF is "Y"): opened at each set_list
    // while closed; lines start with "hh:mm:ss.<ms>".
    void open_log();
    void log_line(const std::string& text);

    // The request identifier source: ACE's UUID generator unless replaced
    // (a test's failing generator).
    std::function<std::string()> uuid_source;

    OrderList group_list;
    OrderList* send_list = nullptr;
    int act = -1;
    int One = 10;
    int log_fd = -1;
    std::string myIP;
    bool cert_selected = false;

private:
    // The orders of request tC within send_list (null entries left out).
    std::vector<NameValue*> request_orders(int tC) const;
    void mark_request(int tC, const std::string& message);
    void mark_after(int tC, const std::string& message);
};

typedef ACE_Singleton<OrderInterface, ACE_Thread_Mutex> MyOrderInterface;
