// One card held by a command: the target is turned into its drive and socket once, the
// volume is opened and locked, and it is closed again when the session goes.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"

class CardSession {
 public:
  // Opens and locks the target's volume; a failure reports its message and ends the run.
  explicit CardSession(CardTarget target);
  ~CardSession();
  CardSession(const CardSession&) = delete;
  CardSession& operator=(const CardSession&) = delete;

  uint8_t Drive() const { return drive_; }     // 1 = A:
  uint16_t Socket() const { return socket_; }  // also for a target named by drive letter
  // Closes the volume now; the session then holds nothing.
  void Close();

 private:
  uint8_t drive_ = 0;  // 0 once closed
  uint16_t socket_ = 0;
};
