#pragma once
// Real-time notices: server notices of the reply connection (type 1), price
// and volume alerts (2), order replies (3) and trade replies (4). Each is
// appended to log/rt_msg.log (types 1 and 2 also to log/rt_msg.xml) and
// handed to every registered form.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "core/IFormBase.h"
#include "core/NameValue.h"

class RtMsg {
public:
    RtMsg() = default;
    ~RtMsg();
    RtMsg(const RtMsg&) = delete;
    RtMsg& operator=(const RtMsg&) = delete;

    // Null and already registered forms are ignored.
    void reg_form(IFormBase* form);
    void unreg_form(IFormBase* form);
    // Logs the notice and hands it to the registered forms.
    void add_msg(const std::string& text, int type);
    // Hands the notice to every registered form ("msg", "data_type" =
    // "RtMsg", "act" = type). A form that throws is logged and hidden and
    // stays registered.
    void Notify(const std::string& text, int type);

    // How a form that failed is hidden; the forms framework installs it.
    void set_hide_form(std::function<void(IFormBase*)> hide) { hide_form = std::move(hide); }
    std::size_t form_count() const;

private:
    mutable std::mutex map_lock;
    std::map<int, IFormBase*> allFormMap;  // by registration number
    int lastNo = 0;
    NameValue noticeNV;
    std::function<void(IFormBase*)> hide_form;
};

typedef ACE_Singleton<RtMsg, ACE_Recursive_Thread_Mutex> MyRtMsg;

namespace stores {
// The text with &, <, >, " and ' written as XML entities.
std::string xml_escape(const std::string& text);
}
