// fill_fo_combo on the platform's combo box.
#include "platform/StdCtrls.h"
#include "stores/StockBase.h"

namespace {

// Lives for one call of fill_fo_combo and borrows the combo, which must stay alive until that call
// returns.
class ComboAdapter : public FoComboTarget {
public:
    explicit ComboAdapter(TComboBox* c) : combo(c) {}
    void clear() override { combo->Clear(); }
    void set_sorted(bool sorted) override { combo->setSorted(sorted); }
    void add(const std::string& item) override { combo->Items()->Add(item); }
    int count() const override { return combo->Items()->Count(); }
    std::string item(int index) const override { return combo->Items()->Strings(index); }
    void select(int index) override { combo->setItemIndex(index); }
    // The handler is run by hand with the combo as its sender; a combo without a handler is
    // skipped.
    void fire_change() override {
        if (combo->OnChange) combo->OnChange(combo);
    }

private:
    TComboBox* combo;
};

}  // namespace

void StockBase::fill_fo_combo(const std::string& key, TComboBox* combo, int fire_change, bool sorted) {
    if (combo == nullptr) return;
    ComboAdapter adapter(combo);
    // The cast selects the overload on FoComboTarget, which works through the adapter.
    fill_fo_combo(key, static_cast<FoComboTarget*>(&adapter), fire_change, sorted);
}
