#pragma once
// Registers the account views of this folder with the form factory under
// their form ids, factory names and menu captions (the form table calls it
// at start-up). Inventory: 1902 TabDeps, 3301 DepAll, 3302 DepCD, 3303
// DepMbH, 3304 DepMsH, 3305 DepNoB, 3306 DepMbMsH, 3901 DepMb, 3902 DepMs,
// 3907 RemainMb, 3908 RemainMs. Settlement: 3601 PayH, 3903 PayNAG, 3904
// PayAG, 3604 BillH, 3909 BillDetail, 3603 MT. Profit: 3905 RstProfit, 3906
// RstProfitDetail, 3913 TodayPF, 3602 RstProfitH, 3605 HistProfitH, 3607
// TodayProfitH, 3608 AGRstPFH, 3910 BillDay, 3911 HistPF, 3912 PFDetail,
// 3925 AGRstPF, 3926 AGRstPFDetail; 1903 TabBills.
namespace report {
void register_report_views();
}
