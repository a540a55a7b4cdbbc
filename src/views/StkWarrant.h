#pragma once
// The warrant area: the warrant board of an underlying, a spread chart, and
// for the underlying and for the chosen warrant an intraday chart and a
// quote page, each a content form created by its registered name (a name not
// registered leaves its panel empty). The area routes the instrument chosen
// by the layout, a drop or a board click to them, relays messages, and saves
// the underlying and the warrant with the board's settings.
#include <initializer_list>
#include <string>

#include "forms/LumoraForm.h"

class TSplitter;

class TfrmStkWarrant : public LumoraForm {
    VCL_CLASS(TfrmStkWarrant, LumoraForm)
public:
    TfrmStkWarrant(TComponent* owner, TPanel* host);

    virtual void FormCreate(TObject* Sender);
    void FormClose(TObject* Sender, TCloseAction& Action) override;
    void set_Data(const std::string& text) override;
    void show_Data() override;
    void Update_Form(NameValue* msg) override;
    std::string get_setting() override;

    TPanel* Panel1 = nullptr;
    TPanel* Panel2 = nullptr;
    TPanel* Panel5 = nullptr;
    TPanel* Panel6 = nullptr;
    TPanel* pnlWarrantBoard = nullptr;
    TPanel* pnlMain = nullptr;
    TPanel* pnlTarget = nullptr;
    TPanel* pnlTargetBF = nullptr;
    TPanel* pnlWarrant = nullptr;
    TPanel* pnlWarrantBF = nullptr;
    TSplitter* Splitter1 = nullptr;
    TSplitter* spWarBoard = nullptr;
    TSplitter* Splitter3 = nullptr;
    TSplitter* spTarget = nullptr;
    TSplitter* spWarrant = nullptr;

    LumoraForm* frmWarrantBoard = nullptr;
    LumoraForm* frmStkMap = nullptr;
    LumoraForm* frmTargetMap = nullptr;
    LumoraForm* frmTargetQPT = nullptr;
    LumoraForm* frmWarrantMap = nullptr;
    LumoraForm* frmWarrantQPT = nullptr;

    bool first_sizing = true;
    std::string last_target;

private:
    void route(const std::string& id, const std::string& saved_warrant, const std::string& font_size);
};

namespace views {
// Creates the form registered under name in the panel through the form
// manager; null when the name is not registered or nothing was made.
LumoraForm* embed_form(const std::string& name, TPanel* panel);
// Closes the embedded forms in the order given (each forgotten first, since
// a docked form's close destroys it), then the area itself.
void close_embedded(LumoraForm* area, std::initializer_list<LumoraForm**> forms, TObject* Sender, TCloseAction& Action);
// set_Data(text) then show_Data() when the form exists.
void set_and_show(LumoraForm* form, const std::string& text);
// A quote page's text: the id, and "," and the font size when one is saved.
std::string quote_page_text(const std::string& id, const std::string& font_size);
// Appends "hh:mm:ss" + line + CR LF to the log file under the base folder.
void area_log(const std::string& file, const std::string& line);
// A panel of an area (no bevel, black) aligned in parent, and a 5-pixel grey
// splitter that follows it.
TPanel* area_panel(TWinControl* owner, TWinControl* parent, const std::string& name, TAlign align);
TSplitter* area_splitter(TWinControl* owner, TWinControl* parent, const std::string& name, TAlign align);
}  // namespace views
