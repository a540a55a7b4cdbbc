// Placeholders until each part lands.
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/RefreshThread.h"
#include "core/SelfStock.h"
#include "core/StringUtil.h"

#include <ace/Message_Block.h>



SelfStock::SelfStock() {}
SelfStock::~SelfStock() {}
NameValue* SelfStock::find_group(const std::string&) { return nullptr; }
std::string SelfStock::get_list(const std::string&) { return {}; }
std::string SelfStock::add_stock(const std::string&, const std::string&) { return {}; }
bool SelfStock::erase_stock(const std::string&, const std::string&) { return false; }
void SelfStock::set_list(std::unique_ptr<SelfGroupList>, const std::string&) {}
void SelfStock::set_self_from_str(const std::string&, const std::string&) {}
std::string SelfStock::self_stock_to_file() { return {}; }
std::string SelfStock::new_group_id() { return {}; }
void SelfStock::set_combo_by_name(TComboBox*) {}
std::vector<std::string> SelfStock::group_names() const { return {}; }
void SelfStock::Notify(const std::string&, const std::string&) {}
void SelfStock::reg_board(IFormBase*) {}
void SelfStock::unreg_board(IFormBase*) {}

void IUtil::focus_select_all(TControl*) {}
bool IUtil::select_combo_text(TComboBox*, const std::string&) { return false; }

RefreshThread::RefreshThread(ACE_Thread_Mutex* m, ICellColorGrid* g, bool) : grid_mutex(m), grid(g) {}
RefreshThread::~RefreshThread() {}
void RefreshThread::detach() { grid = nullptr; grid_mutex = nullptr; }
void RefreshThread::reset_grey_cells() {}
void RefreshThread::Start() {}
void RefreshThread::Terminate() { terminated = true; }
void RefreshThread::WaitFor() {}
void RefreshThread::Execute() {}
