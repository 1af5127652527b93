#pragma once

#include "SoakOptions.h"

namespace qv::soak {

// Reads the workstations' logs and checks them against the database:
// - every bill logged committed is stored once under its number, with the lines it was saved with,
//   unless its customer is gone (a customer delete takes the customer's bills along);
// - no bill logged refused is stored under the number it was refused with;
// - a bill stored without a log line is one a killed workstation committed before it could write the
//   line: at most one per restart;
// - the database check finds nothing.
// Prints the figures and every finding; returns 0 when everything holds, 1 otherwise.
int verifyRun(const Options& options);

}  // namespace qv::soak
