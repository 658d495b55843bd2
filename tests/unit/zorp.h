// Forwarding header while includes move to "cardlibs/zorp.h"; deleted once none is left.
#pragma once

#include "cardlibs/zorp.h"
