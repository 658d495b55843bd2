// What every host asks of a name that becomes one component of a host path.
#pragma once

#include <string>

namespace host {

// Not empty, not "." or "..", no separator of either kind, no drive colon, no control byte.
bool IsPlainOnEveryHost(const std::string& name);

}  // namespace host
