#include "core/SelfStock.h"

#include "platform/StdCtrls.h"

void SelfStock::set_combo_by_name(TComboBox* box) {
    if (!box) return;
    box->Items()->Clear();
    std::string line = "set_combo_by_name: ";
    for (const std::string& name : group_names()) {
        box->Items()->Add(name);
        line += name + ",";
    }
    if (box->Items()->Count() > 0) box->setItemIndex(0);
    log(line);
}
