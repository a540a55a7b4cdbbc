#pragma once
// The nine statistics charts (form ids 2201 to 2209): institutional
// holdings, margin balances and their ratio, institutional buying and
// selling, one value a bar under the host's candles. One class over a
// member row each: its rows and their values, and which of the four
// variants draws it (one-sided from 0 up, the ratio's fixed 0..100 scale,
// the margin chart's market unit, two-sided around a zero line).
#include <functional>
#include <string>
#include <vector>

#include "chart/SkForm.h"

namespace chart {

struct StatRow {
    int id;  // 101, 102, 103
    const char* name;
    TColor colour;
    std::function<float(const Data_Base&)> value;
};

enum class StatKind { one_sided, ratio, market_unit, two_sided };

struct StatMember {
    int form_id;
    const char* name;  // the registry name, and the class name without "Tfrm"
    const char* caption;
    const char* form_caption;
    const char* data_kind;
    StatKind kind;
    std::vector<StatRow> rows;
    int decimals;  // set by FormCreate; -1 leaves the base's 2
};

// The nine members in form-id order.
const std::vector<StatMember>& stat_members();
const StatMember* stat_member(int form_id);

class TfrmStatMap : public SkForm {
public:
    static const TMetaClass* StaticClass() {
        static const TMetaClass meta{"TfrmStatMap", SkForm::StaticClass()};
        return &meta;
    }
    // Each member is known by its own class name ("TfrmHoldQFIIMap"), as
    // pages and layouts name it; all of them inherit from TfrmStatMap.
    const TMetaClass* ClassType() const override;

    TfrmStatMap(TComponent* owner, TPanel* panel, const StatMember& member);

    void FormCreate(TObject* Sender);
    void Load_Data(int mode) override;
    void Draw_DateAxis() override;
    void Draw_ValueAxis() override;
    void Draw_Map() override;
    // The base's legend; today's figures, published only after the close,
    // read blank while they are all 0 (the chart draws no point for them).
    void Show_BarValues(int bar) override;

    const StatMember& member() const { return member_; }
    // The grid interval for the largest value m on a plot of that height
    // (its spacing rule on spacing_height); sets the unit, divisor and
    // decimals; 0 when nothing is drawn.
    float interval_for(float m, int height, int spacing_height);

    float max_value = 0, min_value = 0;
    int mb_unit = 10000;  // the margin chart's divisor for the two markets
    std::string unit_text;

private:
    float value_at(int bar, int row) const;
    bool row_checked(const SKObj_Base& row) const;
    bool market_shown() const;
    void draw_label(int x_shift, int y, float value);

    const StatMember& member_;
};

// The nine creators in FormFactory.
void register_stat_forms();

}  // namespace chart
