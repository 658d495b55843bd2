// Standard input, output and error of the process at its start.
#pragma once

namespace host {

// Opens each of standard input, output and error that is not open on the null device,
// before the process opens anything else: a file opened later (a card image) could
// otherwise take the place of standard output and receive what the run prints. Returns
// false when one could not be opened.
bool OpenMissingStandardStreams();

}  // namespace host
