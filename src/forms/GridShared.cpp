/*
 * Helpers for forms built around a grid: they mark the sorted header, fit rows and fonts, and turn
 * a column layout into text and back. gcol_entries writes the name, state and position triples
 * that apply_gcol reads again. show_on_page reaches a form through page_form and hands it new
 * settings text. No state is kept here between calls; the column chooser's answer travels through
 * the GVar settings.
 */
#include "forms/GridShared.h"

#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/GridCol.h"
#include "forms/LumoraForm.h"
#include "forms/PickerLink.h"
#include "forms/ShellLink.h"
#include "platform/Grids.h"
#include "platform/SysUtils.h"

namespace forms {

const char* const kSortMark = "\xE3\x80\x80";  // U+3000

LumoraForm* holder_of(TPanel* host) {
    if (!host || (host->Name() != "PanelMB" && host->Name() != "PanelMS")) return nullptr;
    TWinControl* parent = host->Parent();
    if (!parent || !parent->ClassParent() || parent->ClassParent()->ClassName() != "LumoraForm") return nullptr;
    return dynamic_cast<LumoraForm*>(parent);
}

namespace {
std::string without_mark(const std::string& caption) {
    return trim_blanks(replace_text_big5(caption, kSortMark, "", 0));
}
}  // namespace

void move_sort_mark(TAdvStringGrid* grid, int old_col, int new_col) {
    if (!grid || old_col == new_col) return;
    if (old_col >= 0 && !grid->Cells(old_col, 0).empty())
        grid->setCells(old_col, 0, without_mark(grid->Cells(old_col, 0)));
    // Any mark is stripped before one is added, so a header that already carries it does not
    // collect a second.
    grid->setCells(new_col, 0, without_mark(grid->Cells(new_col, 0)) + kSortMark);
    grid->AutoSizeColumns(true, 0);
}

void fit_grid(TAdvStringGrid* grid) {
    if (!grid) return;
    // A few pixels of room: the Chinese texts are drawn with a substitute
    // font a little wider than the one measured.
    grid->AutoSizeColumns(true, 4);
    grid->AutoSizeRows(true, 0);
    grid->setDefaultRowHeight(grid->RowHeights(0));
}

void set_grid_font_size(TAdvStringGrid* grid, int size) {
    if (!grid) return;
    grid->Font()->Size = size;
    grid->FixedFont()->Size = size;
}

int requested_font_size(const std::string& size, const std::string& add_size, int current, int floor) {
    int wanted = current;
    // A given size wins over add_size: size "12" yields 12. With size empty, current 10 and
    // add_size "-3" make 7, which a floor of 9 raises to 9.
    if (!size.empty()) {
        wanted = to_int_trim(size);
    } else {
        const int add = to_int_trim(add_size);
        if (add != 0) wanted = current + add;
    }
    return wanted < floor ? floor : wanted;
}

std::string gcol_entries(GridCol* cols, bool all_states) {
    std::string text;
    if (!cols) return text;
    for (const Grid_Col& c : cols->get_cols()) {
        if (!all_states && c.state != 0 && c.state != 1) continue;
        const int state = all_states ? (c.state != 0 ? 1 : 0) : c.state;
        text += c.name + "," + std::to_string(state) + "," + std::to_string(c.pos) + ",";
    }
    return text;
}

void apply_gcol(GridCol* cols, const std::string& value, bool whole_only) {
    if (!cols) return;
    SplitListPtr items = split_to_list(value, ",");
    if (!items) return;
    if (whole_only && items->size() % 3 != 0) return;
    for (std::size_t i = 0; i + 2 < items->size(); i += 3) {
        const std::string& name = (*items)[i];
        if (name.empty()) continue;
        cols->set_col_state(name, to_int_trim((*items)[i + 1]));
        const int pos = to_int_trim((*items)[i + 2]);
        // move_col swaps, so the order of the triples matters. With columns a, b, c and the value
        // "c,1,0,a,1,1,b,1,2", c swaps with a (c, b, a), then a with b (c, a, b), and b already
        // stands at 2. Positions settled earlier are not disturbed when the triples run in
        // ascending position.
        cols->move_col(name, pos < 0 ? -1 : pos);
    }
}

std::string decode_settings(const std::string& text) {
    if (text.empty()) return text;
    const std::string decoded = WINURL::decode64(text);
    return decoded.empty() ? text : decoded;
}

LumoraForm* page_form(TWinControl* page, const std::string& form_name) {
    TPanel* panel = find_panel_of_form(page, form_name);
    if (!panel) return nullptr;
    const std::string wanted = "Tfrm" + form_name;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* child = panel->Controls(i);
        if (child->ClassName().find(wanted) != std::string::npos) return dynamic_cast<LumoraForm*>(child);
    }
    return nullptr;
}

bool show_on_page(TWinControl* page, const std::string& form_name, const std::string& text) {
    // The panel alone decides the result: true is returned even when it holds no matching form to
    // show the text.
    if (!find_panel_of_form(page, form_name)) return false;
    if (LumoraForm* form = page_form(page, form_name)) {
        form->set_Data(text);
        form->show_Data();
    }
    return true;
}

void tell_holder_right_click(LumoraForm* form, LumoraForm* holder, NameValue* msg) {
    if (!holder || !msg) return;
    const int id = MyFormManager::instance()->get_form_id(form);
    if (id <= 0) return;
    const std::string name = MyFormFactory::instance()->get_name(id);
    if (name.empty()) return;
    // The caller's record is reused: these two fields are overwritten, and whatever else it
    // carries goes to the holder with them.
    msg->set("data_type", "right_click_form");
    msg->set("tag", name);
    holder->Update_Form(msg);
}

bool run_column_chooser(GridCol* cols) {
    if (!cols) return false;
    if (pickers().choose_columns) pickers().choose_columns(cols);
    GVar* settings = MyGVar::instance();
    if (settings->get("GColMT_ACT") != "1") return false;
    // Emptied at once, so a later run that is not confirmed cannot read this "1" again.
    settings->set("GColMT_ACT", "");
    return true;
}

std::string local_hms() { return FormatDateTime("hh:nn:ss", Now()); }

}  // namespace forms
