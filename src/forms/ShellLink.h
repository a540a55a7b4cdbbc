#pragma once
// How the folders below app (order boxes, boards, views, reports) reach the
// main window and the page manager, which live in app at the top of the
// library order. Installed by app at start-up; while a member is unset the
// call does nothing and answers null, empty text or false.
#include <functional>
#include <string>

class IFormBase;
class LumoraForm;
class NameValue;
class TComponent;
class TControl;
class TObject;
class TPanel;
class TWinControl;

namespace forms {

struct ShellLink {
    // PanelManager::show_form (form name): brings the form's page forward,
    // or opens a page holding it.
    std::function<void(const std::string& form_name)> show_form;
    // TfrmPanel::find_panel_of_form (page form, form name): the panel of the
    // page hosting that form, or null.
    std::function<TPanel*(TWinControl* page, const std::string& form_name)> find_panel_of_form;
    // TfrmPanel::sync_cursor (page form, source form, position).
    std::function<void(TWinControl* page, LumoraForm* source, int position)> sync_cursor;
    // TfrmPanel::focus_first_control (page form).
    std::function<void(TWinControl* page)> focus_first_control;
    // PanelManager::chk_depbill_onTop (tag, sender or null).
    std::function<void(const std::string& tag, IFormBase* sender)> chk_depbill_onTop;
    // PanelManager::get_form_location (form): "page,entry,half;" or empty.
    std::function<std::string(LumoraForm* form)> get_form_location;
    // PanelManager::get_cID: the code of the layout shown ("0000" default).
    std::function<std::string()> get_cID;
    // PanelManager::is_deleting: true while all pages are being deleted.
    std::function<bool()> is_deleting;
    // The main window (frmMain), for its Update_Form; null before it exists.
    std::function<LumoraForm*()> main_form;
    // TfrmMain::notify_order_forms (data_type).
    std::function<void(const std::string& data_type)> notify_order_forms;
    // The pages of the main window's page control: count, the page form of
    // page i (null when out of range), and making page i the active one.
    std::function<int()> page_count;
    std::function<TWinControl*(int index)> page;
    std::function<void(int index)> set_active_page;
    // PanelManager::find_Panel (caption): the page form of the page with that
    // caption, made the active page; null when there is none.
    std::function<TWinControl*(const std::string& caption)> find_Panel;
    // PanelManager::add_Panel (page string): the page form of a new page
    // built from the string; null when it cannot be made (30 pages open).
    std::function<TWinControl*(const std::string& page_string)> add_Panel;

    // The page form (TfrmPanel) that a chart host embeds in its own panel,
    // and the page operations the host and the forms' own popups call on a
    // page form.
    std::function<TWinControl*(TComponent* owner, TPanel* host)> new_embedded_page;
    std::function<std::string(TWinControl* page)> get_xPanel_String;
    std::function<void(TWinControl* page, const std::string& text)> insert_xPanel_from_String;
    std::function<int(TWinControl* page)> create_panels_from_xPanel;
    std::function<void(TWinControl* page)> clear_xPanel;
    std::function<void(TWinControl* page)> reset_splitters;
    std::function<void(TWinControl* page)> init_sk_menu;
    // TfrmPanel::pmClick (page form, the clicked menu item).
    std::function<void(TWinControl* page, TObject* item)> pmClick;
};

// The one link of the process.
ShellLink& shell();

// Calls through the link that skip an unset member.
void show_form(const std::string& form_name);
TPanel* find_panel_of_form(TWinControl* page, const std::string& form_name);
void sync_cursor(TWinControl* page, LumoraForm* source, int position);
void chk_depbill_onTop(const std::string& tag, IFormBase* sender);
std::string get_form_location(LumoraForm* form);
std::string get_cID();
LumoraForm* main_form();

}  // namespace forms
