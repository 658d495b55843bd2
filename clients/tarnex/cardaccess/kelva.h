// Forwarding header while includes move to "cardlibs/kelva.h"; deleted once none is left.
#pragma once

#include "cardlibs/kelva.h"
