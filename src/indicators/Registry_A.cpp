/*
 * Ties each form id to a creator for one chart form, together with a caption and a form name, in
 * the factory it is handed. No form is built during registration; one comes into being only when
 * its creator is called.
 */
#include "indicators/Registry_A.h"

#include "forms/FormFactory.h"
#include "indicators/ChannelBandIndicators.h"
#include "indicators/MovingAverageIndicators.h"
#include "indicators/OscillatorIndicators.h"
#include "indicators/StopLevelIndicators.h"

namespace indicators {

namespace {

// The form class is fixed by the template argument and the lambda captures nothing, so a creator
// carries no state. Form must derive from LumoraForm and be constructible from an owner and a host
// panel.
template <class Form>
FormCreator creator() {
    // The unnamed bool belongs to the creator's signature but is ignored here.
    return [](TComponent* owner, TPanel* host, bool) -> LumoraForm* { return new Form(owner, host); };
}

}  // namespace

// The ids are distinct but not in numeric order, so search the whole list before adding one.
void register_indicator_forms_a(FormFactory& f) {
    f.register_form(2112, creator<TfrmM3avgMap_Graph>(), "M3avg (Ｍ３多空指標線)", "M3avgMap");
    f.register_form(2115, creator<TfrmMAEMap_Graph>(), "MAE (移動平均線通道)", "MAEMap");
    f.register_form(2137, creator<TfrmALFMap_Graph>(), "ALF (亞歷山大過濾指標)", "ALFMap");
    f.register_form(2018, creator<TfrmBOLMap_Graph>(), "BOL (保力加通道)", "BOLMap");
    f.register_form(2124, creator<TfrmPriceChannelMap_Graph>(), "Price Channel (價格通道)", "PriceChannelMap");
    f.register_form(2132, creator<TfrmGoldenKLineMap_Graph>(), "Golden K Line (黃金K線)", "GoldenKLineMap");
    f.register_form(2116, creator<TfrmKCMap_Graph>(), "KC (Keltner通道)", "KCMap");
    f.register_form(2017, creator<TfrmCDPMap_Graph>(), "CDP (逆勢操作系統)", "CDPMap");
    f.register_form(2138, creator<TfrmMikeBaseMap_Graph>(), "MikeBase (麥克指標)", "MikeBaseMap");
    f.register_form(2014, creator<TfrmSARMap_Graph>(), "SAR (拋物線轉向系統 Stop And Reverse)", "SARMap");
    f.register_form(2127, creator<TfrmThreeCheckPointMap_Graph>(), "Three Checkpoint Price (三關價)",
                    "ThreeCheckPointMap");
    f.register_form(2006, creator<TfrmTowerMap_Graph>(), "Tower (寶塔線)", "TowerMap");
    // As in the other entries, the form name is the class name without its Tfrm prefix and _Graph
    // suffix: TfrmKDMap_Graph gives KDMap.
    f.register_form(2002, creator<TfrmKDMap_Graph>(), "KD (隨機指標)", "KDMap");
    f.register_form(2008, creator<TfrmQuickKDMap_Graph>(), "QuickKD (快速KD指標)", "QuickKDMap");
    f.register_form(2117, creator<TfrmStochRSIMap_Graph>(), "StochRSI (隨機相對強弱指標)", "StochRSIMap");
    f.register_form(2003, creator<TfrmRSIMap_Graph>(), "RSI (相對強弱指標)", "RSIMap");
    f.register_form(2139, creator<TfrmRMIMap_Graph>(), "RMI (相對動量指標))", "RMIMap");
    f.register_form(2110, creator<TfrmCMOMap_Graph>(), "CMO (動量振盪指標)", "CMOMap");
    f.register_form(2004, creator<TfrmMACDMap_Graph>(), "MACD (指數平滑異同移動平均線指標)", "MACDMap");
    f.register_form(2125, creator<TfrmPriceOscillatorMap_Graph>(), "Price Oscillator (價格震盪指標)",
                    "PriceOscillatorMap");
}

}  // namespace indicators
