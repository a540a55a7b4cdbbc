#pragma once
// The chart forms of the averages, bands, stop levels and oscillators by
// form id, with the names their tests and pictures go by.

namespace indicatortest {

struct FormCase {
    int id;
    const char* name;
};

inline constexpr FormCase kFormCases[] = {
        {2112, "M3avg"},
        {2115, "MAE"},
        {2137, "ALF"},
        {2018, "BOL"},
        {2124, "PriceChannel"},
        {2132, "GoldenKLine"},
        {2116, "KC"},
        {2017, "CDP"},
        {2138, "MikeBase"},
        {2014, "SAR"},
        {2127, "ThreeCheckPoint"},
        {2006, "Tower"},
        {2002, "KD"},
        {2008, "QuickKD"},
        {2117, "StochRSI"},
        {2003, "RSI"},
        {2005, "USA"},
        {2007, "WMA"},
        {2118, "Alligator"},
        {2009, "WMS"},
        {2031, "KST"},
        {2131, "TypicalPrice"},
        {2016, "MTM"},
        {2102, "OSC"},
        {2015, "ROC"},
        {2139, "RMI"},
        {2110, "CMO"},
        {2004, "MACD"},
        {2125, "PriceOscillator"},
};

}  // namespace indicatortest
