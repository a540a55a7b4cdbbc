/*
 * Gives the form factory one creator for each reply view, so that a view can be asked for by its
 * id or factory name, the way GridHolder::make looks up its grids.
 */
#include "order/ReplyViews.h"

#include "forms/FormCreator.h"
#include "order/TSReplyRst.h"
#include "order/TSReplyTrade.h"
#include "order/TSReplyTradeH.h"
#include "order/TabReplys.h"

namespace order {

using forms::creator;

void register_reply_views() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(3401, creator<TfrmTSReplyOT>(), "委託回報", "TSReplyOT");
    f->register_form(1901, creator<TfrmTabReplys>(), "回報", "TabReplys");
    f->register_form(3402, creator<TfrmTSReplyRst>(), "委託回報 - 可刪改", "TSReplyRst");
    // Has the same caption as 3914; only the id and the factory name tell the two apart.
    f->register_form(3403, creator<TfrmTSReplyTradeH>(), "成交回報", "TSReplyTradeH");
    f->register_form(3914, creator<TfrmTSReplyTrade>(), "成交回報", "TSReplyTrade");
    f->register_form(3915, creator<TfrmTSReplyTradeHist>(), "成交回報(明細)", "TSReplyTradeHist");
}

}  // namespace order
