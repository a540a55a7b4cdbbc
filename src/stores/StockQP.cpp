#include "stores/StockQP.h"

#include "platform/SysUtils.h"
#include "stores/StockBase.h"

#include <algorithm>

PriceVolumeMap::const_iterator PriceVolumeMap::find(float price) const {
    auto it = std::lower_bound(rows.begin(), rows.end(), price,
                               [](const value_type& row, float p) { return row.first < p; });
    return it != rows.end() && it->first == price ? it : rows.end();
}

int64_t PriceVolumeMap::at(float price) const {
    auto it = find(price);
    return it == rows.end() ? 0 : it->second;
}

bool PriceVolumeMap::add(float price, int64_t qty) {
    // Prices move by a few steps between trades: look at the previous
    // trade's row and then outwards beside it before searching, nearest
    // first, so that most trades read a single cache line.
    const std::size_t n = rows.size();
    if (last < n) {
        const float at_last = rows[last].first;
        std::size_t i = last;
        if (price > at_last) {
            for (std::size_t end = std::min(last + 3, n); ++i < end && rows[i].first <= price;)
                if (rows[i].first == price) break;
        } else if (price < at_last) {
            for (std::size_t end = last >= 2 ? last - 2 : 0; i-- > end && rows[i].first >= price;)
                if (rows[i].first == price) break;
        }
        if (i < n && rows[i].first == price) {
            rows[i].second += qty;
            last = i;
            return false;
        }
    }
    auto it = std::lower_bound(rows.begin(), rows.end(), price,
                               [](const value_type& row, float p) { return row.first < p; });
    last = static_cast<std::size_t>(it - rows.begin());
    if (it != rows.end() && it->first == price) {
        it->second += qty;
        return false;
    }
    rows.insert(it, value_type(price, qty));
    return true;
}

void PriceVolumeMap::clear() {
    rows.clear();
    last = 0;
}

StockQP::StockQP() {
    if (stores::setting_is_yes("DEBUG_QP")) log.open("StkQP");
}

StockQP::~StockQP() = default;

QP_Base* StockQP::get(const std::string& id) { return records.find(id); }

void StockQP::set(const std::string& id, float price, int32_t qty, int32_t seq) {
    if (is_special_seq(seq) || !(price > 0)) return;
    if (log.is_open())
        log.write(stores::local_hms() + " set, id= " + id + ", seq= " + std::to_string(seq) +
                  ", pp= " + FloatToStrF(price, ffFixed, 10, 2) + ", qq= " + std::to_string(qty) + "\n");

    if (QP_Base* found = records.find(id)) {
        if (seq <= found->seq) return;
        found->seq = seq;
        if (found->qtyByPrice.add(price, qty)) ++found->priceCnt;
        return;
    }
    QP_Base& rec = records.get_or_create(id);
    rec.seq = seq;
    rec.qtyByPrice.add(price, qty);
    rec.priceCnt = 1;
}

void StockQP::reset(const std::string& id) {
    if (records.find(id) == nullptr) return;
    log.write(stores::local_hms() + " reset, id= " + id + "\n");
    records.erase(id);
}

void StockQP::clear_data(const std::string& type) {
    log.write(stores::local_hms() + " clear_data, type= " + type + "\n");
    if (type.empty()) {
        records.clear();
        return;
    }
    if (type != "TO" && type != "FO") return;
    StockBase* base = MyStockBase::instance();
    records.for_each([&](const std::string& id, QP_Base& rec) {
        const std::string mt = base->get_value(id, "MT");
        const bool selected = type == "TO" ? (mt == "1" || mt == "2") : mt == "3";
        if (!selected) return;
        rec.seq = 0;
        rec.priceCnt = 0;
        rec.qtyByPrice.clear();
    });
}
