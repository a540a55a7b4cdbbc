#pragma once
// Small pieces the picker windows (watch-list editor, stock finder, column
// chooser) build their controls with; private to this folder.
#include "platform/Controls.h"
#include "platform/Grids.h"
#include "platform/StdCtrls.h"

#include <functional>
#include <string>

namespace misc::parts {

// A control of type T named `name`, on parent at x, y with size w, h.
template <class T>
T* put(TComponent* owner, TWinControl* parent, const char* name, int x, int y, int w, int h) {
    T* c = new T(owner);
    c->setName(name);
    c->setParent(parent);
    c->SetBounds(x, y, w, h);
    return c;
}

// A button with its caption.
inline TButton* button(TComponent* owner, TWinControl* parent, const char* name, const char* caption, int x, int y,
                       int w, int h = 26) {
    auto* b = put<TButton>(owner, parent, name, x, y, w, h);
    b->setCaption(caption);
    return b;
}

// The stock list's first row made current and shown from the top, then
// `clicked` run as the grid's click would; an empty list clears the label.
void select_first_row(TAdvStringGrid* grid, TLabel* label, const std::function<void()>& clicked);

inline bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }

// The display name of a futures (family 'F') or options ('O') product code:
// its own name, else its family's name with the code's third letter; the
// code itself when the table names neither.
std::string product_name(const std::string& code, char family);

}  // namespace misc::parts
