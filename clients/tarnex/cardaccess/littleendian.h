// Forwarding header while includes move to "host/littleendian.h"; deleted once none is left.
#pragma once

#include "host/littleendian.h"
