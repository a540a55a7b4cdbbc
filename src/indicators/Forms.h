#pragma once
// The chart forms of the indicators (the shared indicator form over each
// definition) and their registration with the form factory by form id.
#include "indicators/AroonSwingIndicators.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/ChartForm.h"
#include "indicators/CompositeOscillatorIndicators.h"
#include "indicators/DeviationIndicators.h"
#include "indicators/DirectionalIndicators.h"
#include "indicators/MINRDialog.h"
#include "indicators/MINRSignals.h"
#include "indicators/MomentumOscillatorIndicators.h"
#include "indicators/MoneyFlowIndicators.h"
#include "indicators/MovingAverageIndicators.h"
#include "indicators/PressureIndicators.h"
#include "indicators/RelativeStrengthIndicators.h"
#include "indicators/StochasticIndicators.h"
#include "indicators/StopLevelIndicators.h"
#include "indicators/VolumeLineIndicators.h"

namespace indicators {

using TfrmBIASMap_Graph = ChartForm<BIAS>;
using TfrmCCIMap_Graph = ChartForm<CCI>;
using TfrmDPOMap_Graph = ChartForm<DPO>;
using TfrmElderRayBearishMap_Graph = ChartForm<ElderRayBearish>;
using TfrmElderRayBullishMap_Graph = ChartForm<ElderRayBullish>;
using TfrmAcceleratorOSCMap_Graph = ChartForm<AcceleratorOSC>;
using TfrmMajorityOscillatorMap_Graph = ChartForm<MajorityOscillator>;
using TfrmMajorityRuleMap_Graph = ChartForm<MajorityRule>;
using TfrmPSYMap_Graph = ChartForm<PSY>;
using TfrmQstickMap_Graph = ChartForm<Qstick>;
using TfrmUltimateOscillatorMap_Graph = ChartForm<UltimateOscillator>;
using TfrmATRMap_Graph = ChartForm<ATR>;
using TfrmDMIMap_Graph = ChartForm<DMI>;
// MINR's chart: its dialog has the profit page over the chart's signals.
class TfrmMINRMap_Graph : public ChartForm<MINR> {
public:
    using ChartForm<MINR>::ChartForm;
    // The profit range; empty until a dialog is confirmed, the dialog then
    // opening on the whole history.
    std::string profit_start, profit_end;

    std::unique_ptr<chart::TfrmIndicatorMap_Parameter> make_settings_dialog() override;
};
using TfrmVHFMap_Graph = ChartForm<VHF>;
using TfrmRWIMap_Graph = ChartForm<RWI>;
using TfrmAroonMap_Graph = ChartForm<Aroon>;
using TfrmAroonOscillatorMap_Graph = ChartForm<AroonOscillator>;
using TfrmAccuSwingIndexMap_Graph = ChartForm<AccuSwingIndex>;
using TfrmSwingIndexMap_Graph = ChartForm<SwingIndex>;
using TfrmVOLMap_Graph = ChartForm<VOL>;
using TfrmOBVMap_Graph = ChartForm<OBV>;
using TfrmPVTMap_Graph = ChartForm<PVT>;
using TfrmVBMap_Graph = ChartForm<VB>;
using TfrmVRMap_Graph = ChartForm<VR>;
using TfrmARMap_Graph = ChartForm<AR>;
using TfrmARCRMap_Graph = ChartForm<ARCR>;
using TfrmBRMap_Graph = ChartForm<BR>;
using TfrmMFRMap_Graph = ChartForm<MFR>;
using TfrmEOMMap_Graph = ChartForm<EOM>;
using TfrmFIMap_Graph = ChartForm<FI>;
using TfrmTAPIMap_Graph = ChartForm<TAPI>;

struct ChartFormEntry {
    int id;
    const char* name;  // "BIASMap"
};
// The form ids and names of every indicator chart, in registration order.
const std::vector<ChartFormEntry>& chart_forms();

// Registers every indicator chart with the form factory (once); the main
// window calls it at start-up.
void register_indicator_forms();

// The settings dialog of every indicator chart, in registration order.
const std::vector<const chart::DialogRow*>& dialog_rows();
// The settings dialog of the tag ("BIAS", "KD" ...), or nullptr.
const chart::DialogRow* dialog_row(std::string_view tag);

}  // namespace indicators
