// The first lines of a run that is not silent.
#pragma once

// The version and release line, then the notice line and an empty line.
void PrintBanner();
