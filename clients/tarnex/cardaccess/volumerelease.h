// The end of a run gives back every volume the run opened, whichever command held it.
#pragma once

// Closes every TARNEX volume of the process; the card sessions still live then hold nothing
// any more. The front end registers it with OnRunEnd, so that it runs however the run ends.
void ReleaseCardVolumes();
