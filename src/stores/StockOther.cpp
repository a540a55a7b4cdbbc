#include "stores/StockOther.h"

#include <algorithm>
#include <vector>

#include "platform/SysUtils.h"
#include "stores/MinTick.h"
#include "stores/StockBase.h"

namespace {

std::string qty(double v) { return FloatToStrF(v, ffFixed, 12, 0); }

std::string price(double v) { return FloatToStrF(v, ffFixed, 12, 2); }

// Four-character index ids ending in "I" keep the day's extremes.
bool keeps_extremes(const std::string& id) { return id.size() == 4 && id[3] == 'I'; }

void merge_high_low(Dealed_Tick& rec, const std::string& id, float high, float low) {
    if (keeps_extremes(id)) {
        if (high > rec.high) rec.high = high;
        if (low > 0 && (rec.low == 0 || rec.low > low)) rec.low = low;
        return;
    }
    rec.high = high;
    rec.low = low;
}

void zero(Dealed_Tick& rec) { rec = Dealed_Tick(); }

}  // namespace

StockOther::StockOther() { log.open("StockOther"); }

StockOther::~StockOther() = default;

Dealed_Tick* StockOther::get_tick(const std::string& key) { return records.find(key); }

Dealed_Tick& StockOther::record_for(const std::string& key) { return records.get_or_create(key); }

void StockOther::set(const std::string& id, const Dealed_Tick* t) {
    if (t == nullptr || t->tP == 0) return;
    const bool special = is_special_seq(t->seq);
    Dealed_Tick& rec = special ? record_for(id + std::to_string(t->seq)) : record_for(id);

    if (!special) {
        if (t->seq < rec.seq) return;
        if (t->seq > rec.seq) {
            rec.preOpenTest = t->preOpenTest;
            rec.formerMark = t->formerMark;
            rec.markExt = t->markExt;
            rec.supMatch = t->supMatch;
            rec.testMatch = t->testMatch;
            if (t->testMatch && rec.time >= "13:25:00") endLog = true;
        }
        if (t->open > 0) rec.open = t->open;
        rec.tP = t->tP;
        rec.tQ = t->tQ;
        merge_high_low(rec, id, t->high, t->low);
        rec.UpDn = t->UpDn;
        rec.seq = t->seq;
        rec.totQ = t->totQ;
        rec.bP = t->bP;
        rec.sP = t->sP;
        rec.buyPowerQ = t->buyPowerQ;
        rec.eqPowerQ = t->eqPowerQ;
        rec.sellPowerQ = t->sellPowerQ;
        rec.rangePct = t->rangePct;
        rec.UpDnPct = t->UpDnPct;
        rec.time = t->time;
        if (endLog && log.is_open())
            log.write(stores::local_hms() + " set, id= " + id + " (end) tQ= " + qty(t->tQ) + ", totQ= " + qty(t->totQ) +
                      ", tP= " + price(t->tP) + "\n");
        return;
    }
    if (t->seq == SEQ_FIXED_PRICE) {
        rec.tQ = t->tQ;
        rec.totQ = t->totQ;
        rec.tP = t->tP;
        log.write(stores::local_hms() + " set, id= " + id + " (99999) tQ= " + qty(t->tQ) + ", tP= " + price(t->tP) +
                  "\n");
        return;
    }
    rec.tQ = t->tQ;
    rec.tP = t->tP;
    rec.bP = t->bP;
    rec.sP = t->sP;
    log.write(stores::local_hms() + " set, id= " + id + " (99998) tQ= " + qty(t->tQ) + ", tP= " + price(t->tP) +
              ", bP= " + price(t->bP) + ", sP= " + price(t->sP) + "\n");
}

void StockOther::setNV(const std::string& id, const Min_Tick* m) {
    if (id.empty() || m == nullptr) return;
    const bool special = is_special_seq(m->seq);
    Dealed_Tick& rec = special ? record_for(id + std::to_string(m->seq)) : record_for(id);
    const double ref = static_cast<double>(m->tP) - static_cast<double>(m->UpDn);

    if (special || m->seq <= rec.seq) {
        if (m->seq == SEQ_FIXED_PRICE) {
            rec.tQ = m->tQ;
            rec.totQ = m->totQ;
            rec.tP = m->tP;
            log.write(stores::local_hms() + " setNV, id= " + id + " (99999) tQ= " + qty(m->tQ) +
                      ", tP= " + price(m->tP) + "\n");
        } else if (m->seq == SEQ_ODD_SHARE) {
            rec.tQ = m->tQ;
            rec.tP = m->tP;
            rec.bP = m->bP;
            rec.sP = m->sP;
            log.write(stores::local_hms() + " setNV, id= " + id + " (99998) tQ= " + qty(m->tQ) +
                      ", tP= " + price(m->tP) + ", bP= " + price(m->bP) + ", sP= " + price(m->sP) + "\n");
        }
        return;
    }
    if (id.size() == 4 && id.compare(2, 2, "00") == 0) {
        if (rec.open == 0) rec.open = m->tP;
    } else if (m->open > 0) {
        rec.open = m->open;
    }
    rec.tP = m->tP;
    rec.tQ = m->tQ;
    merge_high_low(rec, id, m->high, m->low);
    rec.UpDn = m->UpDn;
    rec.seq = m->seq;
    rec.totQ = m->totQ;
    rec.bP = m->bP;
    rec.sP = m->sP;
    if (ref != 0) {
        rec.rangePct = static_cast<float>((static_cast<double>(rec.high) - rec.low) * 100.0 / ref);
        rec.UpDnPct = static_cast<float>(static_cast<double>(m->UpDn) * 100.0 / ref);
    }
}

void StockOther::reset(const std::string& id) {
    Dealed_Tick* rec = get_tick(id);
    if (rec == nullptr) return;
    log.write(stores::local_hms() + " reset, id= " + id + "\n");
    rec->seq = 0;
    rec->eqPowerQ = rec->buyPowerQ = rec->sellPowerQ = 0;
    rec->tQ = 0;
    rec->high = 0;
    rec->open = 0;
    rec->UpDn = 0;
    rec->tP = 0;
    rec->low = 999999;
    rec->time.clear();
    rec->preOpenTest = rec->formerMark = rec->markExt = rec->supMatch = rec->testMatch = 0;
}

void StockOther::flag_match(const std::string& id, const Dealed_Tick* t, bool test) {
    Dealed_Tick* rec = get_tick(id);
    if (rec == nullptr) return;
    if (test)
        rec->testMatch = 1;
    else
        rec->supMatch = 1;
    const int32_t new_seq = t ? t->seq : -1;
    if (!(test && id.find(".BT") != std::string::npos))
        log.write(stores::local_hms() + (test ? " setTestMatch, id= " : " setSupMatch, id= ") + id +
                  ", pSeq= " + std::to_string(rec->seq) + ", cSeq= " + std::to_string(new_seq) + "\n");
    if (new_seq > 0) rec->seq = new_seq;
}

void StockOther::setSupMatch(const std::string& id, const Dealed_Tick* tick) { flag_match(id, tick, false); }

void StockOther::setTestMatch(const std::string& id, const Dealed_Tick* tick) { flag_match(id, tick, true); }

void StockOther::clear_data(const std::string& type) {
    const bool all = type.empty();
    if (!all && type != "TO" && type != "FO") return;
    // The log lists the cleared records in key order.
    std::vector<std::pair<std::string, Dealed_Tick*>> keyed;
    keyed.reserve(records.size());
    records.for_each([&](const std::string& key, Dealed_Tick& rec) { keyed.emplace_back(key, &rec); });
    std::sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) { return a.first < b.first; });

    StockBase* base = MyStockBase::instance();
    for (const auto& [key, rec] : keyed) {
        if (!all) {
            const std::string mt = base->get_value(key, "MT");
            const bool selected = type == "TO" ? (mt == "1" || mt == "2") : mt == "3";
            if (!selected) continue;
        }
        log.write(FormatDateTime("yyyy/mm/dd", Now()) + " " + stores::local_hms() + " clear_data, type= " + type +
                  ", id= " + key + "\n");
        zero(*rec);
    }
    if (all) {
        records.clear();
        // A new day starts: the closing-call latch of the last one is over.
        endLog = false;
    }
}
