#pragma once
// What a chart form reads of and asks from the technical chart host that
// holds it. The host form (TfrmSuperSk) implements this; a chart finds it by
// walking up its parents (SkForm::Find_Host) and keeps the pointer until the
// host's "setNull". Everything here runs on the GUI thread; only the chart
// registry takes the host's lock.
#include <string>

#include "chart/Bars.h"
#include "platform/Controls.h"
#include "platform/Graphics.h"

class NameValue;

namespace chart {

class SkForm;

class SkHost {
public:
    virtual ~SkHost() = default;

    // Chart registry: the key is the name, 99 blanks and "(0x<address>)".
    virtual int reg_sk_form(const std::string& name, SkForm* form) = 0;
    virtual int unreg_sk_form(const std::string& name, SkForm* form) = 0;

    // The bars on show (read only), or null; their period code.
    virtual const BarMap* get_KMap() = 0;
    virtual int get_tick_type() const = 0;
    // The K-line kind of the bars on show: 0 plain prices ("K線"), 1 prices
    // adjusted for rights and dividends ("還原K線"); minute bars are plain.
    virtual int get_k_type() const = 0;
    // Builds week or month bars from the day bars when the period asks for
    // them and returns the bars on show (null when none).
    virtual const BarMap* convert_KMap() = 0;
    // Loads "hold" or "mbs" history of the stock into the day bars.
    virtual void insert_KMap_tick(const std::string& kind) = 0;

    // The stock record on show (not owned), null without a stock; its id.
    virtual NameValue* get_sbase() const = 0;
    virtual std::string get_stock_id() const = 0;
    // Changes with every load, period or kind switch, minute rebuild or
    // clear (generation) and with every merge of new ticks (bar_seq).
    virtual BarSerial get_bar_serial() const = 0;

    // View state: newest visible bar, newest and oldest dated bar, cursor bar,
    // bars a page and the bar geometry (one bar takes 2 * half + a + b).
    virtual int get_view_start() const = 0;
    virtual int get_Min_tick() const = 0;
    virtual int get_Max_tick() const = 0;
    virtual int get_cursor_key() const = 0;
    virtual int get_page_bars() const = 0;
    virtual int get_bar_half() const = 0;
    virtual int get_gap_a() const = 0;
    virtual int get_gap_b() const = 0;

    // Switches and the pen of drawn lines.
    virtual bool is_data_shown() const = 0;
    virtual bool get_highlight() const = 0;
    virtual bool get_cross_line() const = 0;
    virtual TColor get_pen_color() const = 0;
    virtual int get_pen_width() const = 0;

    // Services charts call.
    virtual void set_zoom_start(int bar) = 0;  // before set_page_size after a zoom drag
    virtual void set_page_size(int n) = 0;
    virtual void toggle_data_window() = 0;
    virtual void focus_stock_box() = 0;
    // Makes the bar the cursor and sends "KMap" "Move_VLine" to every chart.
    virtual void Move_VLine(int bar) = 0;
    virtual void draw_info_box(TCanvas* canvas, int x, int y, int width, int height, TColor text_colour,
                               TColor back_colour, const std::string& text) = 0;
    // A stock dropped on a hosted chart is dropped on the host.
    virtual void host_drag_drop(TObject* sender, TObject* source, int x, int y) = 0;
    // The host's window, for the bottom-chart test.
    virtual TControl* host_control() = 0;
};

}  // namespace chart
