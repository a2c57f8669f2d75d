// The print documents and print invoices screens of the Transactions menu,
// and what the two share: the form printer they print with, the range
// fields and editing the form file on F3.
#pragma once
#include <cstdint>

#include "core/screenfields.h"
#include "docs/doc_formprint.h"
#include "records/transinfopref_record.h"

inline constexpr int kFormVariableCategory = 4;  // document form variables

inline constexpr int kPrintFormsWindowTop = 7;
inline constexpr int kPrintFormsWindowLeft = 16;
inline constexpr int kPrintFormsWindowBottom = 15;
inline constexpr int kPrintFormsWindowRight = 64;
inline constexpr char kPrintInvoicesScreenName[] = "RSPRINTINVOICES";
inline constexpr int kPrintInvoicesWindowTop = 4;
inline constexpr int kPrintInvoicesWindowLeft = 6;
inline constexpr int kPrintInvoicesWindowBottom = 17;
inline constexpr int kPrintInvoicesWindowRight = 72;

// The printer the screens print with: the built one unless a test set its own
// (null puts the built one back). The previous one.
DocFormEngine& DocPrintEngine();
DocFormEngine* DocPrintEngineSet(DocFormEngine* engine);

// A range field left: a number is put back as documents store it; an empty
// one shows the FIRST (start) or LAST marker.
void DocPrintRangeFieldShow(TagForm* form, FieldTableEntry* fields, int field, bool start);
// The range fields from and from + 1 show FIRST and LAST while blank.
void DocPrintRangeMarkers(TagForm* form, FieldTableEntry* fields, int from);
// F3: the form file of the form type in the text editor (right 41, and the
// form name under the same rule as printing). 1 when the editor ran.
int DocPrintFormEdit(int formType, int16_t gnrl, bool condensed);

// The parts of a print screen: its layout and window, its start and leave
// routines, and its F3, F5 and F10; F9 names the form set-up, not built yet.
struct DocPrintScreenParts {
  const char* resource;
  int top, left, bottom, right;
  PkRoutine start, leave, editForm, lookup, print;
};
// Runs the screen on form (its controller set) and fields. 0 after it ran;
// -1 when its layout or window could not be set up.
int DocPrintScreenRun(TagForm* form, FieldTableEntry* fields, const DocPrintScreenParts& parts);
int32_t DocPrintFormNames(TagForm* form);

// ---- Print documents (purchase orders, receivings, purchase returns, sales
// returns, quotes) -------------------------------------------------------------------
const char* PrintFormsScreenName(int kind);
const FieldBindings& PrintFormsFieldTable();
// 0; 27 when the screen could not be set up.
int PrintDocumentForms(int kind);

// ---- Print invoices ----------------------------------------------------------------
const FieldBindings& PrintInvoicesFieldTable();
// 1 when the screen ran and was not left by Esc, else 0.
int PrintInvoices(int kind);
