#pragma once
// Keys typed ahead of a modal window. A window opened from a key handler
// (the stock finder from a digit typed on a board) is mapped and focused by
// the X server and the window manager a while after it is shown; the keys
// typed until then are addressed to the window that had the focus, which
// the modal window blocks, and would be lost. While a TypeAhead lives and
// until its window has had the focus once, those keys go to the window's
// focus control in the order they were typed, as they do on a system where
// focusing a window takes effect at once. On platforms that focus a shown
// window at once (offscreen) it does nothing.
#include <memory>

class QWidget;

namespace platform {

class TypeAhead {
public:
    explicit TypeAhead(QWidget* window);
    ~TypeAhead();
    TypeAhead(const TypeAhead&) = delete;
    TypeAhead& operator=(const TypeAhead&) = delete;

    // Keys handed on so far (for tests).
    int handed_on() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d_;
};

}  // namespace platform
