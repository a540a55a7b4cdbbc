#pragma once
// The layouts' tests against the fake broker's user-property page: the page
// with its checks and failure commands, and the settings that point the web
// client at the peer as the login leaves them.
#include <string>

#include "core/GVar.h"
#include "support/web_peer.h"

namespace apptest {

inline const char* kUserPropertyPath = "/VozOzar/Agent/setUserProperty.aspx";

// extra_args: more JSON members for the handler (", \"fail\": 1" ...).
inline testsupport::PageSpec user_property_page(const std::string& extra_args = "") {
    testsupport::PageSpec p;
    p.handler = "core_watchlist:user_property";
    p.args_json = "{\"ticket\": \"TICKET1\"" + extra_args + "}";
    return p;
}

inline void point_at_peer(testsupport::WebPeer* peer) {
    peer->clear_requests();
    peer->set_page("POST", kUserPropertyPath, user_property_page());
    GVar* g = MyGVar::instance();
    g->set("WEB_IP", peer->host());
    g->set("HTTP_CA_FILE", peer->ca_bundle());
    g->set("WEB_ROOT", "");
    g->set("ACC", "A123456789");
    g->set("Ticket", "TICKET1");
}

}  // namespace apptest
