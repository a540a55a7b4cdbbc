/*
 * Empties or fills the one DepInfo store the boards under test share.
 */
#include "inventory_fixture.h"

#include "account/DepInfo.h"

namespace boardtest {

void reset_inventory() {
    DepInfo* dep = MyDepInfo::instance();
    // Set before clear_data, which takes no account argument.
    dep->set_clear_bracc("ALL");
    dep->clear_data();
    dep->reset_session();
    dep->registrations().clear();
}

void set_inventory(const std::string& bracc, const std::string& stk_list) {
    MyDepInfo::instance()->reget(bracc, stk_list);
}

}  // namespace boardtest
