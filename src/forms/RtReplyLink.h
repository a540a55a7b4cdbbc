#pragma once
// How the account grids reach the order-reply book RtReply, which sits above
// this folder. Installed by the trade folder (RtReply) at start-up; while a
// member is unset the grid registers nowhere and reads no orders.
#include <functional>
#include <string>
#include <vector>

class IFormBase;
class NameValue;

namespace forms {

struct RtReplyLink {
    // RtReply::reg (book type "ORDER" / "TRADE", form, filter "ALL" or an
    // 11-character account key): registers or replaces the filter.
    std::function<void(const std::string& type, IFormBase* form, const std::string& filter)> reg;
    // RtReply::un_reg (book type, form).
    std::function<void(const std::string& type, IFormBase* form)> un_reg;
    // RtReply::get_list (book type, account filter, stock id or empty): the
    // book's records (still the book's).
    std::function<std::vector<NameValue*>(const std::string& type, const std::string& filter,
                                          const std::string& stock_id)>
            get_list;
};

// The one link of the process.
RtReplyLink& rt_reply();

}  // namespace forms
