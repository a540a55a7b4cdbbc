#pragma once
// Installs the dispatcher where the lower folders call it: the forms' link
// to RtTick (registration, subscriptions, best five) and the form questions
// RtTick asks (on-top flag, FormManager number, class name). The program
// entry calls it once at start-up.
namespace quote {
void install_links();
}  // namespace quote
