// Loading the bay: the bay file named by CARDBAY or the built-in default bay, the files
// it names, its card images and its state file.
#pragma once

#include <memory>

#include "bay.h"
#include "bayfault.h"

namespace cardbay {

// Null with the fault when the bay cannot be loaded.
std::unique_ptr<Bay> LoadBay(BayFault* fault);

}  // namespace cardbay
