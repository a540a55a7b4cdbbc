#pragma once
// Registers the inventory views with the form factory under their form
// ids, factory names and menu captions (the form table calls it at
// start-up): 1902 TabDeps, 3301 DepAll, 3302 DepCD, 3303 DepMbH, 3304
// DepMsH, 3305 DepNoB, 3306 DepMbMsH, 3901 DepMb, 3902 DepMs, 3907
// RemainMb, 3908 RemainMs.
namespace report {
void register_inventory_views();
}
