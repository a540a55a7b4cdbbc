#pragma once
// The chart forms of the indicators of subsystems 28 to 34 (the shared
// indicator form over each definition) and their registration with the
// form factory by form id.
#include "indicators/AroonSwing_Compute.h"
#include "indicators/Deviation_Compute.h"
#include "indicators/Directional_Compute.h"
#include "indicators/FormDraw_B.h"
#include "indicators/MINRDialog.h"
#include "indicators/MINRSignals.h"
#include "indicators/MoneyFlow_Compute.h"
#include "indicators/Oscillators_Compute.h"
#include "indicators/Pressure_Compute.h"
#include "indicators/VolumeLines_Compute.h"

namespace indicators {

using TfrmBIASMap_Graph = IndicatorChartB<BIAS>;
using TfrmCCIMap_Graph = IndicatorChartB<CCI>;
using TfrmDPOMap_Graph = IndicatorChartB<DPO>;
using TfrmElderRayBearishMap_Graph = IndicatorChartB<ElderRayBearish>;
using TfrmElderRayBullishMap_Graph = IndicatorChartB<ElderRayBullish>;
using TfrmAcceleratorOSCMap_Graph = IndicatorChartB<AcceleratorOSC>;
using TfrmMajorityOscillatorMap_Graph = IndicatorChartB<MajorityOscillator>;
using TfrmMajorityRuleMap_Graph = IndicatorChartB<MajorityRule>;
using TfrmPSYMap_Graph = IndicatorChartB<PSY>;
using TfrmQstickMap_Graph = IndicatorChartB<Qstick>;
using TfrmUltimateOscillatorMap_Graph = IndicatorChartB<UltimateOscillator>;
using TfrmATRMap_Graph = IndicatorChartB<ATR>;
using TfrmDMIMap_Graph = IndicatorChartB<DMI>;
// MINR's chart: its dialog has the profit page over the chart's signals.
class TfrmMINRMap_Graph : public IndicatorChartB<MINR> {
public:
    using IndicatorChartB<MINR>::IndicatorChartB;
    // The profit range; empty until a dialog is confirmed, the dialog then
    // opening on the whole history.
    std::string profit_start, profit_end;

    std::unique_ptr<chart::TfrmIndicatorMap_Parameter> make_settings_dialog() override;
};
using TfrmVHFMap_Graph = IndicatorChartB<VHF>;
using TfrmRWIMap_Graph = IndicatorChartB<RWI>;
using TfrmAroonMap_Graph = IndicatorChartB<Aroon>;
using TfrmAroonOscillatorMap_Graph = IndicatorChartB<AroonOscillator>;
using TfrmAccuSwingIndexMap_Graph = IndicatorChartB<AccuSwingIndex>;
using TfrmSwingIndexMap_Graph = IndicatorChartB<SwingIndex>;
using TfrmVOLMap_Graph = IndicatorChartB<VOL>;
using TfrmOBVMap_Graph = IndicatorChartB<OBV>;
using TfrmPVTMap_Graph = IndicatorChartB<PVT>;
using TfrmVBMap_Graph = IndicatorChartB<VB>;
using TfrmVRMap_Graph = IndicatorChartB<VR>;
using TfrmARMap_Graph = IndicatorChartB<AR>;
using TfrmARCRMap_Graph = IndicatorChartB<ARCR>;
using TfrmBRMap_Graph = IndicatorChartB<BR>;
using TfrmMFRMap_Graph = IndicatorChartB<MFR>;
using TfrmEOMMap_Graph = IndicatorChartB<EOM>;
using TfrmFIMap_Graph = IndicatorChartB<FI>;
using TfrmTAPIMap_Graph = IndicatorChartB<TAPI>;

struct ChartFormEntry {
    int id;
    const char* name;  // "BIASMap"
};
// The form ids and names of this family's charts.
const std::vector<ChartFormEntry>& chart_forms_b();

// Registers every chart of this family with the form factory (once).
void register_chart_forms_b();

}  // namespace indicators
