#pragma once
// The message entry of every content form. Stores and services of the lower
// folders keep plain pointers to registered forms (never owned) and reach
// them only through Update_Form; the forms framework's LumoraForm
// implements it.
//
// Registration records: a registry that keeps a form leaves a record on it
// (add_registry_record) whose function drops the form from that registry.
// When the form ends, every record is run, so no registry is left holding a
// destroyed form, whether or not the form remembered to unregister. A
// registry that lets a form go by itself removes its record; a registry that
// ends before its forms removes its records from them.
#include <functional>
#include <mutex>
#include <utility>
#include <vector>

class NameValue;

class IFormBase {
public:
    IFormBase() = default;
    IFormBase(const IFormBase&) = delete;
    IFormBase& operator=(const IFormBase&) = delete;
    virtual ~IFormBase() { drop_from_registries(); }

    // The message is the sender's and valid only during the call; the sender
    // may refill it for the next form. "data_type" tells the kind.
    virtual void Update_Form(NameValue* msg) = 0;

    // One record per registry (a second call replaces the first). `drop`
    // must only remove the form from the registry: it may run while the
    // form is being destroyed and must not call the form.
    void add_registry_record(const void* registry, std::function<void(IFormBase*)> drop) {
        std::lock_guard<std::mutex> guard(records_lock_);
        for (auto& record : records_) {
            if (record.first == registry) {
                record.second = std::move(drop);
                return;
            }
        }
        records_.emplace_back(registry, std::move(drop));
    }
    void remove_registry_record(const void* registry) {
        std::lock_guard<std::mutex> guard(records_lock_);
        for (auto it = records_.begin(); it != records_.end(); ++it) {
            if (it->first == registry) {
                records_.erase(it);
                return;
            }
        }
    }
    bool has_registry_record(const void* registry) const {
        std::lock_guard<std::mutex> guard(records_lock_);
        for (const auto& record : records_) {
            if (record.first == registry) return true;
        }
        return false;
    }

protected:
    // Runs and forgets every record. The records are taken out first, so a
    // drop that calls back into remove_registry_record finds nothing to do.
    void drop_from_registries() {
        std::vector<std::pair<const void*, std::function<void(IFormBase*)>>> records;
        {
            std::lock_guard<std::mutex> guard(records_lock_);
            records.swap(records_);
        }
        for (auto& record : records) {
            if (record.second) record.second(this);
        }
    }

private:
    mutable std::mutex records_lock_;
    std::vector<std::pair<const void*, std::function<void(IFormBase*)>>> records_;
};
