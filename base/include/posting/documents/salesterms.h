// Salesperson period totals kept in ZORSPER by the billing documents, and the
// due date, discount date and discount that a payment-terms record gives an
// invoice.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"
#include "records/salesperson_record.h"
#include "records/terms_record.h"

inline constexpr int kMsgSalesPersonMissing = 1341;
// Operations of SalesPersonPeriodUpdate.
inline constexpr int kSalesPersonAdd = 2;
inline constexpr int kSalesPersonTakeOut = 4;
// No period holds the date.
inline constexpr int kSalesPersonNoPeriod = -2;

// Whether salesperson totals are kept and the document kind (4 invoice, 5
// sales return) adds to them.
ZORBASE_API bool SalesPersonApplies(int kind);
// Get-equal by code into record (zeroed first); 0 without a handle or with a
// blank code. Not found shows message 1341.
ZORBASE_API int SalesPersonRead(int16_t handle, const char* code, void* record);
// Inserts a new salesperson (code put in capitals in place) and reads it back.
int SalesPersonCreate(int16_t handle, char* code, void* record);
// Adds the document to (2), or takes it out of (4), its salesperson's period
// totals; -2 when no period holds the date.
ZORBASE_API int SalesPersonPeriodUpdate(int16_t handle, int operation, const PeriodsPref* periods,
                                        const TagOpenInvoice* item, const TagBiPoHeader* header);
// Moves the document's amounts from the item's salesperson to newCode.
int SalesPersonChange(int16_t handle, const char* newCode, const PeriodsPref* periods,
                                  const TagOpenInvoice* item, const TagBiPoHeader* header);

// Due date, discount date and discount of an invoice of date (0: today).
ZORBASE_API int TermsDueDates(const TermsRec* terms, int32_t date, double amount, int32_t* dueDate,
                              int32_t* discountDate, double* discount);
// The day of date's month that day names: 99 and any day past the month's
// end give its last day, 0 gives 1.
int TermsDayOfMonth(int day, int32_t date);
// Whether a discount may be taken on an item of this type and amount.
bool TermsDiscountApplies(int receivables, char type, double amount);
