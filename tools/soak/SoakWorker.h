#pragma once

#include "SoakOptions.h"

namespace qv::soak {

// One workstation: connects with its own connection, logs in as its own operator and, until the time
// given, runs a seeded random mix of the writes the customer, contact and sales windows make, through
// the same classes those windows use. Every operation whose outcome is known appends one line to the
// workstation's log, flushed before the next operation begins:
//   committed <kind> <key…>        after the commit returned
//   refused <kind> <key…> <reason> when the database or a rule of the program refused it
// A process started again with the same number appends to the same log (a "started" line counts the
// starts, which vary the random sequence and the keys it makes). Returns the process exit code.
int runWorkstation(const Options& options);

// Creates the operators soak1..soakN that are missing (half ordinary, half administrators). Throws
// DbError or AdminError.
void addOperators(Database& db, int workstations);

}  // namespace qv::soak
