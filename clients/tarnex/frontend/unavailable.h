// Operations that this build does not carry yet.
#pragma once

// Writes "tarnex: <operation> is not available in this build" to standard error and ends
// the run with status 1, so a script never takes the operation for done.
[[noreturn]] void ReportNotAvailable(const char* operation);
