// The set-up wizard of a new company (command 111): its screen of seven
// steps with their finished marks, kept in "0Setup", and the steps.
#pragma once
#include <cstdint>

#include "core/periods.h"
#include "core/screenfields.h"
#include "records/periodspref_record.h"

struct TagForm;
struct TagLookUp;
struct PkWindowBlock;
struct PkKeyTable;

inline constexpr int kMsgSetupStepNotYet = 3481;
inline constexpr int kMsgSetupStartLocked = 887;
inline constexpr int kMsgSetupListEmpty = 3483;

// One step of the wizard: its label and the routine that runs it; a step
// whose screen is not built yet has none and says so.
struct SetupStep {
  const char* label;
  int16_t help;
  int (*run)();
};
// The seven steps in their order: company information, fiscal periods,
// account balances, customers, vendors, products, services.
const SetupStep* SetupSteps();

const FieldBindings& SetupWizardFieldTable();
// Runs the wizard. Returns 0; the current command is -1 afterwards.
int SetupWizardRun();

// The window, colours and keys every step screen shares; false when the
// window cannot be made (the session is then ended).
bool SetupStepWindow(TagForm* form, const char* resource, int bottom, unsigned keyFlags);
// A step screen's session, fields and window; false (nothing left open)
// when one cannot be made.
bool SetupStepOpen(TagForm* form, FieldTableEntry* fields, int firstField, const char* resource, int bottom,
                   unsigned keyFlags);
void SetupStepClose(TagForm* form);
// F5 on a department field: the account-mask list from the field's text,
// the department chosen put into the field.
int32_t SetupDepartmentPick(FieldTableEntry* fields, int field, int16_t accounts);
// The checks a set-up posting date passes: inside an open period, the
// current one when one is set.
inline constexpr unsigned kSetupPeriodChecks = kPeriodShowOutside | kPeriodRefuseClosed | kPeriodRefuseNotCurrent;
// The posting date of a step that books: the system date, confirmed on the
// system-date screen until its period takes postings. False after Esc there
// (the step then ends).
bool SetupPostingDateConfirm(int32_t* date, PeriodInfo* period);
// Runs a maintenance screen to add one record (key cell F8) on the step's
// handle with the record given, which may carry the code typed; the key it
// ended with (F10 when the record was saved).
int32_t SetupAddThroughScreen(int32_t (*edit)(TagLookUp*), int file, int16_t handle, void* record, int length);

// Step 0: "0Company" on "RSSetupComp".
const FieldBindings& SetupCompanyFieldTable();
int SetupCompanyStep();

// Step 1: "0Periods" on "RSSetupPerd" and its editor "RSSetupEditPerd".
const FieldBindings& SetupPeriodsFieldTable();
const FieldBindings& SetupPeriodsEditFieldTable();
int SetupPeriodsStep();
// Builds count periods (1 to 13) of this year from start and of next year
// from start plus a year: twelve calendar months, or even periods of 365 /
// count days with the remainder on the last; next year always starts the day
// after this year's last period ends. False (record untouched) for a count
// out of range or an invalid start.
bool PeriodsBuild(PeriodsRec* periods, int count, int32_t start);
// Whether any account holds an amount in this year's entries 0 to lastThis
// and next year's 13 to lastNext; an account that cannot be read counts as
// amounts in both (reported). True when the whole file was read.
bool PeriodsBalanceCheck(int lastThis, int lastNext, bool* thisYear, bool* nextYear);

// Step 2: the detail accounts' balances on "RSSetupAcct", booked as one
// "SU" transaction.
const FieldBindings& SetupAccountsFieldTable();
int SetupAccountsStep();

// Steps 3 and 4: customers ("RSSetupCust") and vendors ("RSSetupVend"), one
// after another from the side's defaults.
const FieldBindings& SetupCustVendFieldTable(bool customers);
int SetupCustomersStep();
int SetupVendorsStep();

// Steps 5 and 6: products ("RSSetupProd") with their opening quantity and
// cost, booked as an "SU" entry, and services ("RSSetupServ").
const FieldBindings& SetupProductsFieldTable();
const FieldBindings& SetupServicesFieldTable();
int SetupProductsStep();
int SetupServicesStep();
// The stock value of a quantity (in single units) at a cost a measure of
// factor units; false when it is past what the books hold.
bool SetupProductValue(double quantity, double cost, int factor, double* value);
