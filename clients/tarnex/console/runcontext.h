// What every command of a run is told besides its own options.
#pragma once

struct RunContext {
  bool silent = false;     // nothing is printed but alerts
  bool assumeYes = false;  // every query counts as answered Yes (/Y, and every silent run)
};
