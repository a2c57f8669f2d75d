// The preference records of a new company: the blank records a company
// built without a template gets, the four blank builders other programs call,
// and the settings every new company starts with.
#pragma once
#include <cstdint>
#include <string>

#include "export.h"

// Fill the caller's buffer (818, 462, 226 and 526 bytes) with the blank
// record, key included. 0.
extern "C" ZOR1_API int CompanyPrefBlank(void* record);
extern "C" ZOR1_API int PeriodsPrefBlank(void* record);
extern "C" ZOR1_API int SchedulePrefBlank(void* record);
extern "C" ZOR1_API int TransInfoPrefBlank(void* record);

// Every record of a blank company into the folder's ZORGNRL, then the form
// files, the user-defined-field labels and the version stamp. 0, the first
// failing status, 2 when the labels fail.
ZOR1_API int BlankPrefsWrite(const char* folder, char kind);
// kind 'N' or 'C' into "0Interface" ('N' also names the cost-of-sales, sales
// and sales-returns accounts); 'I' leaves it. True when done.
ZOR1_API bool InterfaceKindSet(char kind, const char* folder);
// "0System": security off; product-transaction history kept. True when done.
ZOR1_API bool SysSecurityOff(const char* folder);
// The company record takes the name the company was made under.
bool CompanyNameSet(const char* folder, const char* name);
ZOR1_API bool SysProductHistoryOn(const char* folder);
// The default user-defined-field labels into the folder. True when done.
ZOR1_API bool UDFSetupInitCompany(const char* folder);
// "0Periods" of a company made from a template: twelve monthly periods from
// January 1 of the working date's year, and the next year's. 0 or a status.
ZOR1_API int TemplatePeriodsWrite(const char* folder);

// The folder's ZORGNRL path, a '/' added when the folder lacks one.
std::string GnrlPathOf(const char* folder);
