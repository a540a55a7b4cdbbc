// TColorBox: a drop-down list of colours, each shown with a swatch and its
// VCL name, in the VCL's order (standard, extended, then system colours).
#pragma once

#include <string>
#include <vector>

#include "platform/Controls.h"
#include "platform/Graphics.h"

class QComboBox;

enum TColorBoxStyleElement {
    cbStandardColors,
    cbExtendedColors,
    cbSystemColors,
    cbIncludeNone,
    cbIncludeDefault,
    cbCustomColor,
    cbPrettyNames
};
using TColorBoxStyle = TSmallSet<TColorBoxStyleElement>;

class TColorBox : public TWinControl {
    VCL_CLASS(TColorBox, TWinControl)
public:
    explicit TColorBox(TComponent* AOwner);

    TColorBoxStyle Style() const { return style_; }
    void setStyle(TColorBoxStyle s);

    int ItemCount() const { return static_cast<int>(colors_.size()); }
    TColor Colors(int index) const;
    // The colour's identifier ("clWhite"); without "cl" when cbPrettyNames.
    std::string ColorNames(int index) const;
    int ItemIndex() const;
    void setItemIndex(int index);
    // The chosen colour (clBlack when nothing is chosen). A colour that is not
    // listed selects nothing, unless cbCustomColor adds it to the list.
    TColor Selected() const;
    void setSelected(TColor color);

    // Fire when the user picks an item, not when the program sets ItemIndex or
    // Selected (as in the VCL).
    TNotifyEvent OnChange;
    TNotifyEvent OnSelect;

private:
    void rebuild();
    QComboBox* combo() const;
    TColorBoxStyle style_ = TColorBoxStyle() << cbStandardColors << cbExtendedColors << cbSystemColors;
    struct Entry {
        TColor color;
        std::string name;
    };
    std::vector<Entry> colors_;
    bool programmatic_ = false;
};
