#pragma once
// The board pager: one page per quote board the form factory knows in the
// board range of ids (1100-1199). A page's board is made the first time the
// page is shown and kept; only the board of the visible page stays
// registered for quotes. One settings string holds the page shown and every
// board's own settings; category messages go to the category board's page.
#include <map>
#include <memory>
#include <string>

#include "forms/LumoraForm.h"

class NameValue;
class TAdvOfficePager;

class TfrmTabBoards : public LumoraForm {
    VCL_CLASS(TfrmTabBoards, LumoraForm)
public:
    TfrmTabBoards(TComponent* owner, TPanel* host);
    ~TfrmTabBoards() override;

    void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    std::string get_setting() override;
    void Update_Form(NameValue* msg) override;
    void pcBoardChange(TObject* Sender);

    TAdvOfficePager* pcBoard = nullptr;
    std::map<int, LumoraForm*> page_forms;
    std::map<std::string, std::string> board_settings;
    int page_index = -1;
    int prev_page = -1;
    LumoraForm* current_form = nullptr;
    std::string settings_text;
    std::unique_ptr<NameValue> resubscribe_message;

private:
    bool building_pages = false;
    void add_page(const std::string& caption, const std::string& name);
    TPanel* panel_of_page(int index, std::string& name) const;
    void stop_previous();
    LumoraForm* create_board(const std::string& name, TPanel* panel);
    void read_settings();
};
