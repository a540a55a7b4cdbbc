#pragma once
// The inventory store for the board tests, kept out of the tests' own
// files: its header and the quote dispatcher's both declare a Reg_Base.
#include <string>

namespace boardtest {

// Every inventory row, stock list and registration forgotten.
void reset_inventory();
// The stock list of the account, as a reply or a trade leaves it.
void set_inventory(const std::string& bracc, const std::string& stk_list);

}  // namespace boardtest
