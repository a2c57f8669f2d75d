// The history of one product: slots 0 to 3 of its purchases, sales, cost of
// sales and gross profit, corrected in place, and this year (slot 3) against
// last year (slot 2) as a change and a percent. F10 writes slots 0 to 3 back
// to the product; slot 4 is never touched.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "records/product_record.h"

// Runs the screen on the record the caller holds, read from the handle's
// current position. Refused without the change right. 32 after it ran, 0
// when its form or window could not be built.
int32_t EditProdHist(int16_t productHandle, TagProduct* product);

const FieldBindings& ProductHistoryFieldTable();
