#pragma once

namespace app {

// The network code logs through ACE's logger, which writes to the standard
// error stream unless told otherwise: a terminal started from a shell would
// fill it with a line for every quote frame. From this call on the logger
// writes, for every thread, to the day's file log/yyyymmdd_ACE.log under the
// base folder instead (a new file when the date changes), where the support
// staff's log upload finds it.
void log_network_to_file();

}  // namespace app
