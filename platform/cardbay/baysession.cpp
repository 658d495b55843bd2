// The bay of this process: loaded by the first call, kept until the process ends.
#include <cstdio>

#include "bay.h"
#include "bayloader.h"
#include "bayreset.h"

namespace cardbay {
namespace {

struct Session {
  bool attempted = false;
  std::unique_ptr<Bay> bay;
};

Session& TheSession() {
  static Session session;
  return session;
}

}  // namespace

Bay* AttachedBay() {
  Session& session = TheSession();
  if (!session.attempted) {
    session.attempted = true;
    BayFault fault;
    session.bay = LoadBay(&fault);
    if (!session.bay) {
      std::fprintf(stderr, "%s\n", FaultLine(fault).c_str());
      std::fflush(stderr);
    }
  }
  return session.bay.get();
}

bool BayLoadAttempted() {
  return TheSession().attempted;
}

void ReloadBay() {
  Session& session = TheSession();
  session.bay.reset();
  session.attempted = false;
}

}  // namespace cardbay
