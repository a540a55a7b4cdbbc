#pragma once
// Registers the order and trade reply views and their holder and tab
// container with the form factory under their form ids, factory names and
// menu captions (the form table calls it at start-up): 1901 TabReplys,
// 3401 TSReplyOT, 3402 TSReplyRst, 3403 TSReplyTradeH, 3914 TSReplyTrade,
// 3915 TSReplyTradeHist.
namespace order {
void register_reply_views();
}
