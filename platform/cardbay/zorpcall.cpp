/*
 * Wraps the answers of the ZORP functions. Both entry points lead to RunCall, which finds the bay,
 * runs the answer, writes out the held-back card write unless the call is a transfer, and traces
 * last, so that the line can show the result.
 */
#include "zorpcall.h"

#include "traceformat.h"

namespace cardbay {

namespace {

uint32_t RunCall(const char* name, const std::function<std::string()>& arguments, uint32_t failure,
                 const std::function<uint32_t(Bay&)>& answer,
                 const std::function<std::string(uint32_t)>& outputs, bool transfer) {
  Bay* bay = AttachedBay();
  // Without a bay there is nothing to trace to, so the call leaves no line.
  if (!bay) return failure;
  uint32_t result = bay->ServicesPresent() ? answer(*bay) : failure;
  if (!transfer) ImageFile::WriteOutHeldBack();
  if (!bay->Tracing()) return result;
  std::string line = std::string(name) + "(" + arguments() + ") = " + Hex(result);
  // The out values are described only if the answer ran, as nothing else fills them.
  if (outputs && bay->ServicesPresent()) line += outputs(result);
  bay->Trace(line);
  return result;
}

}  // namespace

uint32_t RunZorpCall(const char* name, const std::string& arguments, uint32_t failure,
                     const std::function<uint32_t(Bay&)>& answer,
                     const std::function<std::string(uint32_t)>& outputs) {
  return RunCall(
      name, [&arguments] { return arguments; }, failure, answer, outputs, false);
}

uint32_t RunZorpTransfer(const char* name, const std::function<std::string()>& arguments,
                         const std::function<uint32_t(Bay&)>& answer) {
  return RunCall(name, arguments, 0, answer, nullptr, true);
}

bool HeldDrive(Bay& bay, uint32_t drive, uint16_t* socket) {
  // The lookup must succeed first: it fills in the socket that the lock is then checked on.
  return bay.SocketOfDrive(drive, socket) && bay.Runtime(*socket).image.Locked();
}

std::string DriveArgument(uint32_t drive) {
  return "drive=" + std::to_string(drive);
}

}  // namespace cardbay
