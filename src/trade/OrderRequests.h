#pragma once
// The four request families of the order sender (new orders, cancel and
// change, after-close orders, odd-share orders): each family's page, the head
// of its order URL and its per-order records in the order list (odr_str) and
// in the signing text (cert_str). The frame that cuts requests and posts them
// is OrderInterface's.
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "platform/SysUtils.h"

namespace trade {

// What every request of one do_ssn_list call shares, and the server time
// of the request being built: its dates and time are of one reading of the
// clock (stamp_request), so a request built across midnight carries one day.
struct RequestContext {
    int act = -1;
    bool signed_form = false;  // a certificate is in use: relative URL, Big5 order list
    std::string web_ip, web_root, ticket, branchid, login_id, my_ip;
    std::string date;                    // server date "yyyy/mm/dd" of this request
    std::string date8;                   // the same as "yyyymmdd"
    std::string place_date, place_time;  // server date and time of this request
};

struct RequestFamily {
    int acts[3];  // the action codes it serves (0 where unused)
    const char* page;
    // The head of the order URL up to (not including) the common tail.
    std::string (*head)(const RequestContext& ctx);
    // Writes the order's fields and appends its records to odr and cert
    // (cert without the ";" between records).
    void (*record)(NameValue& order, const RequestContext& ctx, std::string& odr, std::string& cert);
    // The cancel family's action text, for the log; null for the others.
    const char* (*act_text)(int act);
};

// Null for an action code without a family (futures 10, options 20...).
const RequestFamily* find_family(int act);

// The settings of a group's requests, read once, stamped with the time now.
RequestContext request_context(int act, bool signed_form, const std::string& my_ip);
// Every date and time of the request from one reading of the local clock
// (DiffDT::local_now), as server time.
void stamp_request(RequestContext& ctx, TDateTime local);

struct BuiltRequest {
    std::string order_url;
    std::string odr_str;
    std::string cert_str;
};
BuiltRequest build_request(const RequestFamily& family, const RequestContext& ctx,
                           const std::vector<NameValue*>& orders, const std::string& uuid);

// The 11-character account key (branch, account, check digit) of an account
// text "bbbb-aaaaaa-c<name>"; empty when the text is too short.
std::string account_key(const std::string& acc_mix);

// Percent-encoding of a text's UTF-8 bytes (letters and digits pass, a
// blank is "%20"), for the unsigned form whose server reads UTF-8.
std::string percent_encode_utf8(const std::string& text);

// A quantity in trading units as the order was given, also after the reply
// reader turned the record's quantity into shares.
long long units_of(const NameValue& order, const std::string& key);
// Turns the quantity fields into shares once: the unit values are kept
// beside them, so a resend neither multiplies again nor sends shares as units.
void convert_to_shares(NameValue& order, const std::vector<std::string>& keys, int trade_unit);

}  // namespace trade
