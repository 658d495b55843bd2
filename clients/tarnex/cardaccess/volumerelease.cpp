#include "cardaccess/volumerelease.h"

#include "cardaccess/zorp.h"

void ReleaseCardVolumes() {
  ZORPCloseTARNEXVolumes();
}
