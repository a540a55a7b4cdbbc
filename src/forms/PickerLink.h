#pragma once
// How the content-form bases reach the stock finder, the column chooser and
// the drag window of the watch-list and picker folder (misc), which sits
// above this one. Installed by misc at start-up; while a member is unset
// nothing is opened and the drag window is absent.
#include <functional>
#include <string>

class GridCol;
class LumoraForm;
class TControl;
class TForm;

namespace forms {

struct PickerLink {
    // Opens the stock finder TfrmFindStock modally with `text` in its search
    // box (caret after it); `source` is the control that received the key,
    // or null. Returns the control the finder reports back as its source
    // (the caller gives it the focus), or null.
    std::function<TControl*(const std::string& text, TControl* source)> find_stock;
    // Opens the stock finder modally at left, top (kept on the screen)
    // without a source control; its choice comes back in the settings
    // stock_id and stock_name. find_mode 0 lists every instrument but the
    // odd-lot lines, 3 the odd-lot lines only.
    std::function<void(int left, int top, int find_mode)> find_stock_at;
    // Opens, or brings forward, the calculation-note window TfrmTSCalNote
    // (not modal) at left, top.
    std::function<void(int left, int top)> show_calc_note;
    // Shows the column chooser TfrmGColMT modally over the grid's column
    // definitions; the chooser sets GColMT_ACT to "1" when confirmed.
    std::function<void(GridCol* cols)> choose_columns;
    // The floating drag window frmDrag, or null when it does not exist.
    std::function<TForm*()> drag_window;
    // Creates frmDrag (25 high and `width` wide, owned by the application)
    // at left, top with its label, the dragged stock id and price and the
    // source form (TfrmDrag::set_src_form).
    std::function<void(LumoraForm* source, const std::string& label, const std::string& stock_id,
                       const std::string& price, int left, int top, int width)>
            begin_drag;
    // Closes and frees frmDrag, when it exists.
    std::function<void()> end_drag;
};

// The one link of the process.
PickerLink& pickers();

}  // namespace forms
