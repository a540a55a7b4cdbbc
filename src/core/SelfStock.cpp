/*
 * Keeps a user's named stock groups in memory and saves them to the server as one text. Each group
 * is a NameValue record with "id", "name" and a comma-separated "list". set_self_from_str fills
 * the groups from text without saving. add_stock, erase_stock and set_list change them and then
 * call self_stock_to_file, which posts the whole set and recounts total_count, the number
 * add_stock checks against the overall limit. Registered boards hear of changes through Notify,
 * which add_stock and set_list call after a successful save.
 */
#include "core/SelfStock.h"

#include <ace/UUID.h>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/Hooks.h"
#include "core/IFormBase.h"
#include "core/WINURL.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Threads.h"
#include "platform/Wait.h"

namespace {

// Takes off one comma at most: "A,B," gives "A,B", while "A,," still ends in a comma.
std::string drop_trailing_comma(const std::string& list) {
    if (!list.empty() && list.back() == ',') return list.substr(0, list.size() - 1);
    return list;
}

// The counting rule of the lists: one trailing "," off, then the number of
// fields between ",".
int stock_count(const std::string& list) {
    SplitListPtr fields = split_to_list(drop_trailing_comma(list), ",");
    return fields ? static_cast<int>(fields->size()) : 0;
}

// Adding 1000 keeps the leading zeros and gives a count from zero up at least four digits to cut
// from: 7 becomes 1007 and then "007", 1234 becomes 2234 and then "234".
std::string last_three_digits(int n) {
    std::string s = std::to_string(n + 1000);
    return s.substr(s.size() - 3);
}

// An installed hook takes precedence over the ACE generator. The generated UUID belongs to the
// caller, so its text is copied out before the delete. A null result gives empty text.
std::string new_uuid() {
    auto& hook = core::hooks();
    if (hook.get_uuid) return hook.get_uuid();
    ACE_Utils::UUID* uuid = ACE_Utils::UUID_GENERATOR::instance()->generate_UUID();
    if (!uuid) return {};
    std::string text = uuid->to_string()->c_str();
    delete uuid;
    return text;
}

}  // namespace

// A log that can't be opened or written doesn't stop construction: log_fd is then negative, and
// log() and the destructor skip it.
SelfStock::SelfStock() {
    std::string folder = platform::base_folder() + "/log";
    ForceDirectories(folder);
    std::string path = folder + "/" + MyDiffDT::instance()->format_time(2) + "_user_property.log";
    // The log holds the account's requests: readable by its owner only.
    log_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log_fd >= 0) {
        std::string first = "\n" + FormatDateTime("hh:nn:ss", Now()) + " ========= begin ============= \n";
        if (::write(log_fd, first.data(), first.size()) < 0) {
            ::close(log_fd);
            log_fd = -1;
        }
    }
    GVar* g = MyGVar::instance();
    // Overwrites a limit only when the setting has text that reads as a nonzero number, so an
    // absent setting or "0" leaves the limit the member already had.
    auto setting = [g](const char* key, int& target) {
        std::string v = g->get(key);
        if (v.empty()) return;
        int n = to_int_trim(v);
        if (n != 0) target = n;
    };
    setting("MAX_PROTFOLIO_GROUP", max_group);
    setting("MAX_PROTFOLIO_GROUP_STOCK", max_group_stock);
    setting("MAX_PROTFOLIO_STOCK", max_stock);
}

SelfStock::~SelfStock() {
    if (log_fd >= 0) ::close(log_fd);
}

// Texts that start with a space are continuation steps of an operation; others get one space after
// the time. A failed write is ignored, so logging can't fail the operation being logged.
void SelfStock::log(const std::string& text) {
    if (log_fd < 0) return;
    std::string line = FormatDateTime("hh:nn:ss", Now());
    if (text.empty() || text[0] != ' ') line += ' ';
    line += text + "\n";
    if (::write(log_fd, line.data(), line.size()) < 0) return;
}

void SelfStock::show_error(const std::string& text) { core::show_error("錯誤視窗", text); }

// Gives the first group of that name, or null. The record stays owned by groups, so the pointer
// must not be kept across a set_list or a "reCreate" load.
NameValue* SelfStock::find_group(const std::string& name) {
    for (auto& g : groups)
        if (g->get("name") == name) return g.get();
    return nullptr;
}

// Empty text means either an unknown group or a group with no list.
std::string SelfStock::get_list(const std::string& name) {
    NameValue* g = find_group(name);
    return g ? g->get("list") : std::string();
}

// Counts up before formatting: with id_counter at 4 the new id is "1005".
std::string SelfStock::new_group_id() {
    ++id_counter;
    return "1" + last_three_digits(id_counter);
}

std::vector<std::string> SelfStock::group_names() const {
    std::vector<std::string> names;
    for (const auto& g : groups) names.push_back(g->get("name"));
    return names;
}

// Finds the group by id, not by name as erase_stock does. The result is empty on success and
// otherwise a message for the user; an empty argument also returns empty text, with nothing
// changed or saved.
std::string SelfStock::add_stock(const std::string& group_id, const std::string& stock_id_in) {
    if (group_id.empty() || stock_id_in.empty()) return {};
    log("add_stock ... st, Gid= " + group_id + ", stk= " + stock_id_in);
    NameValue* group = nullptr;
    for (auto& g : groups) {
        if (g->get("id") == group_id) {
            group = g.get();
            break;
        }
    }
    if (!group) {
        std::string msg = "自選股: 找不到自選群組";
        log(msg);
        return msg;
    }
    std::string name = group->get("name");
    std::string list = drop_trailing_comma(group->get("list"));
    int n = stock_count(list);
    log("findGrp=Y, name= " + name + ", list= " + list + " (" + std::to_string(n) + ") ");
    std::string stock_id = stock_id_in;
    // Lists hold ids without this suffix, as set_self_from_str strips it too, so "1234.BT" must
    // become "1234" before the duplicate search.
    if (stock_id.find(".BT") != std::string::npos) stock_id = stock_id.substr(0, stock_id.size() - 3);

    // Duplicates are looked for before the limits, so a stock already in a full group is reported
    // as present rather than as one too many.
    SplitListPtr fields = split_to_list(list, ",");
    if (fields) {
        for (const auto& f : *fields) {
            if (f == stock_id) {
                std::string msg = "自選股: " + stock_id + "已存在自選群組 [" + name + "] 內 !";
                log(msg);
                return msg;
            }
        }
    }
    // The count is taken before the insert, hence >=: with a limit of 50, a group of 49 takes one
    // more and a group of 50 refuses.
    if (n >= max_group_stock) {
        std::string msg = "自選股: 單一群組股票數已經超過 " + std::to_string(max_group_stock) + " 檔 !";
        log(" isAdd = false, curCnt= " + std::to_string(n) + " " + msg);
        return msg;
    }
    if (total_count >= max_stock) {
        std::string msg = "自選股: 股票總數已經超過 " + std::to_string(max_stock) + " 檔 !";
        log(" isAdd = false, curTotCnt= " + std::to_string(total_count) + " " + msg);
        return msg;
    }
    // The stored list ends in a comma, as erase_stock leaves it too: "A,B" plus "C" becomes
    // "A,B,C,". Counting and saving take that comma off again.
    if (!list.empty() && list.back() == ',')
        group->set("list", list + stock_id + ",");
    else
        group->set("list", list + "," + stock_id + ",");
    log(" isAdd = Y");
    // The save recounts total_count from the groups, so it is not raised here.
    std::string result = self_stock_to_file();
    log(result.empty() ? " save OK" : " save FAIL, " + result);
    if (result.empty()) Notify("add_stock", name);
    log(" add_stock ... ed");
    return result;
}

// The result tells whether the stock was in the list, not whether the save worked; a failed save
// is shown to the user instead.
bool SelfStock::erase_stock(const std::string& group_name, const std::string& stock_id) {
    NameValue* group = find_group(group_name);
    if (!group) return false;
    std::string list = drop_trailing_comma(group->get("list"));
    if (list.empty()) return false;
    bool found = false;
    std::string kept;
    SplitListPtr fields = split_to_list(list, ",");
    // Rebuilds the list without any field equal to the id: "A,B,C" less "B" gives "A,C,".
    for (const auto& f : *fields) {
        if (f == stock_id) {
            found = true;
            continue;
        }
        kept += f + ",";
    }
    group->set("list", kept);
    log("erase_stock: gpna= " + group_name + ", stk= " + stock_id + "id_list= " + kept);
    std::string result = self_stock_to_file();
    if (!result.empty()) show_error(result);
    return found;
}

// Takes over the new groups and replaces the whole set. The old records are moved aside, not
// copied, and moved back if the save fails, so boards are told only of a set the server accepted.
bool SelfStock::set_list(std::unique_ptr<SelfGroupList> new_list, const std::string& name) {
    if (!new_list) return false;
    log("set_list: now_self= " + name + " ... st");
    backup_groups = std::move(groups);
    groups = std::move(*new_list);
    new_list.reset();
    std::string result = self_stock_to_file();
    if (result.empty()) {
        log(" set_list ... chkA=Y (self_stock_to_file)");
        Notify("reCreate", name);
    } else {
        log(" set_list ... chkA=N (reback), msg= " + result);
        show_error(result);
        groups = std::move(backup_groups);
        backup_groups.clear();
    }
    log(" set_list ... ed");
    return result.empty();
}

// Reads groups parted by "#", each a name and its ids parted by ";". The act decides how they meet
// existing groups: "reCreate" empties the set first, "init" adds a same-named group under a
// changed name, and other acts replace the list of the existing group. The text "NULL" stands for
// no groups.
void SelfStock::set_self_from_str(const std::string& text_in, const std::string& act) {
    std::string line = "set_self_from_str: " + text_in + ", act= " + act;
    if (act == "reCreate") {
        groups.clear();
        line += " (act = reCreate) ";
    } else if (act.empty()) {
        ori_group_count = 0;
        ori_total_count = 0;
        line += " set cnt = 0 (act='') ";
    }
    total_count = 0;
    std::string text = text_in == "NULL" ? std::string() : text_in;
    text = replace_text_big5(text, ".BT", "", 0);

    SplitListPtr parts = split_to_list(text, "#");
    line += ", cnt= " + std::to_string(parts ? parts->size() : 0);
    if (parts) {
        for (const auto& part : *parts) {
            SplitListPtr fields = split_to_list(part, ";");
            // A part that doesn't split into exactly a name and a list is skipped, and the rest
            // still load.
            if (!fields || fields->size() != 2) continue;
            std::string name = (*fields)[0];
            std::string ids = drop_trailing_comma((*fields)[1]);
            if (name.empty()) continue;
            NameValue* existing = find_group(name);
            if (existing && act != "init") {
                line += " (act <> init) ";
                total_count += stock_count(ids) - stock_count(existing->get("list"));
                existing->set("list", ids);
                continue;
            }
            if (existing) {
                line += " (act = init) ";
                // Uses the counter before new_group_id raises it: at 4, a second "Tech" is named
                // "Tech1004" and gets the id "1005".
                name += "1" + last_three_digits(id_counter);
            }
            auto group = std::make_unique<NameValue>();
            int n = stock_count(ids);
            group->set("id", new_group_id());
            group->set("name", name);
            group->set("list", ids);
            // The size at load lets self_stock_to_file accept a group that was already over the
            // limit, as long as it hasn't grown past this size.
            group->set("oriGpStkCnt", std::to_string(n));
            groups.push_back(std::move(group));
            total_count += n;
            line += ", gpName= " + name + "(" + std::to_string(n) + ") ";
        }
    }
    // Boards are told after the loop, so they find the new groups in place when they read them.
    if (act == "reCreate") {
        line += " (call Notify) ";
        Notify("reCreate", "");
    }
    if (act == "init" || act == "reCreate") {
        ori_total_count = total_count;
        ori_group_count = static_cast<int>(groups.size());
        line += ", gpCnt(ori)= " + std::to_string(ori_group_count) +
                ", totalCnt(ori)= " + std::to_string(ori_total_count);
    }
    line += ", gpCnt= " + std::to_string(groups.size()) + ", totalCnt= " + std::to_string(total_count);
    log(line);
}

// Returns empty text on success, otherwise the message to show. The group limit is checked while
// the text is built, so a refused set is never sent.
std::string SelfStock::self_stock_to_file() {
    std::string saved;
    std::string line = "URL->Server: ";
    total_count = 0;
    const std::string hash = WINURL::url_encode("#");
    for (const auto& g : groups) {
        std::string name = g->get("name");
        std::string list = drop_trailing_comma(g->get("list"));
        int n = stock_count(list);
        // A group "G" with "A,B," is sent as "G;A,B;" and an encoded "#". The name is encoded, so
        // separators inside it can't be taken for the real ones.
        saved += WINURL::url_encode(name) + ";" + list + ";" + hash;
        line += "gName= " + name + ": " + list + ", (" + std::to_string(n) + "), ";
        total_count += n;
        if (n > max_group_stock) {
            std::string ori = g->get("oriGpStkCnt");
            // With a limit of 50, a group loaded with 60 stocks may be saved with 60 or 55 but not
            // 61. A group without a recorded size gets no such allowance.
            if (ori.empty() || to_int_trim(ori) < n) {
                std::string msg = "自選股儲存: 群組(" + name + ") 股票數: " + std::to_string(n) +
                                  ", 超過單一群組股票數上限 (" + std::to_string(max_group_stock) + ") !";
                log(line + msg + (ori.empty() ? std::string() : ", oriGpCnt= " + ori));
                return msg;
            }
        }
    }
    // With no groups left, a marker word is sent in place of an empty field.
    if (saved.empty()) saved = "EMPTY";
    line += "(total= " + std::to_string(total_count) + "), " + saved;

    GVar* gvar = MyGVar::instance();
    std::string root = gvar->get("WEB_ROOT");
    if (root.empty()) root = "VozOzar";
    const std::string path = "/" + root + "/Agent/setUserProperty.aspx";
    std::string reply;
    bool ok = false;
    // Up to three tries send the same saved text, but each makes a new uuid and reads the ticket
    // again, so the digest always matches the values sent with it.
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        std::string date = MyDiffDT::instance()->format_time(2);
        std::string uuid = new_uuid();
        std::string ticket = gvar->get("Ticket");
        std::string tcode = WINURL::md5_hex(uuid + date + ticket);
        std::string body = "=svcType=AP&action=SET&user_id=" + gvar->get("ACC") + "&portfolio_stock=" + saved +
                           "&form_id=&tcode=" + tcode + "&uuid=" + uuid + "&ticket=" + ticket + "&end=";
        reply = MyWINURL::instance()->send_post(path, body, "");
        reply = replace_text_big5(replace_text_big5(reply, "<l>", "", 0), "</l>", "", 0);
        line += "\nRET= " + WINURL::mask_log_text(reply);
        // Success is read from the reply's text, by this character occurring in it.
        if (reply.find("成") != std::string::npos) {
            ok = true;
            break;
        }
        // Events are served during this pause, so other handlers can run before the next try; the
        // text to send was fixed before the loop.
        platform::wait_serving_events(300);
        TDateTime now = Now();
        write_file_text(platform::path_under_base("log/Daemon.log"),
                        FormatDateTime("yyyy'/'mm'/'dd hh':'nn':'ss", now) +
                                " 自選股儲存失敗 : " + WINURL::mask_log_text(reply) + "\r\n",
                        1);
    }
    log(line);
    return ok ? std::string() : "自選股儲存 : 失敗, " + reply;
}

void SelfStock::Notify(const std::string& act, const std::string& name) {
    log(" Notify, act= " + act + ", name= " + name);
    // A board may unregister itself while it is told.
    std::vector<IFormBase*> targets = boards;
    for (IFormBase* board : targets) {
        // An earlier board's handler may have unregistered this one, and the copied pointer could
        // then be stale, so the live list is asked before each call.
        if (std::find(boards.begin(), boards.end(), board) == boards.end()) continue;
        // The one message record is reused and handed out by pointer, so its pairs are set afresh
        // for each board in case a handler changed them.
        message.set("data_type", "SelfStock");
        message.set("act", act);
        message.set("name", name);
        message.set("self_name", name);
        board->Update_Form(&message);
    }
    if (act == "reCreate" && core::hooks().refresh_self_menu) core::hooks().refresh_self_menu();
}

// Null and repeated registrations are ignored, so a board is told once per notice.
void SelfStock::reg_board(IFormBase* board) {
    if (!board) return;
    if (std::find(boards.begin(), boards.end(), board) == boards.end()) boards.push_back(board);
}

// Boards are held as plain pointers and not owned, so a board must unregister before it is
// destroyed. An unknown board is ignored.
void SelfStock::unreg_board(IFormBase* board) {
    auto it = std::find(boards.begin(), boards.end(), board);
    if (it != boards.end()) boards.erase(it);
}
