// The window of bars all charts show: page size, bar width, clamping, the
// scroll bar mapping, zoom, the keyboard and the data-window switch.
#include "chart/TfrmSuperSk.h"

#include <algorithm>

#include "core/Helpers.h"
#include "platform/Buttons.h"
#include "platform/ComCtrls.h"
#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"
#include "platform/StdCtrls.h"

namespace {
// Windows virtual key codes; prior and next are Page Up and Page Down.
constexpr WORD key_prior = 0x21, key_next = 0x22, key_left = 0x25, key_up = 0x26, key_right = 0x27, key_down = 0x28;
}

// Fits n bars into the chart. Keys grow into the past, so Min_tick is the newest bar and the page
// runs from m_view_start up to m_view_start + m_page_bars - 1. Returns -1 without bars, n when
// they fit, or a smaller count when the width cannot hold n.
int TfrmSuperSk::layout_view(int n, bool updateScroll, bool keepCursor) {
    m_page_bars = n;
    // A map whose only dated bar is today's (key 0) still holds a bar.
    if (Max_tick == 0 && !(m_cur_bars && Min_tick == 0 && m_cur_bars->find(0) && !m_cur_bars->find(0)->Date.empty()))
        return -1;
    if (n <= 0) n = 1;
    m_page_bars = n;
    // Fewer bars than asked for are all shown: keys 1 to 40 with n = 60 give a page of 40 starting
    // at 1.
    if (Max_tick - Min_tick < n) {
        m_page_bars = Max_tick - Min_tick + 1;
        m_view_start = Min_tick;
    } else if (Max_tick - m_view_start + 1 < n) {
        // A page reaching past the oldest bar is pulled back: Max_tick 100, start 70 and n = 60
        // move the start to 41.
        m_view_start = Max_tick - n + 1;
    } else if (m_view_start < Min_tick || m_view_start > Max_tick) {
        m_view_start = Min_tick;
    }
    if (m_page_bars <= 0) m_page_bars = 1;
    int result = n;
    // Uses n, not m_page_bars, so a short history keeps the bar width of a full page. With 612
    // pixels, 60 bars and gaps of 1 and 1, half a bar is (10 - 2) / 2 = 4.
    m_bar_half = ((m_chart_width - 12) / n - m_gap_a - m_gap_b) / 2;
    if (m_bar_half < 0) {
        m_bar_half = 0;
        // Bars are down to their thinnest here, so the count is limited by the gaps: 612 pixels
        // and gaps totalling 3 give 600 / 3 + 1 = 201.
        result = (m_chart_width - 12) / (m_gap_a + m_gap_b) + 1;
    }
    if (!keepCursor) m_cursor_key = Min_tick;
    if (updateScroll) {
        ScrollBar1->setMin(0);
        // The page drops to 1 first, so the new maximum is never set below a page size left from
        // longer data.
        ScrollBar1->setPageSize(1);
        ScrollBar1->setLargeChange(1);
        const int maximum = std::max(Max_tick - Min_tick - 1, 1);
        ScrollBar1->setMax(maximum);
        const int page = m_page_bars < maximum ? m_page_bars : maximum;
        ScrollBar1->setPageSize(page);
        ScrollBar1->setLargeChange(page);
        // The bar runs opposite to the keys, with the newest page at the right end. Keys 1 to 100
        // and a page of 20 give maximum 98; start 1 maps to 79, and start 81 maps to -1, which is
        // raised to 0.
        ScrollBar1->setPosition(std::max(0, maximum + Min_tick - m_view_start - m_page_bars + 1));
    }
    return result;
}

// Takes the page size from editPage. With updateTrack false it only tries the size: the scroll
// bar, track bar and text are left alone, which the zoom buttons rely on.
void TfrmSuperSk::apply_page_size(bool updateTrack) {
    const int n = to_int_trim(editPage->Text());
    const int track = TrackBar1->Position();
    const int r = layout_view(n, updateTrack, true);
    if (r == n || r <= 0) {
        if (updateTrack) TrackBar1->setPosition(n);
    } else if (updateTrack) {
        // The size did not fit, so the count that does is written back to both controls.
        editPage->setText(std::to_string(r));
        TrackBar1->setPosition(r);
    }
    FormResize(this);
    // The other charts are told only when the track bar stands where it stood on entry.
    if (updateTrack && TrackBar1->Position() == track) syncAction("KMap", "SetScrollBar", "");
}

void TfrmSuperSk::TrackBar1Change(TObject*) {
    if (TrackBar1->Position() <= 0) return;
    editPage->setText(std::to_string(TrackBar1->Position()));
    apply_page_size(true);
}

void TfrmSuperSk::editPageKeyDown(TObject*, WORD& key, TShiftState) {
    if (key == 13) apply_page_size(true);
}

// Zooms to n bars from m_zoom_start, where the cursor goes too; layout_view may still pull the
// start back into range.
void TfrmSuperSk::set_page_size(int n) {
    if (n <= 0) return;
    TrackBar1->setPosition(n);
    m_view_start = m_cursor_key = m_zoom_start;
    editPage->setText(std::to_string(n));
    apply_page_size(true);
}

void TfrmSuperSk::btnIncreaseClick(TObject*) {
    if (sk_forms().empty()) return;
    const int w = m_bar_half;
    int p = to_int_trim(editPage->Text());
    const int base = p;
    bool done = false;
    for (int i = 1; p > 2 && !done && i <= 15; ++i) {
        // Steps are measured from the starting size, so 60 tries 50, 45, 40 and so on, at most 80
        // fewer and not below 2. It stops at the first size that changes the bar width.
        p = base - (5 * i + 5);
        if (p < 2) {
            p = 2;
            done = true;
        }
        editPage->setText(std::to_string(p));
        apply_page_size(false);
        if (m_bar_half != w) done = true;
    }
    // The trial calls left the controls alone; this one brings them in line with the size found.
    apply_page_size(true);
}

void TfrmSuperSk::btnDecreaseClick(TObject*) {
    if (sk_forms().empty()) return;
    const int w = m_bar_half;
    int p = to_int_trim(editPage->Text());
    const int base = p;
    bool done = false;
    for (int i = 1; p < 600 && !done && i <= 15; ++i) {
        // Mirror of btnIncreaseClick: 100 tries 110, 115, 120 and so on, up to 600.
        p = base + (5 * i + 5);
        if (p >= 600) {
            p = 600;
            done = true;
        }
        editPage->setText(std::to_string(p));
        apply_page_size(false);
        if (m_bar_half != w) done = true;
    }
    apply_page_size(true);
}

// Up codes move to older bars, down codes to newer ones. Line and page moves put the cursor on the
// edge bar they move towards.
void TfrmSuperSk::ScrollBar1Scroll(TObject*, TScrollCode code, int& position) {
    const int before = m_view_start;
    // The oldest bar is on the page when the page reaches Max_tick.
    const bool oldest_hidden = m_view_start + m_page_bars - 1 < Max_tick;
    bool move_cursor = false;
    switch (code) {
        case scLineUp:
            if (oldest_hidden) {
                ++m_view_start;
                m_cursor_key = std::min(m_view_start + m_page_bars - 1, Max_tick);
                move_cursor = true;
            }
            break;
        case scLineDown:
            if (m_view_start > Min_tick) {
                --m_view_start;
                m_cursor_key = m_view_start;
                move_cursor = true;
            }
            break;
        case scPageUp:
            if (oldest_hidden) {
                // The last page stays full: start 70, page 20 and Max_tick 100 give 81, not 90.
                m_view_start = std::min(m_view_start + m_page_bars, Max_tick - m_page_bars + 1);
                m_cursor_key = std::min(m_view_start + m_page_bars - 1, Max_tick);
                move_cursor = true;
            }
            break;
        case scPageDown:
            if (m_view_start > Min_tick) {
                m_view_start = std::max(m_view_start - m_page_bars, Min_tick);
                m_cursor_key = m_view_start;
                move_cursor = true;
            }
            break;
        case scTrack: {
            const int maximum = ScrollBar1->Max();
            // The ends are set exactly because the mapping in layout_view is cut off at 0: the
            // formula below would give 80 for position 0 where the oldest page starts at 81.
            if (position == ScrollBar1->Min()) {
                m_view_start = Max_tick - m_page_bars + 1;
                m_cursor_key = Max_tick;
            } else if (position == maximum - m_page_bars + 1) {
                m_view_start = m_cursor_key = Min_tick;
            } else {
                // Inverse of the position formula in layout_view: maximum 98, page 20, Min_tick 1
                // and position 40 give start 40.
                m_view_start = std::max(maximum - m_page_bars + Min_tick - position + 1, Min_tick);
            }
            if (m_cursor_key < Min_tick) m_cursor_key = Min_tick;
            if (m_view_start != before) syncAction("KMap", "SetScrollBar", "");
            break;
        }
        default: return;
    }
    if (move_cursor) {
        syncAction("KMap", "SetScrollBar", "");
        Move_VLine(m_cursor_key);
    }
    focus_stock_box();
}

void TfrmSuperSk::FormKeyDown(TObject*, WORD& key, TShiftState) {
    bool moved = false;
    const int page_end = m_view_start + m_page_bars - 1;
    if (key == key_prior && m_cursor_key < Max_tick) {
        m_cursor_key = std::min(m_cursor_key + 21, Max_tick);
        // The view shifts just enough to keep the cursor on the page: start 41, page 20 and cursor
        // 50 go to cursor 71 and start 52.
        if (m_cursor_key > page_end) m_view_start = m_cursor_key - m_page_bars + 1;
        moved = true;
    } else if (key == key_next && m_cursor_key > Min_tick) {
        m_cursor_key = std::max(m_cursor_key - 21, Min_tick);
        if (m_cursor_key < m_view_start) m_view_start = m_cursor_key;
        moved = true;
    } else if (key == key_left && m_cursor_key < Max_tick) {
        ++m_cursor_key;
        if (m_cursor_key > page_end) ++m_view_start;
        moved = true;
    } else if (key == key_right && m_cursor_key > Min_tick) {
        --m_cursor_key;
        if (m_cursor_key < m_view_start) --m_view_start;
        moved = true;
    }
    if (moved) {
        syncAction("KMap", "SetScrollBar", "");
        Move_VLine(m_cursor_key);
        focus_stock_box();
    }
    // The moving keys stop here (the stock box would move its caret or its
    // item); the others go on, so the user can type an id into the box
    // and load it with Enter.
    if (key == key_prior || key == key_next || key == key_left || key == key_right || key == key_up || key == key_down)
        key = 0;
    // Same mapping as in layout_view, so both must change together.
    const int maximum = std::max(Max_tick - Min_tick - 1, 1);
    ScrollBar1->setPosition(std::max(0, maximum + Min_tick - m_view_start - m_page_bars + 1));
}

void TfrmSuperSk::btnEnlargeClick(TObject*) { toggle_data_window(); }

void TfrmSuperSk::toggle_data_window() {
    // A press or drag in progress ends here, before the window is switched.
    m_pressed = m_dragging = false;
    mouse_down = false;
    m_show_data = !m_show_data;
    if (!m_show_data) {
        // The hint names what the next click does, while the sync message carries the new state.
        btnEnlarge->setHint("顯示資料");
        syncAction("KMap", "SH", "H");
    } else {
        btnEnlarge->setHint("隱藏資料");
        syncAction("KMap", "SH", "S");
    }
}

// Builds the weekly or monthly bars when that type is chosen. An empty result leaves m_cur_bars on
// its former map; the returned pointer is to a map the caller does not own.
const chart::BarMap* TfrmSuperSk::convert_KMap() {
    if (m_tick_type == 1) {
        write_log(" convertTick ... convert_week_tick \n");
        convert_week_tick(0);
        if (!m_week_bars.empty()) m_cur_bars = &m_week_bars;
    } else if (m_tick_type == 2) {
        convert_month_tick(0);
        if (!m_month_bars.empty()) m_cur_bars = &m_month_bars;
    }
    return m_cur_bars;
}

void TfrmSuperSk::draw_info_box(TCanvas* canvas, int x, int y, int w, int h, TColor text_colour, TColor back_colour,
                                const std::string& text) {
    if (!canvas) return;
    canvas->Brush()->Color = back_colour;
    canvas->Font()->Color = text_colour;
    canvas->Font()->Name = "Arial";
    canvas->Font()->Size = 10;
    canvas->FillRect(Rect(x, y, x + w, y + h));
    int line_y = y + 1;
    auto lines = split_to_list(text, "\n");
    if (lines)
        for (const std::string& line : *lines) {
            canvas->TextOut(x + 3, line_y, line);
            line_y += 15;
        }
    canvas->Pen()->Width = 2;
    canvas->Pen()->Color = back_colour;
    // A clear brush lets the frame be drawn without painting over the text; solid is restored for
    // later drawing.
    canvas->Brush()->Style = bsClear;
    canvas->Rectangle(x, y, x + w, y + h);
    canvas->Brush()->Style = bsSolid;
}

void TfrmSuperSk::toolBarBottomResize(TObject*) {
    int rest = toolBarBottom->Width() - TrackBar1->Width() - editPage->Width() - btnIncrease->Width() -
               btnDecrease->Width() - btnEnlarge->Width() - btnShowHighlight->Width() - btnCrossLine->Width() - 5;
    // The scroll bar takes the width the other controls leave, at least 10 pixels; the 5
    // subtracted above is the gap before the first control.
    ScrollBar1->SetBounds(0, 2, std::max(rest, 10), 20);
    int x = ScrollBar1->Width() + 5;
    for (TControl* c : std::initializer_list<TControl*>{TrackBar1, editPage, btnIncrease, btnDecrease, btnEnlarge,
                                                        btnShowHighlight, btnCrossLine}) {
        c->SetBounds(x, 1, c->Width(), 22);
        x += c->Width();
    }
}

void TfrmSuperSk::ToolBar1Resize(TObject*) {
    if (!btnSeparator || btnSeparator->Left() == 0) return;
    // A tool bar too narrow for everything: the quote panel gives way (its
    // labels that no longer fit whole are hidden), so that 設定 and 工具
    // stay on the bar at its right end.
    int others = 0;
    for (int i = 0; i < ToolBar1->ControlCount(); ++i) {
        TControl* c = ToolBar1->Controls(i);
        if (c->Visible() && c != paneInfo && c != btnSeparator) others += c->Width();
    }
    // The separator and the gap after the buttons close up to a few pixels
    // before the panel gives way.
    const int info = std::clamp(ToolBar1->Width() - others - 6, 0, m_info_width);
    if (paneInfo && paneInfo->Width() != info) {
        paneInfo->setWidth(info);
        for (int i = 0; i < paneInfo->ControlCount(); ++i) {
            TControl* c = paneInfo->Controls(i);
            c->setVisible(c->Left() + c->Width() <= info);
        }
        // The controls after the panel move up to it (their order stays).
        ToolBar1->arrange();
    }
    // Must follow the arrange above, since a narrower panel shifts the separator's left edge.
    const int room = ToolBar1->Width() - btnSeparator->Left() - btnSetting->Width() - btnTool->Width();
    // Room 300 gives a separator of 280, 30 gives 20, 15 gives 13, and 3 gives the minimum of 4.
    btnSeparator->setWidth(room - 20 >= 20 ? room - 20 : std::max(4, std::min(20, room - 2)));
    // The bar lines its controls up again with the new widths.
    ToolBar1->arrange();
}
