/*
 * Turns one reply message into a record of numbered UTF-8 text fields. The factory picks the
 * record type by the first byte and hands the remaining bytes to its constructor, which cuts them
 * at commas and fills a vector whose size the type fixes. Order and trade records rework some
 * tokens into slices, scaled numbers and words, while the other types keep the tokens in their
 * order. Reading past the last token or past the end of a slice gives empty text, so a short
 * message still yields a record of full size.
 */
#include "OrderClient/ReplyRecords.h"

#include "platform/Big5.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Tokens of the record text cut at every comma (a Big5 trail byte is never
// a comma, so Chinese text cannot split a token).
std::vector<std::string> tokens_of(const char* text, std::size_t length) {
    std::vector<std::string> out;
    std::string cur;
    for (std::size_t i = 0; i < length; ++i) {
        if (text[i] == ',') {
            out.push_back(std::move(cur));
            // A moved-from string has no promised content, so it is emptied before the next token
            // starts.
            cur.clear();
        } else {
            cur += text[i];
        }
    }
    // The last token has no comma behind it. Empty text therefore gives one empty token, and
    // "a,,b" gives three.
    out.push_back(std::move(cur));
    return out;
}

const std::string& token(const std::vector<std::string>& t, std::size_t n) {
    // Static, so that the reference returned for a missing token outlives the call.
    static const std::string empty;
    return n < t.size() ? t[n] : empty;
}

// C library conversions, on a NUL-terminated copy.
double number(const std::string& s) { return std::strtod(s.c_str(), nullptr); }
long integer(const std::string& s) { return std::strtol(s.c_str(), nullptr, 10); }

std::string printed(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

std::string part(const std::string& s, std::size_t p, std::size_t n) {
    // substr throws when the start lies beyond the end; a length that runs past the end is merely
    // clipped.
    if (p >= s.size()) return std::string();
    return s.substr(p, n);
}

// Any other code, a missing one included, becomes ROD.
std::string order_condition(const std::string& s) {
    if (s == "3") return "IOC";
    if (s == "4") return "FOK";
    return "ROD";
}

std::string price_kind(const std::string& s) { return s == "1" ? "市價" : "限價"; }

std::string utf8(const std::string& big5) { return platform::big5_to_utf8(big5); }

void fill_as_received(std::vector<std::string>& fields, const char* text, std::size_t length) {
    auto t = tokens_of(text, length);
    for (std::size_t n = 0; n < fields.size(); ++n) fields[n] = utf8(token(t, n));
}

}  // namespace

const std::string& ReplyInfo::field(std::size_t n) const {
    static const std::string empty;
    return n < fields.size() ? fields[n] : empty;
}

OrderReplyInfo::OrderReplyInfo(const char* text, std::size_t length) : ReplyInfo(0, 34) {
    auto t = tokens_of(text, length);
    for (std::size_t n = 0; n < fields.size(); ++n) fields[n] = utf8(token(t, n));
    const std::string& acc = token(t, 4);
    // Bytes 15 to 20 (what of them there is) and byte 10, converted like every field.
    fields[4] = utf8(part(acc, 15, 6) + part(acc, 10, 1));
    fields[9] = printed("%.4f", number(token(t, 9)));
    const std::string& q = token(t, 10);
    // From 1000 up the quantity is divided by 1000: "2000" becomes "2", while "500" stays "500".
    fields[10] = integer(q) >= 1000 ? printed("%.0f", number(q) * 0.001) : printed("%.0f", number(q));
    fields[32] = order_condition(token(t, 32));
    fields[33] = price_kind(token(t, 33));
}

DealedReplyInfo::DealedReplyInfo(const char* text, std::size_t length) : ReplyInfo(1, 25) {
    auto t = tokens_of(text, length);
    fields[0] = utf8(token(t, 0));
    fields[1] = utf8(token(t, 1));
    fields[2] = utf8(token(t, 2));
    // Shifted by one because token 3 is the fixed layout: fields 3 to 7 come from tokens 4 to 8.
    for (std::size_t n = 3; n <= 7; ++n) fields[n] = utf8(token(t, n + 1));
    // Token 3 is a fixed layout of 68 bytes, cut on the bytes as received.
    const std::string& f = token(t, 3);
    struct Slice {
        std::size_t field, pos, len;
    };
    // Each entry is target field, first byte, length: {8, 2, 6} puts bytes 2 to 7 into field 8.
    // Bytes 8 to 33 are left out here because fields 9 to 11 convert them below.
    static const Slice slices[] = {{8, 2, 6},   {12, 34, 1}, {13, 35, 1}, {14, 36, 5}, {15, 41, 7},
                                   {16, 48, 1}, {17, 49, 6}, {18, 55, 4}, {19, 59, 8}, {20, 67, 1}};
    for (const Slice& s : slices) fields[s.field] = utf8(part(f, s.pos, s.len));
    // The trip through an integer drops leading zeros: "00001000" becomes "1000".
    fields[9] = std::to_string(static_cast<int>(integer(part(f, 8, 8))));
    // Nine digits with four implied decimals: "001234500" becomes "123.4500".
    fields[10] = printed("%.4f", number(part(f, 16, 9)) * 0.0001);
    const std::string hms = part(f, 25, 9);
    // "091530123" becomes "09:15:30:123". The colons are there even when the slice is short or
    // empty.
    fields[11] = utf8(part(hms, 0, 2) + ":" + part(hms, 2, 2) + ":" + part(hms, 4, 2) + ":" + part(hms, 6, 3));
    fields[21] = utf8(token(t, 9));
    fields[22] = utf8(token(t, 10));
    fields[23] = order_condition(token(t, 11));
    fields[24] = price_kind(token(t, 12));
}

OrderFexReplyInfo::OrderFexReplyInfo(const char* text, std::size_t length) : ReplyInfo(2, 38) {
    // The record's field count decides: extra tokens are ignored and missing ones leave empty
    // fields.
    fill_as_received(fields, text, length);
}

DealedFexReplyInfo::DealedFexReplyInfo(const char* text, std::size_t length) : ReplyInfo(3, 16) {
    fill_as_received(fields, text, length);
}

NchhdFexReplyInfo::NchhdFexReplyInfo(const char* text, std::size_t length) : ReplyInfo(4, 31) {
    fill_as_received(fields, text, length);
}

NewsReplyInfo::NewsReplyInfo(const char* text, std::size_t length) : ReplyInfo(5, 6) {
    fill_as_received(fields, text, length);
}

namespace OrderClient {

std::unique_ptr<ReplyInfo> make_reply(const char* data, std::size_t length) {
    if (!data || length == 0) return nullptr;
    // The kind letter is skipped, so token 0 starts right behind it. A message of the letter alone
    // still gives a record, with no text in its tokens.
    const char* rest = data + 1;
    const std::size_t n = length - 1;
    switch (data[0]) {
        case 'A': return std::make_unique<OrderReplyInfo>(rest, n);
        case 'B': return std::make_unique<DealedReplyInfo>(rest, n);
        case 'C': return std::make_unique<OrderFexReplyInfo>(rest, n);
        case 'D': return std::make_unique<DealedFexReplyInfo>(rest, n);
        case 'E': return std::make_unique<NchhdFexReplyInfo>(rest, n);
        case 'N': return std::make_unique<NewsReplyInfo>(rest, n);
        default: return nullptr;
    }
}

}  // namespace OrderClient
