#pragma once
// The about box: the program's version, how to reach the broker's customer
// service and where the market data comes from. The contact lines are the
// deployment's own: settings give them (NOTE_SERVICE_TEL, NOTE_SERVICE_EMAIL,
// NOTE_SERVICE_ADDR, NOTE_SERVICE_MAIN_TEL, NOTE_SERVICE_INFO_SRC), and
// ini/note.ini may replace each at run time, the customer-service number
// under NOTE_TEL_ and the firm code of the setting NOTE_FIRM_CODE.
#include <string>

#include "forms/LumoraForm.h"
#include "platform/Buttons.h"
#include "platform/ExtCtrls.h"
#include "platform/StdCtrls.h"

class TfrmNote : public LumoraForm {
    VCL_CLASS(TfrmNote, LumoraForm)
public:
    TfrmNote(TComponent* owner, TPanel* host = nullptr, bool flag = false);

    // Applies ini/note.ini: each known key (case counts) with a value
    // replaces its label's whole caption; a later line wins.
    void show_Data() override;
    void Update_Form(NameValue*) override {}
    void set_Data(const std::string&) override {}
    void FormClose(TObject* Sender, TCloseAction& Action) override;

    TImage* Image1;
    TLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6, *Label7, *Label8, *Label9, *Label10, *Label11,
            *Label12, *Label13, *Label14, *lblVer;
    TButton* btnClose;
};
