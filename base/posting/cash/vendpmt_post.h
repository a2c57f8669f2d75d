// The yearly 1099 payment totals of vendors (ZORVPMT), kept up to date when
// vendor payments are posted (the payment as it is) or voided (its amount
// negated). Failures are reported where they happen and returned.
#pragma once
#include <cstdint>

#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/vendpmt_record.h"

// Adds a payment to its vendor's total for the year of its date. Only
// payments ('P') to vendors whose 1099 flag is 'Y' count; anything else
// gives 0 and writes nothing. vendor null: read by the header's code on
// vendHandle (-1: ZORVEND opened here); a vendor not on file gives 4
// unreported. vpmtHandle -1: ZORVPMT opened here.
int VendPmt1099Post(const TagCashHeader* payment, const TagCustVend* vendor, int16_t vendHandle,
                                int16_t vpmtHandle);
// Adds amount to the vendor's total of the year (a record made when none).
int VendPmtAdd(const char* vendorCode, int32_t year, double amount);
// Deletes the totals of one vendor (code, or null/blank for all) and one
// year (-1 for all). handle -1: ZORVPMT opened here; a caller's handle gets
// its position back. True when done.
bool VendPmtPurge(const char* vendorCode, int32_t year, int16_t handle);
