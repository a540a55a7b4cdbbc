#pragma once
// MINR's settings dialog: the shared dialog of its row with one more page,
// "區間損益顯示": two dates and the table of the chart's signals between them,
// each sell with its gain or loss against the last buy before it.
#include <string>
#include <vector>

#include "chart/IndicatorDialog.h"
#include "platform/Forms.h"

class TAdvStringGrid;
class TButton;
class TDateTimePicker;

namespace indicators {

class TfrmMINRMap_Parameter : public chart::TfrmIndicatorMap_Parameter {
    VCL_CLASS(TfrmMINRMap_Parameter, chart::TfrmIndicatorMap_Parameter)
public:
    // After 確定 the dialog, on its way out, writes the chosen range into
    // *start and *end (either may be null).
    TfrmMINRMap_Parameter(TComponent* owner, const std::string& ini_path, const chart::DialogRow& row,
                          std::string* start = nullptr, std::string* end = nullptr);
    ~TfrmMINRMap_Parameter() override;

    // The range as "yyyy/mm/dd" texts; a text that is no date stands for
    // today; the earlier becomes the start.
    void SetProfitRange(const std::string& start, const std::string& end);
    void GetProfitRange(std::string& start, std::string& end) const;
    // The chart's signal lines ("yyyy/mm/dd,買進|賣出,price"); the table shows
    // those of the range. An empty list leaves the table empty.
    void ShowProfit(const std::vector<std::string>& lines);
    // 損異％: the table again for the dates now picked.
    void btnShowProfitClick(TObject* Sender);

    TTabSheet* tabsheetShowProfit;
    TPanel* panelShowProfit;
    TDateTimePicker* startDatePicker;
    TDateTimePicker* endDatePicker;
    TButton* btnShowProfit;
    TAdvStringGrid* gridShowProfit;

private:
    void ResetProfitGrid();
    void FillProfitGrid();

    std::vector<std::string> lines_;
    std::string* start_out_;
    std::string* end_out_;
};

// "yyyy/mm/dd" of a text of that form, or of today when it is none.
std::string minr_profit_date(const std::string& text);

}  // namespace indicators
