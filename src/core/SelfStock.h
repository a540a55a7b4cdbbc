#pragma once
// The user's watch-list groups, kept on the web service as one text per
// user ("name;id,id;#" per group, "EMPTY" for none). Every change is saved
// at once; the registered watch-list boards are told through Update_Form.
// GUI thread only.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>
#include <memory>
#include <string>
#include <vector>

#include "core/NameValue.h"

class IFormBase;
class TComboBox;

// A group: "id", "name", "list" (ids separated by ","), "oriGpStkCnt".
using SelfGroupList = std::vector<std::unique_ptr<NameValue>>;

class SelfStock {
public:
    SelfStock();
    ~SelfStock();

    NameValue* find_group(const std::string& name);
    std::string get_list(const std::string& name);
    // The groups themselves; the store keeps them.
    const SelfGroupList& get_groups() const { return groups; }

    // Empty when added and saved, else the message to show.
    std::string add_stock(const std::string& group_id, const std::string& stock_id);
    // True when the stock was in the group's list.
    bool erase_stock(const std::string& group_name, const std::string& stock_id);
    // Replaces all groups and saves; rolled back when the save fails (the
    // error box shown first). True when the new groups were saved.
    bool set_list(std::unique_ptr<SelfGroupList> new_list, const std::string& name);
    void set_self_from_str(const std::string& text, const std::string& act);
    // Empty on success, else the error text.
    std::string self_stock_to_file();
    std::string new_group_id();
    void set_combo_by_name(TComboBox* box);
    // The group names in order (what set_combo_by_name puts in a box).
    std::vector<std::string> group_names() const;

    void Notify(const std::string& act, const std::string& name);
    void reg_board(IFormBase* board);
    void unreg_board(IFormBase* board);

    int get_max_stock() const { return max_stock; }
    int get_max_group() const { return max_group; }
    int get_max_group_stock() const { return max_group_stock; }
    int get_total_count() const { return total_count; }

private:
    void log(const std::string& text);
    void show_error(const std::string& text);

    SelfGroupList groups;
    SelfGroupList backup_groups;
    NameValue message;
    std::vector<IFormBase*> boards;
    int id_counter = 0;
    int total_count = 0;
    int max_stock = 300;
    int max_group = 6;
    int max_group_stock = 60;
    int ori_group_count = 0;
    int ori_total_count = 0;
    int log_fd = -1;
};

typedef ACE_Singleton<SelfStock, ACE_Recursive_Thread_Mutex> MySelfStock;
