#pragma once
// How the forms reach the real-time quote dispatcher RtTick, which sits above
// this folder. Installed by the quote folder (RtTick) at start-up; while a
// member is unset the call does nothing (lists stay unregistered, nothing is
// subscribed, get_BestFive gives null and subscribeEnabled reads true).
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

class IFormBase;
class NameValue;
struct BestFive_Tick;

namespace forms {

// The stored records of an instrument in RtTick, in time order (for a main
// index one a minute). RtTick owns them; a form keeps the pointer only
// until "clear_data" or "reset_data".
using StoredRecords = std::map<int32_t, std::unique_ptr<NameValue>>;

struct RtTickLink {
    // RtTick::reg (form, stock list "id,id,...", ranking key): registers the
    // form or replaces the list and key of its registration.
    std::function<void(IFormBase* form, const std::string& stock_list, const std::string& key)> reg;
    // RtTick::un_reg (form, mode): mode 0 removes the registration (and
    // re-subscribes), mode 1 only empties its list and key.
    std::function<void(IFormBase* form, int mode)> un_reg;
    // RtTick::reg_BF / un_reg_BF: best-five updates of a stock list.
    std::function<void(IFormBase* form, const std::string& stock_list)> reg_BF;
    std::function<void(IFormBase* form)> un_reg_BF;
    // RtTick::subscribe (mode, stock id, text): mode 0 with two empty texts
    // recomputes and sends the subscriptions of all registered forms.
    std::function<void(int mode, const std::string& stock_id, const std::string& text)> subscribe;
    // RtTick::getRankingStks (key): subscribes the ranking list of that key.
    std::function<void(const std::string& key)> getRankingStks;
    // RtTick::get_BestFive (stock id): the dispatcher's record, or null.
    std::function<BestFive_Tick*(const std::string& stock_id)> get_BestFive;
    // RtTick::get_Storage (index code), its last stored record, or null.
    std::function<NameValue*(const std::string& index_code)> last_Storage;
    // RtTick::get_Storage (id): the stored records, or null while RtTick has
    // none yet (it then asks the quote service for them).
    std::function<const StoredRecords*(const std::string& id)> get_Storage;
    // RtTick::get_seq (stock id, index number, field name) -> text.
    std::function<std::string(const std::string& stock_id, int n, const std::string& field)> get_seq;
    // RtTick::subscribeEnabled: cleared while pages switch or are rebuilt.
    std::function<bool()> subscribeEnabled;
    // RtTick::insert_Stock_Base_Tse / insert_Stock_Base_Otc (mode): files the
    // listed / over-the-counter basic data of that mode (3: the odd-lot
    // records only) into StockBase; false when too few records came.
    std::function<bool(int mode)> insert_Stock_Base_Tse;
    std::function<bool(int mode)> insert_Stock_Base_Otc;
};

// The one link of the process.
RtTickLink& rt_tick();

// Calls through the link that skip an unset member.
void rt_reg(IFormBase* form, const std::string& stock_list, const std::string& key);
void rt_un_reg(IFormBase* form, int mode);
void rt_reg_BF(IFormBase* form, const std::string& stock_list);
void rt_un_reg_BF(IFormBase* form);
void rt_subscribe(int mode = 0, const std::string& stock_id = {}, const std::string& text = {});
void rt_getRankingStks(const std::string& key);
BestFive_Tick* rt_get_BestFive(const std::string& stock_id);
bool rt_subscribeEnabled();
bool rt_insert_Stock_Base_Tse(int mode);
bool rt_insert_Stock_Base_Otc(int mode);
NameValue* rt_last_Storage(const std::string& index_code);
const StoredRecords* rt_get_Storage(const std::string& id);
std::string rt_get_seq(const std::string& stock_id, int n, const std::string& field);

}  // namespace forms
