#pragma once
// The pickers' market: the quote peer's scenarios/finder.json (2,000 stocks
// with their odd-lot lines, 20,000 warrants, futures and options) loaded into
// the stores through the whole quote road, the futures names, and the group
// file in either of its two forms.
#include <chrono>
#include <functional>
#include <memory>
#include <string>

#include "quote/RtTick.h"
#include "support/quote_peer.h"

class TControl;

namespace pickertest {

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(30));

enum class GroupFile { none, old_form, new_form };

class Market {
public:
    Market();
    ~Market();
    // Writes ini/INDY_GROUP.DAT in the form asked (before the group store is
    // first used, which decides the form), starts the peer, logs in, loads
    // the basic data and then the group file. True once all is in.
    bool open(GroupFile groups = GroupFile::new_form);

    void name_from_scenario();

    testsupport::QuotePeer peer;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtTick> tick;
};

// Renders to shots/<name>.png under the test home (and $VANTORIA_SHOTS).
void shot(TControl* control, const std::string& name);

}  // namespace pickertest
