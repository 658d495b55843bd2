// The start of a run and the dispatch of the requested operations.
#pragma once

// Runs tarnex with its command line and returns the exit status of the run. The argument
// vector itself is left as it was.
int RunTarnex(int argc, char** argv);
