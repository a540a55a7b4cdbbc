#pragma once
// TfrmTSReplyRst (3402, "委託回報(可刪改)") and TfrmTSReplyOT (3401,
// "委託回報"): the order reply views. Rst lists only the orders that can
// still be cancelled or changed now and refills on every order reply (a
// burst of replies refills once); OT lists every order of the account, one
// row updated per reply, with the buy, sell and traded amounts. From both
// the user cancels (選刪 F2, 全刪 F12) and changes (改量 F3, the row buttons)
// orders through the confirmation dialogs. The work is order::OrderReplyCore's.
#include <memory>
#include <string>

#include "forms/BGrid.h"
#include "order/TSReplyOrder.h"

#define VANTORIA_ORDER_REPLY_VIEW(Name)                                           \
    class Name : public TfrmBGrid {                                               \
        VCL_CLASS(Name, TfrmBGrid)                                                \
    public:                                                                       \
        Name(TComponent* owner, TPanel* host);                                    \
        ~Name() override;                                                         \
        void FormCreate(TObject* Sender) override;                                \
        void FormClose(TObject* Sender, TCloseAction& Action) override;           \
        void FormKeyDown(TObject* Sender, WORD& Key, TShiftState Shift) override; \
        void Update_Form(NameValue* msg) override;                                \
        std::string get_setting() override;                                       \
        void filter_data() override { core->filter_data(); }                      \
        void init_grid() override { core->init_grid(); }                          \
        void btnDelSelClick(TObject* Sender) { core->btnDelSelClick(Sender); }    \
        void btnModQunClick(TObject* Sender) { core->btnModQunClick(Sender); }    \
        void btnQueryClick(TObject* Sender) { core->btnQueryClick(Sender); }      \
        order::OrderReplyCore* reply() const { return core.get(); }               \
                                                                                  \
    private:                                                                      \
        std::unique_ptr<order::OrderReplyCore> core;                              \
    }

VANTORIA_ORDER_REPLY_VIEW(TfrmTSReplyRst);
VANTORIA_ORDER_REPLY_VIEW(TfrmTSReplyOT);

#undef VANTORIA_ORDER_REPLY_VIEW
