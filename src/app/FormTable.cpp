#include "app/FormTable.h"

#include "chart/TfrmMultiSk.h"
#include "chart/TfrmSuperSk.h"
#include "forms/FormFactory.h"
#include "indicators/Forms.h"
#include "misc/SessionForms.h"
#include "order/ReplyViews.h"
#include "order/TSFastOdr.h"
#include "order/TSRevOdrH.h"
#include "report/ReportViews.h"
#include "views/AreaForms.h"
#include "views/Boards.h"
#include "views/Overviews.h"
#include "views/StockQPT.h"

#include <map>
#include <mutex>
#include <set>

namespace app {
namespace {

std::map<int, TableCreator>& creators() {
    static std::map<int, TableCreator> table;
    return table;
}

// The multi-product chart as the stock page's 技術 tab reaches it: the chart
// form itself (its class name stays "TfrmMultiSk", so saved layouts and the
// pages' lookups find it) answering the page's interface.
class MultiChartForm final : public TfrmMultiSk, public views::IMultiChart {
public:
    using TfrmMultiSk::TfrmMultiSk;
    TfrmSuperSk* show_first_chart() override { return TfrmMultiSk::show_first_chart(); }
};

// The ids whose only creator is the table's own lookup.
std::set<int>& table_only() {
    static std::set<int> ids;
    return ids;
}

}  // namespace

const std::vector<FormEntry>& form_table() {
    static const std::vector<FormEntry> table = {
            {1001, "TseOtcMap", "TfrmTseOtcMap", "大盤走勢圖"},
            {1002, "StockMap", "TfrmStockMap", "個股走勢圖"},
            {1005, "BSTMap", "TfrmBSTMap", "江波圖"},
            {1007, "StockQPT", "TfrmStockQPT", "分時價量表"},
            {1009, "TypeV", "TfrmTypeV", "類股指數"},
            {1010, "TypeUpDn", "TfrmTypeUpDn", "類股漲幅表"},
            {1014, "StkMap", "TfrmStkMap", "價差走勢圖"},
            {1017, "TseOtcTfeInfo", "TfrmTseOtcTfeInfo", "大盤期貨資訊"},
            {1021, "MultiSk", "TfrmMultiSk", "技術線圖"},
            {1028, "StkWarrant", "TfrmStkWarrant", "權證專區"},
            {1029, "StkBitty", "TfrmStkBitty", "盤中零股"},
            {1041, "TabBoards", "TfrmTabBoards", "行情"},
            {1101, "TSSelfBoard", "TfrmTSSelfBoard", "自選股票"},
            {1102, "VantoriaBoard", "TfrmVantoriaBoard", "星河選股"},
            {1103, "TSTypeBoard", "TfrmTSTypeBoard", "分類股票"},
            {1105, "TSDepBoard", "TfrmTSDepBoard", "庫存股票"},
            {1107, "TSFutureBoard", "TfrmTSFutureBoard", "期貨"},
            {1109, "TSFurCMBoard", "TfrmTSFurCMBoard", "期貨近月"},
            {1111, "TSWisdomBoard", "TfrmTSWisdomBoard", "個股排行"},
            {1113, "TSOptTBoard", "TfrmTSOptTBoard", "選擇權(T)"},
            {1115, "TSEmgStk", "TfrmTSEmgStk", "興櫃"},
            {1117, "TSForeignBoard", "TfrmTSForeignBoard", "外國指數"},
            {1201, "RtSelStock", "TfrmRtSelStock", "即時選股"},
            {1520, "SuperSk", "TfrmSuperSk", "技術線圖(new)"},
            {1888, "WarrantBoard", "TfrmWarrantBoard", "個股權證報價"},
            {1901, "TabReplys", "TfrmTabReplys", "回報"},
            {1902, "TabDeps", "TfrmTabDeps", "庫存"},
            {1903, "TabBills", "TfrmTabBills", "帳務"},
            {1904, "TSRevOdrH", "TfrmTSRevOdrH", "暫存匣"},
            {2000, "SimpleKMap_Graph", "TfrmSimpleKMap_Graph", "K 線圖"},
            {2001, "VOLMap", "TfrmVOLMap_Graph", "量 線圖"},
            {2002, "KDMap", "TfrmKDMap_Graph", "KD (隨機指標)"},
            {2003, "RSIMap", "TfrmRSIMap_Graph", "RSI (相對強弱指標)"},
            {2004, "MACDMap", "TfrmMACDMap_Graph", "MACD (指數平滑異同移動平均線指標)"},
            {2005, "USAMap", "TfrmUSAMap_Graph", "USA (美國線)"},
            {2006, "TowerMap", "TfrmTowerMap_Graph", "Tower (寶塔線)"},
            {2007, "WMAMap", "TfrmWMAMap_Graph", "WMA (加權移動平均線)"},
            {2008, "QuickKDMap", "TfrmQuickKDMap_Graph", "QuickKD (快速KD指標)"},
            {2009, "WMSMap", "TfrmWMSMap_Graph", "WMS (威廉指標)"},
            {2010, "PSYMap", "TfrmPSYMap_Graph", "PSY (心理線指標)"},
            {2011, "OBVMap", "TfrmOBVMap_Graph", "OBV (能量潮指標)"},
            {2012, "BIASMap", "TfrmBIASMap_Graph", "BIAS (乖離率)"},
            {2013, "DMIMap", "TfrmDMIMap_Graph", "DMI (趨向指標)"},
            {2014, "SARMap", "TfrmSARMap_Graph", "SAR (拋物線轉向系統 Stop And Reverse)"},
            {2015, "ROCMap", "TfrmROCMap_Graph", "ROC 變動速度指標(振盪指標)"},
            {2016, "MTMMap", "TfrmMTMMap_Graph", "MTM(動量指標)"},
            {2017, "CDPMap", "TfrmCDPMap_Graph", "CDP (逆勢操作系統)"},
            {2018, "BOLMap", "TfrmBOLMap_Graph", "BOL (保力加通道)"},
            {2019, "CCIMap", "TfrmCCIMap_Graph", "CCI 般若<商品通道>指標"},
            {2031, "KSTMap", "TfrmKSTMap_Graph", "KST (完全肯定指標)"},
            {2032, "RWIMap", "TfrmRWIMap_Graph", "RWI (隨機漫步指標)"},
            {2101, "VRMap", "TfrmVRMap_Graph", "VR (成交量強弱指標)"},
            {2102, "OSCMap", "TfrmOSCMap_Graph", "OSC (震盪量指標)"},
            {2103, "TAPIMap", "TfrmTAPIMap_Graph", "TAPI (指數點成交值指標)"},
            {2104, "ARMap", "TfrmARMap_Graph", "AR (買賣氣勢指標)"},
            {2105, "BRMap", "TfrmBRMap_Graph", "BR (買賣意願指標)"},
            {2106, "ARCRMap", "TfrmARCRMap_Graph", "ARCR (前均價買賣意願指標)"},
            {2107, "VBMap", "TfrmVBMap_Graph", "VB (成交價強弱指標)"},
            {2108, "QstickMap", "TfrmQstickMap_Graph", "Qstick (量化陰陽線)"},
            {2109, "FIMap", "TfrmFIMap_Graph", "FI (勁道指數)"},
            {2110, "CMOMap", "TfrmCMOMap_Graph", "CMO (動量振盪指標)"},
            {2111, "MFRMap", "TfrmMFRMap_Graph", "MFR (量價相對強弱指標)"},
            {2112, "M3avgMap", "TfrmM3avgMap_Graph", "M3avg (Ｍ３多空指標線)"},
            {2113, "ATRMap", "TfrmATRMap_Graph", "ATR (平均真正波幅)"},
            {2114, "EOMMap", "TfrmEOMMap_Graph", "EOM (波動難易度)"},
            {2115, "MAEMap", "TfrmMAEMap_Graph", "MAE (移動平均線通道)"},
            {2116, "KCMap", "TfrmKCMap_Graph", "KC (Keltner通道)"},
            {2117, "StochRSIMap", "TfrmStochRSIMap_Graph", "StochRSI (隨機相對強弱指標)"},
            {2118, "ALLIGATORMap", "TfrmALLIGATORMap_Graph", "Alligator (鱷魚線)"},
            {2119, "PVTMap", "TfrmPVTMap_Graph", "PVT (量價趨勢指標)"},
            {2120, "AroonMap", "TfrmAroonMap_Graph", "Aroon (安龍指標)"},
            {2121, "AroonOscillatorMap", "TfrmAroonOscillatorMap_Graph", "Aroon Oscillator (安龍震盪指標)"},
            {2122, "ElderRayBullishMap", "TfrmElderRayBullishMap_Graph", "Bullish Elder-Ray (多頭透視指標)"},
            {2123, "ElderRayBearishMap", "TfrmElderRayBearishMap_Graph", "Bearish Elder-Ray (空頭透視指標)"},
            {2124, "PriceChannelMap", "TfrmPriceChannelMap_Graph", "Price Channel (價格通道)"},
            {2125, "PriceOscillatorMap", "TfrmPriceOscillatorMap_Graph", "Price Oscillator (價格震盪指標)"},
            {2126, "VHFMap", "TfrmVHFMap_Graph", "Vertical Horizontal Filter (十字過濾線)"},
            {2127, "ThreeCheckPointMap", "TfrmThreeCheckPointMap_Graph", "Three Checkpoint Price (三關價)"},
            {2128, "SwingIndexMap", "TfrmSwingIndexMap_Graph", "Swing Index (擺盪指數)"},
            {2129, "AccuSwingIndexMap", "TfrmAccuSwingIndexMap_Graph", "Accumulation Swing Index (累積擺盪指數)"},
            {2130, "UltimateOscillatorMap", "TfrmUltimateOscillatorMap_Graph", "Ultimate Oscillator (終極擺蕩指標)"},
            {2131, "TypicalPriceMap", "TfrmTypicalPriceMap_Graph", "Typical Price (典型價格)"},
            {2132, "GoldenKLineMap", "TfrmGoldenKLineMap_Graph", "Golden K Line (黃金K線)"},
            {2133, "DPOMap", "TfrmDPOMap_Graph", "DPOMap"},
            {2134, "MajorityOscillatorMap", "TfrmMajorityOscillatorMap_Graph", "MajorityOscillatorMap"},
            {2135, "MajorityRuleMap", "TfrmMajorityRuleMap_Graph", "MajorityRuleMap"},
            {2136, "AcceleratorOSCMap", "TfrmAcceleratorOSCMap_Graph", "AcceleratorOSC (加速震盪指標)"},
            {2137, "ALFMap", "TfrmALFMap_Graph", "ALF (亞歷山大過濾指標)"},
            {2138, "MikeBaseMap", "TfrmMikeBaseMap_Graph", "MikeBase (麥克指標)"},
            {2139, "RMIMap", "TfrmRMIMap_Graph", "RMI (相對動量指標))"},
            {2140, "MINRMap", "TfrmMINRMap_Graph", "MINR (波段多空動能對比指標)"},
            {2201, "HoldQFIIMap", "TfrmHoldQFIIMap", "法人持股-外資持股"},
            {2202, "HoldInvestMap", "TfrmHoldInvestMap", "法人持股-投信持股"},
            {2203, "HoldDealersMap", "TfrmHoldDealersMap", "法人持股-自營商持股"},
            {2204, "MarginBuyMap", "TfrmMarginBuyMap", "資券餘額-融資餘額"},
            {2205, "MarginSellMap", "TfrmMarginSellMap", "資券餘額-融券餘額"},
            {2206, "MarginBSRateMap", "TfrmMarginBSRateMap", "資券餘額-券資比％"},
            {2207, "TxsQFIIMap", "TfrmTxsQFIIMap", "法人買賣-外資買賣"},
            {2208, "TxsDealersMap", "TfrmTxsDealersMap", "法人買賣-自營商買賣"},
            {2209, "TxsInvestMap", "TfrmTxsInvestMap", "法人買賣-投信買賣"},
            {3001, "TSFastOdrTab", "TfrmTSFastOdrTab", "下單匣(長)"},
            {3003, "TSFastOdrRec", "TfrmTSFastOdrRec", "下單匣(方)"},
            {3301, "DepAll", "TfrmDepAll", "全部庫存"},
            {3302, "DepCD", "TfrmDepCD", "現股庫存"},
            {3303, "DepMbH", "TfrmDepMbH", "融資庫存"},
            {3304, "DepMsH", "TfrmDepMsH", "融券庫存"},
            {3305, "DepNoB", "TfrmDepNoB", "庫存(無零股)"},
            {3306, "DepMbMsH", "TfrmDepMbMsH", "庫存(資券)"},
            {3401, "TSReplyOT", "TfrmTSReplyOT", "委託回報"},
            {3402, "TSReplyRst", "TfrmTSReplyRst", "委託回報 - 可刪改"},
            {3403, "TSReplyTradeH", "TfrmTSReplyTradeH", "成交回報"},
            {3601, "PayH", "TfrmPayH", "交割試算"},
            {3602, "RstProfitH", "TfrmRstProfitH", "未實現損益試算"},
            {3603, "MT", "TfrmMT", "維持率"},
            {3604, "BillH", "TfrmBillH", "交割憑單"},
            {3605, "HistProfitH", "TfrmHistProfitH", "歷史已實現損益"},
            {3607, "TodayProfitH", "TfrmTodayProfitH", "今日已實現損益試算"},
            {3608, "AGRstPFH", "TfrmAGRstPFH", "當日可沖未實現損益試算"},
            {3801, "TSQryAlertStock", "TfrmTSQryAlertStock", "交易所警示股查詢"},
            {3901, "DepMb", "TfrmDepMb", "庫存(資)"},
            {3902, "DepMs", "TfrmDepMs", "庫存(券)"},
            {3903, "PayNAG", "TfrmPayNAG", "交割試算(非當沖)"},
            {3904, "PayAG", "TfrmPayAG", "交割試算(當沖)"},
            {3905, "RstProfit", "TfrmRstProfit", "未實現損益"},
            {3906, "RstProfitDetail", "TfrmRstProfitDetail", "未實現損益明細"},
            {3907, "RemainMb", "TfrmRemainMb", "融資餘額明細"},
            {3908, "RemainMs", "TfrmRemainMs", "融券餘額明細"},
            {3909, "BillDetail", "TfrmBillDetail", "交割憑單查詢(明細)"},
            {3910, "BillDay", "TfrmBillDay", "日對帳單"},
            {3911, "HistPF", "TfrmHistPF", "歷史已實現損益"},
            {3912, "PFDetail", "TfrmPFDetail", "損益(明細)"},
            {3913, "TodayPF", "TfrmTodayPF", "今日已實現損益"},
            {3914, "TSReplyTrade", "TfrmTSReplyTrade", "成交回報"},
            {3915, "TSReplyTradeHist", "TfrmTSReplyTradeHist", "成交回報(明細)"},
            {3925, "AGRstPF", "TfrmAGRstPF", "當日可沖未實現損益"},
            {3926, "AGRstPFDetail", "TfrmAGRstPFDetail", "當日可沖未實現損益明細"},
            {4101, "STKNEWS", "TfrmSTKNEWS", "新聞"},
            {9906, "MsgNotify", "TfrmMsgNotify", "訊息"},
            {9911, "Browser", "TfrmBrowser", "瀏覽器"},
            {9971, "Note", "TfrmNote", "關於"},
    };
    return table;
}

void set_form_creator(int id, TableCreator creator) { creators()[id] = creator; }

bool form_can_be_made(int id) {
    auto it = creators().find(id);
    if (it != creators().end() && it->second) return true;
    return table_only().count(id) == 0;
}

}  // namespace app

void init_form_factory() {
    static std::once_flag once;
    std::call_once(once, [] {
        FormFactory* factory = MyFormFactory::instance();
        // Form folders that register their own forms go first: the factory
        // keeps the first creator of an id, and the table's rows fill the rest.
        order::register_quick_boxes();
        views::register_boards();
        views::register_area_forms();
        order::register_reply_views();
        order::register_staging_box();
        report::register_report_views();
        views::register_overviews();
        // Ahead of the chart folder's own creator of the same id.
        factory->register_form(
                TfrmMultiSk::form_id,
                [](TComponent* owner, TPanel* host, bool flag) -> LumoraForm* {
                    return NewForm<app::MultiChartForm>(owner, host, flag);
                },
                "技術線圖", "MultiSk");
        misc::register_session_forms();
        chart::register_chart_forms();
        chart::register_multi_forms();
        indicators::register_indicator_forms();
        for (const app::FormEntry& entry : app::form_table()) {
            const int id = entry.id;
            // Looked up at creation time, so a creator installed after start-up
            // (by a later form folder's set-up) is the one used.
            const bool table_made = factory->register_form(
                    id,
                    [id](TComponent* owner, TPanel* host, bool) -> LumoraForm* {
                        auto it = app::creators().find(id);
                        if (it == app::creators().end() || !it->second) return nullptr;
                        return it->second(owner, host);
                    },
                    entry.caption, entry.name);
            if (table_made) app::table_only().insert(id);
        }
    });
}
