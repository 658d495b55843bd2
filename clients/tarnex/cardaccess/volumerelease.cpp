#include "cardaccess/volumerelease.h"

#include "cardaccess/cardsession.h"
#include "cardaccess/zorp.h"

void ReleaseCardVolumes() {
  ZORPCloseTARNEXVolumes();
  CardSession::VolumesReleased();
}
