/*
 * Builds the report text of a fault, adding the line only when positive.
 */
#include "bayfault.h"

namespace cardbay {

std::string FaultLine(const BayFault& fault) {
  std::string text = "cardbay: " + fault.file;
  if (fault.line > 0) text += ":" + std::to_string(fault.line);
  return text + ": " + fault.message;
}

}  // namespace cardbay
