// The quote side of the alert form: after an accepted upload the quote
// server is told to read the customer's rules again.
#include "Z/Daemon.h"
#include "misc/TfrmAlert.h"
#include "quote/RtTick.h"

namespace misc {

void install_alert_links() {
    alert_update_sender() = [] {
        InfoDaemonZ* daemon = MyRtTick::instance()->get_daemon();
        if (!daemon) return false;
        daemon->req_ranking_list("ALERT_UPDATE", "", "");
        return true;
    };
}

}  // namespace misc
