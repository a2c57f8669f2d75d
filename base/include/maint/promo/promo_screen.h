// The promotional price screen of the Edit menu: a promotion's header with
// its product and customer selections, the product lines (grid 1) and the
// customer list (grid 2) they fill. F10 checks and saves the whole
// promotion, F6 deletes it, F7 prints the promotional price report.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"

inline constexpr char kPromoScreenName[] = "RSPromotionalPrice";

// Runs the screen on its own files; 0 when its files, window or tables
// could not be set up, else the last key of the form.
ZORBASE_API int32_t EditPromotionalPrice();

const FieldBindings& PromoHeaderFieldTable();
const FieldBindings& PromoLinesFieldTable();
const FieldBindings& PromoCustomersFieldTable();
