// The chart forms' way into the host's registry: a chart form registers as
// the content form it is.
#include "chart/TfrmSuperSk.h"

#if __has_include("chart/SkForm.h")
#include "chart/SkForm.h"

int TfrmSuperSk::reg_sk_form(const std::string& name, chart::SkForm* form) { return reg_form(name, form); }

int TfrmSuperSk::unreg_sk_form(const std::string& name, chart::SkForm* form) { return unreg_form(name, form); }
#else
// Before the chart form base is in the tree no chart can register.
int TfrmSuperSk::reg_sk_form(const std::string&, chart::SkForm*) { return -1; }

int TfrmSuperSk::unreg_sk_form(const std::string&, chart::SkForm*) { return -1; }
#endif
