// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/StockGroup.h"

#include "views/StkWarrant.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/GridShared.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "views/WarrantBoard.h"

namespace views {

// Returns null when the factory has no id above zero for the name or when the manager yields no
// form, so each holder of the result has to test it. A form that is already visible is not shown a
// second time.
LumoraForm* embed_form(const std::string& name, TPanel* panel) {
    const int id = MyFormFactory::instance()->get_id(name);
    if (id <= 0) return nullptr;
    LumoraForm* form = MyFormManager::instance()->reg(id, panel);
    if (form && !form->Visible()) form->Show();
    return form;
}

// Takes the addresses of the area's form pointers so that each can be nulled before its form
// closes. Code that runs during that close then finds null in the area, not a form that is going
// away.
void close_embedded(LumoraForm* area, std::initializer_list<LumoraForm**> forms, TObject* Sender,
                    TCloseAction& Action) {
    Action = caFree;
    for (LumoraForm** f : forms) {
        LumoraForm* form = *f;
        *f = nullptr;
        if (form) form->FormClose(Sender, Action);
    }
    // Each child received the same Action and may have changed it, so it is set again before the
    // area's own close.
    Action = caFree;
    // The qualified name bypasses virtual dispatch. A plain call would re-enter the area's
    // FormClose override, which calls this function, and recurse.
    area->LumoraForm::FormClose(Sender, Action);
}

void set_and_show(LumoraForm* form, const std::string& text) {
    if (!form) return;
    form->set_Data(text);
    form->show_Data();
}

// Joins id and font size with a comma, so "2330" and "12" give "2330,12". Without a font size the
// id goes alone, with no trailing comma.
std::string quote_page_text(const std::string& id, const std::string& font_size) {
    return font_size.empty() ? id : id + "," + font_size;
}

void area_log(const std::string& file, const std::string& line) {
    ForceDirectories(platform::path_under_base("log"));
    write_file_text("log/" + file, forms::local_hms() + line + "\r\n", 1);
}

// The caption is emptied after the name is set because in VCL a panel's caption follows its name
// until it is changed.
TPanel* area_panel(TWinControl* owner, TWinControl* parent, const std::string& name, TAlign align) {
    auto* p = new TPanel(owner);
    p->setName(name);
    p->setParent(parent);
    p->setBevelOuter(bvNone);
    p->setColor(clBlack);
    p->setCaption("");
    p->setAlign(align);
    return p;
}

TSplitter* area_splitter(TWinControl* owner, TWinControl* parent, const std::string& name, TAlign align) {
    auto* s = new TSplitter(owner);
    s->setName(name);
    s->setParent(parent);
    s->setColor(clGray);
    s->setBeveled(false);
    // Set to the far side first, so it lands right after the panel it
    // follows; its thickness once it lies across.
    s->setAlign(align == alTop ? alBottom : alRight);
    s->setAlign(align);
    if (align == alTop)
        s->setHeight(5);
    else
        s->setWidth(5);
    return s;
}

}  // namespace views

namespace {

using views::area_panel;
using views::area_splitter;

// The index underlyings of index warrants.
bool index_underlying(const std::string& id) { return id == "1000" || id == "2300" || id == "2800"; }

void warrant_log(const std::string& line) { views::area_log("stkwarrant.log", line); }

}  // namespace

// Controls sharing a parent are created in docking order: the top or left panel, its splitter,
// then the client panel that takes the rest. The fixed sizes are halves and quarters of the design
// size: 678 / 2 = 339, 1069 / 2 = 534, 1069 / 4 = 267. The child forms wait for FormCreate.
TfrmStkWarrant::TfrmStkWarrant(TComponent* owner_, TPanel* host) : LumoraForm(owner_, host) {
    setCaption("權證專區");
    setColor(clBlack);
    SetBounds(0, 0, 1069, 678);
    Panel1 = area_panel(this, this, "Panel1", alTop);
    Panel1->setHeight(339);
    Splitter1 = area_splitter(this, this, "Splitter1", alTop);
    Panel2 = area_panel(this, this, "Panel2", alClient);
    pnlWarrantBoard = area_panel(this, Panel1, "pnlWarrantBoard", alLeft);
    pnlWarrantBoard->setWidth(534);
    spWarBoard = area_splitter(this, Panel1, "spWarBoard", alLeft);
    pnlMain = area_panel(this, Panel1, "pnlMain", alClient);
    Panel5 = area_panel(this, Panel2, "Panel5", alLeft);
    Panel5->setWidth(534);
    Splitter3 = area_splitter(this, Panel2, "Splitter3", alLeft);
    Panel6 = area_panel(this, Panel2, "Panel6", alClient);
    pnlTarget = area_panel(this, Panel5, "pnlTarget", alLeft);
    pnlTarget->setWidth(267);
    spTarget = area_splitter(this, Panel5, "spTarget", alLeft);
    pnlTargetBF = area_panel(this, Panel5, "pnlTargetBF", alClient);
    pnlWarrant = area_panel(this, Panel6, "pnlWarrant", alLeft);
    pnlWarrant->setWidth(267);
    spWarrant = area_splitter(this, Panel6, "spWarrant", alLeft);
    pnlWarrantBF = area_panel(this, Panel6, "pnlWarrantBF", alClient);
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

void TfrmStkWarrant::FormCreate(TObject*) {
    // This frmStkMap is a plain LumoraForm pointer, as close_embedded needs, and not the
    // TfrmStkMap global of the same name. It is given an empty text here, and route never changes
    // it.
    frmStkMap = views::embed_form("StkMap", pnlMain);
    views::set_and_show(frmStkMap, "");
    frmWarrantBoard = views::embed_form("WarrantBoard", pnlWarrantBoard);
    frmTargetMap = views::embed_form("StockMap", pnlTarget);
    frmWarrantMap = views::embed_form("StockMap", pnlWarrant);
    frmTargetQPT = views::embed_form("StockQPT", pnlTargetBF);
    frmWarrantQPT = views::embed_form("StockQPT", pnlWarrantBF);
}

void TfrmStkWarrant::FormClose(TObject* Sender, TCloseAction& Action) {
    views::close_embedded(this,
                          {&frmWarrantBoard, &frmTargetMap, &frmTargetQPT, &frmStkMap, &frmWarrantMap, &frmWarrantQPT},
                          Sender, Action);
}

// Accepts either a bare id of at most six characters or a longer settings string, usually Base64
// with tags. Both end in route, unless no usable id comes out.
void TfrmStkWarrant::set_Data(const std::string& text) {
    if (first_sizing) {
        // Docked in a page panel, the area is as large as the panel: its own
        // rectangle is still the design size until the panel, once it shows
        // the area, lays it out, and the halves and quarters were the
        // design's.
        const TRect r = Parent() && Align() == alClient ? Parent()->ClientAreaOfAligned() : ClientRect();
        // An area of 1200 by 800 gives a top row 400 high, left halves 600 wide and quarters 300
        // wide. The client panels fill what the splitters leave.
        const int w = r.Right - r.Left, h = r.Bottom - r.Top;
        Panel1->setHeight(h / 2);
        pnlWarrantBoard->setWidth(w / 2);
        Panel5->setWidth(w / 2);
        pnlTarget->setWidth(w / 4);
        pnlWarrant->setWidth(w / 4);
    }
    // Only the first call sizes the panels, so later ids leave splitter positions as they are.
    first_sizing = false;

    std::string routed = text, saved_warrant, font_size;
    if (text.size() > 6) {
        std::string decoded = WINURL::decode64(text);
        // Text that does not decode is read as it stands, so untagged or plain tagged strings also
        // pass through here.
        if (decoded.empty()) decoded = text;
        warrant_log(" set_Data, str= " + decoded + " ");
        if (decoded.find("<tgid>") != std::string::npos && decoded.find("</tgid>") != std::string::npos) {
            routed = get_tag_text(decoded, "<tgid>");
            // Forgetting the last target makes route load the board again even if the saved target
            // equals the current one.
            last_target.clear();
        }
        saved_warrant = get_tag_text(decoded, "<wrid>");
        font_size = get_tag_text(decoded, "<fsz>");
        // The board gets the tagged target, or the whole original text when there is no such tag.
        // In the latter case the length test below ends the call.
        if (frmWarrantBoard) frmWarrantBoard->set_Data(routed);
    }
    if (routed.empty() || routed.size() > 6) {
        last_target.clear();
        return;
    }
    route(routed, saved_warrant, font_size);
}

// Fills the board and the two chart and quote pairs from one id. An unknown id, or one outside
// markets 1 and 2 that is not an index underlying, leaves the forms unchanged and only clears
// last_target.
void TfrmStkWarrant::route(const std::string& id_text, const std::string& saved_warrant, const std::string& font_size) {
    const NameValue* rec = MyStockBase::instance()->get(id_text);
    const std::string mt = rec ? rec->get("MT") : std::string();
    if (!rec || !(mt == "1" || mt == "2" || index_underlying(id_text))) {
        last_target.clear();
        return;
    }
    const std::string id = rec->get("stock_id").empty() ? id_text : rec->get("stock_id");
    std::string target = id, warrant = saved_warrant;
    if (views::is_warrant_id(id)) {
        warrant = id;
        // The keys are read in steps of two, testing only the even positions. The prefix is six
        // characters long, so "Indyos2330" yields target "2330". If no key matches, the warrant's
        // own id stays the target.
        if (SplitListPtr items = split_to_list(MyStockGroup::instance()->get_stock_keys(id), ","))
            for (std::size_t i = 0; i < items->size(); i += 2)
                if ((*items)[i].rfind("Indyos", 0) == 0) {
                    target = (*items)[i].substr(6);
                    break;
                }
    }
    // The board reloads only for a new target, so choosing another warrant on the same underlying
    // leaves it alone while the four other forms are still refreshed.
    if (target != last_target && frmWarrantBoard) views::set_and_show(frmWarrantBoard, target);
    views::set_and_show(frmTargetMap, target);
    views::set_and_show(frmTargetQPT, views::quote_page_text(target, font_size));
    views::set_and_show(frmWarrantMap, warrant);
    views::set_and_show(frmWarrantQPT, views::quote_page_text(warrant, font_size));
    last_target = target;
}

// Only the board needs showing here, since route already shows each form it fills.
void TfrmStkWarrant::show_Data() {
    if (frmWarrantBoard) frmWarrantBoard->show_Data();
}

// A warrant click changes just the warrant pair, keeping the target and the board. A dropped
// target goes through set_Data like any new id. Other messages are passed on to all six forms.
void TfrmStkWarrant::Update_Form(NameValue* msg) {
    if (!msg) return;
    const std::string type = msg->get("data_type");
    if (type == "warrant_id_click" || type == "target_id_dragdrop") {
        // The message's own id wins over its stock_id field, and with neither the message is
        // dropped.
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        if (id.empty()) return;
        if (type == "target_id_dragdrop") {
            set_Data(id);
            return;
        }
        views::set_and_show(frmWarrantMap, id);
        views::set_and_show(frmWarrantQPT, id);
        return;
    }
    for (LumoraForm* f : {frmStkMap, frmWarrantBoard, frmTargetMap, frmTargetQPT, frmWarrantMap, frmWarrantQPT})
        if (f) f->Update_Form(msg);
}

// Builds the text that set_Data reads back: the board's settings followed by the tgid and wrid
// tags. With no board, or an empty board text, the result is empty and the maps are left out.
std::string TfrmStkWarrant::get_setting() {
    if (!frmWarrantBoard) return {};
    GVar* vars = MyGVar::instance();
    // ENC holds "N" only while the board builds its text. The maps are asked after it has been
    // cleared.
    vars->set("ENC", "N");
    std::string text = frmWarrantBoard->get_setting();
    vars->set("ENC", "");
    if (text.empty()) return text;
    if (frmTargetMap && !frmTargetMap->get_setting().empty())
        text += "<tgid>" + frmTargetMap->get_setting() + "</tgid>";
    if (frmWarrantMap && !frmWarrantMap->get_setting().empty())
        text += "<wrid>" + frmWarrantMap->get_setting() + "</wrid>";
    if (vars->get("ENC") != "N") {
        warrant_log(" get_setting, str= " + text + " ");
        text = WINURL::encode64(text);
    }
    return text;
}
