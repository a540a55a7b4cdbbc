#pragma once
// Learns when a component goes, for code that keeps running after a wait
// that serves events (a modal dialog, ProcessMessages) during which the
// component may be freed: a form whose handler shows a dialog asks alive()
// before it touches itself again.
#include "platform/Controls.h"

class ComponentWatch : public TComponent {
public:
    explicit ComponentWatch(TComponent* watched) : TComponent(nullptr), watched_(watched) {
        if (watched_) watched_->FreeNotification(this);
    }
    ~ComponentWatch() override {
        if (watched_) RemoveFreeNotification(watched_);
    }
    // False once the watched component has been deleted.
    bool alive() const { return watched_ != nullptr; }

protected:
    void Notification(TComponent* component, TOperation operation) override {
        TComponent::Notification(component, operation);
        if (operation == opRemove && component == watched_) watched_ = nullptr;
    }

private:
    TComponent* watched_;
};
