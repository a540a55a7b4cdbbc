#pragma once
// The real-time stock selection: the stocks the quote service picks during
// the day for one chosen condition (read from ini/rt_sel_stk.ini), newest on
// top, at most 499 of them, and the news-theme stocks of the order-reply
// service's news under the condition "STK_NEWS".
#include <map>
#include <string>

#include "forms/PrGrid.h"

class TComboBox;
class TPanel;

class TfrmRtSelStock : public TfrmPrGrid {
    VCL_CLASS(TfrmRtSelStock, TfrmPrGrid)
public:
    TfrmRtSelStock(TComponent* owner, TPanel* host);
    ~TfrmRtSelStock() override;

    void FormCreate(TObject* Sender) override;
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void init_grid() override;
    void filter_data() override;
    void show_Data() override;
    void Update_Form(NameValue* msg) override;
    std::string get_setting() override;

    void cbxTypeSelect(TObject* Sender);
    void cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void gidDataGetAlignment(TObject* Sender, int ARow, int ACol, TAlignment& HAlign, TVAlignment& VAlign);

    // How many selection forms have the stream subscribed: the stream is
    // the program's, so only the last one to close gives it up.
    static int subscribers();

    TPanel* Panel1 = nullptr;
    TComboBox* cbxType = nullptr;
    std::map<std::string, std::string> code_to_name, name_to_code;
    std::string cur_code, prev_code;
    int time_col = -1, stock_id_col = -1, stock_name_col = -1, cond_col = -1;

private:
    void read_conditions();
    void insert_row(const std::string& time, const std::string& id, const std::string& cond);
    bool subscribed = false;
};
