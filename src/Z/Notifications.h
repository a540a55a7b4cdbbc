#pragma once
// Notification records: what travels from the quote side to the dispatcher
// on the GUI thread, and what the day store answers to queries.
//
// Items are shared, reference-counted records. A record that the day store
// holds is immutable, so a snapshot may point at the store's own records:
// the store dropping its list later (a clear, a trial purge, a replaced
// futures tick) never frees a record that a reader still holds. Destroying a
// notification frees nothing that someone else still uses, whatever its
// kind, and a reader no longer has to empty a list before destroying it.
#include "Z/Records.h"

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

class InfoBase {
public:
    virtual ~InfoBase() = default;
    uint8_t kind;

protected:
    explicit InfoBase(uint8_t k) : kind(k) {}
};

template <uint8_t Kind, class Item>
class InfoList : public InfoBase {
public:
    using item_type = Item;
    using list_type = std::vector<std::shared_ptr<Item>>;
    static constexpr uint8_t KIND = Kind;

    InfoList() : InfoBase(Kind) {}
    void append(std::shared_ptr<Item> item) { items.push_back(std::move(item)); }
    list_type& get_list() { return items; }
    const list_type& get_list() const { return items; }

    list_type items;
};

template <uint8_t Kind, class Item>
class InfoTickList : public InfoList<Kind, Item> {
public:
    void set_head(const BestFive& b) { best_five = b; }
    const BestFive& get_head() const { return best_five; }
    BestFive best_five;
};

template <uint8_t Kind, class Item>
class InfoMainList : public InfoList<Kind, Item> {
public:
    void set_head(const MarketCounts& c) { market_counts = c; }
    const MarketCounts& get_head() const { return market_counts; }
    MarketCounts market_counts{};
};

class InfoTSE : public InfoTickList<0, TSE_Realtick> {};
class InfoOTC : public InfoTickList<1, OTC_Realtick> {};
class InfoTFE_Tick : public InfoList<2, TFE_Realtick> {};
class InfoTSEM : public InfoMainList<3, TSE_Main> {};
class InfoOTCM : public InfoMainList<4, OTC_Main> {};
class InfoTSEB : public InfoList<6, TSE_Basic> {};
class InfoOTCB : public InfoList<7, OTC_Basic> {};
class InfoTFE_Basic : public InfoList<8, TFE_Basic> {};
class InfoTSEK : public InfoList<20, TSE_KindStock> {};
class InfoOTCK : public InfoList<21, OTC_KindStock> {};
class InfoTSESuspendInfo : public InfoList<23, TSE_SuspendInfo> {};
class InfoOTCSuspendInfo : public InfoList<24, OTC_SuspendInfo> {};

class InfoTFE_BestFive : public InfoBase {
public:
    static constexpr uint8_t KIND = 5;
    InfoTFE_BestFive() : InfoBase(5) {}
    void set(const TFE_BestFive& b) {
        COMMODITY_ID = b.COMMODITY_ID;
        best_five = static_cast<const BestFive&>(b);
        BEFORE_OPEN = b.BEFORE_OPEN;
    }
    const BestFive& get_head() const { return best_five; }
    std::string COMMODITY_ID;
    BestFive best_five;
    uint8_t BEFORE_OPEN = 0;
};

// Delivered notifications of the two stock-tick kinds, kept for reuse by
// the thread that makes notifications: a tick's notification then costs no
// allocation and no free. A bin belongs to one thread.
class InfoBin {
public:
    // The most records of a kind the bin keeps; the rest are destroyed.
    static constexpr std::size_t keep = 4096;
    InfoBin() = default;
    InfoBin(const InfoBin&) = delete;
    InfoBin& operator=(const InfoBin&) = delete;
    ~InfoBin();
    // Takes the delivered records (the vector is emptied): the reusable ones
    // are emptied and kept, the others destroyed.
    void take_back(std::vector<InfoBase*>& done);
    // An empty notification of the kind, reused when the bin holds one.
    template <class Info>
    std::unique_ptr<Info> take() {
        static_assert(std::is_same_v<Info, InfoTSE> || std::is_same_v<Info, InfoOTC>);
        auto& spare = spare_[std::is_same_v<Info, InfoTSE> ? 0 : 1];
        if (spare.empty()) return std::make_unique<Info>();
        std::unique_ptr<Info> info(static_cast<Info*>(spare.back()));
        spare.pop_back();
        return info;
    }
    std::size_t size() const { return spare_[0].size() + spare_[1].size(); }

private:
    std::vector<InfoBase*> spare_[2];  // InfoTSE, InfoOTC
};

class SimpleReply : public InfoBase {
public:
    static constexpr uint8_t KIND = 100;
    SimpleReply() : InfoBase(100) {}
    // Splits one reply text: type before the first comma, id up to the
    // second, data after it.
    explicit SimpleReply(const std::string& text);
    std::string type;
    std::string id;
    std::string data;
};
