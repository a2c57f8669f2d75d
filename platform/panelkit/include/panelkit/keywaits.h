// How many keys the program has taken: a report that must not repeat within
// one action of the user knows by it whether the user has acted since.
#pragma once
#include <cstdint>

#include "panelkit/export.h"

PANELKIT_EXPORT uint64_t PkKeysTaken();
