#pragma once
// The quote boards against the fake quote server: the whole quote road
// (server, feed, RtTick) with the boards' link to RtTick pointed at this
// road's dispatcher, the boards' market of scenarios/boards.json, and
// helpers to open a board, read its rows and wait on them.
#include "quote/RtTick.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "forms/InfoGrid.h"
#include "support/quote_peer.h"

class TComboBox;

namespace boardtest {

bool wait_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(20));
void pump_for(std::chrono::milliseconds t);

// Empties the market data stores and files the sector indexes of
// ini/TseOtc.ini (the fixture writes it).
void clean_stores();

class Road {
public:
    Road();
    ~Road();
    // Starts the server with the scenario (boards.json unless named), logs in
    // and loads the basic data (odd-lot series too unless without_odd_lots);
    // true once the probe id is known.
    bool open(const std::string& scenario = "boards.json", const std::string& probe = "1999",
              bool without_odd_lots = false);
    // Until the server got a subscription holding the id.
    bool subscribed(const std::string& id);
    // Sends a live group of the scenario, 20 records a frame.
    bool play(const std::string& group);
    testsupport::QuotePeer peer;
    std::unique_ptr<ReactorThread> reactor;
    std::unique_ptr<RtTick> tick;
};

// Until every row of the board is in its window of rows on screen (the
// rows a quote is written into).
bool on_screen(TfrmInfoGrid* board);

// A shown window with one host panel of that size, as a page holds them
// (RtTick subscribes the lists of docked forms only).
TPanel* new_host(int width, int height);
// A board made as the form manager makes one, docked in a new host, on top,
// set_Data(settings) then show_Data.
template <class T>
T* open_board(const std::string& settings = {}, int height = 700) {
    auto* b = NewForm<T>(Application, new_host(1100, height));
    b->setAlign(alClient);
    b->isOnTop = true;
    b->Show();
    b->set_Data(settings);
    b->show_Data();
    return b;
}

// Files a basic-data record (reference 100, limits 110 and 90); an index
// record (MT "9") names its main index and its number in that index.
void file_stock(const std::string& id, const std::string& mt, const std::string& ind = "", const std::string& n = "");

// Renders the control to shots/<name>.png under the test home, and also
// into the folder $VANTORIA_SHOTS when set (to look at after the run).
void shot(TControl* control, const std::string& name);

// The cell of column `key` in the row of instrument id ("" when none).
std::string cell(TfrmInfoGrid* board, const std::string& id, const std::string& key);
// The items of a combo box, in order.
std::vector<std::string> items(TComboBox* box);
// The ids of the data rows, in order, comma-separated.
std::string row_ids(TfrmInfoGrid* board);

}  // namespace boardtest
