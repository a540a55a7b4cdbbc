#include "account/RevInfo.h"

#include "account/AccountHooks.h"
#include "account/Money.h"
#include "core/Helpers.h"
#include "platform/Files.h"

namespace {

const char kDefaultGroup[] = "暫存";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Appends the value with its escapes to out.
void escape_into(std::string& out, const std::string& v) {
    size_t first = 0, last = v.size();
    while (first < last && is_blank(v[first])) ++first;
    while (last > first && is_blank(v[last - 1])) --last;
    if (first == 0 && last == v.size() && v.find_first_of("%,\r\n") == std::string::npos) {
        out += v;  // nothing to escape (the common case)
        return;
    }
    for (size_t i = 0; i < v.size(); ++i) {
        char c = v[i];
        bool edge_blank = is_blank(c) && (i < first || i >= last);
        if (c == '%')
            out += "%25";
        else if (c == ',')
            out += "%2C";
        else if (c == '\r')
            out += "%0D";
        else if (c == '\n')
            out += "%0A";
        else if (edge_blank)
            out += c == ' ' ? "%20" : "%09";
        else
            out += c;
    }
}

// Only the escapes written above are read back; any other "%" stays.
std::string unescape(const std::string& v) {
    std::string out;
    for (size_t i = 0; i < v.size(); ++i) {
        if (v[i] == '%' && i + 2 < v.size()) {
            std::string code = v.substr(i + 1, 2);
            char c = 0;
            if (code == "25")
                c = '%';
            else if (code == "2C" || code == "2c")
                c = ',';
            else if (code == "0D" || code == "0d")
                c = '\r';
            else if (code == "0A" || code == "0a")
                c = '\n';
            else if (code == "20")
                c = ' ';
            else if (code == "09")
                c = '\t';
            if (c) {
                out += c;
                i += 2;
                continue;
            }
        }
        out += v[i];
    }
    return out;
}

}  // namespace

std::string RevInfo::file_path() { return platform::path_under_base("ini/rev_order.ini"); }

std::string RevInfo::order_line(const NameValue& order) {
    std::string line;
    append_order_line(line, order);
    return line;
}

void RevInfo::append_order_line(std::string& out, const NameValue& order) {
    for (auto& [name, value] : order.get_pairs()) {
        out += name;
        out += '=';
        escape_into(out, value);
        out += ", ";
    }
}

std::unique_ptr<NameValue> RevInfo::parse_line(const std::string& line) {
    auto order = std::make_unique<NameValue>();
    size_t start = 0;
    while (start <= line.size()) {
        size_t comma = line.find(',', start);
        std::string piece = line.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        size_t eq = piece.find('=');
        if (eq != std::string::npos)
            order->set(trim_blanks(piece.substr(0, eq)), unescape(trim_blanks(piece.substr(eq + 1))));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return order;
}

void RevInfo::save() {
    if (bulk_changes > 0) return;
    ++save_count;
    std::string text;
    // The whole file is written at every change: built in one buffer.
    text.reserve(last_save_size + last_save_size / 8);
    for (auto& o : orders) {
        append_order_line(text, *o);
        text += "\r\n";
    }
    last_save_size = text.size();
    platform::atomic_write(file_path(), text);
}

void RevInfo::add_group(const std::string& name) {
    std::string entry = name + ",";
    size_t pos = 0;
    while ((pos = grp_list.find(entry, pos)) != std::string::npos) {
        if (pos == 0 || grp_list[pos - 1] == ',') return;
        ++pos;
    }
    grp_list += entry;
}

int RevInfo::load_ini(const std::string& import_path) {
    const std::string file = file_path();
    std::string text;
    if (!import_path.empty()) {
        if (!FileExists(import_path)) return 0;
        std::string bytes;
        if (!platform::read_file(import_path, bytes)) return 0;
        // The copy replaces the staging file by a rename: until it is in
        // place the old file stays whole, so a crash loses no staged order.
        platform::atomic_write(file, bytes);
        text = read_file_text(import_path);
        if (!orders.empty()) {
            ++change_count;
            orders.clear();
            set_grp_list("");
            sel_grp.clear();
        }
        // The counter is kept: the loaded numbers only raise it, so no
        // number handed out before the import is handed out again.
    } else {
        text = read_file_text(file);
    }
    {
        // Every line is one add_order. The file is written once at the end
        // instead of once a line, and the forms learn of the new orders from
        // the one group reload that follows: a staging box told of each
        // order refills its grid each time, which for 2,000 orders took the
        // better part of a minute.
        BulkChange bulk(bulk_changes);
        if (auto lines = split_to_list(text, "\r\n")) {
            for (auto& line : *lines) {
                // A line without a single pair (blank, or damaged) is no
                // order; read in, it would stage an empty order in "暫存".
                auto order = parse_line(line);
                if (!order->get_pairs().empty()) add_order(std::move(order));
            }
        }
    }
    if (!text.empty()) set_grp_list(grp_list);
    save();
    return 1;
}

void RevInfo::add_order(std::unique_ptr<NameValue> order) {
    if (!order) return;
    ++change_count;
    NameValue* sent = nullptr;
    std::string seq = order->get("seq_r");
    auto append = [&]() {
        order->set("act", "add");
        std::string g = order->get("grp");
        add_group(g.empty() ? kDefaultGroup : g);
        sent = order.get();
        orders.push_back(std::move(order));
    };
    if (seq.empty()) {
        ++last_seq;
        order->set("seq_r", std::to_string(last_seq));
        append();
    } else {
        int64_t n = account::whole(seq);
        if (n > last_seq && n <= INT32_MAX) last_seq = static_cast<int>(n);
        for (auto& o : orders) {
            if (o->get("seq_r") == seq) {
                o->set("act", "upd");
                order->copy_to(*o);
                sent = o.get();
                break;
            }
        }
        if (!sent) append();
    }
    save();
    notify(sent);
}

void RevInfo::upd_order(const std::string& seq_r, const std::string& name, const std::string& value) {
    if (seq_r.empty() || name.empty() || value.empty()) return;
    for (auto& o : orders) {
        if (o->get("seq_r") != seq_r) continue;
        ++change_count;
        o->set(name, value);
        o->set("act", "upd");
        notify(o.get());
        save();
        return;
    }
}

void RevInfo::del_order(const std::string& seq_r) {
    if (seq_r.empty()) return;
    for (auto it = orders.end(); it != orders.begin();) {
        --it;
        if ((*it)->get("seq_r") != seq_r) continue;
        ++change_count;
        std::unique_ptr<NameValue> gone = std::move(*it);
        orders.erase(it);
        gone->set("act", "remove");
        notify(gone.get());
        save();
        if (orders.empty()) last_seq = 0;
        return;
    }
}

void RevInfo::set_grp_list(const std::string& text) {
    grp_list = text;
    NameValue msg;
    msg.set("data_type", "RevInfo");
    msg.set("act", "grp_reload");
    notify(&msg);
}

void RevInfo::del_grp(const std::string& name) {
    if (name.empty()) return;
    ++change_count;
    orders.remove_if([&](const std::unique_ptr<NameValue>& o) { return o->get("grp") == name; });
    save();
    if (orders.empty()) last_seq = 0;
}

void RevInfo::ren_grp(const std::string& old_name, const std::string& new_name) {
    if (old_name.empty() || new_name.empty()) return;
    ++change_count;
    for (auto& o : orders)
        if (o->get("grp") == old_name) o->set("grp", new_name);
    save();
}

void RevInfo::notify(NameValue* msg) {
    if (!msg) return;
    if (bulk_changes > 0 && msg->get("act") != "grp_reload") return;
    regs.deliver(msg, account::acc_key(msg->get("acc_mix")), msg->get("act") == "grp_reload", "RevInfo");
}
