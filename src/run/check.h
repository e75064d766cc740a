// The check: a run that writes no report and no console, and shows instead,
// in the form compilers use ("PATH:LINE: message"), what the count saw in the
// configuration and in each listing, so that a sysop can see why a figure is
// what it is.
#pragma once

#include "run/options.h"
#include "textio/exit_status.h"

namespace zel {

// Checks the configuration named first among the plain arguments (a second
// is ignored) and every listing it names; writes the findings on standard
// output. 0 when there are none, kExitFindings when there are some; a
// configuration that cannot be read, or a standard output that cannot take
// the findings, is its run error, thrown.
int runCheck(const RunOptions& options);

}  // namespace zel
