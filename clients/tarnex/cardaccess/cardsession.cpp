#include "cardaccess/cardsession.h"

#include <algorithm>
#include <vector>

#include "cardaccess/volumes.h"
#include "cardlibs/zorp.h"

namespace {

// The sessions holding an open volume now.
std::vector<CardSession*>& LiveSessions() {
  static std::vector<CardSession*> sessions;
  return sessions;
}

}  // namespace

CardSession::CardSession(CardTarget target) {
  const OpenedVolume opened = OpenTargetVolume(target);
  drive_ = opened.drive;
  socket_ = opened.socket;
  Hold();
}

CardSession::CardSession(uint8_t drive, uint16_t socket) : drive_(drive), socket_(socket) {
  OpenVolume(drive);
  Hold();
}

CardSession::~CardSession() {
  Close();
}

// Only once the volume is held: a failed open ends the run before the session exists.
void CardSession::Hold() {
  open_ = true;
  LiveSessions().push_back(this);
}

void CardSession::Close() {
  if (open_) ZORPCloseTARNEXVolume(drive_);
  LeaveToRunEnd();
}

void CardSession::LeaveToRunEnd() {
  if (!open_) return;
  open_ = false;
  std::vector<CardSession*>& live = LiveSessions();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void CardSession::VolumesReleased() {
  for (CardSession* session : LiveSessions()) session->open_ = false;
  LiveSessions().clear();
}
