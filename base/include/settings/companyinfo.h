// The company information and fiscal periods screen "RSEditCompanyId" (Edit
// menu, command 140): the "0Company" and "0Periods" records of ZORGNRL.
#pragma once
#include <cstdint>

#include "core/export.h"
#include "core/screenfields.h"

inline constexpr int kMsgCompanyNameMissing = 25;
inline constexpr int kMsgPeriodCountRange = 219;
inline constexpr int kMsgPeriodWhichYear = 1081;
inline constexpr int kMsgYearSpanThis = 1083;
inline constexpr int kMsgYearSpanNext = 1085;

// The company's own alternative addresses that Shift+F5 of the company
// screen opens, over the open ZORALTA handle: the address screens set it when the
// library loads (settings open no screen of a family themselves). Without
// one the key does nothing. Returns the routine.
using CompanyAddressesRoutine = void (*)(int16_t addressHandle);
CompanyAddressesRoutine CompanyAddressesEditorSet(CompanyAddressesRoutine routine);

// The screen's fields: the company record's bound, the periods' filled by
// the screen.
const FieldBindings& CompanyInfoFieldTable();
// Runs the screen. Returns 0.
ZORBASE_API int EditCompanyId();
// Whether any account holds an amount in this year's period entries 0 to
// lastThis and in next year's 13 to lastNext. A missing or unreadable
// accounts file counts as amounts in both years (reported) and gives false.
ZORBASE_API bool PeriodBalancesExist(int lastThis, int lastNext, bool* thisYear, bool* nextYear);
