#include "core/IUtil.h"

#include "platform/StdCtrls.h"

namespace {

// True when part occurs in text starting on a character boundary.
bool contains_on_boundary(const std::string& text, const std::string& part) {
    std::size_t pos = text.find(part);
    while (pos != std::string::npos) {
        if ((static_cast<unsigned char>(text[pos]) & 0xC0) != 0x80) return true;
        pos = text.find(part, pos + 1);
    }
    return false;
}

}  // namespace

void IUtil::focus_select_all(TControl* control) {
    if (!control) return;
    const std::string cls = control->ClassName();
    if (cls != "TEdit" && cls != "TLabeledEdit" && cls != "TMaskEdit" && cls != "TComboBox") return;
    if (control->Enabled() && control->Visible()) {
        if (auto* edit = dynamic_cast<TEdit*>(control))
            edit->SelectAll();
        else if (auto* combo = dynamic_cast<TComboBox*>(control))
            combo->SelectAll();
    }
    auto* win = dynamic_cast<TWinControl*>(control);
    if (win && win->CanFocus()) win->SetFocus();
}

bool IUtil::select_combo_text(TComboBox* combo, const std::string& text) {
    if (!combo) return false;
    combo->setItemIndex(-1);
    TStrings* items = combo->Items();
    if (text.empty() || items->Count() == 0) return false;
    combo->setItemIndex(0);
    for (int i = 0; i < items->Count(); ++i) {
        if (contains_on_boundary((*items)[i], text)) {
            combo->setItemIndex(i);
            return true;
        }
    }
    return false;
}
