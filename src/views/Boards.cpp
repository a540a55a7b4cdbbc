// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/Boards.h"

#include "forms/FormFactory.h"
#include "views/FormCreator.h"
#include "views/TSDepBoard.h"
#include "views/TSEmgStk.h"
#include "views/TSForeignBoard.h"
#include "views/TSFutureBoard.h"
#include "views/TSSelfBoard.h"
#include "views/TSTypeBoard.h"
#include "views/TSWisdomBoard.h"
#include "views/TabBoards.h"
#include "views/VantoriaBoard.h"

namespace views {

// Fills the shared form factory with the quote boards, tying a form number to a creator for the
// concrete class, a caption and a name. The concrete types are needed only here, as template
// arguments, so a new board takes its header and one more call.
void register_boards() {
    FormFactory* f = MyFormFactory::instance();
    // Numbers and names are each distinct within this list; keep them so when adding a board.
    f->register_form(1041, creator<TfrmTabBoards>(), "行情", "TabBoards");
    f->register_form(1101, creator<TfrmTSSelfBoard>(), "自選股票", "TSSelfBoard");
    f->register_form(1102, creator<TfrmVantoriaBoard>(), "星河選股", "VantoriaBoard");
    f->register_form(1103, creator<TfrmTSTypeBoard>(), "分類股票", "TSTypeBoard");
    f->register_form(1105, creator<TfrmTSDepBoard>(), "庫存股票", "TSDepBoard");
    f->register_form(1107, creator<TfrmTSFutureBoard>(), "期貨", "TSFutureBoard");
    f->register_form(1109, creator<TfrmTSFurCMBoard>(), "期貨近月", "TSFurCMBoard");
    f->register_form(1111, creator<TfrmTSWisdomBoard>(), "個股排行", "TSWisdomBoard");
    f->register_form(1115, creator<TfrmTSEmgStk>(), "興櫃", "TSEmgStk");
    f->register_form(1117, creator<TfrmTSForeignBoard>(), "外國指數", "TSForeignBoard");
}

}  // namespace views
