/*
 * Gives the two order reply forms their bodies from one macro, so that they differ only in a flag,
 * a caption and an object name. Each form owns its core and passes it a reference to itself. A
 * message goes to the core first and reaches the grid base only when the core does not take it;
 * the settings text goes the other way, from the base through the core.
 */
#include "order/TSReplyRst.h"

#include "core/NameValue.h"

// The order of the calls matters: the base's FormCreate runs before the core adds its part, and at
// closing the core finishes before the base does. A null message is dropped before the core or the
// base sees it.
#define VANTORIA_ORDER_REPLY_VIEW_BODY(Name, is_rst, object_name)                                       \
    Name::Name(TComponent* owner, TPanel* host)                                                         \
            : TfrmBGrid(owner, host, 0), core(std::make_unique<order::OrderReplyCore>(*this, is_rst)) { \
        setName(object_name);                                                                           \
        setCaption(is_rst ? "委託回報(可刪改)" : "委託回報");                                           \
    }                                                                                                   \
    Name::~Name() = default;                                                                            \
    void Name::FormCreate(TObject* Sender) {                                                            \
        TfrmBGrid::FormCreate(Sender);                                                                  \
        core->form_create();                                                                            \
    }                                                                                                   \
    void Name::FormClose(TObject* Sender, TCloseAction& Action) {                                       \
        core->form_close();                                                                             \
        Action = caFree;                                                                                \
        TfrmBGrid::FormClose(Sender, Action);                                                           \
    }                                                                                                   \
    void Name::FormKeyDown(TObject*, WORD& Key, TShiftState) { core->form_key_down(Key); }              \
    void Name::Update_Form(NameValue* msg) {                                                            \
        if (!msg) return;                                                                               \
        if (!core->take_message(msg)) TfrmBGrid::Update_Form(msg);                                      \
    }                                                                                                   \
    std::string Name::get_setting() { return core->get_setting(TfrmBGrid::get_setting()); }

// The flag picks the core's mode and the caption together; true stands for the view of orders that
// can still be cancelled.
VANTORIA_ORDER_REPLY_VIEW_BODY(TfrmTSReplyRst, true, "frmTSReplyRst")
VANTORIA_ORDER_REPLY_VIEW_BODY(TfrmTSReplyOT, false, "frmTSReplyOT")
