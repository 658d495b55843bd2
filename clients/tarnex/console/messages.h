// Message codes, the message table, the three reporting routines and the end of a run.
#pragma once

#include <cstdint>
#include <initializer_list>

#include "console/printarg.h"

typedef uint32_t MessageCode;

enum : uint32_t {
  MSG_NUMBER_MASK = 0x00FFFFFF,  // index into the message table; also the exit status
  MSG_PLAIN = 0x10000000,        // no leading line feed, no label
  MSG_USAGE = 0x20000000,        // error label, hint line, the run ends
  MSG_FATAL = 0x40000000,        // error label, the run ends
  MSG_ERROR_CLASS = MSG_USAGE | MSG_FATAL,
};

constexpr unsigned MESSAGE_COUNT = 65;

// The format text of a message number (0x00 to 0x40); null beyond the table.
const char* MessageText(uint32_t number);

// Prints the message unless silent; never ends the run.
void ShowMessage(MessageCode code, std::initializer_list<PrintArg> args = {}, bool bell = false);
// ShowMessage, then the hint line for a usage error (unless silent), then ends the run
// for an error class.
void ShowMessageAndStop(MessageCode code, std::initializer_list<PrintArg> args = {},
                        bool bell = false);
// Prints even in silent mode: "ERROR:\a   " or "WARNING: ", the text, the hint line for a
// usage error; ends the run for an error class.
void AlertMessage(MessageCode code, std::initializer_list<PrintArg> args = {});

// Thrown by EndRun and caught only in main (and in tests): ends the run with a status.
struct RunEnded {
  int status;
};

// What a layer opened for the run and must give back however the run ends; registered by
// the front end at the start of every run, called by EndRun before anything else.
void OnRunEnd(void (*release)());

// Calls the registered release, flushes the output and unwinds to main, which returns the
// low 16 bits of the code as the exit status.
[[noreturn]] void EndRun(MessageCode code);
