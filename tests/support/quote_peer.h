#pragma once
// The fake quote server of tests/peers/quote as a child process: started on
// free loopback ports for both connections, driven through its command
// lines (scenario, login answers, drops, stalls, corrupt frames), and asked
// what it received.
#include "support/process.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace testsupport {

struct QuoteFrame {
    std::string connection;  // "quote" or "storage"
    std::string head;        // "LOGIN", "STALL", "REQSV", "ALVCK", ...
    std::string payload;
};

class QuotePeer {
public:
    QuotePeer() = default;
    ~QuotePeer();
    QuotePeer(const QuotePeer&) = delete;
    QuotePeer& operator=(const QuotePeer&) = delete;

    // Starts the server with a scenario file (absolute, or relative to
    // tests/peers/quote/scenarios); empty for none. False when it did not
    // come up within a few seconds.
    bool start(const std::string& scenario = "day.json");
    // The same on a loopback address of its own and given ports (0: free
    // ones): a second server that a client's address list reaches on the
    // ports of the first.
    bool start_at(const std::string& scenario, const std::string& host, uint16_t quote_port, uint16_t storage_port);
    void stop();

    uint16_t quote_port() const { return quote_port_; }
    uint16_t storage_port() const { return storage_port_; }

    // One command line; the first line of the answer ("OK ...").
    std::string command(const std::string& line);

    // Login answer of a connection: "LOGSU", "LOGOP", "LOGCH:key",
    // "LOGCP:key", "MOREQ:host:port", "MOREQ_SELF", "NOTAV", "RAW:xxxxx".
    void set_login(const std::string& connection, const std::string& answer);
    // Sends one frame of NAME/VALUE pairs on a connection.
    bool send(const std::string& connection, const std::vector<std::pair<std::string, std::string>>& pairs,
              bool long_form = false);
    // Sends `count` frames of these pairs in one write, "%SERIAL%" in their
    // values counting from `first`, with three bytes of garbage after half.
    bool send_run(const std::string& connection, int first, int count,
                  const std::vector<std::pair<std::string, std::string>>& pairs);
    // Plays a group of the scenario's live records, `per_frame` pairs a frame.
    int play(const std::string& group, int per_frame = 1);
    bool push_market_data();
    bool drop();
    bool garbage(const std::string& connection, int bytes);
    bool corrupt(const std::string& connection);
    bool huge_length(const std::string& connection);
    // Half a frame of these pairs, and nothing after it.
    bool stall(const std::string& connection, const std::vector<std::pair<std::string, std::string>>& pairs);

    std::vector<QuoteFrame> received();
    std::vector<QuoteFrame> received(const std::string& head);
    // Waits until `count` frames with this head arrived.
    bool wait_for(const std::string& head, int count, std::chrono::milliseconds timeout);
    void clear_received();

private:
    ChildProcess child_;
    uint16_t quote_port_ = 0;
    uint16_t storage_port_ = 0;
};

// JSON text of a string (for the pairs of a frame).
std::string json_quote(const std::string& text);

}  // namespace testsupport
