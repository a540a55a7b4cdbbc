/*
 * Pairs an upper and a lower grid in one window and passes messages, resizing and closing to the
 * holder member that manages them. The options built here decide what the lower grid is told when
 * it starts. Each window class names its two grids and picks its options by its own name.
 */
#include "report/DepHolders.h"

#include "account/BCInfo.h"
#include "core/NameValue.h"

namespace report {

namespace {

// The lower grid's condition row goes; its query follows.
order::HolderOptions holder_options(std::function<void(LumoraForm&, NameValue&)> start_query) {
    order::HolderOptions o;
    o.split_num = 1;
    o.split_den = 2;
    o.to_upper = {"click_to_show"};
    // One message object is sent twice: first to hide the condition row, then with the data_type
    // that start_query puts over "FROM_UP_SH". Fields not overwritten, such as pnlCond, go along
    // with the query.
    o.start_lower = [start_query](LumoraForm& lower, NameValue& msg) {
        msg.set("data_type", "FROM_UP_SH");
        msg.set("pnlCond", "H");
        lower.Update_Form(&msg);
        start_query(lower, msg);
    };
    return o;
}

}  // namespace

// Any name other than the first two gets the last set of options, which is how "DepMbMsH" is
// served.
order::HolderOptions holder_options_for(const std::string& name) {
    if (name == "DepMbH")
        return holder_options([](LumoraForm& lower, NameValue& msg) {
            msg.set("data_type", "FROM_UP_MB_QRY");
            msg.set("qry_post", "Y");
            lower.Update_Form(&msg);
        });
    if (name == "DepMsH")
        return holder_options([](LumoraForm& lower, NameValue& msg) {
            msg.set("data_type", "FROM_UP_QRY");
            msg.set("acc_mix", "");
            msg.set("stock_id", "");
            lower.Update_Form(&msg);
        });
    return holder_options([](LumoraForm& lower, NameValue& msg) {
        msg.set("data_type", "FROM_UP_QRY");
        // The flag is reset before the message goes out, so the lower grid already finds it at 0.
        MyBCInfo::instance()->setQryFlag("RemMS", 0);
        lower.Update_Form(&msg);
    });
}

DepHolder::DepHolder(TComponent* owner, TPanel* host, const char* upper, const char* lower,
                     order::HolderOptions options)
        : LumoraForm(owner, host, false), holder(*this, upper, lower, std::move(options)) {
    setColor(clBlack);
    setKeyPreview(true);
    Splitter1->setHeight(6);
    setClientWidth(705);
    setClientHeight(299);
    OnResize = [this](TObject* s) { FormResize(s); };
}

void DepHolder::FormClose(TObject* Sender, TCloseAction& Action) {
    Action = caFree;
    // The two grids are closed before the window's own close handling runs.
    holder.close_forms(Sender, Action);
    LumoraForm::FormClose(Sender, Action);
}

void DepHolder::FormResize(TObject*) { holder.form_resize(); }

void DepHolder::Update_Form(NameValue* msg) {
    if (msg) holder.route(msg);
}

}  // namespace report

TfrmDepMbH::TfrmDepMbH(TComponent* owner, TPanel* host)
        : DepHolder(owner, host, "DepMb", "RemainMb", report::holder_options_for("DepMbH")) {
    setName("frmDepMbH");
    setCaption("行情");
}

TfrmDepMsH::TfrmDepMsH(TComponent* owner, TPanel* host)
        : DepHolder(owner, host, "DepMs", "RemainMs", report::holder_options_for("DepMsH")) {
    setName("frmDepMsH");
    setCaption("融券庫存");
}

TfrmDepMbMsH::TfrmDepMbMsH(TComponent* owner, TPanel* host)
        : DepHolder(owner, host, "RemainMb", "RemainMs", report::holder_options_for("DepMbMsH")) {
    setName("frmDepMbMsH");
    setCaption("資券庫存");
}
