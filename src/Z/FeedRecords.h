#pragma once
// Feed record classes: one quote message of the feed cut into its fields,
// and the factories that pick the class of a message.
#include "Z/Notifications.h"
#include "Z/Records.h"
#include "Z/Text.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class sInfoBase {
public:
    virtual ~sInfoBase() = default;
    // Cuts the text into the class's fields (each at most 127 Big5 bytes).
    // The record keeps one copy of the text; its fields are spans of it.
    virtual bool parse(std::string_view text);
    // The same cut without a copy: the fields are spans of `text` itself,
    // which must outlive the record's use of its fields (a decoding task's
    // records live inside the block that carries their texts).
    void parse_in_place(std::string_view text);
    virtual std::string key() const = 0;
    virtual std::unique_ptr<InfoBase> make_info() = 0;
    // make_info, reusing a delivered notification from `bin` where the
    // record's kind has one.
    virtual std::unique_ptr<InfoBase> make_info_from(InfoBin&) { return make_info(); }
    virtual int32_t serial() const = 0;
    // Called by the decoding task before it hands the record to the store:
    // a record may make what the store will ask for and drop its fields,
    // so that they are freed on the thread that made them.
    virtual void prepare_for_store() {}

    uint8_t kind;
    // Inline: a record reads each of its fields at least once. A view into
    // the record's text, valid while the record keeps its fields.
    std::string_view field(std::size_t i) const {
        if (i >= count_) return {};
        const Span& f = spans()[i];
        return std::string_view(text_.data() + f.at, f.size);
    }
    std::size_t field_count() const { return text_dropped_ ? 0 : field_limit_; }
    // Field i read as to_int reads it; a short one read as one word where
    // the record's text runs on past it.
    int32_t int_field(std::size_t i) const {
        bool eight_readable = false;
        const std::string_view f = field(i, eight_readable);
        int32_t v;
        return eight_readable && Z::read_int_word(f.data(), f.size(), v) ? v : Z::to_int(f);
    }
    // Field i, and whether the eight bytes from its start lie inside the
    // record's text (so that a short field may be read as one word).
    std::string_view field(std::size_t i, bool& eight_readable) const {
        eight_readable = false;
        if (i >= count_) return {};
        const Span& f = spans()[i];
        eight_readable = std::size_t{f.at} + 8 <= text_.size();
        return std::string_view(text_.data() + f.at, f.size);
    }

protected:
    sInfoBase(uint8_t k, std::size_t n, std::size_t width = Z::max_field_width)
            : kind(k), field_limit_(n), width_(width) {}
    // Frees the text and its spans (the record's fields read empty after).
    void drop_fields();

private:
    struct Span {
        uint32_t at, size;
    };
    // The spans of a stock or futures record fit in the record itself;
    // longer records (index lists, main indexes) keep theirs apart.
    static constexpr std::size_t inline_fields = 48;
    Span* spans() { return field_limit_ <= inline_fields ? inline_ : more_.data(); }
    const Span* spans() const { return field_limit_ <= inline_fields ? inline_ : more_.data(); }
    void cut(std::string_view text);

    std::string owned_;
    std::string_view text_;
    Span inline_[inline_fields];
    std::vector<Span> more_;
    std::size_t count_ = 0;
    std::size_t field_limit_;
    std::size_t width_;
    bool text_dropped_ = false;
};

// A plain field splitter used by the text converters: fields keep every
// character (no width cut).
class ParseObj : public sInfoBase {
public:
    ParseObj(std::string_view text, std::size_t n);
    std::string key() const override { return {}; }
    std::unique_ptr<InfoBase> make_info() override { return nullptr; }
    int32_t serial() const override { return 0; }
    std::string_view get(std::size_t n) const { return field(n); }
};

// Stock message (47 fields): sInfoTSE, sInfoOTC and their BO and Bitty kin.
template <class Tick, class Info, uint8_t Kind, bool Bitty>
class sInfoStock : public sInfoBase {
public:
    using tick_type = Tick;
    explicit sInfoStock(std::string_view text, uint8_t k = Kind) : sInfoBase(k, 47) { parse(text); }
    std::string key() const override { return prepared_ ? key_ : std::string(field(1)); }
    int32_t serial() const override { return prepared_ ? serial_ : int_field(0); }
    void prepare_for_store() override;
    std::unique_ptr<InfoBase> make_info() override;
    std::unique_ptr<InfoBase> make_info_from(InfoBin& bin) override;
    // The tick is made once: the notification and the store share it (a
    // stored tick is never changed).
    std::shared_ptr<Tick> make_record() const { return made_record(); }
    // The record's last use: the tick itself handed over (no count taken
    // and let go again); the record makes no tick after it.
    std::shared_ptr<Tick> take_record();
    BestFive make_best_five() const;

private:
    const std::shared_ptr<Tick>& made_record() const;
    mutable std::shared_ptr<Tick> made_;
    mutable std::optional<BestFive> best_;
    bool prepared_ = false;
    bool taken_ = false;  // the tick went with take_record
    int32_t serial_ = 0;
    std::string key_;
};

using sInfoTSE = sInfoStock<TSE_Realtick, InfoTSE, 0, false>;
using sInfoOTC = sInfoStock<OTC_Realtick, InfoOTC, 2, false>;
using sInfoTSE_Bitty = sInfoStock<TSE_Realtick, InfoTSE, 37, true>;
using sInfoOTC_Bitty = sInfoStock<OTC_Realtick, InfoOTC, 39, true>;
class sInfoTSE_BO : public sInfoTSE {
public:
    explicit sInfoTSE_BO(std::string_view text) : sInfoTSE(text, 35) {}
};
class sInfoOTC_BO : public sInfoOTC {
public:
    explicit sInfoOTC_BO(std::string_view text) : sInfoOTC(text, 36) {}
};

// Fixed-price (99999, 6 fields) and odd-lot (99998, 8 fields) trades.
template <class Tick, class Info, uint8_t Kind, bool Odd>
class sInfoSpecialTrade : public sInfoBase {
public:
    using tick_type = Tick;
    explicit sInfoSpecialTrade(std::string_view text) : sInfoBase(Kind, Odd ? 8 : 6) { parse(text); }
    std::string key() const override { return std::string(field(1)); }
    int32_t serial() const override { return int_field(0); }
    std::unique_ptr<InfoBase> make_info() override;
    std::shared_ptr<Tick> make_record() const;
    BestFive make_best_five() const { return {}; }
};
using sInfoTSEFix = sInfoSpecialTrade<TSE_Realtick, InfoTSE, 6, false>;
using sInfoOTCFix = sInfoSpecialTrade<OTC_Realtick, InfoOTC, 7, false>;
using sInfoTSEOdd = sInfoSpecialTrade<TSE_Realtick, InfoTSE, 8, true>;
using sInfoOTCOdd = sInfoSpecialTrade<OTC_Realtick, InfoOTC, 9, true>;

// Index tick of a new index (10 fields); its serial sits in field 1 and is
// not read by serial().
template <class Tick, class Info, uint8_t Kind>
class sInfoNewIndexT : public sInfoBase {
public:
    using tick_type = Tick;
    explicit sInfoNewIndexT(std::string_view text) : sInfoBase(Kind, 10) { parse(text); }
    std::string key() const override { return std::string(field(2)); }
    int32_t serial() const override { return 0; }
    std::unique_ptr<InfoBase> make_info() override;
    std::shared_ptr<Tick> make_record() const;
};
using sInfoTSENewIndex = sInfoNewIndexT<TSE_Realtick, InfoTSE, 10>;
using sInfoOTCNewIndex = sInfoNewIndexT<OTC_Realtick, InfoOTC, 15>;

class sInfoTSEM : public sInfoBase {
public:
    explicit sInfoTSEM(std::string_view text) : sInfoBase(1, 133) { parse(text); }
    std::string key() const override { return std::string(field(1)); }
    int32_t serial() const override { return int_field(0); }
    std::unique_ptr<InfoBase> make_info() override;
    std::shared_ptr<TSE_Main> make_record() const;
    MarketCounts make_counts() const;
};

class sInfoOTCM : public sInfoBase {
public:
    explicit sInfoOTCM(std::string_view text) : sInfoBase(3, 93) { parse(text); }
    std::string key() const override { return std::string(field(1)); }
    int32_t serial() const override { return int_field(0); }
    std::unique_ptr<InfoBase> make_info() override;
    std::shared_ptr<OTC_Main> make_record() const;
    MarketCounts make_counts() const;
};

template <class Record, class Info, uint8_t Kind, std::size_t Fields>
class sInfoKind : public sInfoBase {
public:
    using record_type = Record;
    explicit sInfoKind(std::string_view text) : sInfoBase(Kind, Fields) { parse(text); }
    std::string key() const override { return std::string(field(1)); }
    int32_t serial() const override { return int_field(0); }
    std::unique_ptr<InfoBase> make_info() override;
    std::shared_ptr<Record> make_record() const;
};
using sInfoTSEK = sInfoKind<TSE_KindStock, InfoTSEK, 20, 499>;
using sInfoOTCK = sInfoKind<OTC_KindStock, InfoOTCK, 21, 279>;

template <class Record, class Info, uint8_t Kind>
class sInfoSuspend : public sInfoBase {
public:
    using record_type = Record;
    explicit sInfoSuspend(std::string_view text) : sInfoBase(Kind, 5) { parse(text); }
    std::string key() const override { return std::string(field(2)); }
    int32_t serial() const override { return int_field(1); }
    std::unique_ptr<InfoBase> make_info() override;
    std::shared_ptr<Record> make_record() const;
};
using sInfoTSESuspendInfo = sInfoSuspend<TSE_SuspendInfo, InfoTSESuspendInfo, 23>;
using sInfoOTCSuspendInfo = sInfoSuspend<OTC_SuspendInfo, InfoOTCSuspendInfo, 24>;

class sInfoTFE_Tick : public sInfoBase {
public:
    explicit sInfoTFE_Tick(std::string_view text, uint8_t min_tick_ = 0, uint8_t k = 4)
            : sInfoBase(k, 14), min_tick(min_tick_) {
        parse(text);
    }
    std::string key() const override { return prepared_ ? key_ : std::string(field(1)); }
    int32_t serial() const override { return prepared_ ? serial_ : int_field(0); }
    void prepare_for_store() override;
    std::unique_ptr<InfoBase> make_info() override;
    // The tick is made once: the notification and the store share it (a
    // stored tick is never changed).
    std::shared_ptr<TFE_Realtick> make_record() const { return made_record(); }
    // The record's last use: the tick itself handed over; the record makes
    // no tick after it.
    std::shared_ptr<TFE_Realtick> take_record();
    uint8_t min_tick;

private:
    const std::shared_ptr<TFE_Realtick>& made_record() const;
    mutable std::shared_ptr<TFE_Realtick> made_;
    bool prepared_ = false;
    bool taken_ = false;  // the tick went with take_record
    int32_t serial_ = 0;
    std::string key_;
};
class sInfoTFE_Tick_BO : public sInfoTFE_Tick {
public:
    explicit sInfoTFE_Tick_BO(std::string_view text, uint8_t min_tick_ = 0) : sInfoTFE_Tick(text, min_tick_, 33) {}
};

class sInfoTFE_BestFive : public sInfoBase {
public:
    explicit sInfoTFE_BestFive(std::string_view text, uint8_t k = 5) : sInfoBase(k, 21) { parse(text); }
    std::string key() const override { return std::string(field(0)); }
    int32_t serial() const override { return 0; }
    std::unique_ptr<InfoBase> make_info() override;
    TFE_BestFive make_record() const;
};
class sInfoTFE_BestFive_BO : public sInfoTFE_BestFive {
public:
    explicit sInfoTFE_BestFive_BO(std::string_view text) : sInfoTFE_BestFive(text, 34) {}
};

// Record factories, one per decoding task.
class RecordSlot;

class sInfoFactory {
public:
    virtual ~sInfoFactory() = default;
    virtual std::unique_ptr<sInfoBase> create(std::string_view text) = 0;
    // The same record made in `slot` (whose earlier record goes), its
    // fields spans of `text`, which must outlive it; null when the text
    // makes no record.
    virtual sInfoBase* create_in(RecordSlot& slot, std::string_view text) = 0;
    uint8_t min_tick = 0;
};

class TSE_Factory : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
};
class OTC_Factory : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
};
class TFE_Factory : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
    // The text between the two tags from `start`; `end` gets the position
    // after the closing tag, or npos when nothing was found.
    static std::string_view extract_tag(std::string_view text, const char* open, const char* close, std::size_t start,
                                        std::size_t* end = nullptr);
};
class TSE_Factory_BO : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
};
class OTC_Factory_BO : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
};
class TSE_Factory_Bitty : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
};
class OTC_Factory_Bitty : public sInfoFactory {
public:
    std::unique_ptr<sInfoBase> create(std::string_view text) override;
    sInfoBase* create_in(RecordSlot& slot, std::string_view text) override;
};

// Room for one record of any class: a decoding task makes its records in
// slots it keeps from frame to frame, so a record costs no allocation of
// its own.
class RecordSlot {
public:
    RecordSlot() = default;
    RecordSlot(const RecordSlot&) = delete;
    RecordSlot& operator=(const RecordSlot&) = delete;
    ~RecordSlot() { reset(); }
    // Makes a record of class R from `args`, its fields cut from `text` in
    // place.
    template <class R, class... Args>
    R* emplace(std::string_view text, Args&&... args) {
        static_assert(sizeof(R) <= size && alignof(R) <= alignof(std::max_align_t));
        reset();
        R* r = new (bytes_) R(std::string_view(), std::forward<Args>(args)...);
        record_ = r;
        r->parse_in_place(text);
        return r;
    }
    // Destroys the record (if any).
    void reset() {
        if (record_) record_->~sInfoBase();
        record_ = nullptr;
    }
    sInfoBase* get() const { return record_; }

    static constexpr std::size_t size = 1024;

private:
    alignas(std::max_align_t) unsigned char bytes_[size];
    sInfoBase* record_ = nullptr;
};
