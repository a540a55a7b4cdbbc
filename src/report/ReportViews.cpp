/*
 * Gives the form factory one creator function per account view, each filed under a numeric id, a
 * caption and a short name. No form is built here: a creator makes its form when it is called with
 * an owner and a host panel.
 */
#include "report/ReportViews.h"

#include "forms/FormFactory.h"
#include "report/AGRstPF.h"
#include "report/BillDetail.h"
#include "report/DepGrids.h"
#include "report/DepHolders.h"
#include "report/HistPF.h"
#include "report/MT.h"
#include "report/ProfitHolders.h"
#include "report/RemainGrids.h"
#include "report/RstProfit.h"
#include "report/RstProfitDetail.h"
#include "report/SettleGrids.h"
#include "report/TabBills.h"
#include "report/TabDeps.h"
#include "report/TodayPF.h"

namespace report {

namespace {
// One template serves all the views; T needs a constructor taking owner and host, and must derive
// from LumoraForm.
template <class T>
FormCreator creator() {
    // The stated return type turns each T pointer into the common base pointer that FormCreator
    // expects. The bool argument is ignored.
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return NewForm<T>(owner, host); };
}
}  // namespace

// Ids and short names are unique across this list, and a new entry has to keep them so.
void register_report_views() {
    FormFactory* f = MyFormFactory::instance();
    f->register_form(1902, creator<TfrmTabDeps>(), "庫存", "TabDeps");
    f->register_form(3301, creator<TfrmDepAll>(), "全部庫存", "DepAll");
    f->register_form(3302, creator<TfrmDepCD>(), "現股庫存", "DepCD");
    f->register_form(3303, creator<TfrmDepMbH>(), "融資庫存", "DepMbH");
    f->register_form(3304, creator<TfrmDepMsH>(), "融券庫存", "DepMsH");
    f->register_form(3305, creator<TfrmDepNoB>(), "庫存(無零股)", "DepNoB");
    f->register_form(3306, creator<TfrmDepMbMsH>(), "庫存(資券)", "DepMbMsH");
    f->register_form(3901, creator<TfrmDepMb>(), "庫存(資)", "DepMb");
    f->register_form(3902, creator<TfrmDepMs>(), "庫存(券)", "DepMs");
    f->register_form(3907, creator<TfrmRemainMb>(), "融資餘額明細", "RemainMb");
    f->register_form(3908, creator<TfrmRemainMs>(), "融券餘額明細", "RemainMs");
    f->register_form(3601, creator<TfrmPayH>(), "交割試算", "PayH");
    f->register_form(3903, creator<TfrmPayNAG>(), "交割試算(非當沖)", "PayNAG");
    f->register_form(3904, creator<TfrmPayAG>(), "交割試算(當沖)", "PayAG");
    f->register_form(3913, creator<TfrmTodayPF>(), "今日已實現損益", "TodayPF");
    f->register_form(3905, creator<TfrmRstProfit>(), "未實現損益", "RstProfit");
    f->register_form(3906, creator<TfrmRstProfitDetail>(), "未實現損益明細", "RstProfitDetail");
    f->register_form(3604, creator<TfrmBillH>(), "交割憑單", "BillH");
    f->register_form(3603, creator<TfrmMT>(), "維持率", "MT");
    f->register_form(3909, creator<TfrmBillDetail>(), "交割憑單查詢(明細)", "BillDetail");
    f->register_form(1903, creator<TfrmTabBills>(), "帳務", "TabBills");
    f->register_form(3602, creator<TfrmRstProfitH>(), "未實現損益試算", "RstProfitH");
    // This caption is the same as that of 3911, so a caption alone does not identify a form; use
    // the id or the short name.
    f->register_form(3605, creator<TfrmHistProfitH>(), "歷史已實現損益", "HistProfitH");
    f->register_form(3607, creator<TfrmTodayProfitH>(), "今日已實現損益試算", "TodayProfitH");
    f->register_form(3608, creator<TfrmAGRstPFH>(), "當日可沖未實現損益試算", "AGRstPFH");
    f->register_form(3910, creator<TfrmBillDay>(), "日對帳單", "BillDay");
    f->register_form(3911, creator<TfrmHistPF>(), "歷史已實現損益", "HistPF");
    f->register_form(3912, creator<TfrmPFDetail>(), "損益(明細)", "PFDetail");
    f->register_form(3925, creator<TfrmAGRstPF>(), "當日可沖未實現損益", "AGRstPF");
    f->register_form(3926, creator<TfrmAGRstPFDetail>(), "當日可沖未實現損益明細", "AGRstPFDetail");
}

}  // namespace report
