#pragma once
// The accounts of the logged-in customer, the current account and the
// forms to tell when it changes.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/NameValue.h"

class IFormBase;
class TComboBox;

class AccInfo {
public:
    AccInfo();
    ~AccInfo();

    // Stores the record under its bracc, or merges it into the stored one
    // (its pairs win) and frees it; a record without bracc is freed.
    void add_acc(std::unique_ptr<NameValue> rec);
    // Exact key only; null for an empty or unknown key.
    NameValue* get(const std::string& bracc) const;
    // A field of the account; an account text of branch and account number
    // without the check character finds its record by its first 10 characters.
    std::string get_value(const std::string& acc, const std::string& field) const;
    void set_value(const std::string& bracc, const std::string& field, const std::string& value);

    // The items a combo box gets: mode 9 appends to `items`, other modes
    // replace them; mode 1 skips values already present. Returns the index
    // to select (-1 for none). Appends "全部" as AccInfo::set_combo does.
    int fill_combo(std::vector<std::string>& items, const std::string& field, int mode);
    // Fills the combo box with that field of every account and selects the
    // current account (item 0 when it is not there).
    void set_combo(TComboBox* box, const std::string& field, int mode);

    std::string get_cur_acc() const { return cur_acc; }
    // Makes the account current, marks the account queries stale and tells
    // the listed forms (except the sender) and the tab holders.
    void set_cur_acc(IFormBase* sender, const std::string& acc);
    void reg_form(IFormBase* form);
    void un_reg_form(IFormBase* form);
    void clear_data();

    // Every account record in key order (still owned by the store).
    const std::map<std::string, std::unique_ptr<NameValue>>& records() const { return accounts; }

    // The stored account that an account text names, or null. Blanks around
    // it aside, the text is the account's acc_mix (the account and its
    // holder's name) or the account alone, "BBBB-AAAAAA-C". Two accounts run
    // together, or an account followed by anything but its holder's name,
    // name no account, although their first 13 characters give a stored key.
    NameValue* named_by(const std::string& text) const;

private:
    std::map<std::string, std::unique_ptr<NameValue>> accounts;
    NameValue message;
    std::string cur_acc;
    std::string combo_field;
    std::vector<IFormBase*> forms;
};

typedef ACE_Singleton<AccInfo, ACE_Recursive_Thread_Mutex> MyAccInfo;
