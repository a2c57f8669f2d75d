// How many keys the program has taken: a report that must not repeat within
// one action of the user knows by it whether the user has acted since.
#pragma once
#include <cstdint>

#include "panelkit/export.h"

PANELKIT_EXPORT uint64_t PkKeysTaken();

// The front end has said it will give no more keys (a key script run dry, a
// terminal gone): a loop that would only ask again ends instead.
PANELKIT_EXPORT bool PkInputEnded();
