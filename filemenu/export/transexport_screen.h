// The transaction export screen of command 115: what to export (the
// unexported invoices of a date range, or a batch again), the file, the batch
// number, separator and quote; F7 clears the exported marks of a date range.
#pragma once
#include "core/screenfields.h"

// 1 when a run wrote invoices, else 0.
int ExportTransactions();
const FieldBindings& ExportFieldTable();
const FieldBindings& ExportPurgeFieldTable();
