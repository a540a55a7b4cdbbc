#pragma once
// The mouse of the intraday charts (the trend and the spread chart): a press
// and a move of 7 pixels drag the chart's stock out to another form; any
// other move puts the cursor on the minute under the pointer, on every chart
// of the page. A right press notes the stock for the page's menu.
#include <cstdlib>

#include "core/GVar.h"
#include "forms/ShellLink.h"
#include "platform/Controls.h"

namespace views {

template <class Chart>
void intraday_mouse_down(Chart& chart, TMouseButton button, int x, int y, TWinControl* focus) {
    chart.press_xy = x + y;
    if (button == mbLeft) chart.mouse_down = true;
    if (button == mbRight && chart.SBase) MyGVar::instance()->set("pm_id", chart.SBase->get("stock_id"));
    if (focus && focus->CanFocus()) focus->SetFocus();
}

template <class Chart>
void intraday_mouse_move(Chart& chart, int x, int y) {
    if (chart.mouse_down && !chart.isDragging) {
        if (std::abs(chart.press_xy - (x + y)) >= 7) {
            chart.mouse_down = false;
            if (chart.SBase) {
                chart.Edit1->BeginDrag(false);
                chart.isDragging = true;
            }
        }
        return;
    }
    if (chart.isDragging) return;
    const int m = chart.x_to_minute(x);
    if (m < 0) return;
    chart.Move_VLine(m);
    if (chart.host_panel) forms::sync_cursor(chart.host_panel, &chart, m);
}

template <class Chart>
void intraday_mouse_up(Chart& chart) {
    chart.mouse_down = false;
    if (chart.isDragging) chart.Edit1->EndDrag(false);
}

}  // namespace views
