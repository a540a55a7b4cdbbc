#pragma once
// Services of higher folders that core calls. Each is installed once at
// start-up by the folder that offers it; while unset, core goes on without
// it (the call is skipped, or a plain default is used where one is named).
#include <functional>
#include <string>

namespace core {

struct Hooks {
    // PanelManager::import_Panels: files the layouts of ini/DefaultPanel.ini.
    std::function<void(const std::string& layout_text)> import_panels;
    // FexVar::set_value: takes each key=value pair of ini/TaiFex.ini.
    std::function<void(const std::string& key, const std::string& value)> fex_set_value;
    // OrderInterface::get_uuid: a new version-1 UUID text, empty on failure.
    // Unset: core makes one with ACE's UUID generator.
    std::function<std::string()> get_uuid;
    // PanelManager::refresh_self_menu: rebuilds the add-to-watch-list menus.
    std::function<void()> refresh_self_menu;
    // Shows an error box (caption, text). Unset: the platform's message box
    // (error icon, topmost), which tests answer through the modal hook.
    std::function<void(const std::string& caption, const std::string& text)> show_error;
};

// The one set of hooks of the process.
Hooks& hooks();

// Shows an error box through show_error, or the platform's message box.
void show_error(const std::string& caption, const std::string& text);

}  // namespace core
