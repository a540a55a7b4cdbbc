#pragma once
// The news list "新聞" (form 4101, "STKNEWS"): the titles of the web
// service's news page for all stocks over the last trading days ("ALL") or
// for one stock over 60 days, the news items the reply server pushes, the
// concept groups each title mentions, and the article in the browser form
// (by the form name "Browser") on a double click. Refreshes are at least
// 5 seconds apart.
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "core/NameValue.h"
#include "forms/PrGrid.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"
#include "platform/SysUtils.h"

class TfrmSTKNEWS : public TfrmPrGrid {
    VCL_CLASS(TfrmSTKNEWS, TfrmPrGrid)
public:
    TfrmSTKNEWS(TComponent* owner, TPanel* host = nullptr);

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void init_grid() override;
    void filter_data() override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;
    void btnQueryClick(TObject* Sender);
    void gidDataDblClickCell(TObject* Sender, int ARow, int ACol);
    // The 概念股 cell of a data row whose title mentions concept groups gets
    // a drop-down of those groups, opened at once; false for any other cell.
    bool gidDataGetEditorType(int ACol, int ARow);
    // The group picked in the drop-down goes to the page's tabbed boards as
    // "IDEA" (shown on their type board).
    void cbxClick(TObject* Sender);
    // A stock dropped from another form: the form follows that form and
    // lists the stock's news (not in the all-news mode).
    void FormDragDrop(TObject* Sender, TObject* Source, int X, int Y);

    // The concept groups the row's title mentions, in the order found.
    std::vector<std::string> idea_choices(int row) const;

    // Rows of news in the grid (the header not counted).
    int news_count() const;
    std::string cell(const std::string& col, int row) const;
    bool all_news() const { return all_news_; }

    TPanel* Panel1;
    TLabel* labstock_name;
    TButton* btnQuery;
    TEdit* edtdates;
    TEdit* edtdatee;
    TEdit* edtstock_id;
    TEdit* edtKeyWord;
    // The drop-down editor of the 概念股 cells (hidden while not editing).
    TComboBox* cbxIdea;

    // The clock of the refresh spacing (tests move it).
    std::function<TDateTime()> clock = [] { return Now(); };
    int max_count = 200;

private:
    void edtstock_idChange(TObject* Sender);
    void add_title_rows(const std::string& reply);
    void mark_ideas(int row);
    std::string request_code(std::string& uuid) const;
    LumoraForm* find_board_pager();
    // The browser an article opens in: the one docked on the form's page,
    // else the first floating one, else a new floating one.
    LumoraForm* find_browser();
    // A line of log/debug_stknews.log (nothing when it could not be opened).
    void debug(const std::string& text);
    // "yyyy/mm/dd hh:mm:ss[n]": the stamp of the log's lines of this form.
    std::string debug_stamp(const char* date_format) const;

    bool all_news_ = false;
    bool clear_ = false;
    bool has_last_query_ = false;
    TDateTime last_query_ = 0;
    bool registered_ = false;
    // The form's own outgoing message record.
    NameValue out_msg_;
    // The debug log, open from construction to FormClose, and the number
    // that tells this form's lines from another news form's.
    std::ofstream debug_log_;
    int debug_number_ = 0;
};

namespace misc {

// One title line of the news page: type, seqno, date, time, stock id and
// the title (fields 6 onward, so a title may hold commas). False for a line
// of fewer than six fields.
struct NewsTitle {
    std::string type, seqno, date, time, stock_id, title;
};
bool parse_news_line(const std::string& line, NewsTitle& out);

}  // namespace misc
