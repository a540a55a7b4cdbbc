#pragma once
// The form registrations that the account stores share: a form registers
// under an account filter ("ALL" or a text holding the bracc of every
// account it wants) and then receives the store's messages through
// Update_Form.
#include <map>
#include <memory>
#include <mutex>
#include <string>

class IFormBase;
class NameValue;

struct Reg_Base {
    int number = 0;
    IFormBase* form = nullptr;  // not owned
    std::string filter;
    std::string filter2;  // kept for the order book's use of the same record
};

// Each registered form carries a record of its registration (see
// core/IFormBase.h), so a form that ends unregisters itself.
class Registrations {
public:
    Registrations() = default;
    ~Registrations();
    Registrations(const Registrations&) = delete;
    Registrations& operator=(const Registrations&) = delete;
    // Registers the form, or replaces the filter of its registration.
    void reg(IFormBase* form, const std::string& filter);
    // Removes the form's registration; numbering restarts at 1 once none is left.
    void un_reg(IFormBase* form);
    // Delivers msg, with data_type set to `data_type`, to every registration
    // whose filter contains `key` (an empty key is in no filter), equals
    // "ALL", or to all of them when `everyone`. A form that registers or
    // unregisters from inside its Update_Form does not upset the walk.
    void deliver(NameValue* msg, const std::string& key, bool everyone, const std::string& data_type);

    // Drops every registration (the forms are not told).
    void clear();
    int count() const;
    int counter() const { return last_number; }
    // The registration of a form, or null (for tests and the order book).
    const Reg_Base* find(IFormBase* form) const;

private:
    mutable std::mutex lock;
    std::map<int, std::unique_ptr<Reg_Base>> regs;
    int last_number = 0;
};
