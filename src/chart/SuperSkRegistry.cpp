// The chart forms' way into the host's registry: a chart form registers as
// the content form it is.
#include "chart/SkForm.h"
#include "chart/TfrmSuperSk.h"

int TfrmSuperSk::reg_sk_form(const std::string& name, chart::SkForm* form) { return reg_form(name, form); }

int TfrmSuperSk::unreg_sk_form(const std::string& name, chart::SkForm* form) { return unreg_form(name, form); }
