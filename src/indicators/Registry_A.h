#pragma once
// The chart forms of the averages, bands, stop levels and oscillators in the
// form factory, by form id, with their captions and form names.
class FormFactory;

namespace indicators {

// Registers every form of this family; the main window calls it once at start-up.
void register_indicator_forms_a(FormFactory& factory);

}  // namespace indicators
