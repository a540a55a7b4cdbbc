#pragma once
// GridHolder: what a holder form of two grids does (the trade reply holder
// here, the statement holders of the account views alike): an upper panel
// PanelMB and a lower panel PanelMS split by Splitter1, the upper and lower
// forms made by their factory names with the <MB> and <MS> parts of the
// settings text, the lower one told "set_DOWN", messages beginning
// "FROM_UP" passed down, the page menu's "font_size" and "ColSH" passed to
// the form right-clicked last, and the close of both forms.
//
// The holder form itself derives directly from LumoraForm (the grids find
// their holder by that) and owns one GridHolder, forwarding to it.
#include <functional>
#include <string>
#include <vector>

#include "platform/Forms.h"

class LumoraForm;
class NameValue;
class TPanel;
class TSplitter;

namespace order {

// How one holder differs from the others.
struct HolderOptions {
    // The upper panel's share of the form's height.
    int split_num = 2, split_den = 3;
    // The lower half is made before the upper one.
    bool lower_first = false;
    // "set_DOWN" reaches the lower form before its settings (else after
    // them, right before its show_Data).
    bool down_before_settings = false;
    // Run on the lower form after its show_Data (the start of its query);
    // the message is the holder's and is freed after.
    std::function<void(LumoraForm& lower, NameValue& msg)> start_lower;
    // Messages beginning "FROM_DOWN" go to the upper form.
    bool relay_from_down = false;
    // Further messages that go to the upper form ("click_to_show").
    std::vector<std::string> to_upper;
    // Only forms on the account-grid base are asked for their settings.
    bool settings_of_grids_only = false;
};

class GridHolder {
public:
    // Builds the panels and the splitter on the form; upper_name and
    // lower_name are the factory names of the two grids.
    GridHolder(LumoraForm& form, std::string upper_name, std::string lower_name, HolderOptions options = {});

    void set_Data(const std::string& text) { settings_text = text; }
    // Makes the grids that are missing (a grid that could not be made is
    // tried again at the next call).
    void show_Data();
    // True when the message was a holder's message (routed or dropped).
    bool route(NameValue* msg);
    // "<MB>upper</MB><MS>lower</MS>", each part only when its grid exists
    // and has settings; the grids are asked with ENC "N" (their plain
    // strings), and ENC gets back the value it had.
    std::string get_setting() const;
    // Closes the upper and then the lower grid with the holder's close.
    void close_forms(TObject* Sender, TCloseAction& Action);
    // The upper panel takes its share of the form's height (two thirds
    // unless the options say otherwise), in whole pixels cut down.
    void form_resize();

    TPanel* PanelMB = nullptr;
    TSplitter* Splitter1 = nullptr;
    TPanel* PanelMS = nullptr;
    LumoraForm* upper_form = nullptr;
    LumoraForm* lower_form = nullptr;
    LumoraForm* rclick_form = nullptr;
    std::string settings_text;

private:
    LumoraForm* make(const std::string& name, TPanel* panel, const char* open_tag, const char* close_tag, bool lower);

    LumoraForm& form;
    std::string upper_name, lower_name;
    HolderOptions options;
};

// The text between the first open tag and the first close tag after it;
// empty when either is missing.
std::string between_tags(const std::string& text, const std::string& open_tag, const std::string& close_tag);

}  // namespace order
