#pragma once
// The fixed table of the content forms the terminal creates by number. Page
// layouts saved by one installation are read by another, so every id, name,
// class and caption here is persistent.
#include <string>
#include <vector>

class LumoraForm;
class TComponent;
class TPanel;

namespace app {

struct FormEntry {
    int id;
    const char* name;        // the factory name menus and pages look up
    const char* class_name;  // the form class the creator builds
    const char* caption;     // menu item and page caption
};

// All 140 entries, ascending by id.
const std::vector<FormEntry>& form_table();

// The creator of an entry. A form class with no creator yields no form,
// exactly like an id missing from the table; the folder that builds the
// form installs its creator here by id.
using TableCreator = LumoraForm* (*)(TComponent* owner, TPanel* host);
void set_form_creator(int id, TableCreator creator);
// False for a table entry whose form is not built yet (no creator installed,
// none registered by its folder): opening it must not leave an empty page.
bool form_can_be_made(int id);

}  // namespace app

// Registers every entry with FormFactory. Called once by the program entry
// before the main window exists; a second call changes nothing.
void init_form_factory();
