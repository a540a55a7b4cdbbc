/*
 * Supplies the creators of this family's charts and the list of their ids and names, both from one
 * table built on first use. Registration walks that table, looks up a caption by a tag cut from
 * the chart's name, and passes id, creator, caption and name to the form factory. The MINR chart
 * alone replaces the inherited settings dialog, adding a profit range and list.
 */
#include "indicators/Forms_B.h"

#include "forms/FormFactory.h"

namespace indicators {

// Passes the addresses of the form's own profit strings to the dialog, which is how a chosen range
// outlasts the dialog itself.
std::unique_ptr<chart::TfrmIndicatorMap_Parameter> TfrmMINRMap_Graph::make_settings_dialog() {
    auto dialog = std::make_unique<TfrmMINRMap_Parameter>(this, ini_path, config().dialog, &profit_start, &profit_end);
    // The list is made as the dialog opens, so a refresh does not pay for it.
    MINR_SignalList list;
    // Without results the list keeps its default state and the dialog opens all the same.
    if (results) list = minr_signal_list(*results);
    // A stored date wins over the history's own, decided separately for start and end.
    dialog->SetProfitRange(profit_start.empty() ? list.first_date : profit_start,
                           profit_end.empty() ? list.last_date : profit_end);
    dialog->ShowProfit(list.lines);
    return dialog;
}

namespace {

struct Registration {
    ChartFormEntry entry;
    FormCreator create;
};

// Form is fixed at compile time, so the lambda needs no captures; the creator's bool is ignored.
template <class Form>
FormCreator creator() {
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new Form(owner, host); };
}

// The table's order is the order of chart_forms_b() and of registration.
const std::vector<Registration>& registrations() {
    static const std::vector<Registration> all = {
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

const std::vector<ChartFormEntry>& chart_forms_b() {
    static const std::vector<ChartFormEntry> entries = [] {
        std::vector<ChartFormEntry> out;
        for (const auto& r : registrations()) out.push_back(r.entry);
        return out;
    }();
    return entries;
}

// Runs once, through the initialiser of a static; later calls return at once.
void register_chart_forms_b() {
    static const bool done = [] {
        for (const auto& r : registrations()) {
            // The tag is the name without its last three characters, so "BIASMap", seven long,
            // gives the first four, "BIAS". A name added to the table must therefore end in "Map"
            // after its dialog tag, or the lookup misses.
            const auto* row =
                    dialog_row_b(std::string_view(r.entry.name).substr(0, std::string_view(r.entry.name).size() - 3));
            // With no row for the tag, the chart is still registered, its name serving as the
            // caption.
            MyFormFactory::instance()->register_form(r.entry.id, r.create, row ? row->caption : r.entry.name,
                                                     r.entry.name);
        }
        return true;
    }();
    (void)done;
}

}  // namespace indicators
