// The values of form field codes and the writing of form lines: once a form
// printer has found a code with FormCodeFind (formdict.h) it asks one of the
// value routines here for the text to print in its place. Each formats the
// value by its dictionary entry through the run-time's typed formatter (the
// entry's print format is a picture the formatter reads, never a printf
// format), cuts it to the room the code took in the form, justifies it and
// applies the zero rule.
//
// Output buffers hold kFormValueSize bytes. An entry whose offset lies
// outside its source record prints nothing.
#pragma once
#include <cstddef>
#include <cstdint>

#include "core/export.h"
#include "records/assembly_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/openinvoice_record.h"
#include "records/statementspref_record.h"
#include "records/variable_record.h"

struct TagRepInfo;

inline constexpr int kFormValueSize = 256;
inline constexpr int kFormTokenSize = 256;        // the text of one form-line token, NUL included
inline constexpr unsigned char kFormHardBlank = 0xB7;  // a blank inside a word
inline constexpr unsigned char kFormMask = 0xB8;       // prints as a rule of 'X'

// Field numbers the value routines know.
inline constexpr int kFieldSalutation = 4;          // CUST: SAL
inline constexpr int kFieldZip = 11;                // CUST: ZIP
inline constexpr int kFieldDocNumber = 2;           // INV_HEAD: INVNO
inline constexpr int kFieldDiscountTotal = 46;      // INV_FOOT: DISC_TOTAL
inline constexpr int kFieldTotalWeight = 53;        // INV_FOOT: the total weight
inline constexpr int kFieldShipToFirst = 20;        // INV_ADDR: S_NAME and after

// What the statement and letter printers know of a customer's or vendor's
// aging, handed to the value routines.
#pragma pack(push, 1)
struct FormAgingBlock {
  uint8_t reserved0[11];
  int16_t daysPastDue;        // of the current statement line
  uint8_t reserved13[4];
  int32_t closingDate;
  int32_t lastInvoiceDate;
  int32_t lastPaymentDate;
  double totalBalance;
  double currentDue;
  double pastDue;
  uint8_t reserved53[8];
  double creditAvailable;
  double balanceDue;
  uint8_t reserved77[4];
  double due1to30;
  uint8_t reserved89[4];
  double due31to60;
  uint8_t reserved101[4];
  double dueOver60;
};
#pragma pack(pop)
static_assert(sizeof(FormAgingBlock) == 113);
static_assert(offsetof(FormAgingBlock, daysPastDue) == 11 && offsetof(FormAgingBlock, closingDate) == 17);
static_assert(offsetof(FormAgingBlock, totalBalance) == 29 && offsetof(FormAgingBlock, creditAvailable) == 61);
static_assert(offsetof(FormAgingBlock, due1to30) == 81 && offsetof(FormAgingBlock, dueOver60) == 105);

// A date in one of the dictionary's date formats 1 to 9 (any other number:
// 1); blanks of the format's width for date 0.
ZORBASE_API void FormDateText(int32_t date, int format, char* out, size_t size);

// The value at the entry's offset of a record of recordSize bytes, formatted
// and justified (no zero rule). 1.
ZORBASE_API int FormFieldText(char* out, int room, const void* record, size_t recordSize, const TagColumnVar* entry);
// Control codes: 1 the date, 2 the time, 3 the page number (true); 4 a new
// page, 5 and 6 the normal and condensed font on the report (false, out
// empty); other codes false.
ZORBASE_API bool FormFieldControl(char* out, int page, const TagColumnVar* entry, TagRepInfo* report);
// A customer or vendor (letters, labels): the aging block for the amounts
// and dates, the salutation from the entry's description. 1.
ZORBASE_API int FormFieldCustVendValue(char* out, int room, const TagCustVend* record, const FormAgingBlock* aging,
                                       const TagColumnVar* entry);
// A statement line (the open item) or the statement totals. 1.
ZORBASE_API int FormFieldStatementValue(char* out, int room, const FormAgingBlock* aging,
                                        const StatementsPref* settings, const TagOpenInvoice* item,
                                        const TagColumnVar* entry);
// A billing or purchasing document: header, line, addresses and totals.
// termsHandle: ZORTERM for the terms discount (0: no discount). The header is
// only read. 1.
ZORBASE_API int FormFieldBillingValue(char* out, int fractionMode, int room, int16_t termsHandle,
                                      const TagBiPoHeader* header, const TagBiPoDetail* line,
                                      const TagColumnVar* entry);
// The address codes of a document printed without lines; a ship-to code
// prints the bill-to address when the document has no ship-to address. 1.
ZORBASE_API int FormFieldAddressValue(char* out, int room, const TagBiPoHeader* header, const TagColumnVar* entry);
// The bill of materials: the assembly header (group 11) and a component
// (group 12). 1.
ZORBASE_API int FormFieldValue(char* out, int fractionMode, int room, const TagAssmHeader* header,
                               const TagAssmDetail* component, const TagColumnVar* entry);
// A component's value before it is cut and justified. 0.
ZORBASE_API int FormBomDetailValue(char* out, int fractionMode, int room, const TagAssmHeader* header,
                                   const TagAssmDetail* component, const TagColumnVar* entry);

// One value at a column of the report's current line, no line feed: a
// picture (its path) for type 21, else text, aligned by the writer's code.
void FormValueWrite(TagRepInfo* report, const char* text, int column, int alignment, int type);
// Writes a form text line on the report's current line without a line feed:
// each blank-separated token at its column, runs of three or more '-' or '='
// as rules of that character, runs of the mask character as rules of 'X', a
// hard blank inside a word as a blank. 1 when written; 0 for a blank line.
ZORBASE_API int FormLineWrite(TagRepInfo* report, const char* line);
// Writes the lines of a form file opened with the text-file reader on a
// started report as the alignment pattern: every code a rule of 'X' as wide
// as the code. Stops when the user breaks off. 1.
ZORBASE_API int FormPrintPattern(TagRepInfo* report, int formFile);
// Prints the form file (its name as FormFileName gives it, "INVOICE.FMT", in
// the company data folder) as the alignment pattern "Custom Format" on the
// output the user chooses; a laser form prints on its compiled form, or not
// at all when it cannot be compiled. 0.
ZORBASE_API int FormPrintCustom(int laserFlag, const char* formFile, int wideFlag);
// Its worker on a report the caller prepared (started and ended here). 0.
int FormPatternPrint(TagRepInfo* report, int laserFlag, const char* formFile);
