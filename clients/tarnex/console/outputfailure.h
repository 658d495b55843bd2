// A run whose standard output could not be written.
#pragma once

// Reports a failed write of standard output once, on standard error (message 36, "Write
// failure!", with the system's reason), and gives the status the run ends with: the one
// given, or 36 when that was 0. Gives the status unchanged when every write succeeded.
int ReportFailedOutput(int status);
