#pragma once
// The category board: five kinds of category (market categories, company
// groups, constituent lists, concepts, industries with sub-industries) from
// the group store, one category's members live in the grid. Other views
// point it at a category with "TypeUpDn", "IDEA" and "TypeCH".
#include <functional>
#include <map>
#include <string>

#include "views/BoardFamily.h"

class TButton;
class TComboBox;
class TPanel;
class TRadioButton;

class TfrmTSTypeBoard : public TfrmInfoGrid {
    VCL_CLASS(TfrmTSTypeBoard, TfrmInfoGrid)
public:
    TfrmTSTypeBoard(TComponent* owner, TPanel* host);

    void FormCreate(TObject* Sender) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;

    void arbtype0Click(TObject* Sender);
    void cbxTypeSelect(TObject* Sender);
    void cbxSubTypeSelect(TObject* Sender);
    void btnColumnClick(TObject* Sender);
    void btnXlsClick(TObject* Sender);
    void FormResize(TObject* Sender);
    void cbxTypeKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);

    TPanel* Panel1 = nullptr;
    TButton* btnColumn = nullptr;
    TButton* btnXls = nullptr;
    TComboBox* cbxType = nullptr;
    TComboBox* cbxSubType = nullptr;
    TRadioButton* arbtype[5] = {};

    int kind = -9;
    int built_kind = -1;
    int remembered_index = -1;
    bool suppress = false;
    bool new_format = false;
    std::string last_key, last_sub_key;
    std::map<int, std::string> index_key, sub_index_key;
    std::map<std::string, int> key_index, sub_key_index;

    static const views::BoardTraits traits;

private:
    int checked_kind() const;
    void check_kind(int k);
    void add_item(TComboBox* box, std::map<int, std::string>& by_index, std::map<std::string, int>& by_key,
                  const std::string& text, const std::string& key);
    void rebuild_market_keys();
    void load_members(const std::string& key);
    void select(int index);
    // The message's category: kind k switched on (its list rebuilt) unless
    // it is on, the first item that matches selected (else the first item),
    // then loaded.
    void go_to_item(int k, const std::function<bool(const std::string&)>& matches);
    void go_to_key(const std::string& key);
};
