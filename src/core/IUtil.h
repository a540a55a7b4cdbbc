#pragma once
// Two helpers on input controls shared by the order boxes, dialogs and grids.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <string>

class TControl;
class TComboBox;

class IUtil {
public:
    // Selects the whole text of a TEdit, TLabeledEdit, TMaskEdit or
    // TComboBox (exact class) when enabled and visible, then focuses it
    // when it can take the focus. Other classes are left alone.
    void focus_select_all(TControl* control);
    // Selects the first item containing text; false (first item selected)
    // when none does; false, nothing selected, for empty text or no items.
    bool select_combo_text(TComboBox* combo, const std::string& text);
};

typedef ACE_Singleton<IUtil, ACE_Recursive_Thread_Mutex> MyIUtil;
