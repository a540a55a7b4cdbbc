/*
 * Builds the charts' forms and settings through one table that ties a form id and name to a
 * creator, a settings row and a caption. The table is filled on first use. The registration
 * function hands its rows to the form factory, which can then create a chart by id, while the two
 * list functions copy parts of the same rows out. Since both lists walk the table in order,
 * position i in one belongs to the same chart as position i in the other. The MINR chart also gets
 * its own settings dialog, opened on a profit list worked out from its results.
 */
#include "indicators/Forms.h"

#include "forms/FormFactory.h"

namespace indicators {

// The dialog gets pointers to this form's two profit strings besides the usual settings, so a
// confirmed range can live on in the chart and be there the next time the dialog opens. The caller
// owns the returned dialog.
std::unique_ptr<chart::TfrmIndicatorMap_Parameter> TfrmMINRMap_Graph::make_settings_dialog() {
    auto dialog = std::make_unique<TfrmMINRMap_Parameter>(this, ini_path, config().dialog, &profit_start, &profit_end);
    // The list is made as the dialog opens, so a refresh does not pay for it.
    MINR_SignalList list;
    // Before there are results the list stays as constructed, and the dialog still opens.
    if (results) list = minr_signal_list(*results);
    // Each end falls back on its own: with a stored start and an empty end, the range runs from
    // the stored start to the list's last date.
    dialog->SetProfitRange(profit_start.empty() ? list.first_date : profit_start,
                           profit_end.empty() ? list.last_date : profit_end);
    dialog->ShowProfit(list.lines);
    return dialog;
}

namespace {

// A chart form's creator, the settings dialog its definition declares and
// the caption the form factory registers (the chart's title).
struct Maker {
    FormCreator create;
    // Held as a function and not called while the table is built; dialog_rows() calls it and keeps
    // the address of what it returns, so a definition must return a reference to a row that lives
    // as long as the program.
    const chart::DialogRow& (*dialog)();
    const char* caption;
};

// The second parameter exists only so that Def can be deduced; its value is never used. Deduction
// also works through a base class, so TfrmMINRMap_Graph, which derives from ChartForm<MINR>,
// yields MINR just as the plain aliases yield their own definitions.
template <class Def>
Maker maker_of(FormCreator create, ChartForm<Def>*) {
    return {create, &Def::dialog, Def::form_caption};
}

// Pairs a creator for Form with its definition's data. The lambda captures nothing and ignores its
// third argument, and the null pointer carries only the type.
template <class Form>
Maker creator() {
    return maker_of([](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new Form(owner, host); },
                    static_cast<Form*>(nullptr));
}

struct Registration {
    ChartFormEntry entry;
    Maker make;
};

// A function-local static, so the rows exist whenever they are first asked for, whatever the order
// in which static objects are set up. A new chart needs one row here to reach the factory and both
// lists; its place in the table sets its place in the lists.
const std::vector<Registration>& registrations() {
    static const std::vector<Registration> all = {
            {{2005, "USAMap"}, creator<TfrmUSAMap_Graph>()},
            {{2007, "WMAMap"}, creator<TfrmWMAMap_Graph>()},
            {{2118, "ALLIGATORMap"}, creator<TfrmAlligatorMap_Graph>()},
            {{2009, "WMSMap"}, creator<TfrmWMSMap_Graph>()},
            {{2031, "KSTMap"}, creator<TfrmKSTMap_Graph>()},
            {{2131, "TypicalPriceMap"}, creator<TfrmTypicalPriceMap_Graph>()},
            {{2112, "M3avgMap"}, creator<TfrmM3avgMap_Graph>()},
            {{2115, "MAEMap"}, creator<TfrmMAEMap_Graph>()},
            {{2137, "ALFMap"}, creator<TfrmALFMap_Graph>()},
            {{2018, "BOLMap"}, creator<TfrmBOLMap_Graph>()},
            {{2124, "PriceChannelMap"}, creator<TfrmPriceChannelMap_Graph>()},
            {{2132, "GoldenKLineMap"}, creator<TfrmGoldenKLineMap_Graph>()},
            {{2116, "KCMap"}, creator<TfrmKCMap_Graph>()},
            {{2017, "CDPMap"}, creator<TfrmCDPMap_Graph>()},
            {{2138, "MikeBaseMap"}, creator<TfrmMikeBaseMap_Graph>()},
            {{2014, "SARMap"}, creator<TfrmSARMap_Graph>()},
            {{2127, "ThreeCheckPointMap"}, creator<TfrmThreeCheckPointMap_Graph>()},
            {{2006, "TowerMap"}, creator<TfrmTowerMap_Graph>()},
            {{2002, "KDMap"}, creator<TfrmKDMap_Graph>()},
            {{2008, "QuickKDMap"}, creator<TfrmQuickKDMap_Graph>()},
            {{2117, "StochRSIMap"}, creator<TfrmStochRSIMap_Graph>()},
            {{2003, "RSIMap"}, creator<TfrmRSIMap_Graph>()},
            {{2139, "RMIMap"}, creator<TfrmRMIMap_Graph>()},
            {{2110, "CMOMap"}, creator<TfrmCMOMap_Graph>()},
            {{2004, "MACDMap"}, creator<TfrmMACDMap_Graph>()},
            {{2016, "MTMMap"}, creator<TfrmMTMMap_Graph>()},
            {{2102, "OSCMap"}, creator<TfrmOSCMap_Graph>()},
            {{2015, "ROCMap"}, creator<TfrmROCMap_Graph>()},
            {{2125, "PriceOscillatorMap"}, creator<TfrmPriceOscillatorMap_Graph>()},
            {{2012, "BIASMap"}, creator<TfrmBIASMap_Graph>()},
            {{2019, "CCIMap"}, creator<TfrmCCIMap_Graph>()},
            {{2133, "DPOMap"}, creator<TfrmDPOMap_Graph>()},
            {{2123, "ElderRayBearishMap"}, creator<TfrmElderRayBearishMap_Graph>()},
            {{2122, "ElderRayBullishMap"}, creator<TfrmElderRayBullishMap_Graph>()},
            {{2136, "AcceleratorOSCMap"}, creator<TfrmAcceleratorOSCMap_Graph>()},
            {{2134, "MajorityOscillatorMap"}, creator<TfrmMajorityOscillatorMap_Graph>()},
            {{2135, "MajorityRuleMap"}, creator<TfrmMajorityRuleMap_Graph>()},
            {{2010, "PSYMap"}, creator<TfrmPSYMap_Graph>()},
            {{2108, "QstickMap"}, creator<TfrmQstickMap_Graph>()},
            {{2130, "UltimateOscillatorMap"}, creator<TfrmUltimateOscillatorMap_Graph>()},
            {{2113, "ATRMap"}, creator<TfrmATRMap_Graph>()},
            {{2013, "DMIMap"}, creator<TfrmDMIMap_Graph>()},
            {{2140, "MINRMap"}, creator<TfrmMINRMap_Graph>()},
            {{2126, "VHFMap"}, creator<TfrmVHFMap_Graph>()},
            {{2032, "RWIMap"}, creator<TfrmRWIMap_Graph>()},
            {{2120, "AroonMap"}, creator<TfrmAroonMap_Graph>()},
            {{2121, "AroonOscillatorMap"}, creator<TfrmAroonOscillatorMap_Graph>()},
            {{2129, "AccuSwingIndexMap"}, creator<TfrmAccuSwingIndexMap_Graph>()},
            {{2128, "SwingIndexMap"}, creator<TfrmSwingIndexMap_Graph>()},
            {{2001, "VOLMap"}, creator<TfrmVOLMap_Graph>()},
            {{2011, "OBVMap"}, creator<TfrmOBVMap_Graph>()},
            {{2119, "PVTMap"}, creator<TfrmPVTMap_Graph>()},
            {{2107, "VBMap"}, creator<TfrmVBMap_Graph>()},
            {{2101, "VRMap"}, creator<TfrmVRMap_Graph>()},
            {{2104, "ARMap"}, creator<TfrmARMap_Graph>()},
            {{2106, "ARCRMap"}, creator<TfrmARCRMap_Graph>()},
            {{2105, "BRMap"}, creator<TfrmBRMap_Graph>()},
            {{2111, "MFRMap"}, creator<TfrmMFRMap_Graph>()},
            {{2114, "EOMMap"}, creator<TfrmEOMMap_Graph>()},
            {{2109, "FIMap"}, creator<TfrmFIMap_Graph>()},
            {{2103, "TAPIMap"}, creator<TfrmTAPIMap_Graph>()},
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

// The work sits in the initialiser of a static, so a second call does nothing. Should a
// registration throw, the static stays unset and the next call starts again from the first row.
void register_indicator_forms() {
    static const bool done = [] {
        for (const auto& r : registrations())
            MyFormFactory::instance()->register_form(r.entry.id, r.make.create, r.make.caption, r.entry.name);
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

// Linear search for an exact match; if two rows shared a tag, the earlier one in the table would
// win.
const chart::DialogRow* dialog_row(std::string_view tag) {
    for (const auto* row : dialog_rows())
        if (row->tag == tag) return row;
    return nullptr;
}

}  // namespace indicators
