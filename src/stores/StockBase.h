#pragma once
// Instrument basic data: one record per instrument id (listed,
// over-the-counter and emerging stocks, futures and options series,
// indices), the industry-category names, the strike digits of each option
// product and the product rank lists. Storing a record also classifies it
// and files it into the group lists of StockGroup. Also the price grid of
// stocks and the futures and options symbols.
#include <ace/Recursive_Thread_Mutex.h>
#include <ace/Singleton.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/NameValue.h"

class TComboBox;

// The product combo box that fill_fo_combo fills (a TComboBox in the forms;
// tests use a plain list).
class FoComboTarget {
public:
    virtual ~FoComboTarget() = default;
    virtual void clear() = 0;
    virtual void set_sorted(bool sorted) = 0;
    virtual void add(const std::string& item) = 0;
    virtual int count() const = 0;
    virtual std::string item(int index) const = 0;
    virtual void select(int index) = 0;
    // Invokes the combo's change handler with the combo as sender.
    virtual void fire_change() = 0;
};

class StockBase {
public:
    StockBase();
    ~StockBase();
    StockBase(const StockBase&) = delete;
    StockBase& operator=(const StockBase&) = delete;

    // By id, then (skip_names 0) by display name, then as a 6-character
    // numeric futures id ("101" "05" "5" -> TXFE5). Null when absent; with
    // show_message an error box names the id.
    NameValue* get(const std::string& id, bool show_message = false, int skip_names = 0);
    std::string get_value(const std::string& id, const std::string& field) const;
    // Sets the field on the record and on the record that by_name holds
    // under its stock_name (the plain record of a .BT one). False when the
    // id or field is empty or the id unknown.
    bool set_value(const std::string& id, const std::string& field, const std::string& value);
    // Takes the record over. An id already stored is merged into the stored
    // record (the passed one is freed); otherwise mode 0 stores it, mode 3
    // stores it as a .BT record, any other mode frees it. A stored record is
    // then classified and filed into the group lists.
    void insert_data(NameValue* record, int mode);
    // keep != 0: empties mark_ext and tO of every record. keep == 0: drops
    // every record, the name index and the option digits.
    void clear_data(int keep);

    void load_indy_category();
    // The name of a code, else the code of a name, else empty.
    std::string get_category(const std::string& code_or_name) const;
    void load_index_conf();
    void fill_fo_combo(const std::string& key, FoComboTarget* combo, int fire_change, bool sorted);
    // The same on a platform combo box; its OnChange fires with the combo as
    // sender.
    void fill_fo_combo(const std::string& key, TComboBox* combo, int fire_change, bool sorted);

    // Price grid (prices in hundredths internally).
    bool check_price(const std::string& price, const NameValue* record) const;
    double step_price(double price, bool up, const NameValue* record) const;
    double round_price(double price, bool up, const NameValue* record) const;
    // n steps (negative: down) between the limit prices ("cl" pair when
    // cl); "0" when a move would pass a limit or nothing can move.
    std::string move_price(const std::string& price, int n, const NameValue* record, bool cl) const;

    // Futures and options symbols.
    std::string make_fo_code(const std::string& product, const std::string& yyyymm, const std::string& strike,
                             const std::string& cp) const;
    std::string fo_price_text(const std::string& symbol, int digits) const;

    // The label of a product whose third character is not its family letter
    // ("O" options, "F" futures): FexVar name of the base product, "W" when
    // the base is ranked, and the third character.
    std::string product_label(const std::string& product, char family) const;

    const std::string& get_opt_rank() const { return opt_rank; }
    const std::string& get_fur_rank() const { return fur_rank; }
    // Strike decimal digits of an option product; -1 when unknown.
    int get_opt_digits(const std::string& comn) const;
    // Walks the id table (walk_names_from: the name table) in key order from
    // the first key not less than `from`, handing each key and its record to
    // visit until visit returns false or the table ends. For a search that
    // runs on every keystroke: it never touches the keys before `from`.
    using RecordVisitor = std::function<bool(const std::string& key, const NameValue& record)>;
    void walk_ids_from(const std::string& from, const RecordVisitor& visit) const;
    void walk_names_from(const std::string& from, const RecordVisitor& visit) const;

    std::size_t record_count() const { return records.size(); }
    std::size_t name_count() const { return by_name.size(); }

private:
    void file_record(NameValue& record, const std::string& id, const std::string& mt, const std::string& passed_name,
                     bool is_bt);
    void file_stock(NameValue& record, const std::string& id, const std::string& mt, const std::string& passed_name,
                    bool is_bt);
    void file_option(NameValue& record, const std::string& id);
    void file_future(NameValue& record, const std::string& id, const std::string& passed_name);
    void file_fo_tail(const std::string& id, const std::string& comn, const std::string& yyyymm,
                      const std::string& list_key, bool spread);
    void update_near_month(const std::string& id, const std::string& comn, const std::string& yyyymm);
    void file_index_category(const std::string& id, const NameValue& record);
    void file_index_definition(const std::string& id, const NameValue& record);
    void load_tse_otc();
    void load_intl_index();

    std::map<std::string, std::unique_ptr<NameValue>> records;
    std::map<std::string, NameValue*> by_name;  // points into records, never owns
    std::map<std::string, std::string> cat_names;
    std::map<std::string, std::string> cat_codes;
    std::map<std::string, int> opt_digits;
    std::string opt_rank;
    std::string fur_rank;
};

typedef ACE_Singleton<StockBase, ACE_Recursive_Thread_Mutex> MyStockBase;
