#pragma once
// Staged orders: orders the user prepared but has not sent, grouped for
// the staging box, kept across restarts in ini/rev_order.ini.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <list>
#include <memory>
#include <string>

#include "account/Registrations.h"
#include "core/NameValue.h"

using StagedOrders = std::list<std::unique_ptr<NameValue>>;

class RevInfo {
public:
    // Loads the store file (first importing import_path when given): 0 when
    // the import file does not exist, else 1.
    int load_ini(const std::string& import_path);
    void add_order(std::unique_ptr<NameValue> order);
    void upd_order(const std::string& seq_r, const std::string& name, const std::string& value);
    void del_order(const std::string& seq_r);
    const StagedOrders& get_list() const { return orders; }
    void set_grp_list(const std::string& text);
    std::string get_grp_list() const { return grp_list; }
    void set_sel_grp(const std::string& name) { sel_grp = name; }
    std::string get_sel_grp() const { return sel_grp; }
    void del_grp(const std::string& name);
    void ren_grp(const std::string& old_name, const std::string& new_name);
    int counter() const { return last_seq; }
    // How many times the staging file was written since the start.
    int saves() const { return save_count; }
    // Counts every change of the staged orders (told to the forms or not):
    // a form that keeps rows made from them knows by it whether a change
    // passed it by.
    unsigned long long changes() const { return change_count; }

    void reg(IFormBase* form, const std::string& filter) { regs.reg(form, filter); }
    void un_reg(IFormBase* form) { regs.un_reg(form); }
    Registrations& registrations() { return regs; }
    void notify(NameValue* msg);

    // The store file: ini/rev_order.ini under the base folder.
    static std::string file_path();
    // One line of the file, and back. Values keep "," "%" line breaks and
    // leading or trailing blanks through %XX escapes; older files (no
    // escapes) read as before.
    static std::string order_line(const NameValue& order);
    static void append_order_line(std::string& out, const NameValue& order);
    static std::unique_ptr<NameValue> parse_line(const std::string& line);

private:
    // Counts a stretch of changes (an import) after which the file is
    // written once and the forms are told once, by a group reload.
    struct BulkChange {
        explicit BulkChange(int& n) : held(n) { ++held; }
        ~BulkChange() { --held; }
        int& held;
    };
    void save();
    void add_group(const std::string& name);

    StagedOrders orders;
    int last_seq = 0;
    Registrations regs;
    std::string grp_list;
    std::string sel_grp;
    int bulk_changes = 0;
    int save_count = 0;
    unsigned long long change_count = 0;
    std::size_t last_save_size = 0;
};

typedef ACE_Singleton<RevInfo, ACE_Recursive_Thread_Mutex> MyRevInfo;
