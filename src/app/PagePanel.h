#pragma once
// TfrmPanel: one page of the main window (or the page a technical chart
// embeds). Its client panel Panel1 hosts one content form or is divided by a
// split into two panels, each again a form, a split or nothing. xPanel
// records the tree, one Panel_Base per split plus the root entry 0, so the
// page can be written out as a panel entry text and rebuilt from it.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "chart/SkForm.h"
#include "core/NameValue.h"
#include "platform/ExtCtrls.h"
#include "platform/Forms.h"
#include "platform/Menus.h"
#include "platform/Pagers.h"

class LumoraForm;
class TScrollBar;

struct Panel_Base {
    int seq = 0;
    int P_seq = -1;
    int P_loc = -1;
    int HV = -1;
    int me_size = -1;
    TPanel* me = nullptr;
    TWinControl* P_panel = nullptr;
    TPanel* brother = nullptr;
    int me_id = -1;
    int b_id = -1;
    TSplitter* splitter = nullptr;
    std::string me_str;
    std::string b_str;
    // A top panel's height as laid out or dragged, and what its holder left
    // below it then: a holder grown too short for both lets the top panel
    // give way (down to kTopKeep), so the lower part keeps its room; the
    // layout still saves design_size.
    int design_size = -1;
    int design_lower = -1;
};

class TfrmPanel : public TForm {
    VCL_CLASS(TfrmPanel, TForm)
public:
    // Embedded page, laid into host (may be null).
    TfrmPanel(TComponent* owner, int log_fd, TPanel* host);
    // A page on a new tab of the pager (null: no tab).
    TfrmPanel(TComponent* owner, int log_fd, const std::string& caption, bool activate, TAdvOfficePager* PageControl);

    TPanel* Panel1 = nullptr;
    TPopupMenu* pmMenu = nullptr;
    TPopupMenu* pmSkMenu = nullptr;
    TAdvOfficePager* PageControl = nullptr;
    TAdvOfficePage* page = nullptr;
    TMenuItem* miNewForm = nullptr;
    TMenuItem* miSelfMenu = nullptr;
    int last_seq = 0;
    int log_fd = -1;
    std::unique_ptr<NameValue> msg;
    std::map<int, Panel_Base> xPanel;
    bool isLoad = false;

    int create_panels_from_xPanel();
    int create_panel_from_PanelBase(Panel_Base e);
    void insert_form(TPanel* panel, int form_id, const std::string& setting);
    void delete_form_on_panel(TPanel* panel);
    LumoraForm* find_form_on_panel(TWinControl* panel) const;
    void clear_xPanel();
    void reset_splitters();
    // Fits every top/bottom split into its holder's height (see Panel_Base).
    void fit_splits();
    // A resize asked for a fit of the splits that has not run yet (it runs
    // from the event loop once the resize is laid out).
    bool fit_pending() const { return fit_timer && fit_timer->Enabled(); }
    static constexpr int kTopKeep = 90;
    // The page a technical chart embeds: on a short holder every chart of a
    // split gives way in proportion to its height, so the K-line above
    // keeps its share instead of yielding alone, but none below kChartMin;
    // a stored split is fitted as if the charts below it had at least
    // kChartMin each. A page too short for every chart's room keeps those
    // rooms and scrolls.
    bool in_chart_host() const;
    // The least height of a chart on that page (its title, its legend
    // values, a plot with its value labels and its dates). A split that
    // would leave a chart less takes the height from the charts that can
    // spare it, the largest first, or is refused; a splitter stops where a chart on either
    // side would have less, the charts of each column beside it included.
    static constexpr int kChartMin = chart::kChartLeastHeight;
    // What a panel keeps on an ordinary page (Panel1CanResize's limit).
    static constexpr int kPanelMin = 20;
    void interface_write_back_Panel_Base();
    bool notify_form_shown(const std::string&, int, int) { return false; }

    // Bounds of a page's tree: the splits it holds and how deep they nest (a
    // split inside Panel1 is at depth 1). Every panel keeps at least 20
    // pixels a side, so these lie far past any page in use; a tree past them
    // comes from a damaged layout, and building one froze the window.
    static constexpr int kMaxSplits = 64;
    static constexpr int kMaxSplitDepth = 16;

    // The panel entry text of the page, and reading one into xPanel; the
    // number of entries that could not be taken (each logged).
    std::string get_xPanel_String();
    int insert_xPanel_from_String(const std::string& text);

    // Editing the tree: split types 0 left, 1 right, 2 top, 3 bottom.
    void split_panel(int type, TPanel* panel, int form_id, const std::string& setting);
    void move_form(TPanel* source, TPanel* target);
    void miDelFormClick(TObject* Sender);
    // The delete and collapse for host panel H (the clicked panel).
    void delete_form_of_panel(TPanel* H);

    // Lookups on the page.
    struct Location {
        TPanel* panel = nullptr;
        bool first = false;
    };
    Location locate_form(const std::string& form_name) const;
    TPanel* find_panel_of_form(const std::string& form_name) const;
    std::string get_panel_location(TPanel* host) const;
    void focus_first_control();
    void sync_cursor(LumoraForm* source, int position);

    // The popups: built once, item states at each popup, and the actions.
    void init_pop_menu();
    void add_form_menu(int category, int group, TMenuItem* parent, bool include_simple_chart);
    void add_ini_form_menu(const std::string& form_name, TMenuItem* parent);
    void init_sk_menu();
    void init_self_menu();
    void pmMenuPopup(TObject* Sender);
    void set_item_state(TMenuItem* item, const std::string& form_key);
    void pmClick(TObject* Sender);
    void pmIniClick(TObject* Sender);

    void FormCreate(TObject* Sender);
    void FormDestroy(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action);
    void Panel1CanResize(TObject* Sender, int& NewWidth, int& NewHeight, bool& Resize);
    // The page's and every page panel's drag-over: accepts, and moves the
    // drag window to the cursor for a stock dragged from a grid or a label.
    void Panel1DragOver(TObject* Sender, TObject* Source, int X, int Y, TDragState State, bool& Accept);

    void log(const std::string& text) const;

    // The page's scroll bar, shown while Panel1 is taller than the page.
    TScrollBar* page_scroll = nullptr;

private:
    bool fitting = false;
    // A page shorter than its panels' least heights (a chart page: its
    // charts' rooms): Panel1 keeps them and the page scrolls; a page tall
    // enough fills with Panel1 again.
    void fit_page_height();
    // After panel's extent by the axis changed: every split of that axis
    // inside it, also within splits across, leaves its last panel its
    // least extent, the first panel giving way down to its own.
    void keep_least_extents(TWinControl* panel, int axis);
    // Splits are fitted once the resize that asked for it has been laid out.
    TTimer* fit_timer = nullptr;
    void fit_splits_soon();
    // Moving panel edges. A page's tree gives all change of a holder to its
    // last (client-aligned) panel; these move exactly the panels named, so a
    // splitter moves only the two panels beside it and a borrowed height
    // comes from the one chart that gives it. axis 1: heights, 0: widths.
    static int extent_of(const TControl* c, int axis);
    // The split built inside panel (its P_panel), or null.
    Panel_Base* split_in(const TWinControl* panel);
    // The least extent a panel and what it holds can take.
    int min_extent(const TWinControl* panel, int axis);
    int leaf_min(int axis) const;
    // On a page other than a chart's: the least height of a panel and what
    // it holds. A form's own least (kPanelMin at the least); a split across,
    // its top panel's keep, the splitter and the lower part's least; a split
    // side by side, the larger of its two.
    int least_height(const TWinControl* panel);
    // How far the top panel of a split across gives way on a short page:
    // down to kTopKeep, or to what its forms need when that is more, never
    // above its own height.
    int top_keep(const Panel_Base& e);
    // The panel of a split's side that touches its splitter: down the
    // splits of the same axis, their last panel (me side) or first (brother).
    TPanel* edge_panel(TPanel* side, int axis, bool me_side);
    // Gives d pixels of from's extent to to (both inside one split of that
    // axis); false (and nothing moved) when from cannot spare them.
    bool move_extent(TPanel* from, TPanel* to, int d, int axis);
    // How far panel (inside top) can shrink by the axis without a panel on
    // the way below its least extent.
    int slack_along(TPanel* top, TPanel* panel, int axis);
    void resize_along(TPanel* top, TPanel* target, int delta, int axis);
    // A splitter dragged to size: the panels on both sides of it change, no
    // other; each keeps its least extent.
    void drag_split(int seq, int size);
    // The sizes now on the screen become the ones the page keeps and fits.
    void take_design_sizes();
    // The largest panel that can give some height to panel, and how much.
    TPanel* largest_donor(TPanel* panel, int& spare);
    // Gives panel d pixels of height from the charts that can spare them,
    // the largest first, each down to its room; false, and every height as
    // it was, when all of them together cannot.
    bool borrow_height(TPanel* panel, int d);
    std::vector<TPanel*> leaf_panels() const;
    TMenuItem* new_item(TMenuItem* parent, const std::string& caption, const std::string& name, bool clickable);
    void add_placements(TMenuItem* parent, const std::string& suffix, bool ini);
    // The panel the menu of the item popped up for.
    TPanel* host_of(TMenuItem* item) const;
    void place_form(TPanel* host, int digit, int form_id, const std::string& stock);
    // The stock finder's pick goes to the clicked quote form.
    void find_stock_for(TPanel* host);
    // The column chooser of the form's grid base.
    void choose_columns(LumoraForm* form);
    void open_ini_item(const std::string& fields, const std::string& stock);
    // Shows the stock in the form of its own page (the chart, the warrants),
    // adding that page when the form is open nowhere.
    void show_in_page_form(const std::string& stock, const std::string& form_name, const std::string& page_caption,
                           const std::string& page_string, bool chart);
    void init_common();
    TPopupMenu* menu_for_panels() const;
    void setup_panel(TPanel* p) const;
    // The entry whose me or brother is panel (Panel1: the root), or -1.
    int owner_seq(const TWinControl* panel) const;
    // How deep a split held by entry p_seq lies (1 for one in Panel1); -1
    // when p_seq names no entry.
    int depth_under(int p_seq) const;
    // Drops the splits past the bounds (with their inner splits); the number
    // dropped, each logged.
    int drop_splits_past_bounds();
};
