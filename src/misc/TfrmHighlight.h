#pragma once
// The hover window of a chart: the small hint window in which a chart form
// shows the values under the mouse when the mouse rests over the plot. A
// tool-tip window that never takes the focus. One per chart form; the hint
// window stays with its owner (the application), so this object does not
// free it.
#include <string>

#include "platform/ExtCtrls.h"
#include "platform/Graphics.h"

class TfrmHighlight {
public:
    explicit TfrmHighlight(TComponent* owner);
    TfrmHighlight(const TfrmHighlight&) = delete;
    TfrmHighlight& operator=(const TfrmHighlight&) = delete;

    // Stores place, size, colours and text for the next show.
    void set_content(int x, int y, int width, int height, TColor text_color, TColor back_color,
                     const std::string& text);
    bool is_armed() const { return armed; }
    void set_armed(bool on) { armed = on; }
    bool is_showing() const { return shown; }

    // At x, y (screen pixels) with the stored size; nothing when the text is
    // empty.
    void show_hint(int x, int y);
    void hide_hint();

    THintWindow* hint_window() const { return hint; }

    std::string text;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    int spare = 0;
    TColor color = clBtnHighlight;
    TColor text_color = clBlack;

private:
    THintWindow* hint;
    bool shown = false;
    bool armed = false;
};
