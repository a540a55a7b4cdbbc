#pragma once
// Registers the market overviews (index trend chart, price-volume wave
// chart, sector index list, sector gain table, market and futures summary)
// with the form factory under their form ids (the main window calls it at
// start-up, beside the boards).
namespace views {
void register_overviews();
}
