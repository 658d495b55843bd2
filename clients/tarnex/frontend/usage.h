// The usage texts of /H and /UH.
#pragma once

// The usage text (three blocks and three newlines) and the extended usage text of /UH.
// Both print unconditionally; callers test silent mode.
void PrintUsage();
void PrintExtendedUsage();
