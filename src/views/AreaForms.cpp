// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/AreaForms.h"

#include "forms/FormFactory.h"
#include "views/FormCreator.h"
#include "views/RtSelStock.h"
#include "views/StkBitty.h"
#include "views/StkWarrant.h"
#include "views/StockQPT.h"
#include "views/TSOptTBoard.h"
#include "views/TSQryAlertStock.h"
#include "views/WarrantBoard.h"

namespace views {

// Fills the shared form factory: each entry ties a number to a creator for one form class, a
// Chinese title, and a name that is the class name without its Tfrm prefix.
void register_area_forms() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(1113, creator<TfrmTSOptTBoard>(), "選擇權(T)", "TSOptTBoard");
    f->register_form(1888, creator<TfrmWarrantBoard>(), "個股權證報價", "WarrantBoard");
    f->register_form(1028, creator<TfrmStkWarrant>(), "權證專區", "StkWarrant");
    f->register_form(1029, creator<TfrmStkBitty>(), "盤中零股", "StkBitty");
    f->register_form(1201, creator<TfrmRtSelStock>(), "即時選股", "RtSelStock");
    // This page registers through its own function, so its number and title are not listed here.
    register_stock_page();
    f->register_form(3801, creator<TfrmTSQryAlertStock>(), "交易所警示股查詢", "TSQryAlertStock");
}

}  // namespace views
