/*
 * Selects the first row of a picker's stock list and works out display names for futures and
 * options codes from the FexVar table.
 */
#include "misc/PickerParts.h"

#include "stores/FexVar.h"

namespace misc::parts {

void select_first_row(TAdvStringGrid* grid, TLabel* label, const std::function<void()>& clicked) {
    if (grid->RowCount() == 0) {
        label->setCaption("");
        return;
    }
    grid->setRow(0);
    grid->setTopRow(0);
    clicked();
}

std::string product_name(const std::string& code, char family) {
    FexVar* fex = MyFexVar::instance();
    std::string name;
    if (code.size() >= 3 && code[2] == family) {
        name = fex->get_value(code);
    } else {
        // With family 'F', "TX1" looks up "TXF" and puts "1" behind that name.
        const std::string base = fex->get_value(code.substr(0, 2) + family);
        name = base.empty() ? code : base + (code.size() >= 3 ? code.substr(2, 1) : std::string());
    }
    return name.empty() ? code : name;
}

}  // namespace misc::parts
