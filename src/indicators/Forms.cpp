#include "indicators/Forms.h"

#include "forms/FormFactory.h"

namespace indicators {

std::unique_ptr<chart::TfrmIndicatorMap_Parameter> TfrmMINRMap_Graph::make_settings_dialog() {
    auto dialog = std::make_unique<TfrmMINRMap_Parameter>(this, ini_path, config().dialog, &profit_start, &profit_end);
    // The list is made as the dialog opens, so a refresh does not pay for it.
    MINR_SignalList list;
    if (results) list = minr_signal_list(*results);
    dialog->SetProfitRange(profit_start.empty() ? list.first_date : profit_start,
                           profit_end.empty() ? list.last_date : profit_end);
    dialog->ShowProfit(list.lines);
    return dialog;
}

namespace {

// A chart form's creator and the settings dialog its definition declares.
struct Maker {
    FormCreator create;
    const chart::DialogRow& (*dialog)();
};

template <class Def>
auto dialog_of(ChartForm<Def>*) {
    return &Def::dialog;
}

template <class Form>
Maker creator() {
    return {[](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new Form(owner, host); },
            dialog_of(static_cast<Form*>(nullptr))};
}

struct Registration {
    ChartFormEntry entry;
    Maker make;
    // The factory's caption; empty: the caption of the chart's settings dialog.
    std::string caption;
};

const std::vector<Registration>& registrations() {
    static const std::vector<Registration> all = {
            {{2005, "USAMap"}, creator<TfrmUSAMap_Graph>(), "USA (美國線)"},
            {{2007, "WMAMap"}, creator<TfrmWMAMap_Graph>(), "WMA(加權平均線)"},
            {{2118, "ALLIGATORMap"}, creator<TfrmAlligatorMap_Graph>(), "Alligator (鱷魚線)"},
            {{2009, "WMSMap"}, creator<TfrmWMSMap_Graph>(), "WMS (威廉指標)"},
            {{2031, "KSTMap"}, creator<TfrmKSTMap_Graph>(), "KST(完全肯定指標)"},
            {{2131, "TypicalPriceMap"}, creator<TfrmTypicalPriceMap_Graph>(), "Typical Price (典型價格)"},
            {{2112, "M3avgMap"}, creator<TfrmM3avgMap_Graph>(), "M3avg (Ｍ３多空指標線)"},
            {{2115, "MAEMap"}, creator<TfrmMAEMap_Graph>(), "MAE (移動平均線通道)"},
            {{2137, "ALFMap"}, creator<TfrmALFMap_Graph>(), "ALF (亞歷山大過濾指標)"},
            {{2018, "BOLMap"}, creator<TfrmBOLMap_Graph>(), "BOL (保力加通道)"},
            {{2124, "PriceChannelMap"}, creator<TfrmPriceChannelMap_Graph>(), "Price Channel (價格通道)"},
            {{2132, "GoldenKLineMap"}, creator<TfrmGoldenKLineMap_Graph>(), "Golden K Line (黃金K線)"},
            {{2116, "KCMap"}, creator<TfrmKCMap_Graph>(), "KC (Keltner通道)"},
            {{2017, "CDPMap"}, creator<TfrmCDPMap_Graph>(), "CDP (逆勢操作系統)"},
            {{2138, "MikeBaseMap"}, creator<TfrmMikeBaseMap_Graph>(), "MikeBase (麥克指標)"},
            {{2014, "SARMap"}, creator<TfrmSARMap_Graph>(), "SAR (拋物線轉向系統 Stop And Reverse)"},
            {{2127, "ThreeCheckPointMap"}, creator<TfrmThreeCheckPointMap_Graph>(), "Three Checkpoint Price (三關價)"},
            {{2006, "TowerMap"}, creator<TfrmTowerMap_Graph>(), "Tower (寶塔線)"},
            {{2002, "KDMap"}, creator<TfrmKDMap_Graph>(), "KD (隨機指標)"},
            {{2008, "QuickKDMap"}, creator<TfrmQuickKDMap_Graph>(), "QuickKD (快速KD指標)"},
            {{2117, "StochRSIMap"}, creator<TfrmStochRSIMap_Graph>(), "StochRSI (隨機相對強弱指標)"},
            {{2003, "RSIMap"}, creator<TfrmRSIMap_Graph>(), "RSI (相對強弱指標)"},
            {{2139, "RMIMap"}, creator<TfrmRMIMap_Graph>(), "RMI (相對動量指標))"},
            {{2110, "CMOMap"}, creator<TfrmCMOMap_Graph>(), "CMO (動量振盪指標)"},
            {{2004, "MACDMap"}, creator<TfrmMACDMap_Graph>(), "MACD (指數平滑異同移動平均線指標)"},
            {{2016, "MTMMap"}, creator<TfrmMTMMap_Graph>(), "MTM(動量指標)"},
            {{2102, "OSCMap"}, creator<TfrmOSCMap_Graph>(), "OSC (震盪量指標)"},
            {{2015, "ROCMap"}, creator<TfrmROCMap_Graph>(), "ROC 變動速度指標(振盪指標)"},
            {{2125, "PriceOscillatorMap"}, creator<TfrmPriceOscillatorMap_Graph>(), "Price Oscillator (價格震盪指標)"},
            {{2012, "BIASMap"}, creator<TfrmBIASMap_Graph>(), ""},
            {{2019, "CCIMap"}, creator<TfrmCCIMap_Graph>(), ""},
            {{2133, "DPOMap"}, creator<TfrmDPOMap_Graph>(), ""},
            {{2123, "ElderRayBearishMap"}, creator<TfrmElderRayBearishMap_Graph>(), ""},
            {{2122, "ElderRayBullishMap"}, creator<TfrmElderRayBullishMap_Graph>(), ""},
            {{2136, "AcceleratorOSCMap"}, creator<TfrmAcceleratorOSCMap_Graph>(), ""},
            {{2134, "MajorityOscillatorMap"}, creator<TfrmMajorityOscillatorMap_Graph>(), ""},
            {{2135, "MajorityRuleMap"}, creator<TfrmMajorityRuleMap_Graph>(), ""},
            {{2010, "PSYMap"}, creator<TfrmPSYMap_Graph>(), ""},
            {{2108, "QstickMap"}, creator<TfrmQstickMap_Graph>(), ""},
            {{2130, "UltimateOscillatorMap"}, creator<TfrmUltimateOscillatorMap_Graph>(), ""},
            {{2113, "ATRMap"}, creator<TfrmATRMap_Graph>(), ""},
            {{2013, "DMIMap"}, creator<TfrmDMIMap_Graph>(), ""},
            {{2140, "MINRMap"}, creator<TfrmMINRMap_Graph>(), ""},
            {{2126, "VHFMap"}, creator<TfrmVHFMap_Graph>(), ""},
            {{2032, "RWIMap"}, creator<TfrmRWIMap_Graph>(), ""},
            {{2120, "AroonMap"}, creator<TfrmAroonMap_Graph>(), ""},
            {{2121, "AroonOscillatorMap"}, creator<TfrmAroonOscillatorMap_Graph>(), ""},
            {{2129, "AccuSwingIndexMap"}, creator<TfrmAccuSwingIndexMap_Graph>(), ""},
            {{2128, "SwingIndexMap"}, creator<TfrmSwingIndexMap_Graph>(), ""},
            {{2001, "VOLMap"}, creator<TfrmVOLMap_Graph>(), ""},
            {{2011, "OBVMap"}, creator<TfrmOBVMap_Graph>(), ""},
            {{2119, "PVTMap"}, creator<TfrmPVTMap_Graph>(), ""},
            {{2107, "VBMap"}, creator<TfrmVBMap_Graph>(), ""},
            {{2101, "VRMap"}, creator<TfrmVRMap_Graph>(), ""},
            {{2104, "ARMap"}, creator<TfrmARMap_Graph>(), ""},
            {{2106, "ARCRMap"}, creator<TfrmARCRMap_Graph>(), ""},
            {{2105, "BRMap"}, creator<TfrmBRMap_Graph>(), ""},
            {{2111, "MFRMap"}, creator<TfrmMFRMap_Graph>(), ""},
            {{2114, "EOMMap"}, creator<TfrmEOMMap_Graph>(), ""},
            {{2109, "FIMap"}, creator<TfrmFIMap_Graph>(), ""},
            {{2103, "TAPIMap"}, creator<TfrmTAPIMap_Graph>(), ""},
    };
    return all;
}

}  // namespace

const std::vector<ChartFormEntry>& chart_forms() {
    static const std::vector<ChartFormEntry> entries = [] {
        std::vector<ChartFormEntry> out;
        for (const auto& r : registrations()) out.push_back(r.entry);
        return out;
    }();
    return entries;
}

void register_indicator_forms() {
    static const bool done = [] {
        for (const auto& r : registrations())
            MyFormFactory::instance()->register_form(
                    r.entry.id, r.make.create, r.caption.empty() ? r.make.dialog().caption : r.caption, r.entry.name);
        return true;
    }();
    (void)done;
}

const std::vector<const chart::DialogRow*>& dialog_rows() {
    static const std::vector<const chart::DialogRow*> rows = [] {
        std::vector<const chart::DialogRow*> out;
        for (const auto& r : registrations()) out.push_back(&r.make.dialog());
        return out;
    }();
    return rows;
}

const chart::DialogRow* dialog_row(std::string_view tag) {
    for (const auto* row : dialog_rows())
        if (row->tag == tag) return row;
    return nullptr;
}

}  // namespace indicators
