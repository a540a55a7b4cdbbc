/*
 * Keeps colors_ and the rows of a QComboBox in step, so that one index serves both. A style change
 * rebuilds the two together and then selects the earlier colour again by value. Code that alters
 * the combo box raises programmatic_ meanwhile, which keeps OnChange for the user's picks.
 */
#include "platform/ColorBox.h"

#include <QComboBox>
#include <QPainter>
#include <QPixmap>

TColorBox::TColorBox(TComponent* AOwner) : TColorBox::TWinControl(AOwner, new QComboBox) {
    combo()->setIconSize(QSize(16, 12));
    QObject::connect(combo(), QOverload<int>::of(&QComboBox::activated), [this](int) {
        if (OnSelect) OnSelect(this);
    });
    // Qt emits currentIndexChanged for changes made by code too, hence the flag; activated comes
    // from the user alone and needs none.
    QObject::connect(combo(), QOverload<int>::of(&QComboBox::currentIndexChanged), [this](int) {
        if (!programmatic_ && OnChange) OnChange(this);
    });
    setTabStop(true);
    rebuild();
}

QComboBox* TColorBox::combo() const { return static_cast<QComboBox*>(widget()); }

void TColorBox::setStyle(TColorBoxStyle s) {
    style_ = s;
    rebuild();
}

void TColorBox::rebuild() {
    // Read before colors_ is cleared, as Selected() looks the colour up there; with nothing chosen
    // it gives clBlack.
    TColor keep = Selected();
    colors_.clear();
    if (style_.Contains(cbIncludeNone)) colors_.push_back({clNone, "clNone"});
    if (style_.Contains(cbIncludeDefault)) colors_.push_back({clDefault, "clDefault"});
    auto add = [this](const std::vector<platform::NamedColor>& list, bool skip_special) {
        for (const auto& c : list) {
            if (skip_special && (c.color == clNone || c.color == clDefault)) continue;
            colors_.push_back({c.color, c.name});
        }
    };
    if (style_.Contains(cbStandardColors)) add(platform::standard_colors(), false);
    if (style_.Contains(cbExtendedColors)) add(platform::extended_colors(), false);
    if (style_.Contains(cbSystemColors)) add(platform::system_colors(), true);
    // Clearing the box and adding its first row both move the current index, which would otherwise
    // fire OnChange.
    programmatic_ = true;
    combo()->clear();
    for (int i = 0; i < ItemCount(); ++i) {
        QPixmap swatch(16, 12);
        swatch.fill(platform::to_qcolor(colors_[i].color));
        QPainter p(&swatch);
        p.setPen(Qt::black);
        // A one-pixel outline reaches one past the given size, so 15 by 11 ends on the last column
        // and row of the 16 by 12 swatch.
        p.drawRect(0, 0, 15, 11);
        p.end();
        combo()->addItem(QIcon(swatch), QString::fromStdString(ColorNames(i)));
    }
    programmatic_ = false;
    setSelected(keep);
}

TColor TColorBox::Colors(int index) const { return index >= 0 && index < ItemCount() ? colors_[index].color : clBlack; }

std::string TColorBox::ColorNames(int index) const {
    if (index < 0 || index >= ItemCount()) return {};
    const std::string& n = colors_[index].name;
    // "clWhite" becomes "White"; a bare "cl" stays, so no name ends up empty.
    if (style_.Contains(cbPrettyNames) && n.size() > 2 && n.compare(0, 2, "cl") == 0) return n.substr(2);
    return n;
}

int TColorBox::ItemIndex() const { return combo()->currentIndex(); }

void TColorBox::setItemIndex(int index) {
    programmatic_ = true;
    combo()->setCurrentIndex(index >= 0 && index < ItemCount() ? index : -1);
    programmatic_ = false;
}

TColor TColorBox::Selected() const {
    int i = ItemIndex();
    return i >= 0 && i < ItemCount() ? colors_[i].color : clBlack;
}

void TColorBox::setSelected(TColor color) {
    // The first match wins when a colour is listed twice.
    for (int i = 0; i < ItemCount(); ++i)
        if (colors_[i].color == color) {
            setItemIndex(i);
            return;
        }
    if (style_.Contains(cbCustomColor)) {
        // Goes in before addItem, since ColorNames reads the new entry: with 16 entries it lands
        // at index 16.
        colors_.push_back({color, ColorToString(color)});
        programmatic_ = true;
        QPixmap swatch(16, 12);
        swatch.fill(platform::to_qcolor(color));
        combo()->addItem(QIcon(swatch), QString::fromStdString(ColorNames(ItemCount() - 1)));
        programmatic_ = false;
        setItemIndex(ItemCount() - 1);
        return;
    }
    setItemIndex(-1);
}
