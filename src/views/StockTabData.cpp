#include "views/StockTabData.h"

#include <cctype>
#include <cstdio>
#include <map>

#include "core/Helpers.h"
#include "core/WINURL.h"

namespace views::stock_tabs {
namespace {

int digits_at(const std::string& text, std::size_t pos) {
    if (text.size() < pos + 2) return 0;
    return to_int_trim(text.substr(pos, 2));
}

std::string fixed(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    std::string s = buf;
    if (s == "-0" || s == "-0.00" || s == "-0.0") s.erase(0, 1);
    return s;
}

std::string with_thousands(double v, int decimals) { return thousands_sep(fixed(v, decimals)); }

std::string envelope_head(const std::string& token) {
    return "<r><svcType>AP</svcType><svcToken>" + token + "</svcToken><reqip></reqip>";
}

bool contains(const std::string& s, const std::string& part) { return s.find(part) != std::string::npos; }

}  // namespace

int time_check_number(const std::string& date, const std::string& time) {
    const int parts[4] = {digits_at(date, 4), digits_at(date, 6), digits_at(time, 2), digits_at(time, 4)};
    int sum = 0;
    for (int i = 0; i < 4; ++i) sum += parts[i] * check_weights[i];
    return sum;
}

std::string envelope_tcode(const std::string& token, const std::string& date, const std::string& time) {
    std::string md5 = WINURL::md5_hex("AP" + token + std::to_string(time_check_number(date, time)));
    for (char& c : md5) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return md5;
}

std::string market_envelope(const std::string& id, const std::string& date, const std::string& time) {
    return envelope_head("RT003") + "<reqdate>" + date + "</reqdate><reqtime>" + time + "</reqtime><datalist><l>" +
           (id == "4000" ? "2" : "1") + "</l></datalist><tcode>" + envelope_tcode("RT003", date, time) + "</tcode></r>";
}

std::string warrant_terms_body(const std::string& id, const std::string& date, const std::string& time) {
    return envelope_head("cnyes1001") + "<reqdate>" + date + "</reqdate><reqtime>" + time + "</reqtime><tcode>" +
           envelope_tcode("cnyes1001", date, time) + "</tcode><datalist><l>" + id + "</l></datalist></r>";
}

std::string company_body(const std::string& id) {
    return "<r><svcType>AP</svcType><stockid>" + id + "</stockid><clientip></clientip></r>";
}

std::string health_body(const std::string& id, const std::string& date, const std::string& time) {
    return envelope_head("vmzy9365") + "<logindate>" + date + "</logindate><logintime>" + time + "</logintime><tcode>" +
           envelope_tcode("vmzy9365", date, time) + "</tcode><datalist><l>" + id + "</l></datalist></r>";
}

bool day_is_current(const std::string& day, const std::string& t_date, const std::string& t1_date,
                    const std::string& now, const std::string& trans_time) {
    if (day.empty()) return false;
    if (day == t_date) return true;
    return day == t1_date && now < trans_time;
}

bool starts_with_date(const std::string& text) { return text.size() > 10 && text[4] == '/' && text[7] == '/'; }

bool is_market_line(const std::string& line) { return line.size() >= 16 && line.compare(8, 8, ",000000,") == 0; }

std::string market_line_key(const std::string& line) { return cut_big5_width(line, 20); }

std::string market_line_day(const std::string& line) {
    if (line.size() < 8 || !is_digit_text(line.substr(0, 8))) return {};
    return line.substr(0, 4) + "/" + line.substr(4, 2) + "/" + line.substr(6, 2);
}

MarketView market_view(const std::vector<std::string>& lines) {
    MarketView view;
    int kept = 0;
    std::string previous;
    int counter = 1;
    for (const std::string& line : lines) {
        if (kept < 3) {
            view.cache_text += line + "\r\n";
            ++kept;
        }
        SplitListPtr f = split_to_list(line, ",");
        if (!f || f->size() != 6) continue;
        const std::string& date = (*f)[0];
        if (!previous.empty() && date != previous) ++counter;
        if (counter > 5) break;
        if (static_cast<int>(view.rows.size()) < counter) view.rows.push_back({});
        MarketRow& row = view.rows[counter - 1];
        if (date.size() == 8) row.day = date.substr(0, 4) + "/" + date.substr(4, 2) + "/" + date.substr(6, 2);
        const std::string& group = (*f)[2];
        if (contains(group, "外資"))
            row.amounts[0] = (*f)[5];
        else if (contains(group, "投信"))
            row.amounts[1] = (*f)[5];
        else if (contains(group, "自營"))
            row.amounts[2] = (*f)[5];
        previous = date;
    }
    return view;
}

bool acceptable_history_reply(const std::string& text) { return text == "無資料" || starts_with_date(text); }

StockNetRow stock_net_row(const std::string& line) {
    StockNetRow row;
    SplitListPtr f = split_to_list(line, ",");
    if (!f || f->size() != 10) return row;
    auto n = [&](int i) { return static_cast<long long>(to_int_trim((*f)[i])); };
    row.filled = true;
    row.day = trim_blanks((*f)[0]);
    row.nets[0] = n(7) - n(8);
    row.nets[1] = n(4) - n(5);
    row.nets[2] = n(1) - n(2);
    const long long buys = n(1) + n(4) + n(7), sells = n(2) + n(5) + n(8);
    row.nets[3] = buys - sells;
    for (int i = 0; i < 3; ++i) row.red[i] = row.nets[i] < 0;
    row.red[3] = buys < sells;
    return row;
}

std::vector<std::string> margin_cells(const std::string& line, bool index_figures) {
    SplitListPtr f = split_to_list(line, ",");
    if (!f || f->size() != 13) return {};
    const int d = index_figures ? 2 : 0;
    auto num = [&](int i) { return to_float((*f)[i]); };
    auto whole = [&](int i) { return with_thousands(to_int((*f)[i]), 0); };
    return {trim_blanks((*f)[0]),
            with_thousands(num(3), d),
            with_thousands(num(4), d),
            with_thousands(num(5), d),
            with_thousands(num(1), d),
            with_thousands(num(6), d),
            fixed(num(7), 2),
            whole(8),
            whole(9),
            whole(10),
            with_thousands(num(2), 0),
            fixed(num(11), 2),
            whole(12)};
}

const char* const company_labels[25] = {"年度",         "股票代號",
                                        "股票名稱",     "公司名稱",
                                        "英文名稱",     "地址",
                                        "電話",         "實收資本額(百萬)",
                                        "成立日期",     "掛牌日期",
                                        "董事長",       "總經理",
                                        "發言人",       "發言人職稱",
                                        "上市上櫃",     "網址",
                                        "電子信箱",     "股票過戶機構",
                                        "股務代理電話", "產業代號",
                                        "產業名稱",     "產業分類[指數彙編分類]",
                                        "經營項目",     "國際證券編碼",
                                        "統一編號"};

const char* const warrant_labels[34] = {"權證代號",
                                        "權證簡稱",
                                        "英文名稱",
                                        "權證類型",
                                        "權證商品種類",
                                        "上市日",
                                        "到期日",
                                        "最後交易日",
                                        "原始履約價格",
                                        "最新履約價格",
                                        "履約方式",
                                        "履約說明",
                                        "結算方式",
                                        "原始上下限價格/指數",
                                        "最新上下限價格/指數",
                                        "標的證券代號",
                                        "標的證券名稱",
                                        "權證類別",
                                        "發行單位數量-仟",
                                        "剩餘發行單位數量-仟",
                                        "原始標的證券履約配發股數",
                                        "標的證券/除權後的股票履約配發股數",
                                        "最新標的證券履約配發股",
                                        "最新標的股履約配發總股數",
                                        "行使比例",
                                        "發行人委任證券商",
                                        "發行人委任證券商名稱",
                                        "發行人集保帳號",
                                        "流動量提供者證券商",
                                        "流動量提供者證券商名稱",
                                        "外資履約可否採證券給付",
                                        "外資可否投資",
                                        "備註",
                                        "流通在外股數%"};

LabelledReply read_labelled_reply(const std::string& reply, bool company) {
    LabelledReply out;
    if (contains(reply, "exception")) {
        out.message = "無法取得資料, 伺服器回傳錯誤 !";
        return out;
    }
    if (const std::size_t e = reply.find("errmsg="); e != std::string::npos) {
        const std::size_t end = reply.find("/>");
        if (end != std::string::npos && end > e) out.message = trim_blanks(reply.substr(e + 7, end - e - 7));
        return out;
    }
    SplitListPtr f = split_to_list(get_tag_text(reply, "<l>"), ",");
    if (!f) return out;
    const std::size_t first = company ? 3 : 2;
    const std::size_t labelled = company ? 25 : 34;
    const char* const* labels = company ? company_labels : warrant_labels;
    for (std::size_t n = first; n < f->size(); ++n) {
        const std::string label = n < labelled ? labels[n] : "";
        std::string value = (*f)[n];
        if (contains(label, "日") && value.size() == 8) {
            value = value.substr(0, 4) + "/" + value.substr(4, 2) + "/" + value.substr(6, 2);
        } else if (company && label == "上市上櫃") {
            if (value == "1") value = "上市";
            if (value == "2") value = "上櫃";
        } else if (company && label == "經營項目") {
            // One row a business line; the rows after it move down.
            std::size_t start = 0, cut;
            bool first_piece = true;
            while ((cut = value.find("、", start)) != std::string::npos) {
                out.rows.push_back({first_piece ? label : "", value.substr(start, cut - start) + "、"});
                first_piece = false;
                start = cut + std::string("、").size();
            }
            out.rows.push_back({first_piece ? label : "", value.substr(start)});
            continue;
        }
        out.rows.push_back({label, value});
    }
    return out;
}

HealthReply read_health_reply(const std::string& reply) {
    HealthReply out;
    if (contains(reply, "exception")) return out;
    if (const std::size_t e = reply.find("errmsg="); e != std::string::npos) {
        const std::size_t end = reply.find("/>");
        if (end != std::string::npos && end > e) {
            out.changed = out.error = true;
            out.middle_text = trim_blanks(reply.substr(e + 7, end - e - 7));
        }
        return out;
    }
    if (get_tag_text(reply, "<errcode>") != "000") {
        out.changed = out.error = true;
        out.middle_text = get_tag_text(reply, "<errmsg>");
        return out;
    }
    SplitListPtr f = split_to_list(get_tag_text(reply, "<l>"), ",");
    if (!f || f->size() < 4) return out;
    out.changed = true;
    for (int i = 0; i < 3; ++i) {
        const std::string field = trim_blanks((*f)[i + 1]);
        const std::size_t hash = field.find('#');
        if (hash == std::string::npos) continue;
        out.rows[i] = {field.substr(0, hash), field.substr(hash + 1), true};
    }
    return out;
}

}  // namespace views::stock_tabs
