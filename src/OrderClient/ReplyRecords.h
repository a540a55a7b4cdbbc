#pragma once
// The records of the order-reply feed: one REPLY message's data (a kind
// letter, then comma-separated fields, Big5 on the wire) taken apart into
// numbered text fields. Fields are cut on the bytes as received and each
// one is then converted to UTF-8. Parsing cannot fail: a missing field is
// empty, a bad number converts to 0.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class ReplyInfo {
public:
    virtual ~ReplyInfo() = default;
    // 0 stock order, 1 stock trade, 2 to 4 futures and options, 5 news.
    const uint8_t kind;
    const std::vector<std::string>& get_data() const { return fields; }
    const std::string& field(std::size_t n) const;

protected:
    ReplyInfo(uint8_t kind, std::size_t field_count) : kind(kind), fields(field_count) {}
    std::vector<std::string> fields;
};

class OrderReplyInfo : public ReplyInfo {
public:
    OrderReplyInfo(const char* text, std::size_t length);
};

class DealedReplyInfo : public ReplyInfo {
public:
    DealedReplyInfo(const char* text, std::size_t length);
};

// Futures and options replies: the fields as received, unnamed (nothing
// reads them beyond their kind).
class OrderFexReplyInfo : public ReplyInfo {
public:
    OrderFexReplyInfo(const char* text, std::size_t length);
};

class DealedFexReplyInfo : public ReplyInfo {
public:
    DealedFexReplyInfo(const char* text, std::size_t length);
};

class NchhdFexReplyInfo : public ReplyInfo {
public:
    NchhdFexReplyInfo(const char* text, std::size_t length);
};

class NewsReplyInfo : public ReplyInfo {
public:
    NewsReplyInfo(const char* text, std::size_t length);
};

namespace OrderClient {

// The record for REPLY data (kind letter included), or null for empty data
// or a letter other than A, B, C, D, E and N.
std::unique_ptr<ReplyInfo> make_reply(const char* data, std::size_t length);

}  // namespace OrderClient
