// The requested operations, run once each in a fixed order.
#pragma once

// Runs every operation whose option was given, in the fixed order whatever the order of
// the options; an operation may end the run. Returns false when none was requested.
bool RunRequestedOperations();
