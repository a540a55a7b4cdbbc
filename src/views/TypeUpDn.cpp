// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"
#include "stores/TseOtc_CV.h"

#include "views/TypeUpDn.h"

#include <cmath>

#include "chart/ChartDraw.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "forms/ShellLink.h"
#include "platform/StdCtrls.h"

namespace {

// A TColor keeps red in its lowest byte and blue in its highest, so the hex digits read in the
// reverse of the usual RGB order.
constexpr TColor rise_bar = 0x0101BB;  // RGB 187, 1, 1
constexpr TColor fall_bar = 0x019501;  // RGB 1, 149, 1

// The characters of a UTF-8 text, one a string.
std::vector<std::string> characters(const std::string& text) {
    // The lead byte tells the length: 110 in its top bits means two bytes, 1110 three and 11110
    // four. A stray byte counts as one character, so the loop always moves forward, and substr
    // clips a character cut off at the end.
    std::vector<std::string> out;
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

}  // namespace

TfrmTypeUpDn::TfrmTypeUpDn(TComponent* owner_, TPanel* host) : RtForm(owner_, host) {
    setCaption("類股漲幅表");
    setName("frmTypeUpDn");
    setHint("快點 2 下滑鼠可連動行情顯示");
    // Holds the index number under the mouse, not its slot; -1 means none.
    hover_index = -1;
    // One message serves all jumps from FormDblClick and lives until the form closes.
    jump_message = std::make_unique<NameValue>();
    Button1 = new TButton(this);
    Button1->setParent(this);
    Button1->setName("Button1");
    Button1->SetBounds(0, 0, 32, 22);
    Button1->setCaption("上市");
    Button1->setTabStop(false);
    Button1->OnClick = [this](TObject* s) { Button1Click(s); };
    // The button can hold the keyboard focus, so it hands its keys to the form.
    Button1->OnKeyDown = [this](TObject* s, WORD& key, TShiftState sh) { FormKeyDown(s, key, sh); };
    OnPaint = [this](TObject* s) { FormPaint(s); };
    OnResize = [this](TObject* s) { FormResize(s); };
    OnMouseMove = [this](TObject* s, TShiftState sh, int x, int y) { FormMouseMove(s, sh, x, y); };
    OnMouseDown = [this](TObject* s, TMouseButton b, TShiftState sh, int x, int y) { FormMouseDown(s, b, sh, x, y); };
    OnDblClick = [this](TObject* s) { FormDblClick(s); };
    OnCreate = [this](TObject* s) { FormCreate(s); };
}

TfrmTypeUpDn::~TfrmTypeUpDn() = default;

// Sets the layout figures that the resize and drawing code build on, and loads the index lists of
// both markets once, so that a switch only moves the shown pointer.
void TfrmTypeUpDn::FormCreate(TObject*) {
    // A bitmap is at least one pixel each way, as the client area can still be empty here.
    bitmap = std::make_unique<TBitmap>(ClientWidth() > 0 ? ClientWidth() : 1, ClientHeight() > 0 ? ClientHeight() : 1);
    left_margin = 10;
    right_margin = 40;
    top_margin = 10;
    // Room for the names under the plot: they start 2 pixels down and take 13 per character, so
    // four characters end at 54.
    bottom_margin = 58;
    bar_width = 5;
    bar_gap = 3;
    plot_width = ClientWidth() - left_margin - right_margin;
    plot_height = ClientHeight() - top_margin - bottom_margin;
    setColor(clBlack);
    market_id = views::listed_market;
    tse_lists = views::index_lists(views::listed_market);
    otc_lists = views::index_lists(views::otc_market);
}

void TfrmTypeUpDn::FormClose(TObject* Sender, TCloseAction& Action) {
    jump_message.reset();
    last_message.reset();
    market_id.clear();
    // The pointer aims at one of the form's own lists and is dropped along with the market.
    shown = nullptr;
    percent_texts.clear();
    forms::rt_un_reg(this, 0);
    Action = caFree;
    RtForm::FormClose(Sender, Action);
}

// Chooses the market and its list and registers for its messages; show_Data must follow to draw
// the newest figures.
void TfrmTypeUpDn::set_Data(const std::string& text) {
    market_id = views::market_of_text(text);
    shown = market_id == views::otc_market ? &otc_lists : &tse_lists;
    forms::rt_reg(this, market_id + ",", "");
}

void TfrmTypeUpDn::show_Data() {
    // The old message goes first, so that if the store has no record for this market the chart
    // shows an empty frame and not the other market's bars.
    last_message.reset();
    auto copy = std::make_unique<NameValue>();
    if (views::copy_newest_record(forms::rt_get_Storage(market_id), market_id, *copy)) last_message = std::move(copy);
    FormResize(this);
}

// Changes to the other market, then registers it before show_Data looks up its newest record.
void TfrmTypeUpDn::Button1Click(TObject*) {
    if (market_id == views::listed_market) {
        market_id = views::otc_market;
        Button1->setCaption("上櫃");
    } else {
        market_id = views::listed_market;
        Button1->setCaption("上市");
    }
    last_tick_seq = -1;
    set_Data(market_id);
    show_Data();
}

// ---- geometry

int TfrmTypeUpDn::bar_left(int c) const {
    // Slots count from 1, and each begins with its gap. The first width_rest slots are one pixel
    // wider, so later ones shift by that many. With margin 10, gap 3, bar 5 and width_rest 2,
    // slots 1, 2 and 4 have their bars at 13, 22 and 39.
    return (c - 1) * (bar_gap + bar_width) + left_margin + bar_gap + std::min(width_rest, c - 1);
}

int TfrmTypeUpDn::bar_pixels(int c) const { return c <= width_rest ? bar_width + 1 : bar_width; }

// Finds the smallest step, in multiples of 0.1 below a half percent and of 0.5 from there, that
// leaves 20 pixels for each interval. For m 2.3 and h 60, a step of 0.5 needs 5 intervals or 100
// pixels, while 1.0 needs 3 or 60 and is taken.
double TfrmTypeUpDn::scale_step(double m, int h) {
    // The loop below relies on this check: once the step reaches m one interval is left, which
    // fits only if h is at least 20.
    if (h <= 20 || m <= 0) return 0;
    const double base = m < 0.5 ? 0.1 : 0.5;
    for (int k = 1;; ++k) {
        const double step = k * base;
        // The small deduction keeps rounding from adding an interval when m is a whole multiple of
        // the step.
        const double count = std::ceil(m / step - 1e-9);
        if (count * 20 <= h) return step;
    }
}

// Divides the plot width among the shown slots. A width of 230 for 30 slots leaves 20 pixels over
// and 7 a slot; a gap of 3 would leave a bar of 4, so the gap becomes 1 and the bar 6. The 20
// pixels go one each to the first 20 bars.
void TfrmTypeUpDn::lay_out_bars() {
    const int n = shown && shown->usable() ? shown->shown : 0;
    if (n < 1) {
        // A zero width tells FormMouseMove that there are no bars to find.
        bar_width = 0;
        return;
    }
    width_rest = plot_width > 0 ? plot_width % n : 0;
    bar_width = (plot_width - width_rest) / n - bar_gap;
    if (bar_width <= 5) {
        // Narrow bars lose their wide gaps for the form's life.
        bar_gap = 1;
        bar_width = (plot_width - width_rest) / n - bar_gap;
    }
}

// Fits the bitmap and plot to the client area, then redraws. The bar layout must be settled before
// the kept message is drawn again.
void TfrmTypeUpDn::FormResize(TObject*) {
    Button1->SetBounds(Width() - Button1->Width() - 3, Height() - Button1->Height(), Button1->Width(),
                       Button1->Height());
    if (!bitmap) bitmap = std::make_unique<TBitmap>();
    bitmap->SetSize(ClientWidth() > 0 ? ClientWidth() : 1, ClientHeight() > 0 ? ClientHeight() : 1);
    plot_width = ClientWidth() - left_margin - right_margin;
    plot_height = ClientHeight() - top_margin - bottom_margin;
    if (!shown || !shown->usable()) {
        draw_frame_and_names();
        copy_to_form();
        return;
    }
    lay_out_bars();
    if (last_message) {
        last_message->set("state", "FormResize");
        // The kept message takes the same path as a live one, so bars, scale and percentages are
        // worked out anew for the new size.
        Update_Form(last_message.get());
    } else {
        draw_frame_and_names();
        copy_to_form();
    }
}

// ---- drawing

void TfrmTypeUpDn::copy_to_form() {
    // Drawing goes to the bitmap first, so a repaint needs only this copy and no new calculation.
    if (bitmap) Canvas()->Draw(0, 0, bitmap.get());
}

void TfrmTypeUpDn::FormPaint(TObject*) { copy_to_form(); }

// Writes the name downwards, one character every 13 pixels, under the middle of its bar. The
// position is the index number; rows gives the slot it is drawn in.
void TfrmTypeUpDn::draw_name(int position, TColor colour, TCanvas* c) {
    const int slot = shown->rows[static_cast<std::size_t>(position)];
    const int x = bar_left(slot) + bar_width / 2 - 3;
    int y = top_margin + plot_height + 2;
    for (const std::string& ch : characters(shown->names[static_cast<std::size_t>(position)])) {
        chart::draw_text(c, x, y, colour, ch);
        y += 13;
    }
}

void TfrmTypeUpDn::draw_frame_and_names() {
    TCanvas* c = bitmap->Canvas();
    c->Pen()->Color = clBlack;
    c->Brush()->Color = clBlack;
    c->SetBkColor(clBlack);
    // The whole bitmap is wiped, so bars and scale have to be drawn after this call.
    c->FillRect(Rect(0, 0, bitmap->Width(), bitmap->Height()));
    const int x0 = left_margin, y0 = top_margin, W = plot_width, H = plot_height;
    // A client area smaller than the margins gives a negative plot size and is just left black.
    if (W < 0 || H < 0) return;
    chart::draw_line(c, x0, y0, x0 + W, y0, clGray, 1);
    chart::draw_line(c, x0 + W, y0, x0 + W, y0 + H, clGray, 1);
    chart::draw_line(c, x0 + W, y0 + H, x0, y0 + H, clGray, 1);
    chart::draw_line(c, x0, y0 + H, x0, y0, clGray, 1);
    const int zero = static_cast<int>(H * 0.5 + y0);
    chart::draw_line(c, x0, zero, x0 + W, zero, clGray, 1);
    chart::draw_text(c, x0 + W + 2, static_cast<int>(H * 0.5 + y0 - 7), clWhite, "0");
    chart::draw_text(c, x0 + W, y0 + H + 13, clWhite, "(%)");
    if (!lists_usable()) return;
    for (std::size_t i = 0; i < shown->names.size(); ++i)
        if (shown->rows[i] > 0) draw_name(static_cast<int>(i), clWhite, c);
}

// Draws the lines and labels above and below zero. max_change must be positive, since heights are
// divided by it.
void TfrmTypeUpDn::draw_scale() {
    TCanvas* c = bitmap->Canvas();
    const int x0 = left_margin, y0 = top_margin, W = plot_width, H = plot_height;
    const double m = max_change;
    const int h = static_cast<int>(H * 0.5);
    // With so little height only the two extremes are labelled.
    if (h <= 20) {
        chart::draw_text(c, x0 + W + 2, y0 - 7, clWhite, views::two_decimals(m));
        chart::draw_text(c, x0 + W + 2, y0 + H - 7, clWhite, views::two_decimals(-m));
        return;
    }
    const double step = scale_step(m, h);
    c->Pen()->Style = psDot;
    for (int k = 1;; ++k) {
        const double v = k * step;
        // Lines stop short of the maximum, which lies on the frame itself. For a maximum of 2.3
        // and a step of 0.5 they run from 0.5 to 2.0.
        if (v >= m - 1e-9) break;
        const double f = v * h / m;
        const int up = static_cast<int>(y0 + h - f), down = static_cast<int>(y0 + h + f);
        chart::draw_line(c, x0, up, x0 + W, up, clGray, 1);
        chart::draw_line(c, x0, down, x0 + W, down, clGray, 1);
        chart::draw_text(c, x0 + W + 2, up - 7, clWhite, views::two_decimals(v));
        chart::draw_text(c, x0 + W + 2, down - 7, clWhite, views::two_decimals(-v));
    }
    // The bitmap's pen is shared by the other drawing code, so it goes back to solid.
    c->Pen()->Style = psSolid;
}

void TfrmTypeUpDn::Update_Form(NameValue* msg) {
    if (!msg || !bitmap) return;
    draw_frame_and_names();
    const std::string type = msg->get("data_type");
    if (type == "RtTick") {
        if (msg->get("STOK") == "1") last_tick_seq = 0;
        const int s = to_int_trim(msg->get("tick_seq"));
        const std::string id = msg->id.empty() ? msg->get("stock_id") : msg->id;
        if (id == market_id && s > 0) {
            // The form keeps its own copy of the newest message: RtTick's
            // records go with its reset, and a resize redraws the newest.
            if (msg != last_message.get()) {
                // Reached only for a message other than the kept one. Replacing the kept message
                // with a copy of itself would free the object msg still points to, while the lines
                // below go on reading it.
                last_message = std::make_unique<NameValue>(*msg);
                last_message->set_data(nullptr);
                last_message->set_data2(nullptr);
                last_message->id = id;
            }
            if (lists_usable()) {
                percent_texts.clear();
                max_change = 0;
                // All percentages are gathered before any bar is drawn, because the scale depends
                // on the largest of them.
                std::map<int, double> percents;
                for (std::size_t i = 0; i < shown->names.size(); ++i) {
                    if (shown->rows[i] <= 0) continue;
                    const int n = static_cast<int>(i);
                    const double ref = to_float_trim(forms::rt_get_seq(market_id, n, "ref"));
                    // A change of 1.5 on a reference of 120 gives 1.25 percent. Without a positive
                    // reference the index counts as unchanged, which also avoids dividing by zero.
                    const double p = ref > 0 ? to_float_trim(msg->get("UpDn" + std::to_string(n))) * 100 / ref : 0.0;
                    percents[n] = p;
                    max_change = std::max(max_change, std::fabs(p));
                }
                // When no index has moved there is nothing to scale by; the frame and the names
                // already drawn remain.
                if (max_change > 0) {
                    draw_scale();
                    TCanvas* c = bitmap->Canvas();
                    const int h = static_cast<int>(plot_height * 0.5);
                    for (const auto& [n, p] : percents) {
                        const int slot = shown->rows[static_cast<std::size_t>(n)];
                        percent_texts[n] = views::two_decimals(p);
                        const int zero = top_margin + h;
                        // The largest move in either direction fills half the plot. With h 100 and
                        // a maximum of 2.5, a rise of 1.25 ends 50 pixels above zero and a fall of
                        // 2.5 ends 100 below it.
                        const int top = static_cast<int>(top_margin + h - h * p / max_change);
                        c->Brush()->Color = p > 0 ? rise_bar : fall_bar;
                        // A falling bar starts at zero and a rising one ends there, so the two
                        // edges are put in order first.
                        c->FillRect(Rect(bar_left(slot), std::min(zero, top), bar_left(slot) + bar_pixels(slot),
                                         std::max(zero, top)));
                        c->Brush()->Color = clBlack;
                        draw_name(n, clWhite, c);
                    }
                }
            }
            last_tick_seq = s;
        }
        copy_to_form();
    } else if (type == "clear_data" || type == "reset_data") {
        setColor(clBlack);
        last_tick_seq = -1;
        // Dropping the kept message stops a later resize from bringing back the bars just cleared.
        last_message.reset();
        percent_texts.clear();
        max_change = 0;
        draw_frame_and_names();
        copy_to_form();
    } else if (type == "Connected") {
        // Button1Click switches to the other market, so starting from over-the-counter makes a new
        // connection end on the listed market, with caption, registration and chart all renewed.
        market_id = views::otc_market;
        Button1Click(Button1);
    }
}

// ---- mouse

void TfrmTypeUpDn::FormMouseMove(TObject*, TShiftState, int X, int Y) {
    // The area reaches below the plot, so that pointing at a name works as well as pointing at its
    // bar.
    if (X < left_margin || X > left_margin + plot_width || Y < top_margin ||
        Y > top_margin + plot_height + bottom_margin || !lists_usable())
        return;
    hover_index = -1;
    if (bar_width <= 0 || max_change <= 0) {
        copy_to_form();
        return;
    }
    setShowHint(true);
    // Slot c covers its bar and the gap before it.
    int slot = 0;
    // Walks the slots with the same widths as bar_left: with the margin 10 and a first slot of 9
    // pixels, X from 10 to 18 is slot 1 and 19 begins slot 2.
    for (int c = 1, start = left_margin; c <= shown->shown; ++c) {
        const int w = bar_width + bar_gap + (c <= width_rest ? 1 : 0);
        if (X < start + w) {
            slot = c;
            break;
        }
        start += w;
    }
    // The slot is turned back into the index number, since the lists may show indexes in another
    // order or leave some out.
    for (std::size_t i = 0; i < shown->rows.size(); ++i)
        if (slot > 0 && shown->rows[i] == slot) hover_index = static_cast<int>(i);
    // Copying the bitmap first erases the previous highlight. The new one is drawn on the form's
    // canvas only and never enters the bitmap.
    copy_to_form();
    if (hover_index < 0) return;
    TCanvas* c = Canvas();
    c->Brush()->Color = clBlack;
    const std::string text = percent_texts[hover_index];
    const int y = static_cast<int>(plot_height * 0.5) + 12;
    if (to_float_trim(text) > 0)
        chart::draw_text(c, bar_left(slot), y, clRed, text);
    else
        chart::draw_text(c, bar_left(slot), y - 5, clLime, text);
    draw_name(hover_index, clAqua, c);
}

// Looks up the category code for the index name under the mouse and hands it to the first
// TabBoards form on the same page. If any link of that chain is missing, nothing happens.
void TfrmTypeUpDn::FormDblClick(TObject*) {
    if (!lists_usable() || hover_index < 0 || hover_index >= static_cast<int>(shown->names.size())) return;
    const std::string code = MyStockBase::instance()->get_category(shown->names[static_cast<std::size_t>(hover_index)]);
    if (code.empty()) return;
    TWinControl* page = forms::find_page_of(this);
    if (!page) return;
    TPanel* panel = forms::find_panel_of_form(page, "TabBoards");
    if (!panel) return;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        auto* form = dynamic_cast<LumoraForm*>(panel->Controls(i));
        if (!form || form->ClassName().find("TfrmTabBoards") == std::string::npos) continue;
        jump_message->set("data_type", "TypeUpDn");
        // The code is prefixed with 2 for the over-the-counter market and 1 for the listed one.
        jump_message->set("item_name", (market_id == views::otc_market ? "2" : "1") + code);
        form->Update_Form(jump_message.get());
        return;
    }
}

void TfrmTypeUpDn::FormMouseDown(TObject*, TMouseButton Button, TShiftState, int, int) {
    if (Button != mbRight || !views::is_market_id(market_id) || hover_index < 0) return;
    // The lookup key is the market id followed directly by the index number; pm_id keeps its old
    // value when nothing is found.
    const std::string id = MyTseOtcCV::instance()->get_value(market_id + std::to_string(hover_index));
    if (!id.empty()) MyGVar::instance()->set("pm_id", id);
}
