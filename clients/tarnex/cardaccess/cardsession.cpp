#include "cardaccess/cardsession.h"

#include "cardaccess/volumes.h"
#include "cardlibs/zorp.h"

CardSession::CardSession(CardTarget target) {
  drive_ = OpenCardVolume(&target);
  socket_ = target;
}

CardSession::~CardSession() {
  Close();
}

void CardSession::Close() {
  if (drive_ != 0) ZORPCloseTARNEXVolume(drive_);
  drive_ = 0;
}
