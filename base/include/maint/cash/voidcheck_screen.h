// Command 214: the check lookup over the cash account's outstanding posted
// checks, and the screen "RSVoidCheck" that voids the chosen one with F10
// (posting/voidcheck.h).
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"

struct TagLookUp;

inline constexpr char kVoidCheckScreenName[] = "RSVoidCheck";

// Command 214: 0.
ZORBASE_API int VoidCheckRun();
// The lookup's selection routine: 1 when the chosen check was voided.
int32_t VoidCheckScreen(TagLookUp* lookup);
// The screen's fields and the check-register members they show.
const FieldBindings& VoidCheckFieldTable();
