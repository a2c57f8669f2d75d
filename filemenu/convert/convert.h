// Record converters for company data written before 8.0: each fills a newly
// created company file from its older-version file (XA43*.DB), record by
// record, and returns 0 when the older file was read to its end, else the
// first failing status. Handles are the caller's (new file open mode 256,
// older file mode 0); none is closed here.
//
// The conversion picks a converter by its number through ConvertExportFind;
// the routines are also called by name.
#pragma once
#include <cstdint>

#include "export.h"
#include "records/periodspref_record.h"

// Layout variants of the address-block and open-item builders: the layout the
// conversion reads, and the second older layout.
inline constexpr int kConvertVariantMain = 7;
inline constexpr int kConvertVariantSecond = 8;

inline constexpr int kConvertSlotCount = 30;
inline constexpr int kConvertCopyBuffer = 4096;

// What a conversion step hands its converter: the handles it opened, by slot
// (0 the new file, 1 the older one, further slots as the step lists them),
// the periods record, and the file numbers the converter names in reports.
struct ConvertCall {
  int16_t slot[kConvertSlotCount] = {};
  // A file the step opened before its slots were filled: the new cash
  // headers of the cash lines.
  int16_t headers = 0;
  const PeriodsPref* periods = nullptr;
  int fileNumber = 0;      // the data file being filled
  int openItemFile = 0;    // the open-item file, for converters that insert items
  int bufferSize = kConvertCopyBuffer;
};

using ConvertRoutine = int (*)(const ConvertCall& call);
struct ConvertExport {
  int number;
  const char* name;
  ConvertRoutine run;
};
// The entry of a converter number; null for one not built.
ZOR1_API const ConvertExport* ConvertExportFind(int number);
// Runs converter number with the call; -1 for a number not in the table.
ZOR1_API int ConvertExportRun(int number, const ConvertCall& call);

// Opens the older-version file of data file N in the company data folder
// (open mode 0). A file that is no data file of this record manager gives 30
// and is reported by name; other failures are returned unreported.
ZOR1_API int ConvertOldFileOpen(int fileNumber, int16_t* handle);

// Support routines.
// Copies source (at most sourceWidth bytes, up to its NUL) upper-cased into
// target of targetWidth bytes, always terminated there. Returns 0.
ZOR1_API int ConvertUpperCopy(char* target, int targetWidth, const char* source, int sourceWidth);
// Builds the 123-byte open item from an older one: variant 7 fills it,
// variant 8 leaves it cleared. 0, or -1 for another variant.
ZOR1_API int ConvertOpenItemBuild(void* openItem, const void* older, int variant);
// Builds the 357-byte name-and-address block from older address data.
// 0, or -1 for another variant.
ZOR1_API int ConvertAddressBuild(void* block, const void* older, int variant);
// Inserts the open item with the sequence after the file's last (key path 3),
// or 1. Failures are reported under fileNumber and returned.
ZOR1_API int ConvertOpenItemInsert(int16_t handle, int fileNumber, void* openItem);

// Called with each record of the generic copy and its length before it is
// inserted; a non-zero result ends the copy with it.
using ConvertRecordHook = int (*)(void* record, int32_t length, void* cookie);
// Copies every record whole (records up to bufferSize bytes).
ZOR1_API int ConvertCopy(int16_t newHandle, int16_t oldHandle, int bufferSize, ConvertRecordHook hook = nullptr,
                         void* cookie = nullptr);

// Transaction converters.
// Assembly lines; the direction comes from the older header (oldHeaders).
ZOR1_API int ConvertAssemblyLines(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders);
ZOR1_API int ConvertAssemblyHeaders(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods);
ZOR1_API int ConvertBackOrders(int16_t newHandle, int16_t oldHandle);
// Document headers of data file fileNumber (32, 34 or 41). The open-item
// handles and the older tax table may be 0 (none); openItemFile names the
// open-item file in reports.
ZOR1_API int ConvertDocHeaders(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems,
                               int16_t oldTaxTable, int openItemFile, const PeriodsPref* periods, int fileNumber);
// Document lines of data file fileNumber (31, 33 or 40, or 41 for the
// purchase-order lines), each with its older header from oldHeaders.
ZOR1_API int ConvertDocLines(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders, const PeriodsPref* periods,
                             int fileNumber);
ZOR1_API int ConvertCheckRegister(int16_t newHandle, int16_t oldHandle);
// Cash lines with the open items they pay: receivables items for lines of
// headers whose source is 'R', payables items for the others.
ZOR1_API int ConvertCashLines(int16_t newHeaders, int16_t newLines, int16_t oldLines, int16_t newArItems,
                              int16_t oldArItems, int16_t newApItems, int16_t oldApItems);
ZOR1_API int ConvertRecurCashLines(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertCashHeaders(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods);
ZOR1_API int ConvertGLHeaders(int16_t newHandle, int16_t oldHandle);
// Receivables or payables transaction headers with their open items.
ZOR1_API int ConvertRecPayHeaders(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems, int16_t oldOpenItems,
                                  int openItemFile, const PeriodsPref* periods);
ZOR1_API int ConvertSalesDetails(int16_t newHandle, int16_t oldHandle);

// Master-file converters.
ZOR1_API int ConvertAccounts(int16_t newHandle, int16_t oldHandle);
// Alternate addresses of customers, of the company and of vendors.
ZOR1_API int ConvertAltAddresses(int16_t newHandle, int16_t oldHandle);
// Billing or purchase codes.
ZOR1_API int ConvertBiPoCodes(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertBom(int16_t newHandle, int16_t oldHandle);
// Customers (fileNumber 22) or vendors (66); their control account is the
// receivables or payables account of the company's interface accounts.
ZOR1_API int ConvertCustVend(int16_t newHandle, int16_t oldHandle, int fileNumber);
// Builds the 795-byte customer or vendor from an older one (the account at
// 707 and the active flag are the caller's). 0.
ZOR1_API int ConvertCustVendBuild(void* record, const void* older);
ZOR1_API int ConvertFixedAssets(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertServices(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertSerialNumbers(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertSalesPersons(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertTaxCodes(int16_t newHandle, int16_t oldHandle);

// Converters of the second older layout, called from outside the conversion.
ZOR1_API int ConvertAltAddressesSecond(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertAssemblyHeadersSecond(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods);
ZOR1_API int ConvertBackOrdersSecond(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertCheckRegisterSecond(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertCashHeadersSecond(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods);
// Converts nothing: the second layout keeps no such file. 0.
ZOR1_API int ConvertNothing(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertCustVendSecond(int16_t newHandle, int16_t oldHandle, int fileNumber);
ZOR1_API int ConvertCustVendBuildSecond(void* record, const void* older);
ZOR1_API int ConvertGLHeadersSecond(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertReportHeaders(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertRecPayHeadersSecond(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods);
ZOR1_API int ConvertServicesSecond(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertSalesDetailsSecond(int16_t newHandle, int16_t oldHandle);
ZOR1_API int ConvertSalesPersonsSecond(int16_t newHandle, int16_t oldHandle);
// Document headers and lines of the two further older layouts; the third
// also keeps, for invoices and returns, the value the company's ZORINXT.DB
// holds for the document, when that file exists.
ZOR1_API int ConvertDocHeadersSecond(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems,
                                     int16_t oldOpenItems, int16_t oldTaxTable, int openItemFile,
                                     const PeriodsPref* periods, int fileNumber);
ZOR1_API int ConvertDocHeadersThird(int16_t newHandle, int16_t oldHandle, int16_t newOpenItems,
                                    int16_t oldOpenItems, int16_t oldTaxTable, int openItemFile,
                                    const PeriodsPref* periods, int fileNumber);
ZOR1_API int ConvertDocLinesSecond(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders,
                                   const PeriodsPref* periods, int fileNumber);
ZOR1_API int ConvertDocLinesThird(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders,
                                  const PeriodsPref* periods, int fileNumber);
