#pragma once
// The quote dispatcher's per-instrument records. The dispatcher fills them
// from each feed record; the market data stores read Dealed_Tick (and keep
// their own copies of it as trade totals) and only carry BestFive_Tick
// pointers in their messages.
#include <cstdint>
#include <string>

// The last trade of one instrument. Sequence number 99999 marks a
// fixed-price trade, 99998 an odd-share trade.
struct Dealed_Tick {
    uint8_t preOpenTest = 0;  // trial match before the open
    uint8_t formerMark = 0;   // snapshot tick handed out from the day history
    uint8_t markExt = 0;      // the stock is in extended closing
    uint8_t supMatch = 0;     // matching suspended
    uint8_t testMatch = 0;    // the price is a trial-matching price
    float tP = 0;             // last trade price
    float bP = 0;             // best bid
    float sP = 0;             // best ask
    float open = 0;
    float high = 0;
    float low = 0;
    float UpDn = 0;      // change against the reference price
    float rangePct = 0;  // high minus low in percent of the reference price
    float UpDnPct = 0;   // change in percent of the reference price
    int32_t seq = 0;
    int32_t tQ = 0;    // volume of the trade
    int32_t totQ = 0;  // the instrument's total volume of the day
    int32_t eqPowerQ = 0;
    int32_t buyPowerQ = 0;   // shown as the outer volume
    int32_t sellPowerQ = 0;  // with eqPowerQ, shown as the inner volume
    std::string time;        // begins "hh:mm:ss"

    Dealed_Tick() = default;
};

// The five best bids and asks of one instrument, level 1 first.
struct BestFive_Tick {
    int32_t seq = 0;
    float buyPrice[5] = {0, 0, 0, 0, 0};
    int32_t buyVol[5] = {0, 0, 0, 0, 0};
    float sellPrice[5] = {0, 0, 0, 0, 0};
    int32_t sellVol[5] = {0, 0, 0, 0, 0};

    BestFive_Tick() = default;
};

constexpr int32_t SEQ_FIXED_PRICE = 99999;
constexpr int32_t SEQ_ODD_SHARE = 99998;

inline bool is_special_seq(int32_t seq) { return seq == SEQ_FIXED_PRICE || seq == SEQ_ODD_SHARE; }
