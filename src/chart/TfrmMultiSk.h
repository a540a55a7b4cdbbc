#pragma once
// The multi-chart form "技術線圖" (form id 1021): four tabs "商品一" to "商品四",
// each holding its own chart host (form id 1520), so that the charts of four
// products stay in one panel. A tab's chart gets its layout when the tab is
// first shown; the tab is named after the product it shows; the four layouts
// are saved in one settings string "SK1" + layout + "SK2" + ... + "SK4" + layout.
#include <array>
#include <string>

#include "forms/LumoraForm.h"

class NameValue;
class TfrmSuperSk;
class TCustomPager;
class TPageControl;
class TPanel;
class TTabSheet;

namespace chart {

// The layouts of the four pages found in a settings string. A marker "SKn"
// (n 1 to 4) counts only where "SKPANEL", another marker or the end follows
// it, so a layout whose Base64 holds "SK2" is not split; each page's layout
// runs to the next marker or the end. found[n] says whether page n's marker
// was there.
struct MultiSkLayouts {
    std::array<std::string, 4> layout;
    std::array<bool, 4> found{};
};
MultiSkLayouts split_multi_settings(const std::string& text);

// A page's layout when none is stored: a K-line chart over a volume chart.
const std::string& multi_default_layout();

// Files the multi-chart form under 1021 "MultiSk", installs the host's hooks
// (tab captions, chart list dialog) and files the K-line and statistics charts.
void register_multi_forms();

}  // namespace chart

class TfrmMultiSk : public LumoraForm {
    VCL_CLASS(TfrmMultiSk, LumoraForm)
public:
    static constexpr int form_id = 1021;
    static constexpr int page_count = 4;
    // SetPageCaption's page for "the active page".
    static constexpr int active_page = -9;

    TfrmMultiSk(TComponent* owner, TPanel* host, bool flag = false);
    ~TfrmMultiSk() override;

    void FormCreate();
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    // Keys typed into a chart host's controls are the host's own.
    void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override;
    void Update_Form(NameValue* msg) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;

    void SetPageCaption(int page, const std::string& name, bool mark_loaded);
    TfrmSuperSk* show_first_chart();

    // For tests and the page commands.
    TfrmSuperSk* chart(int page) const { return valid(page) ? m_pages[page].chart : nullptr; }
    const std::string& layout(int page) const { return m_pages[valid(page) ? page : 0].layout; }
    bool loaded(int page) const { return valid(page) && m_pages[page].loaded; }
    std::string page_caption(int page) const;
    void select_page(int page);
    TPageControl* page_control() const { return PageControl1; }

protected:
    void Notification(TComponent* AComponent, TOperation Operation) override;

private:
    struct Page {
        TTabSheet* sheet = nullptr;
        TPanel* panel = nullptr;
        TfrmSuperSk* chart = nullptr;
        std::string layout;
        bool loaded = false;
    };
    static bool valid(int page) { return page >= 0 && page < page_count; }
    void build_controls();
    void caption_from_layout(int page);
    void PageControl1Change(TObject* Sender);
    // The active tab in sky blue, the others in the button face; the
    // caption 5 pixels in from the tab's left, 5 down.
    void PageControl1DrawTab(TCustomPager* control, int index, const TRect& rect, bool active);
    static constexpr TColor kActiveTabColour = 0xF0CAA6;
    void right_click();

    TPageControl* PageControl1 = nullptr;
    std::array<Page, page_count> m_pages;
    // A stock given alone before the tab on show had its layout.
    std::string m_pending_stock;
    // The tab that loaded a stock given alone since the last show_Data.
    int m_shown_page = -1;
};
