#pragma once
// The chart forms of the indicators of subsystems 28 to 34 (the shared
// indicator form over each definition) and their registration with the
// form factory by form id.
#include "chart/IndicatorForm.h"
#include "indicators/AroonSwing_Compute.h"
#include "indicators/Deviation_Compute.h"
#include "indicators/Directional_Compute.h"
#include "indicators/MoneyFlow_Compute.h"
#include "indicators/Oscillators_Compute.h"
#include "indicators/Pressure_Compute.h"
#include "indicators/VolumeLines_Compute.h"

namespace indicators {

using TfrmBIASMap_Graph = chart::IndicatorChart<BIAS>;
using TfrmCCIMap_Graph = chart::IndicatorChart<CCI>;
using TfrmDPOMap_Graph = chart::IndicatorChart<DPO>;
using TfrmElderRayBearishMap_Graph = chart::IndicatorChart<ElderRayBearish>;
using TfrmElderRayBullishMap_Graph = chart::IndicatorChart<ElderRayBullish>;
using TfrmAcceleratorOSCMap_Graph = chart::IndicatorChart<AcceleratorOSC>;
using TfrmMajorityOscillatorMap_Graph = chart::IndicatorChart<MajorityOscillator>;
using TfrmMajorityRuleMap_Graph = chart::IndicatorChart<MajorityRule>;
using TfrmPSYMap_Graph = chart::IndicatorChart<PSY>;
using TfrmQstickMap_Graph = chart::IndicatorChart<Qstick>;
using TfrmUltimateOscillatorMap_Graph = chart::IndicatorChart<UltimateOscillator>;
using TfrmATRMap_Graph = chart::IndicatorChart<ATR>;
using TfrmDMIMap_Graph = chart::IndicatorChart<DMI>;
using TfrmMINRMap_Graph = chart::IndicatorChart<MINR>;
using TfrmVHFMap_Graph = chart::IndicatorChart<VHF>;
using TfrmRWIMap_Graph = chart::IndicatorChart<RWI>;
using TfrmAroonMap_Graph = chart::IndicatorChart<Aroon>;
using TfrmAroonOscillatorMap_Graph = chart::IndicatorChart<AroonOscillator>;
using TfrmAccuSwingIndexMap_Graph = chart::IndicatorChart<AccuSwingIndex>;
using TfrmSwingIndexMap_Graph = chart::IndicatorChart<SwingIndex>;
using TfrmOBVMap_Graph = chart::IndicatorChart<OBV>;
using TfrmPVTMap_Graph = chart::IndicatorChart<PVT>;
using TfrmVBMap_Graph = chart::IndicatorChart<VB>;
using TfrmVRMap_Graph = chart::IndicatorChart<VR>;
using TfrmARMap_Graph = chart::IndicatorChart<AR>;
using TfrmARCRMap_Graph = chart::IndicatorChart<ARCR>;
using TfrmBRMap_Graph = chart::IndicatorChart<BR>;
using TfrmMFRMap_Graph = chart::IndicatorChart<MFR>;
using TfrmEOMMap_Graph = chart::IndicatorChart<EOM>;
using TfrmFIMap_Graph = chart::IndicatorChart<FI>;
using TfrmTAPIMap_Graph = chart::IndicatorChart<TAPI>;

struct ChartFormEntry {
    int id;
    const char* name;  // "BIASMap"
};
// The form ids and names of this family's charts.
const std::vector<ChartFormEntry>& chart_forms_b();

// Registers every chart of this family with the form factory (once).
void register_chart_forms_b();

}  // namespace indicators
