#pragma once
// The inventory store for the board tests.
#include <string>

namespace boardtest {

// Every inventory row, stock list and registration forgotten.
void reset_inventory();
// The stock list of the account, as a reply or a trade leaves it.
void set_inventory(const std::string& bracc, const std::string& stk_list);

}  // namespace boardtest
