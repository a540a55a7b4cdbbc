// The quote page's function tabs, its colour rules and its mouse, drag and
// order events.
// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <map>

#include "core/DiffDT.h"
#include "core/GVar.h"
#include "core/Helpers.h"
#include "core/NameValue.h"
#include "core/WINURL.h"
#include "forms/FormFactory.h"
#include "forms/FormManager.h"
#include "forms/PickerLink.h"
#include "forms/RtTickLink.h"
#include "forms/ShellLink.h"
#include "misc/TfrmDrag.h"
#include "platform/Dialogs.h"
#include "platform/ExtCtrls.h"
#include "platform/Files.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "stores/Dealed_Tick.h"
#include "stores/StockGroup.h"
#include "trade/OrderInterface.h"
#include "trade/TDay.h"
#include "views/StockQPT.h"
#include "views/StockTabData.h"

using views::fixed_text;
namespace tabs = views::stock_tabs;

namespace {

GVar* g() { return MyGVar::instance(); }

const char* const kTechnicalPage = "4#,,,,#0:-1:-1:-1:1021:-1:-1:SK1SK2SK3SK4::/#技術分析#";
const char* const kWarrantPage = "9#,,,,#0:-1:-1:-1:1028:-1:-1:::/#權證專區#";

// The first child control of the panel whose class name contains the text.
LumoraForm* form_on_panel(TPanel* panel, const std::string& class_part, bool exact = false) {
    if (!panel) return nullptr;
    for (int i = 0; i < panel->ControlCount(); ++i) {
        TControl* c = panel->Controls(i);
        const std::string name = c->ClassName();
        if (exact ? name == class_part : name.find(class_part) != std::string::npos)
            return dynamic_cast<LumoraForm*>(c);
    }
    return nullptr;
}

// The page form (TfrmPanel) walking up from a control.
TWinControl* page_form_above(TControl* c) {
    for (TWinControl* p = c ? c->Parent() : nullptr; p; p = p->Parent())
        if (p->ClassName() == "TfrmPanel") return p;
    return nullptr;
}

// Makes the main window's page that holds the page form active.
void activate_page_of(TWinControl* page_form) {
    forms::ShellLink& s = forms::shell();
    if (!page_form || !s.page_count || !s.page || !s.set_active_page) return;
    for (int i = 0; i < s.page_count(); ++i) {
        TWinControl* tab = s.page(i);
        if (tab && (tab == page_form || page_form->Parent() == tab)) s.set_active_page(i);
    }
}

void activate_last_page() {
    forms::ShellLink& s = forms::shell();
    if (s.page_count && s.set_active_page && s.page_count() > 0) s.set_active_page(s.page_count() - 1);
}

// Puts the text back in GVar and the subscription flag back on however the
// hand-over ends, exceptions included.
class HandOverGuard {
public:
    explicit HandOverGuard(RtTick* tick) : tick_(tick) {}
    ~HandOverGuard() {
        g()->set("QPT_SK_ID", "");
        g()->set("SK_NEW", "");
        if (tick_) tick_->canSubScribe = 1;
    }
    HandOverGuard(const HandOverGuard&) = delete;
    HandOverGuard& operator=(const HandOverGuard&) = delete;

private:
    RtTick* tick_;
};

std::string new_uuid() { return MyOrderInterface::instance()->get_uuid(); }

class BusyCursor {
public:
    BusyCursor() { Screen->setCursor(crHourGlass); }
    ~BusyCursor() { Screen->setCursor(crDefault); }
};

}  // namespace

// ---------------------------------------------------------------- colours

void TfrmStockQPT::set_price_color(const std::string& text, TBrush* brush, TFont* font) const {
    brush->Color = clBlack;
    if (!sbase || text.empty()) return;
    if (text == up_text) {
        font->Color = clWhite;
        brush->Color = RGB(187, 1, 1);
    } else if (text == yclose_text) {
        font->Color = clWhite;
    } else if (text == dn_text) {
        font->Color = clWhite;
        brush->Color = RGB(1, 149, 1);
    } else if (text == "市價") {
        font->Color = clWhite;
    } else {
        font->Color = to_float_trim(text) > yclose_value ? clRed : clLime;
    }
}

TColor TfrmStockQPT::trade_side_color(double b, double a, double p, bool bid_market, bool ask_market) const {
    if (fixed_text(b, 2) == up_text || bid_market) return clRed;
    if (fixed_text(a, 2) == dn_text || ask_market) return clLime;
    if (b == 0 && a == 0) return clRed;
    if (b == 0) return clLime;
    if (a == 0) return clRed;
    const long long db = std::llabs(static_cast<long long>(std::trunc((b - p) * 1000)));
    const long long da = std::llabs(static_cast<long long>(std::trunc((a - p) * 1000)));
    return db > da ? clRed : clLime;
}

std::string TfrmStockQPT::tally_image_file(const std::string& trend) {
    static const std::map<std::string, std::string> files = {
            {"區間盤整", "tally_Long_01.jpg"}, {"多修正", "tally_Long_02.jpg"},  {"多", "tally_Long_03.jpg"},
            {"盤整期", "tally_Short_01.jpg"},  {"空盤底", "tally_Short_02.jpg"}, {"空", "tally_Short_03.jpg"}};
    auto it = files.find(trend);
    return it == files.end() ? std::string() : it->second;
}

// ---------------------------------------------------------------- orders, drag

LumoraForm* TfrmStockQPT::order_target() const {
    TWinControl* page = page_form_above(const_cast<TfrmStockQPT*>(this));
    if (!page) return nullptr;
    for (const char* name : {"TSFastOdrTab", "TSFastOdrRec", "TSRevOdrH", "StkBitty"}) {
        TPanel* panel = forms::find_panel_of_form(page, name);
        if (!panel) continue;
        return form_on_panel(panel, std::string("Tfrm") + name);
    }
    return nullptr;
}

void TfrmStockQPT::SG3aDblClickCell(TObject* Sender, int r, int c) {
    if (!sbase) return;
    mouse_down = false;
    mouse_row = mouse_col = -1;
    auto* grid = dynamic_cast<TAdvStringGrid*>(Sender);
    if (!grid) return;
    std::string bs;
    int col = -1;
    if (grid == SG3a) {
        if (r >= 1 && r <= 5) {
            bs = c <= 2 ? "B" : "S";
            col = c <= 2 ? 2 : 3;
        }
    } else if (grid == SG3b) {
        if ((c == 1 && r == 0) || (c == 3 && r >= 1) || (c == 5 && r == 1)) {
            bs = "B";
            col = c;
        }
    } else if (grid == SG1 || grid == BtSG) {
        if (grid == BtSG || r > 0) {
            bs = c == 2 ? "S" : "B";
            col = c == 1 || c == 2 ? c : 3;
        }
    } else if (grid == SG1a) {
        if (r == 0) {
            bs = c <= 1 ? "B" : "S";
            col = c <= 1 ? 0 : 2;
        }
    } else if (grid == SG2) {
        if (r > 0) {
            bs = "B";
            col = 1;
        }
    }
    if (col < 0) return;
    const std::string price = grid->Cells(col, r);
    if (price.empty()) return;
    LumoraForm* target = order_target();
    if (!target) return;
    out_msg->set("data_type", "place_order");
    out_msg->set("from", "StkQPT");
    out_msg->set("price", price);
    out_msg->set("bs", bs);
    out_msg->set("stock_id", sbase->get("stock_id"));
    out_msg->set("trade_type", "");
    target->Update_Form(out_msg.get());
}

void TfrmStockQPT::gidHodeDblClickCell(TObject*, int r, int) {
    mouse_down = false;
    const std::string cap = active_caption();
    TWinControl* page = page_form_above(this);
    if (cap == "類別") {
        if (!page) return;
        LumoraForm* boards = form_on_panel(forms::find_panel_of_form(page, "TabBoards"), "TfrmTabBoards");
        if (!boards) return;
        out_msg->set("data_type", "TypeCH");
        out_msg->set("item_name", gidHode->Cells(0, r));
        out_msg->set("item_key", gidHode->Cells(1, r));
        boards->Update_Form(out_msg.get());
    } else if (cap == "權證") {
        const std::string warrant = gidHode->Cells(0, r);
        if (page) {
            LumoraForm* chart = nullptr;
            if (TPanel* p = forms::find_panel_of_form(page, "StockMap"))
                chart = form_on_panel(p, "TfrmStockMap");
            else
                chart = form_on_panel(forms::find_panel_of_form(page, "StkMap"), "TfrmStkMap");
            if (chart) {
                chart->set_Data(warrant);
                chart->show_Data();
            }
        }
        pcFunc->setActivePageIndex(0);
        set_Data(warrant);
        show_Data();
    }
}

void TfrmStockQPT::SG1RightClickCell(TObject*, int, int) {
    if (sbase) g()->set("pm_id", sbase->get("stock_id"));
}

void TfrmStockQPT::SG1MouseDown(TObject* Sender, TMouseButton Button, TShiftState, int X, int Y) {
    press_xy = X + Y;
    if (Button == mbLeft) {
        mouse_down = true;
        auto* grid = dynamic_cast<TAdvStringGrid*>(Sender);
        int fixed_height = 0;
        if (grid)
            for (int r = 0; r < grid->FixedRows(); ++r) fixed_height += grid->RowHeights(r);
        if (grid && grid->RowCount() > 1 && Y > fixed_height) {
            int c = -1, r = -1;
            grid->MouseToCell(X, Y, c, r);
            mouse_row = r >= 0 ? r : grid->Row();
            mouse_col = c >= 0 ? c : grid->Col();
        } else {
            mouse_row = mouse_col = -1;
        }
    } else if (Button == mbRight) {
        if (sbase) g()->set("pm_id", sbase->get("stock_id"));
    }
}

void TfrmStockQPT::SG1MouseMove(TObject* Sender, TShiftState, int X, int Y) {
    if (!mouse_down || isDragging || std::abs(press_xy - (X + Y)) < 5) return;
    mouse_down = false;
    auto* grid = dynamic_cast<TAdvStringGrid*>(Sender);
    if (mouse_row > 0 && grid) {
        grid->BeginDrag(false);
        isDragging = true;
    }
}

void TfrmStockQPT::SG1MouseUp(TObject*, TMouseButton, TShiftState, int, int) { mouse_down = false; }

void TfrmStockQPT::SG1StartDrag(TObject* Sender, TDragObject*&) {
    auto* grid = dynamic_cast<TAdvStringGrid*>(Sender);
    if (!sbase || !grid) return;
    grid->setDragMode(dmAutomatic);
    std::string price;
    bool with_source = false;
    if (mouse_row > 0 && mouse_row < grid->RowCount()) {
        const int r = mouse_row, c = mouse_col;
        if (grid == SG1)
            price = grid->Cells(c == 1 || c == 2 ? c : 3, r);
        else if (grid == SG2)
            price = grid->Cells(1, r);
        else if (grid == SG3a)
            price = grid->Cells(c <= 2 ? 2 : 3, r);
        else if (grid == SG3b)
            price = (c == 3 && r >= 1) || (c == 5 && r == 1) ? grid->Cells(c, r) : grid->Cells(1, 0);
        with_source = true;
    } else if (mouse_row == 0 && grid == SG3b) {
        price = grid->Cells(1, 0);
        with_source = true;
    }
    const TPoint p = Mouse->CursorPos();
    const std::string id = sbase->get("stock_id");
    if (forms::pickers().begin_drag)
        forms::pickers().begin_drag(with_source ? this : nullptr, id + " " + sbase->get("stock_name"), id, price,
                                    p.X - 28, p.Y - 27, 80);
}

void TfrmStockQPT::SG1EndDrag(TObject* Sender, TObject*, int, int) {
    if (auto* grid = dynamic_cast<TAdvStringGrid*>(Sender)) {
        grid->setDragMode(dmManual);
        isDragging = false;
        mouse_down = false;
        if (forms::pickers().end_drag) forms::pickers().end_drag();
    }
    mouse_row = mouse_col = -1;
}

void TfrmStockQPT::Edit1Change(TObject*) {
    std::string t = trim_blanks(Edit1->Text());
    for (char& ch : t) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    if (t != Edit1->Text()) Edit1->setText(t);
}

void TfrmStockQPT::btnShowDetailClick(TObject*) {
    if (btnShowDetail->Caption() != "全部") {
        btnShowDetail->setCaption("全部");
        ListView1->setVisible(false);
        return;
    }
    btnShowDetail->setCaption("即時");
    ListView1->setVisible(true);
    ListView1->BringToFront();
    if (const int n = ListView1->Columns()->Count(); n > 0)
        for (int i = 0; i < n; ++i) ListView1->Columns()->Items(i)->setWidth(ListView1->ClientWidth() / n);
    refill_trade_list();
}

void TfrmStockQPT::refill_trade_list() {
    if (!sbase || !isStorage) return;
    BusyCursor busy;
    // The rows shown stay when the stored ticks cannot be had.
    std::vector<DealedDetail> rows;
    if (!views::stock_page_rt().get()->get_DealedDetail(sbase->get("stock_id"), rows)) return;
    DealedDetailList = std::move(rows);
    trade_list_seq = 0;
    for (const DealedDetail& d : DealedDetailList)
        if (!is_special_seq(d.seq)) trade_list_seq = std::max(trade_list_seq, d.seq);
    ListView1->Items()->setCount(static_cast<int>(DealedDetailList.size()));
}

void TfrmStockQPT::ListView1Data(TObject*, TListItem* item) {
    const std::size_t i = static_cast<std::size_t>(item->Index());
    if (i >= DealedDetailList.size()) return;
    const DealedDetail& d = DealedDetailList[i];
    auto side = [](float v) { return v <= 0 ? std::string() : v == 99999.0f ? "市價" : fixed_text(v, 2); };
    item->setCaption(d.time);
    item->SubItems()->Clear();
    item->SubItems()->Add(side(d.bid));
    item->SubItems()->Add(side(d.ask));
    item->SubItems()->Add(fixed_text(d.price, 2));
    item->SubItems()->Add(std::to_string(d.volume));
}

// ---------------------------------------------------------------- tabs

std::string TfrmStockQPT::web_root() const {
    const std::string root = g()->get("WEB_ROOT");
    return root.empty() ? "VozOzar" : root;
}

void TfrmStockQPT::info_box(const std::string& text) const {
    ::MessageBox(nullptr, text.c_str(), "訊息視窗", MB_OK | MB_ICONINFORMATION | MB_TOPMOST);
}

void TfrmStockQPT::pcFuncChange(TObject*) {
    const std::string curCap = active_caption();
    log_line("] pcFuncChange ... st, curCap= " + curCap + ", pCap= " + pCap + "\n");
    const std::string id = sbase ? sbase->get("stock_id") : std::string();
    if (curCap == pCap) {
        if ((pCap == "分時" || pCap == "五檔") && Last_seq > 0) {
            if (SG1->RowCount() == 1)
                log_line("] pcFuncChange, Cap = 分時/五檔, Last_seq= " + std::to_string(Last_seq) +
                         ", SG1->RowCount == 1, id= " + (sbase ? id : "null") + " \n");
        } else {
            log_line("] pcFuncChange, Cap = " + curCap + ", id= " + (sbase ? id : "null") + " \n");
        }
        return tab_final_steps();
    }
    btnShowDetail->setCaption("全部");
    ListView1->setVisible(false);
    btnShowDetail->setVisible(false);
    tab_id = stock_id;
    if (curCap == "五檔" || curCap == "分價" || curCap == "明細") return tab_quote(curCap), tab_final_steps();
    if (curCap == "技術") return tab_technical();
    if (curCap == "新聞") return tab_news(), tab_final_steps();
    if (curCap == "法人") {
        if (tab_institutional()) tab_final_steps();
        return;
    }
    if (curCap == "信用") {
        if (tab_margin()) tab_final_steps();
        return;
    }
    if (curCap == "基本資料") return tab_company(), tab_final_steps();
    if (curCap == "報表") return tab_report(), tab_final_steps();
    if (curCap == "類別") return tab_category(), tab_final_steps();
    if (curCap == "權證") {
        if (tab_warrant()) tab_final_steps();
        return;
    }
    if (curCap == "健檢") {
        if (tab_health()) tab_final_steps();
        return;
    }
    if (curCap == "警示") return tab_alert(), tab_final_steps();
    tab_final_steps();
}

void TfrmStockQPT::tab_final_steps() {
    FormResize(this);
    last_page_index = pcFunc->ActivePageIndex();
    pCap = active_caption();
    log_line("] pcFuncChange ... ed\n");
    // 五檔 and 明細 open on the newest trade, in view: the grid had no
    // height while its tab was away, so selecting the row alone left the
    // list at its first rows.
    const int tab = pcFunc->ActivePageIndex();
    if ((tab == 0 || tab == 2) && SG1->RowCount() > 1) {
        SG1->setRow(1);
        SG1->setRow(SG1->RowCount() - 1);
    }
}

void TfrmStockQPT::tab_quote(const std::string& cap) {
    if (cap == "明細") {
        if (folded_detail) btnShowDetail->setVisible(true);
        SG2->setVisible(false);
        SG3a->setVisible(false);
        SG3b->setVisible(false);
        BtSG->setVisible(true);
        const bool sg1a_was_hidden = !SG1a->Visible();
        SG1a->setVisible(true);
        // The odd-lot strip at the bottom, the separator line over it.
        BtSG->setAlign(alBottom);
        Label2->setAlign(alBottom);
        Label2->setTop(BtSG->Top() - Label2->Height());
        Label2->setVisible(true);
        SG1->setVisible(true);
        if (SG1->RowCount() > 1) SG1->setRow(SG1->RowCount() - 1);
        Panel1->setVisible(true);
        if (sg1a_was_hidden) fill_best_five(nullptr);
    } else if (cap == "分價") {
        SG3a->setVisible(false);
        SG3b->setVisible(false);
        SG1->setVisible(false);
        SG1a->setVisible(false);
        Label2->setVisible(false);
        SG2->setVisible(true);
        BtSG->setVisible(false);
        Panel1->setVisible(true);
        SG2->AutoSizeColumns(true, 0);
        SG2->AutoSizeRows(true, 0);
        sg2_width = 0;
    } else {
        SG1a->setVisible(false);
        SG2->setVisible(false);
        BtSG->setVisible(false);
        SG1->setVisible(false);
        Panel1->setVisible(true);
        const bool sg3a_was_hidden = !SG3a->Visible();
        SG3a->setVisible(true);
        if (sg3a_was_hidden) fill_best_five(nullptr);
        Label2->setVisible(true);
        SG3b->setVisible(true);
        // Docked to the top in turn: SG3a, Label2, SG3b from the top.
        Label2->setAlign(alTop);
        SG3b->setTop(2000);
        Label2->setTop(1000);
        SG3a->setTop(0);
    }
    pnlNews->setVisible(false);
    gidHode->setVisible(false);
    pnlTally->setVisible(false);
}

void TfrmStockQPT::tab_technical() {
    pcFunc->setActivePageIndex(last_page_index);
    if (!sbase) return;
    RtTick* tick = views::stock_page_rt().get();
    const std::string id = board_lot_id(sbase->get("stock_id"));
    bool handed = false;
    {
        HandOverGuard guard(tick);
        g()->set("SK_NEW", "");
        g()->set("QPT_SK_ID", sbase->get("stock_id"));
        tick->canSubScribe = 0;
        auto give = [&](LumoraForm* chart) {
            if (!chart || !sbase) return;
            chart->set_Data(id);
            chart->show_Data();
            handed = true;
        };
        auto first_chart = [](LumoraForm* host) -> LumoraForm* {
            auto* multi = dynamic_cast<views::IMultiChart*>(host);
            return multi ? multi->show_first_chart() : nullptr;
        };
        TWinControl* page = nullptr;
        if (forms::shell().find_Panel) {
            page = forms::shell().find_Panel("技術");
            if (!page) page = forms::shell().find_Panel("技術分析");
        }
        g()->set("QPT_SK_ID", "");
        g()->set("SK_NEW", "");
        if (page) {
            try {
                if (TPanel* p = forms::find_panel_of_form(page, "MultiSk")) {
                    give(first_chart(form_on_panel(p, "TfrmMultiSk", true)));
                } else {
                    give(form_on_panel(forms::find_panel_of_form(page, "SuperSk"), "TfrmSuperSk", true));
                }
            } catch (const std::exception& e) {
                log_line(std::string("] pcFuncChange, (技術), msg= ") + e.what() + " \n");
            }
        } else {
            FormFactory* factory = MyFormFactory::instance();
            int form_id = factory->get_id("MultiSk");
            const bool multi = form_id >= 0;
            if (!multi) form_id = factory->get_id("SuperSk");
            LumoraForm* found = nullptr;
            if (form_id >= 0) {
                int seq = -1;
                found = MyFormManager::instance()->find_form(form_id, seq, true);
            }
            if (found) {
                activate_page_of(page_form_above(found->Parent()));
                give(multi ? first_chart(found) : found);
            } else if (form_id >= 0) {
                TWinControl* added = forms::shell().add_Panel ? forms::shell().add_Panel(kTechnicalPage) : nullptr;
                if (added) {
                    activate_last_page();
                    if (TPanel* p = forms::find_panel_of_form(added, "MultiSk"))
                        give(first_chart(form_on_panel(p, "TfrmMultiSk", true)));
                } else if (forms::shell().page_count && forms::shell().page_count() >= 30) {
                    ::MessageBox(nullptr, "畫面數目超過 30, 請刪除不需要的畫面!", "訊息視窗",
                                 MB_OK | MB_ICONERROR | MB_TOPMOST);
                }
            }
        }
    }
    if (handed) forms::rt_subscribe(0, "", "");
    tab_final_steps();
}

void TfrmStockQPT::tab_news() {
    SG3a->setVisible(false);
    SG1a->setVisible(false);
    Panel1->setVisible(false);
    gidHode->setVisible(false);
    pnlTally->setVisible(false);
    if (!sbase) {
        pnlNews->setVisible(false);
        return;
    }
    pnlNews->setVisible(true);
    if (!news_form) {
        const int form_id = MyFormFactory::instance()->get_id("STKNEWS");
        if (form_id >= 0) news_form = MyFormManager::instance()->reg(form_id, pnlNews);
        if (!news_form) return;
        if (auto* list = dynamic_cast<TControl*>(news_form->FindComponent("gidData")))
            list->OnDragDrop = [this](TObject* s, TObject* src, int x, int y) { FormDragDrop(s, src, x, y); };
    }
    std::string id = stock_id;
    if (isWarrant) {
        SplitListPtr f = split_to_list(MyStockGroup::instance()->get_stock_keys(stock_id), ",");
        if (f) {
            for (std::size_t i = 0; i + 1 < f->size(); i += 2) {
                if ((*f)[i].rfind("Indyos", 0) == 0) {
                    id = (*f)[i].substr(6);
                    break;
                }
            }
        }
    }
    id = board_lot_id(id);
    if (id != news_id) {
        news_form->set_Data(WINURL::encode64("<sid>" + id + "</sid>"));
        news_form->show_Data();
        if (!news_form->Visible()) news_form->Show();
        news_id = id;
    }
}

void TfrmStockQPT::prepare_hode(int rows, int cols) {
    gidHode->UnHideColumnsAll();
    gidHode->Clear();
    gidHode->setColCount(cols);
    gidHode->setRowCount(rows);
    for (int r = 0; r < gidHode->RowCount(); ++r)
        for (int c = 0; c < gidHode->ColCount(); ++c) gidHode->setFontColors(c, r, clNone);
    SG3a->setVisible(false);
    SG1a->setVisible(false);
    Panel1->setVisible(false);
    pnlNews->setVisible(false);
    pnlTally->setVisible(false);
    gidHode->setVisible(true);
}

namespace {

bool tab_eligible(NameValue* rec) {
    if (!rec) return false;
    const std::string mt = rec->get("MT"), id = rec->get("stock_id");
    return mt == "1" || mt == "2" || id == "1000" || id == "4000";
}

// A cache file of the folder KD named by an outside id, or empty when the
// id cannot name a file there.
std::string kd_file(const std::string& id, const std::string& ending, const TfrmStockQPT* page) {
    platform::SafePath p = platform::safe_path_under("KD", id + ending);
    if (!p) {
        page->log_line("] KD file refused, id= " + id + ": " + p.why + "\n");
        return {};
    }
    return p.path;
}

// A stock's history for a tab: the cached KD file (id + ending) when it is
// of the current trading day at `now` (the day's data published at `trans`),
// else the reply of up to three signed GETs of the web service's Query/`page`
// for `top_rec` rows, until one is an acceptable reply.
std::string history_text(const TfrmStockQPT* owner, const std::string& web_root, const std::string& id,
                         const char* ending, const std::string& now, const std::string& trans, const char* page,
                         int top_rec) {
    const std::string cache_path = kd_file(id, ending, owner);
    std::string text = cache_path.empty() ? std::string() : read_file_text(cache_path);
    const bool fresh = tabs::starts_with_date(text) &&
                       tabs::day_is_current(text.substr(0, 10), MyTDay::instance()->get_value("t_date"),
                                            MyTDay::instance()->get_value("t-1_date"), now, trans);
    if (fresh) return text;
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string uuid = new_uuid();
        const std::string ticket = g()->get("Ticket");
        const std::string code = WINURL::md5_hex(uuid + MyDiffDT::instance()->format_time(2) + ticket);
        BusyCursor busy;
        text = MyWINURL::instance()->send_get("/" + web_root + "/Query/" + page + "?stockid=" + id +
                                                      "&top_rec=" + std::to_string(top_rec) + "&tcode=" + code +
                                                      "&uuid=" + uuid + "&ticket=" + ticket,
                                              "");
        if (tabs::acceptable_history_reply(text)) break;
        if (attempt < 2) Sleep(100);
    }
    return text;
}

}  // namespace

bool TfrmStockQPT::tab_institutional() {
    prepare_hode(7, 5);
    const char* titles[5] = {"日期", "外資買賣超", "投信買賣超", "自營商買賣超", "合計買賣超"};
    for (int c = 0; c < 5; ++c) gidHode->setCells(c, 0, titles[c]);
    fit_grid(gidHode);
    if (!tab_eligible(sbase)) {
        last_page_index = pcFunc->ActivePageIndex();
        pCap = active_caption();
        return false;
    }
    const std::string id = board_lot_id(sbase->get("stock_id"));
    op_date = MyDiffDT::instance()->format_time(1);
    op_time = MyDiffDT::instance()->format_time(3);
    if (id == "1000" || id == "4000")
        institutional_market(id);
    else
        institutional_stock(id);
    gidHode->AutoSizeColumns(true, 4);
    return true;
}

void TfrmStockQPT::institutional_market(const std::string& id) {
    const std::string t_date = MyTDay::instance()->get_value("t_date");
    const std::string t1_date = MyTDay::instance()->get_value("t-1_date");
    std::string trans = g()->get("HOLD_TRANS_TIME");
    if (trans.empty()) trans = "16:30:00";
    const std::string cache_path = kd_file(id, ".3p", this);
    std::map<std::string, std::string> day_map;
    bool fresh = false;
    int stored = 0;
    if (!cache_path.empty()) {
        SplitListPtr lines = split_to_list(read_file_text(cache_path), "\r\n");
        for (std::size_t i = 0; lines && i < lines->size() && stored < 3; ++i) {
            const std::string& line = (*lines)[i];
            if (!tabs::is_market_line(line)) continue;
            if (!fresh && !tabs::day_is_current(tabs::market_line_day(line), t_date, t1_date, op_time, trans)) continue;
            fresh = true;
            day_map[tabs::market_line_key(line)] = line;
            ++stored;
        }
    }
    bool data = fresh;
    if (!fresh) {
        const std::string date = MyDiffDT::instance()->format_time(2), time = MyDiffDT::instance()->format_time(4);
        std::string reply;
        {
            BusyCursor busy;
            reply = MyWINURL::instance()->send_post("/MoMExch/svcPortal.aspx", tabs::market_envelope(id, date, time),
                                                    "");
        }
        if (reply.find("exception") != std::string::npos) {
            info_box("無法取得資料, 伺服器回傳錯誤 !");
        } else if (const std::string msg = get_tag_text(reply, "<respmsg>"); msg.find("成") == std::string::npos) {
            info_box(msg);
        } else {
            for (const char* name : {"datalist", "datalist_1", "datalist_2"}) {
                const std::string list = get_tag_text(reply, std::string("<") + name + ">");
                if (list.empty()) continue;
                const std::string line = get_tag_text(list, "<TSE>");
                log_line(std::string("] ") + name + " \n");
                if (log_fd >= 0) log_raw(line + " \n");
                if (line.size() <= 20) continue;
                const std::string key = tabs::market_line_key(line);
                if (!day_map.count(key)) ++stored;
                day_map[key] = line;
                data = true;
            }
        }
    }
    if (!data) {
        for (int r = 1; r < gidHode->RowCount(); ++r)
            for (int c = 0; c < 5; ++c) gidHode->setCells(c, r, "");
        return;
    }
    std::vector<std::string> lines;
    for (auto it = day_map.rbegin(); it != day_map.rend(); ++it) lines.push_back(it->second);
    const tabs::MarketView view = tabs::market_view(lines);
    if (!cache_path.empty()) write_file_text(cache_path, view.cache_text, 0);
    const int rows = static_cast<int>(view.rows.size());
    gidHode->setRowCount(rows + 2);
    for (int r = 1; r <= rows; ++r) {
        const tabs::MarketRow& row = view.rows[r - 1];
        gidHode->setCells(0, r, row.day);
        double sum = 0;
        for (int c = 1; c <= 3; ++c) {
            gidHode->setCells(c, r, row.amounts[c - 1]);
            const double v = to_float_trim(row.amounts[c - 1]);
            gidHode->setFontColors(c, r, v > 0 ? clRed : clWhite);
            sum += v;
        }
        gidHode->setCells(4, r, fixed_text(sum, 2));
        gidHode->setFontColors(4, r, sum > 0 ? clRed : clWhite);
    }
    gidHode->setCells(0, rows + 1, "單位(億)");
}

void TfrmStockQPT::institutional_stock(const std::string& id) {
    std::string trans = g()->get("HOLD_TRANS_TIME");
    if (trans.empty()) trans = "16:30:00";
    const std::string text = history_text(this, web_root(), id, ".hold", op_time, trans, "getStkLegalBS.aspx", 10);
    const int last = gidHode->RowCount() - 1;
    if (text == "無資料" || text.find("識別碼") != std::string::npos) {
        for (int r = 1; r <= last; ++r)
            for (int c = 0; c < 5; ++c) gidHode->setCells(c, r, "");
        gidHode->setCells(0, last, "合計 (張)");
        return;
    }
    if (!tabs::acceptable_history_reply(text)) return;
    SplitListPtr lines = split_to_list(text, "\r\n");
    long long totals[4] = {0, 0, 0, 0};
    for (std::size_t k = 0; lines && k < lines->size() && static_cast<int>(k) + 1 < last; ++k) {
        const tabs::StockNetRow row = tabs::stock_net_row((*lines)[k]);
        if (!row.filled) continue;
        const int r = static_cast<int>(k) + 1;
        gidHode->setCells(0, r, row.day);
        for (int c = 0; c < 4; ++c) {
            gidHode->setCells(c + 1, r, thousands_sep(std::to_string(row.nets[c])));
            gidHode->setFontColors(c + 1, r, row.red[c] ? clRed : clWhite);
            totals[c] += row.nets[c];
        }
    }
    for (int c = 0; c < 4; ++c) {
        gidHode->setCells(c + 1, last, thousands_sep(std::to_string(totals[c])));
        gidHode->setFontColors(c + 1, last, totals[c] < 0 ? clRed : clWhite);
    }
    gidHode->setCells(0, last, "合計 (張)");
}

bool TfrmStockQPT::tab_margin() {
    prepare_hode(6, 13);
    const char* titles[13] = {"日期", "資買", "資賣", "現償",   "資餘額", "資限額",  "使用率",
                              "券賣", "券買", "券償", "券餘額", "券資比", "資券相抵"};
    for (int c = 0; c < 13; ++c) gidHode->setCells(c, 0, titles[c]);
    fit_grid(gidHode);
    if (!tab_eligible(sbase)) {
        last_page_index = pcFunc->ActivePageIndex();
        pCap = active_caption();
        return false;
    }
    const std::string id = board_lot_id(stock_id);
    std::string trans = g()->get("MBS_TRANS_TIME");
    if (trans.empty()) trans = "21:40:00";
    const std::string text = history_text(this, web_root(), id, ".mbs", MyDiffDT::instance()->format_time(3), trans,
                                          "getStkTopMBS.aspx", 7);
    if (text == "無資料" || text.find("識別碼") != std::string::npos || !tabs::acceptable_history_reply(text)) {
        gidHode->AutoSizeColumns(true, 4);
        return true;
    }
    SplitListPtr lines = split_to_list(text, "\r\n");
    const bool index = stock_id == "1000" || stock_id == "4000";
    for (std::size_t k = 0; lines && k < lines->size() && static_cast<int>(k) + 1 < gidHode->RowCount(); ++k) {
        const std::vector<std::string> cells = tabs::margin_cells((*lines)[k], index);
        for (std::size_t c = 0; c < cells.size(); ++c)
            gidHode->setCells(static_cast<int>(c), static_cast<int>(k) + 1, cells[c]);
    }
    gidHode->AutoSizeColumns(true, 4);
    return true;
}

void TfrmStockQPT::tab_report() {
    if (sbase) {
        const std::string id = board_lot_id(sbase->get("stock_id"));
        pcFunc->setActivePageIndex(last_page_index);
        const std::string mt = sbase ? sbase->get("MT") : std::string();
        std::string host = g()->get("REPORT_IP");
        if (mt == "1" || mt == "2") {
            const std::string address = "https://" + host + "/asp/report/stockquery/" + id + ".htm";
            if (g()->get("USE_EDGE") == "Y") {
                platform::open_document(address);
            } else {
                LumoraForm* browser = nullptr;
                for (int i = 0; i < Application->ComponentCount(); ++i) {
                    auto* c = dynamic_cast<LumoraForm*>(Application->Components(i));
                    if (c && c->ClassName() == "TfrmBrowser" && !c->Parent()) {
                        browser = c;
                        break;
                    }
                }
                const int form_id = MyFormFactory::instance()->get_id("Browser");
                if (!browser && form_id >= 0)
                    browser = MyFormFactory::instance()->create_form(form_id, Application, nullptr, false);
                if (browser) {
                    browser->set_Data(address);
                    out_msg->set("data_type", "setting");
                    out_msg->set("caption", "個股星河報表");
                    out_msg->set("SH", "H");
                    out_msg->set("Silent", "");
                    browser->setHeight(700);
                    browser->setWidth(900);
                    browser->setLeft(10);
                    browser->setTop(10);
                    browser->show_Data();
                    browser->Update_Form(out_msg.get());
                    browser->Show();
                    browser->BringToFront();
                }
            }
        }
    }
    gidHode->AutoSizeColumns(true, 4);
}

void TfrmStockQPT::tab_category() {
    prepare_hode(0, 2);
    gidHode->setFixedRows(0);
    gidHode->HideColumn(1);
    if (!sbase) return;
    const std::string mt = sbase->get("MT");
    if (mt != "1" && mt != "2") return;
    SplitListPtr f = split_to_list(MyStockGroup::instance()->get_stock_keys(board_lot_id(sbase->get("stock_id"))), ",");
    if (!f) return;
    for (std::size_t n = 0; n < f->size() / 2; ++n) {
        const std::string& key = (*f)[2 * n];
        if (key.find("Indyos") != std::string::npos) continue;
        const int r = gidHode->RowCount();
        gidHode->setRowCount(r + 1);
        gidHode->setCells(0, r, (*f)[2 * n + 1]);
        gidHode->setCells(1, r, key);
    }
}

void TfrmStockQPT::tab_company() {
    prepare_hode(0, 2);
    gidHode->setFixedRows(0);
    if (!sbase) return;
    const std::string id = board_lot_id(stock_id);
    const std::string mt = sbase->get("MT");
    std::string reply;
    bool company = false;
    if (isWarrant) {
        const std::string date = MyDiffDT::instance()->format_time(2), time = MyDiffDT::instance()->format_time(4);
        {
            BusyCursor busy;
            reply = MyWINURL::instance()->send_post("/PSWSvc/cnYES/svcCNYES.aspx",
                                                    tabs::warrant_terms_body(id, date, time), "");
        }
        log_line("] cnyes1001 ret= " + reply + "\n");
    } else if (mt == "1" || mt == "2" || mt == "7") {
        company = true;
        {
            BusyCursor busy;
            reply = MyWINURL::instance()->send_post("/MoMExch/Query/getStkCompany.aspx", tabs::company_body(id), "");
        }
        log_line("] StkCompany ret= " + reply + "\n");
    } else {
        return;
    }
    const tabs::LabelledReply read = tabs::read_labelled_reply(reply, company);
    if (!read.message.empty()) return info_box(read.message);
    // The grid grows with the rows: business lines may add several.
    gidHode->setRowCount(static_cast<int>(read.rows.size()));
    for (std::size_t i = 0; i < read.rows.size(); ++i) {
        const int r = static_cast<int>(i);
        gidHode->setCells(0, r, read.rows[i].label);
        gidHode->setCells(1, r, read.rows[i].value);
        gidHode->setFontColors(1, r, RGB(255, 165, 121));
    }
    gidHode->AutoSizeColumns(true, 0);
}

bool TfrmStockQPT::tab_warrant() {
    pcFunc->setActivePageIndex(last_page_index);
    if (!sbase) return false;
    const std::string mt = sbase->get("MT"), sid = sbase->get("stock_id");
    if (mt != "1" && mt != "2" && sid != "1000" && sid != "2300" && sid != "2800") return false;
    const std::string id = board_lot_id(sid);
    TWinControl* page = forms::shell().find_Panel ? forms::shell().find_Panel("權證專區") : nullptr;
    auto give = [&](LumoraForm* area) {
        if (!area) return;
        area->set_Data(id);
        area->show_Data();
    };
    if (page) {
        try {
            TPanel* p = forms::find_panel_of_form(page, "StkWarrant");
            if (p && p->ControlCount() > 0) give(dynamic_cast<LumoraForm*>(p->Controls(0)));
        } catch (const std::exception& e) {
            log_line(std::string("] pcFuncChange, (權證專區), msg= ") + e.what() + " \n");
        }
        return true;
    }
    const int form_id = MyFormFactory::instance()->get_id("StkWarrant");
    if (form_id < 0) return true;
    int seq = -1;
    if (LumoraForm* area = MyFormManager::instance()->find_form(form_id, seq, true)) {
        activate_page_of(page_form_above(area));
        give(area);
        return true;
    }
    TWinControl* added = forms::shell().add_Panel ? forms::shell().add_Panel(kWarrantPage) : nullptr;
    if (!added) return true;
    activate_last_page();
    give(form_on_panel(forms::find_panel_of_form(added, "StkWarrant"), "TfrmStkWarrant", true));
    return true;
}

bool TfrmStockQPT::tab_health() {
    gidHode->setVisible(false);
    pnlTally->setVisible(true);
    Panel1->setVisible(false);
    SG3a->setVisible(false);
    SG1a->setVisible(false);
    pnlNews->setVisible(false);
    TLabel* trends[3] = {labLong2, labMid2, labShort2};
    TLabel* texts[3] = {labLong4, labMid4, labShort4};
    TImage* images[3] = {imgLong3, imgMid3, imgShort3};
    for (int i = 0; i < 3; ++i) {
        trends[i]->setCaption("");
        texts[i]->setCaption("");
        images[i]->Picture()->Clear();
    }
    if (!sbase) return true;
    if (!tab_eligible(sbase)) {
        last_page_index = pcFunc->ActivePageIndex();
        pCap = active_caption();
        for (TLabel* l : texts) l->setCaption("不提供");
        return false;
    }
    // Unlike the other tabs, the health check is asked for the page's own
    // id: an odd-lot page sends it with its ".BT".
    const std::string& id = stock_id;
    const std::string date = MyDiffDT::instance()->format_time(2), time = MyDiffDT::instance()->format_time(4);
    const std::string body = tabs::health_body(id, date, time);
    log_line("] POSTDATA= " + WINURL::mask_log_text(body) + "\n");
    std::string reply;
    {
        BusyCursor busy;
        reply = MyWINURL::instance()->send_post("/PWService/StockHDC/svcSHDC.aspx", body, "");
    }
    log_line("] vmzy9365 ret= " + reply + "\n");
    const tabs::HealthReply read = tabs::read_health_reply(reply);
    if (!read.changed) return true;
    if (read.error) {
        labLong4->setCaption("");
        labMid4->setCaption(read.middle_text);
        labShort4->setCaption("");
        return true;
    }
    for (int i = 0; i < 3; ++i) {
        if (!read.rows[i].filled) continue;
        trends[i]->setCaption(read.rows[i].trend);
        texts[i]->setCaption(read.rows[i].strategy);
        const std::string file = tally_image_file(trends[i]->Caption());
        if (file.empty()) continue;
        const std::string path = platform::path_under_base(file);
        try {
            images[i]->Picture()->LoadFromFile(path);
        } catch (const std::exception& e) {
            images[i]->Picture()->Clear();
            log_line("] tally picture not loaded: " + path + ", " + e.what() + "\n");
        }
    }
    return true;
}

void TfrmStockQPT::tab_alert() {
    pcFunc->setActivePageIndex(last_page_index);
    LumoraForm* main = forms::main_form();
    if (!main) return;
    out_msg->set("data_type", "alert_setup");
    out_msg->set("caption", "");
    out_msg->set("SH", "");
    out_msg->set("Silent", "");
    g()->set("ALERT_STKNO", sbase ? board_lot_id(sbase->get("stock_id")) : std::string());
    main->Update_Form(out_msg.get());
}
