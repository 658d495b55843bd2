// The option parser: the pre-pass that settles silent mode and the main pass that fills
// the settings record.
#pragma once

#include <cstdint>

// Two-character options keep the first character in the high byte (ES = 0x4553); 0 means
// the argument is not a well-formed option.
typedef uint16_t OptionCode;

void PreScanOptions(int& argc, char** argv, uint16_t& silentMode);
void ParseOptions(int argc, char** argv);

OptionCode SplitOption(const char*& arg, uint16_t* valuePresent);
OptionCode MatchHelp(const char*& cursor);
char ReadOptionChar(const char*& cursor, uint16_t* valuePresent, uint16_t* nameEnded);
uint32_t ParseNumber(const char* text, const char** end, uint16_t* ok);
uint16_t ParseOnOff(const char* text);
uint16_t ParseTarget(char* text);

// The usage text (three blocks and three newlines) and the extended usage text of /UH.
void PrintUsage();
void PrintExtendedUsage();
