// One card held by a command: the target is turned into its drive and socket once, the
// volume is opened and locked, and it is closed again when the session goes.
#pragma once

#include <cstdint>

#include "cardaccess/cardtarget.h"

class CardSession {
 public:
  // Opens and locks the target's volume; a failure reports its message and ends the run.
  explicit CardSession(CardTarget target);
  // Opens and locks a drive (1 = A:) already found for the socket.
  CardSession(uint8_t drive, uint16_t socket);
  ~CardSession();
  CardSession(const CardSession&) = delete;
  CardSession& operator=(const CardSession&) = delete;

  uint8_t Drive() const { return drive_; }     // 1 = A:; still named once closed
  uint16_t Socket() const { return socket_; }  // also for a target named by drive letter
  // Closes the volume now; the session then holds nothing.
  void Close();
  // Leaves the volume open for the end of the run to release; the session then holds
  // nothing. The FLASH erase leaves its card so.
  void LeaveToRunEnd();

  // The end of the run has closed every volume: no live session holds one any more, so
  // none closes it a second time while the run unwinds.
  static void VolumesReleased();

 private:
  void Hold();

  uint8_t drive_ = 0;
  uint16_t socket_ = 0;
  bool open_ = false;
};
