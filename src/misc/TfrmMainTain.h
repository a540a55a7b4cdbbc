#pragma once
// The watch-list editor "自選股設定": the user maintains his watch-list groups
// (add, rename, delete, move) and their instruments (add one or all
// candidates, remove, move, sort) within the store's limits. It works on a
// private copy of every group; only "確認" hands the copy to SelfStock, which
// saves it to the web service and tells the watch-list boards. A save that
// fails keeps the editor open with its copy, to retry or cancel. "取消",
// Escape and the close box throw the copy away.
//
// The left half offers the candidates: a market selector, the categories of
// the chosen market and their instruments, or the results of the search box.
// Created with the application as owner; modal; it frees itself when closed.
#include <memory>
#include <string>

#include "core/SelfStock.h"
#include "forms/LumoraForm.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

class TfrmMainTain : public LumoraForm {
    VCL_CLASS(TfrmMainTain, LumoraForm)
public:
    explicit TfrmMainTain(TComponent* owner);
    ~TfrmMainTain() override;

    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    // Builds the working copy and shows the group named by cur_self_name (the
    // first when it names none). Called after construction, before showing.
    void show_Data() override;

    // The group shown, empty when none.
    std::string selected_name() const;
    // The working copy (for the tests and the commit).
    const SelfGroupList& working_copy() const { return selfList; }
    int total_count() const { return stkCnt; }

    // --- the right half: groups and the shown group's instruments
    void cbxSelfChange(TObject* Sender);
    void btn0InsertGroupClick(TObject* Sender);
    void btn0ModifyGroupClick(TObject* Sender);
    void btn0DeleteGroupClick(TObject* Sender);
    void btnGrpMvUpClick(TObject* Sender);
    void btn0SelectClick(TObject* Sender);
    void btn0SelectAllClick(TObject* Sender);
    void btn0DeleteClick(TObject* Sender);
    void btn0MoveUpClick(TObject* Sender);
    void btn0MoveDownClick(TObject* Sender);
    void btn0SortClick(TObject* Sender);
    void btnOKClick(TObject* Sender);
    void btnCancelClick(TObject* Sender);
    void update_Self_nV();
    void swapSelfCombo(int selected, int target);
    void swapSelfList(const std::string& moved, const std::string& target);
    bool findSelfStock(const std::string& id);

    // --- the left half: the candidates
    void cbxTseOtcChange(TObject* Sender);
    void gidIndClick(TObject* Sender);
    void gidStockClick(TObject* Sender);
    void editFindChange(TObject* Sender);
    void editFindKeyDown(TObject* Sender, WORD& Key, TShiftState Shift);
    void editFindKeyPress(TObject* Sender, wchar_t& Key);
    void searchStock();

    TComboBox* cbxTseOtc;
    TAdvStringGrid* gidInd;
    TLabel* Label1;
    TEdit* editFind;
    TLabel* labID;
    TAdvStringGrid* gidStock;
    TGroupBox* grpSelf;
    TComboBox* cbxSelf;
    TEdit* edSelfStock;
    TButton* btn0InsertGroup;
    TButton* btn0ModifyGroup;
    TButton* btn0DeleteGroup;
    TButton* btnGrpMvUp;
    TButton* btnGrpMvDn;
    TAdvStringGrid* gidSelect;
    TButton* btn0Select;
    TButton* btn0SelectAll;
    TButton* btn0Delete;
    TButton* btn0MoveUp;
    TButton* btn0MoveDown;
    TButton* btn0Sort;
    TButton* btnOK;
    TButton* btnCancel;
    TLabeledEdit* ledCnt;

private:
    void FormCreate();
    void log(const std::string& entry);
    void refuse(const std::string& text);
    bool ask(const std::string& text);
    void refuse_search(const std::string& text);
    // The first broken rule's message for a new group name, empty when the
    // name passes; `renaming` picks the text for an empty name.
    std::string name_problem(const std::string& name, bool renaming) const;
    void show_counter();
    int group_count(const NameValue* group) const;
    int shown_count() const;
    void add_select_row(const std::string& id, const std::string& name);
    void fill_candidates(const std::vector<std::pair<std::string, std::string>>& rows);
    void select_first_candidate();

    SelfGroupList selfList;
    NameValue* curGroup = nullptr;
    int stkCnt = 0;
    int limitCnt = 300;
    bool sortAsc = true;
    int log_fd = -1;
    bool editing_text = false;
};

namespace misc {

// Opens the editor modally on the current groups (the main window's menu
// item and the watch-list board's setup button; the caller sets
// cur_self_name first).
void run_main_tain();

// The message of the first group-name rule the name breaks, empty when it
// passes (for "新增"; `renaming` gives the rename's text for an empty name).
std::string self_group_name_problem(const std::string& name, bool renaming);

}  // namespace misc
