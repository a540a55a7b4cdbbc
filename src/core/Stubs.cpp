// Placeholders until each part lands.
#include "core/Helpers.h"
#include "core/IUtil.h"
#include "core/RefreshThread.h"
#include "core/SelfStock.h"
#include "core/StringUtil.h"

#include <ace/Message_Block.h>



void SelfStock::set_combo_by_name(TComboBox*) {}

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
