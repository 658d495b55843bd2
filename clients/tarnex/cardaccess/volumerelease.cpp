/*
 * Closes the volumes in the library, then clears the sessions' open marks.
 */
#include "cardaccess/volumerelease.h"

#include "cardaccess/cardsession.h"
#include "cardlibs/zorp.h"

void ReleaseCardVolumes() {
  ZORPCloseTARNEXVolumes();
  CardSession::VolumesReleased();
}
