// The stores before Qt (see src/forms/InfoGrid.cpp).
#include "stores/StockBase.h"

#include "views/Boards.h"

#include "forms/FormFactory.h"
#include "views/TSSelfBoard.h"

namespace views {

namespace {
template <class T>
FormCreator creator() {
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<T>(owner, host); };
}
}  // namespace

void register_boards() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(1101, creator<TfrmTSSelfBoard>(), "自選股票", "TSSelfBoard");
}

}  // namespace views
