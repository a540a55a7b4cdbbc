// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/Overviews.h"

#include "forms/FormFactory.h"
#include "views/TseOtcMap.h"

namespace views {

namespace {
template <class T>
FormCreator creator() {
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<T>(owner, host); };
}
}  // namespace

void register_overviews() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(1001, creator<TfrmTseOtcMap>(), "大盤走勢圖", "TseOtcMap");
}

}  // namespace views
