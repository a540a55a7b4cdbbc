#pragma once
// The fake order-reply server of tests/peers/reply as a child process:
// started on a free loopback port, told what to send (records built from
// named fields, bare heads, notices, stalls, over-long data, bursts) and
// asked what it received (login texts, keep-alives).
#include "support/process.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// Serves the GUI thread's events until pred holds or the time-out passes.
bool pump_until(const std::function<bool()>& pred, std::chrono::milliseconds timeout = std::chrono::seconds(15));

class ReplyPeer {
public:
    ReplyPeer() = default;
    ~ReplyPeer();
    ReplyPeer(const ReplyPeer&) = delete;
    ReplyPeer& operator=(const ReplyPeer&) = delete;

    bool start();
    void stop();
    uint16_t port() const { return port_; }

    // One command line; the answer line ("OK ...").
    std::string command(const std::string& line);
    // Login answer: "LOGSU", "NOTAV", "MOREQ", "SILENT" (never answers).
    void set_login(const std::string& answer) { command("login " + answer); }
    // A record from a JSON object of named fields (see reply_server.py):
    // kind "order", "trade" or "news".
    bool reply(const std::string& kind, const std::string& row_json);
    // REPLY data exactly as given (UTF-8 here, Big5 on the wire).
    bool raw_reply(const std::string& data);
    // Bytes as they stand.
    bool raw(const std::string& bytes);
    bool bare(const std::string& head);
    bool notice(const std::string& head, const std::string& text);
    // Half a record, `seconds` of silence, then the rest.
    bool stall(const std::string& kind, const std::string& row_json, double seconds);
    bool long_reply(int bytes);
    bool close_client();
    // From now on a link the client ends its side of (a reconnect) is kept
    // open by the server, which writes a MESSA notice on it every
    // `every_ms` (0: nothing); the notices so written (lingered).
    bool linger(int every_ms);
    int lingered();
    // Orders and fills across accounts in one write, the orders numbered
    // from `first`; the number sent.
    int burst(int count, int accounts, int fills, int first = 0);
    // Orders numbered from `first`, one a write, kept coming until `count`
    // were sent, to whichever client is connected (through reconnects); the
    // call returns at once.
    bool stream(int count, int first = 0);
    struct Streamed {
        long sent = -1;     // orders sent whole so far
        bool done = false;  // all of them
        long retries = 0;   // writes that found no client, tried again
    };
    Streamed streamed();

    bool connected();
    std::vector<std::string> logins();
    int alive_count();
    // Waits until the peer has a client (or none, with want false).
    bool wait_connected(bool want, std::chrono::milliseconds timeout);

private:
    ChildProcess child_;
    uint16_t port_ = 0;
};

}  // namespace testsupport
