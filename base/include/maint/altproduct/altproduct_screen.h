// The alternative products of one product: a list of lines, each a product
// code and its description, kept as the ZORPALT rows of the product. F10
// rewrites the rows in list order, F6 deletes them all; both are one
// record-manager transaction, so a failure leaves the rows as they were.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "records/product_record.h"

// Runs the screen on the product's handles (ZORPROD, ZORPALT). The product
// stays locked while it runs and is written back from the caller's record on
// leaving. 32 when refused or after the screen ran, 0 when the window could
// not be opened, 2 when the product could not be read back at the end.
int32_t EditAltProduct(int16_t productHandle, int16_t altHandle, TagProduct* product);

// Deletes every ZORPALT row of the product: 0, or the status that stopped it
// (not shown).
int16_t AltProductsDelete(int16_t altHandle, const char* code);

const FieldBindings& AltProductFieldTable();
