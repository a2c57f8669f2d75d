// The data-file table. A file read through a record layout takes its record
// length from the layout, so the layout is the one home of its size.
// Header-only and free of ZorBase state, so that the resource compiler that
// builds WZORIDX.DB checks key segments against the same record lengths.
#pragma once
#include <cstddef>
#include <cstdint>

#include "records/account_record.h"
#include "records/altaddress_record.h"
#include "records/assembly_record.h"
#include "records/audit_record.h"
#include "records/backorder_record.h"
#include "records/bipocode_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/company_record.h"
#include "records/custvend_record.h"
#include "records/dict_record.h"
#include "records/doc_record.h"
#include "records/fixedasset_record.h"
#include "records/gltran_record.h"
#include "records/history_record.h"
#include "records/itemmsg_record.h"
#include "records/journal_record.h"
#include "records/keydef_record.h"
#include "records/msgcode_record.h"
#include "records/openinvoice_record.h"
#include "records/pref_record.h"
#include "records/prodtran_record.h"
#include "records/product_record.h"
#include "records/productpicture_record.h"
#include "records/recpay_record.h"
#include "records/salesperson_record.h"
#include "records/secfunction_record.h"
#include "records/shipvia_record.h"
#include "records/station_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/udf_record.h"
#include "records/user_record.h"
#include "records/userwhse_record.h"
#include "records/variable_record.h"
#include "records/vendpmt_record.h"
#include "records/warehouse_record.h"
#include "records/weightunit_record.h"

// One data file: the number is its index in the table.
struct DataFileEntry {
  const char* name;      // capitals; base and dictionary files carry their extension
  int32_t recordLength;  // the fixed part for variable-length files
  int32_t pageSize;      // 0: never created by the program
  char kind;             // 'D' company folder, 'B' base folder, 'T' dictionary folder
};

inline constexpr int kDataFileCount = 102;  // 0 is not a file
inline constexpr int kAuxFileCount = 7;     // numbered -1 .. -7

// Data-file numbers: the index of each file in kDataFiles.
enum DataFile : int {
  kAcctFile = 1,               // ZORACCT accounts
  kOIFilePayables,             // ZORAPOP payables open items
  kPayLineFile,                // ZORAPTD payables transaction lines
  kPayHeaderFile,              // ZORAPTH payables transaction headers
  kOIFileReceivables,          // ZORAROP receivables open items
  kRecLineFile,                // ZORARTD receivables transaction lines
  kRecHeaderFile,              // ZORARTH receivables transaction headers
  kAssemblyFile,               // ZORASSM
  kFixedAssetFile,             // ZORASST
  kAssemblyLineFile,           // ZORASTD assembly transaction lines
  kAssemblyHeaderFile,         // ZORASTH assembly transaction headers
  kBillingCodeFile,            // ZORBICD
  kBackOrderFile,              // ZORBORD
  kCheckRegFile,               // ZORCHCK check register
  kRecurCashLineFile,          // ZORCHRD
  kRecurCashHeaderFile,        // ZORCHRH
  kCashLineFile,               // ZORCHTD
  kCashHeaderFile,             // ZORCHTH
  kCustHistoryFile,            // ZORCUHD
  kCustHistorySummaryFile,     // ZORCUHS
  kCustAddressFile,            // ZORCUSA
  kCustomerFile,               // ZORCUST
  kJournalFile,                // ZORGLJL journal codes
  kRecurGLLineFile,            // ZORGLRD
  kRecurGLHeaderFile,          // ZORGLRH
  kGLLineFile,                 // ZORGLTD
  kGLHeaderFile,               // ZORGLTH
  kAltAddressFile,             // ZORGNRA
  kFileGnrl,                   // ZORGNRL preference records
  kGraxFile,                   // ZORGRAX
  kDocInvoiceLineFile,         // ZORINDT
  kDocInvoiceHeaderFile,       // ZORINHD invoices and sales returns
  kDocRecurringLineFile,       // ZORINRD
  kDocRecurringHeaderFile,     // ZORINRH
  kMessageCodeFile,            // ZORMSGS coded texts of customers, vendors and items
  kPhysicalCountFile,          // ZORPHYS
  kPurchaseCodeFile,           // ZORPOCD
  kDocOrderLineFile,           // ZORPURD
  kDocOrderHeaderFile,         // ZORPURH purchase orders
  kDocReceivingLineFile,       // ZORPODT
  kDocReceivingHeaderFile,     // ZORPOHD receivings and purchase returns
  kPriceBreakFile,             // ZORPRBK
  kProductFile,                // ZORPROD
  kQueryColumnFile,            // ZORQCOL  report files 44 to 46 and 49 to 51
  kQueryExpressionFile,        // ZORQEXP
  kQueryHeaderFile,            // ZORQHED
  kReportDetailFile,           // ZORREPD
  kReportHeaderFile,           // ZORREPH
  kReportFieldFile,            // ZORRFLD
  kReportHeadingFile,          // ZORRHED
  kReportTextFile,             // ZORRTXT
  kServiceFile,                // ZORSERV
  kSalesDetailFile,            // ZORSLDT
  kSerialNumberFile,           // ZORSNUM
  kSerialDetailFile,           // ZORSNDT
  kSalesPersonFile,            // ZORSPER
  kTermsFile,                  // ZORTERM
  kTaxFile,                    // ZORTXTB tax codes
  kVendHistoryFile,            // ZORVEHD
  kVendHistorySummaryFile,     // ZORVEHS
  kVendAddressFile,            // ZORVENA
  kProductHistoryFile,         // ZORPRTD
  kVendPaymentFile,            // ZORVPMT
  kUserFile,                   // ZORGEN3 users
  kFileItemDetail,             // ZORITMD item messages and details
  kVendorFile,                 // ZORVEND
  kUDFCustomerFile,            // ZORUDFC
  kUDFVendorFile,              // ZORUDFV
  kUDFProductFile,             // ZORUDFP
  kUDFServiceFile,             // ZORUDFS
  kOIHdrFilePayables,          // ZORAPOH payables open-invoice headers
  kOIHdrFileReceivables,       // ZORAROH receivables open-invoice headers
  kWeightUnitFile,             // ZORWUNI
  kProductAltFile,             // ZORPALT
  kAuditFile,                  // ZORAULG audit trail
  kProductPictureFile,         // ZORPBMP
  kPromoHeaderFile,            // ZORPPHD
  kPromoDetailFile,            // ZORPPDD
  kPromoCustomerFile,          // ZORPPCU
  kAccountMapFile,             // ZORAMAP
  kDocQuoteHeaderFile,         // ZORINQH
  kDocQuoteLineFile,           // ZORINQD
  kWarehouseFile,              // ZORWHSE
  kMasterItemFile,             // ZORMITM
  kShipViaFile,                // ZORSVIA
  kUserWarehouseFile,          // ZORGEN4 warehouses a user may use
  kCompanyListFile,            // ZORCID.DB, base folder from here on
  kStationFile,                // ZORSTN.DB
  kPrinterFile,                // WZORPRN.DB
  kFileKeyDefinitions,         // WZORIDX.DB key definitions
  kVariableFile,               // WZORVAR.DB
  kFileDictionary,             // WZORCCOL.DB column dictionary (dictionary folder)
  kSecurityFile,               // ZORGEN2.DB menu command to right
  kResource1File,              // WZORRSC1.DAT .. WZORRSC5.DAT
  kResource2File,
  kResource3File,
  kResource4File,
  kResource5File,
  kFileMessages,               // WZORRSC6.DAT message texts
  kHelpTextFile,               // WZORDTL.HLP
  kHelpIndexFile,              // WZORNDX.HLP
};

inline constexpr DataFileEntry kDataFiles[kDataFileCount] = {
    {"Invalid file number or paths not initialized.", 0, 0, 0},
    {"ZORACCT", sizeof(TagAccount), 4096, 'D'},
    {"ZORAPOP", sizeof(TagOpenInvoice), 4096, 'D'},
    {"ZORAPTD", sizeof(TagLedgerDetail), 4096, 'D'},
    {"ZORAPTH", sizeof(TagRecPayHeader), 4096, 'D'},
    {"ZORAROP", sizeof(TagOpenInvoice), 4096, 'D'},
    {"ZORARTD", sizeof(TagLedgerDetail), 4096, 'D'},
    {"ZORARTH", sizeof(TagRecPayHeader), 4096, 'D'},
    {"ZORASSM", 40, 4096, 'D'},
    {"ZORASST", sizeof(TagFixedAsset), 4096, 'D'},
    {"ZORASTD", sizeof(TagAssmDetail), 4096, 'D'},
    {"ZORASTH", sizeof(TagAssmHeader), 4096, 'D'},
    {"ZORBICD", sizeof(BiPoCodeRec), 4096, 'D'},
    {"ZORBORD", sizeof(BackOrderRec), 4096, 'D'},
    {"ZORCHCK", sizeof(TagCheckRegister), 4096, 'D'},
    {"ZORCHRD", sizeof(TagCashDetail), 4096, 'D'},
    {"ZORCHRH", sizeof(TagCashHeader), 4096, 'D'},
    {"ZORCHTD", sizeof(TagCashDetail), 4096, 'D'},
    {"ZORCHTH", sizeof(TagCashHeader), 4096, 'D'},
    {"ZORCUHD", sizeof(TagHistDetail), 4096, 'D'},
    {"ZORCUHS", sizeof(TagHistSummary), 4096, 'D'},
    {"ZORCUSA", 401, 4096, 'D'},
    {"ZORCUST", sizeof(TagCustVend), 4096, 'D'},
    {"ZORGLJL", sizeof(JournalRec), 4096, 'D'},
    {"ZORGLRD", sizeof(TagLedgerDetail), 4096, 'D'},
    {"ZORGLRH", sizeof(TagGLRecurHeader), 4096, 'D'},
    {"ZORGLTD", sizeof(TagLedgerDetail), 4096, 'D'},
    {"ZORGLTH", sizeof(TagGLHeader), 4096, 'D'},
    {"ZORGNRA", sizeof(AltAddressRec), 4096, 'D'},
    {"ZORGNRL", kPrefKeySize, 4096, 'D'},
    {"ZORGRAX", 3039, 4096, 'D'},
    {"ZORINDT", sizeof(TagBiPoDetail), 4096, 'D'},
    {"ZORINHD", sizeof(TagBiPoHeader), 4096, 'D'},
    {"ZORINRD", sizeof(TagBiPoDetail), 4096, 'D'},
    {"ZORINRH", sizeof(TagBiPoHeader), 4096, 'D'},
    {"ZORMSGS", sizeof(MessageCodeRec), 4096, 'D'},
    {"ZORPHYS", 24, 4096, 'D'},
    {"ZORPOCD", sizeof(BiPoCodeRec), 4096, 'D'},
    {"ZORPURD", sizeof(TagBiPoDetail), 4096, 'D'},
    {"ZORPURH", sizeof(TagBiPoHeader), 4096, 'D'},
    {"ZORPODT", sizeof(TagBiPoDetail), 4096, 'D'},
    {"ZORPOHD", sizeof(TagBiPoHeader), 4096, 'D'},
    {"ZORPRBK", 87, 4096, 'D'},
    {"ZORPROD", sizeof(TagProduct), 4096, 'D'},
    {"ZORQCOL", 222, 4096, 'D'},
    {"ZORQEXP", 370, 4096, 'D'},
    {"ZORQHED", 169, 4096, 'D'},
    {"ZORREPD", 17, 4096, 'D'},
    {"ZORREPH", 1314, 4096, 'D'},
    {"ZORRFLD", 121, 4096, 'D'},
    {"ZORRHED", 178, 4096, 'D'},
    {"ZORRTXT", 21, 4096, 'D'},
    {"ZORSERV", sizeof(ServiceRec), 4096, 'D'},
    {"ZORSLDT", 259, 4096, 'D'},
    {"ZORSNUM", 57, 4096, 'D'},
    {"ZORSNDT", 69, 4096, 'D'},
    {"ZORSPER", sizeof(SalesPersonRec), 4096, 'D'},
    {"ZORTERM", sizeof(TermsRec), 4096, 'D'},
    {"ZORTXTB", sizeof(TagTax), 4096, 'D'},
    {"ZORVEHD", sizeof(TagHistDetail), 4096, 'D'},
    {"ZORVEHS", sizeof(TagHistSummary), 4096, 'D'},
    {"ZORVENA", 401, 4096, 'D'},
    {"ZORPRTD", sizeof(ProdTranRec), 4096, 'D'},
    {"ZORVPMT", sizeof(TagVendPmt), 4096, 'D'},
    {"ZORGEN3", sizeof(UserRec), 4096, 'D'},
    {"ZORITMD", sizeof(ItemMsgRow), 4096, 'D'},
    {"ZORVEND", sizeof(TagCustVend), 4096, 'D'},
    {"ZORUDFC", sizeof(TagUDFCustVendRecord), 4096, 'D'},
    {"ZORUDFV", sizeof(TagUDFCustVendRecord), 4096, 'D'},
    {"ZORUDFP", sizeof(TagUDFProdServRecord), 4096, 'D'},
    {"ZORUDFS", sizeof(TagUDFProdServRecord), 4096, 'D'},
    {"ZORAPOH", sizeof(TagOpenInvoiceHdr), 4096, 'D'},
    {"ZORAROH", sizeof(TagOpenInvoiceHdr), 4096, 'D'},
    {"ZORWUNI", sizeof(TagWeightUnit), 4096, 'D'},
    {"ZORPALT", 63, 4096, 'D'},
    {"ZORAULG", sizeof(AuditEntry), 4096, 'D'},
    {"ZORPBMP", sizeof(TagProductPicture), 4096, 'D'},
    {"ZORPPHD", 119, 4096, 'D'},
    {"ZORPPDD", 62, 4096, 'D'},
    {"ZORPPCU", 24, 4096, 'D'},
    {"ZORAMAP", 29, 4096, 'D'},
    {"ZORINQH", sizeof(TagBiPoHeader), 4096, 'D'},
    {"ZORINQD", sizeof(TagBiPoDetail), 4096, 'D'},
    {"ZORWHSE", sizeof(TagWarehouse), 4096, 'D'},
    {"ZORMITM", 290, 4096, 'D'},
    {"ZORSVIA", sizeof(ShipViaRec), 4096, 'D'},
    {"ZORGEN4", sizeof(UserWhseRow), 4096, 'D'},
    {"ZORCID.DB", sizeof(CompanyRecord), 4096, 'B'},
    {"ZORSTN.DB", sizeof(StationRecord), 4096, 'B'},
    {"WZORPRN.DB", 119, 4096, 'B'},
    {"WZORIDX.DB", sizeof(KeyDefRecord), 4096, 'B'},
    {"WZORVAR.DB", sizeof(TagVariable), 4096, 'B'},
    {"WZORCCOL.DB", sizeof(TagDictRecord), 4096, 'T'},
    {"ZORGEN2.DB", sizeof(SecFunctionRec), 4096, 'B'},
    {"WZORRSC1.DAT", 0, 0, 'B'},
    {"WZORRSC2.DAT", 0, 0, 'B'},
    {"WZORRSC3.DAT", 0, 0, 'B'},
    {"WZORRSC4.DAT", 0, 0, 'B'},
    {"WZORRSC5.DAT", 0, 0, 'B'},
    {"WZORRSC6.DAT", 0, 0, 'B'},
    {"WZORDTL.HLP", 0, 0, 'B'},
    {"WZORNDX.HLP", 0, 0, 'B'},
};

// Work files of a company outside the numbered set: entry i is file -(i + 1).
inline constexpr DataFileEntry kAuxFiles[kAuxFileCount] = {
    {"ZORMMCS.DB", 809, 4096, 'D'},  {"ZORMMVN.DB", 809, 4096, 'D'}, {"ZORRECA.DB", 58, 2048, 'D'},
    {"ZORRECD.DB", 22, 2048, 'D'},   {"KYCTSLHD.DB", 324, 4096, 'D'}, {"KYCTSLDT.DB", 249, 4096, 'D'},
    {"KYCTCID.DB", 60, 4096, 'D'},
};

// The enum follows the table entry by entry.
inline constexpr bool DataFileNameIs(int number, const char* name) {
  const char* a = kDataFiles[number].name;
  for (; *a && *a == *name; ++a, ++name) {}
  return *a == *name;
}
static_assert(kHelpIndexFile == kDataFileCount - 1);
static_assert(DataFileNameIs(kAcctFile, "ZORACCT") && DataFileNameIs(kBillingCodeFile, "ZORBICD") &&
              DataFileNameIs(kCustomerFile, "ZORCUST") && DataFileNameIs(kFileGnrl, "ZORGNRL") &&
              DataFileNameIs(kMessageCodeFile, "ZORMSGS") && DataFileNameIs(kProductFile, "ZORPROD") &&
              DataFileNameIs(kTaxFile, "ZORTXTB") && DataFileNameIs(kFileItemDetail, "ZORITMD") &&
              DataFileNameIs(kOIHdrFileReceivables, "ZORAROH") && DataFileNameIs(kAuditFile, "ZORAULG") &&
              DataFileNameIs(kUserWarehouseFile, "ZORGEN4") && DataFileNameIs(kFileKeyDefinitions, "WZORIDX.DB") &&
              DataFileNameIs(kFileDictionary, "WZORCCOL.DB") && DataFileNameIs(kFileMessages, "WZORRSC6.DAT"));

// The files that hold a kind's headers and lines: ZORCHRH and ZORCHRD for
// recurring checks, ZORCHTH and ZORCHTD for the rest.
inline int CashHeaderFile(char kind) { return kind == kCashKindRecurring ? kRecurCashHeaderFile : kCashHeaderFile; }
inline int CashLineFile(char kind) { return kind == kCashKindRecurring ? kRecurCashLineFile : kCashLineFile; }

// Files whose records grow beyond the fixed part given in the table.
inline constexpr bool DataFileVariableLength(int number) {
  return number == kFileGnrl || number == kReportDetailFile || number == kReportTextFile;
}

// The table entry named exactly as the table writes it (case-sensitive when
// exact is true), or null. *number receives 1..101 or -1..-6.
inline const DataFileEntry* DataFileByName(const char* name, bool exact, int* number = nullptr) {
  auto same = [exact](const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
      char x = *a, y = *b;
      if (!exact) {
        if (x >= 'a' && x <= 'z') x = char(x - 32);
        if (y >= 'a' && y <= 'z') y = char(y - 32);
      }
      if (x != y) return false;
    }
    return *a == *b;
  };
  for (int i = 1; i < kDataFileCount; ++i)
    if (same(kDataFiles[i].name, name)) {
      if (number) *number = i;
      return &kDataFiles[i];
    }
  for (int i = 0; i < kAuxFileCount; ++i)
    if (same(kAuxFiles[i].name, name)) {
      if (number) *number = -(i + 1);
      return &kAuxFiles[i];
    }
  return nullptr;
}
