// The two long options a Linux user expects of any program, beside the table's own.
#pragma once

// "--help": the brief usage, as /? gives it.
bool IsLongHelp(const char* arg);
// "--version": the program and version line of the banner alone.
bool IsLongVersion(const char* arg);
// Whether any of argv[1] .. argv[argc - 1] is "--version".
bool AsksForVersion(int argc, char** argv);
