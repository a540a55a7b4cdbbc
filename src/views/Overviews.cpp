// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/Overviews.h"

#include "forms/FormFactory.h"
#include "views/BSTMap.h"
#include "views/FormCreator.h"
#include "views/StkMap.h"
#include "views/StockMap.h"
#include "views/TseOtcMap.h"
#include "views/TseOtcTfeInfo.h"
#include "views/TypeUpDn.h"
#include "views/TypeV.h"

namespace views {

// Ties each form id to its creator, its title and a short name; no id or name occurs twice here.
// TfrmStkBitty passes the text "StockMap" to embed_form, so a change of that name has to be made
// there as well.
void register_overviews() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(1001, creator<TfrmTseOtcMap>(), "大盤走勢圖", "TseOtcMap");
    f->register_form(1002, creator<TfrmStockMap>(), "個股走勢圖", "StockMap");
    f->register_form(1014, creator<TfrmStkMap>(), "價差走勢圖", "StkMap");
    f->register_form(1005, creator<TfrmBSTMap>(), "江波圖", "BSTMap");
    f->register_form(1009, creator<TfrmTypeV>(), "類股指數", "TypeV");
    f->register_form(1010, creator<TfrmTypeUpDn>(), "類股漲幅表", "TypeUpDn");
    f->register_form(1017, creator<TfrmTseOtcTfeInfo>(), "大盤期貨資訊", "TseOtcTfeInfo");
}

}  // namespace views
