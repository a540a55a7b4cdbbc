#include "forms/FormHooks.h"

#include "forms/LumoraForm.h"
#include "stores/RtMsg.h"

namespace forms {

void install_form_hooks() {
    // A form whose notice handler threw is hidden: it stays registered and
    // shows again when its page is rebuilt.
    MyRtMsg::instance()->set_hide_form([](IFormBase* form) {
        if (auto* content = dynamic_cast<LumoraForm*>(form)) content->Hide();
    });
}

}  // namespace forms
