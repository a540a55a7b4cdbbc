#include "order/ReplyViews.h"

#include "forms/FormFactory.h"
#include "order/TSReplyRst.h"

namespace order {

namespace {
template <class T>
FormCreator creator() {
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<T>(owner, host); };
}
}  // namespace

void register_reply_views() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(3401, creator<TfrmTSReplyOT>(), "委託回報", "TSReplyOT");
    f->register_form(3402, creator<TfrmTSReplyRst>(), "委託回報 - 可刪改", "TSReplyRst");
}

}  // namespace order
