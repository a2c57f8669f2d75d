// Change code: gives a customer, vendor, product or service a new code and
// rewrites the old code to the new one in every file that copies it, then
// moves the master record under the new code, all in one transaction.
#pragma once
#include <cstdint>

#include "core/screenfields.h"

// fileNumber: 22 customers, 66 vendors, 43 products, 52 services; handle:
// the caller's open handle of that file (borrowed, its key path, lock and
// position put back); code: the record's current code. 0; -1 when the work
// area cannot be had (message 1 shown).
int SearchReplaceCode(int fileNumber, int16_t handle, const char* code);

// The screen's fields and the record members they show: customers and
// vendors, products and services.
const FieldBindings& ChangeCodeCustVendFieldTable();
const FieldBindings& ChangeCodeProductFieldTable();
