#include "console/messagenumbers.h"
#include "frontend/driver.h"
#include "host/standardstreams.h"

int main(int argc, char** argv) {
  // Before anything is opened: a closed standard output must not be taken by a card image.
  // Where they cannot be opened the run could print into whatever it opens: it does not
  // start, and ends as by a general failure.
  if (!host::OpenMissingStandardStreams()) return MSG_GENERAL_FAILURE & MSG_NUMBER_MASK;
  return RunTarnex(argc, argv);
}
