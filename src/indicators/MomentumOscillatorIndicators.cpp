// The definitions are header-only; this unit checks that they compile on their own.
#include "indicators/MomentumOscillatorIndicators.h"
