#include "stores/StockQP.h"

#include "platform/SysUtils.h"
#include "stores/StockBase.h"

StockQP::StockQP()
{
    if (stores::setting_is_yes("DEBUG_QP"))
        log.open("StkQP");
}

StockQP::~StockQP() = default;

QP_Base* StockQP::get(const std::string& id)
{
    auto it = records.find(id);
    return it == records.end() ? nullptr : it->second.get();
}

void StockQP::set(const std::string& id, float price, int32_t qty, int32_t seq)
{
    if (is_special_seq(seq) || !(price > 0))
        return;
    if (log.is_open())
        log.write(stores::local_hms() + " set, id= " + id + ", seq= " + std::to_string(seq) +
                  ", pp= " + FloatToStrF(price, ffFixed, 10, 2) + ", qq= " + std::to_string(qty) + "\n");

    auto it = records.find(id);
    if (it != records.end() && it->second) {
        QP_Base& rec = *it->second;
        if (seq <= rec.seq)
            return;
        rec.seq = seq;
        auto [pos, inserted] = rec.qtyByPrice.try_emplace(price, qty);
        if (inserted)
            ++rec.priceCnt;
        else
            pos->second += qty;
        return;
    }
    auto rec = std::make_unique<QP_Base>();
    rec->seq = seq;
    rec->qtyByPrice.emplace(price, qty);
    rec->priceCnt = 1;
    records[id] = std::move(rec);
}

void StockQP::reset(const std::string& id)
{
    auto it = records.find(id);
    if (it == records.end())
        return;
    if (it->second)
        log.write(stores::local_hms() + " reset, id= " + id + "\n");
    records.erase(it);
}

void StockQP::clear_data(const std::string& type)
{
    log.write(stores::local_hms() + " clear_data, type= " + type + "\n");
    if (type.empty()) {
        records.clear();
        return;
    }
    if (type != "TO" && type != "FO")
        return;
    StockBase* base = MyStockBase::instance();
    for (auto& [id, rec] : records) {
        if (!rec)
            continue;
        const std::string mt = base->get_value(id, "MT");
        const bool selected = type == "TO" ? (mt == "1" || mt == "2") : mt == "3";
        if (!selected)
            continue;
        rec->seq = 0;
        rec->priceCnt = 0;
        rec->qtyByPrice.clear();
    }
}
