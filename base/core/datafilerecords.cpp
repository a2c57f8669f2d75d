// Each data file's record length in the table is the size of the record
// layout the program reads it through.
#include "core/datafiletable.h"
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

namespace {

// Checks while compiling that the data file table and the C++ record layouts agree on size, so
// nothing here runs or leaves code in the program. Each assertion hands a layout and a file number
// to one template, which compares the table's record length with the layout's sizeof. A field
// added to a layout, or a table entry edited alone, therefore stops the build until both sides
// match. FileCreateIn takes a new file's record length from the same table. A table entry that no
// assertion names, such as kGraxFile, goes unchecked.
template <class Record>
constexpr bool LengthIs(int file) {
  // The cast brings the unsigned sizeof to the signed type the comparison uses. Because this is
  // evaluated as a constant, a file number outside the table is itself a compile error. Only the
  // total size is compared: two fields swapped, or one grown by the padding beside it, still pass.
  return kDataFiles[file].recordLength == int32_t(sizeof(Record));
}

static_assert(LengthIs<TagAccount>(kAcctFile));
static_assert(LengthIs<TagOpenInvoice>(kOIFilePayables) && LengthIs<TagOpenInvoice>(kOIFileReceivables));
static_assert(LengthIs<TagOpenInvoiceHdr>(kOIHdrFilePayables) && LengthIs<TagOpenInvoiceHdr>(kOIHdrFileReceivables));
// TagLedgerDetail also serves the journal entry lines and their recurring form below, so changing
// its size means changing four table entries together.
static_assert(LengthIs<TagLedgerDetail>(kPayLineFile) && LengthIs<TagLedgerDetail>(kRecLineFile));
static_assert(LengthIs<TagRecPayHeader>(kPayHeaderFile) && LengthIs<TagRecPayHeader>(kRecHeaderFile));
static_assert(LengthIs<TagFixedAsset>(kFixedAssetFile));
static_assert(LengthIs<TagAssmDetail>(kAssemblyLineFile) && LengthIs<TagAssmHeader>(kAssemblyHeaderFile));
static_assert(LengthIs<BiPoCodeRec>(kBillingCodeFile) && LengthIs<BiPoCodeRec>(kPurchaseCodeFile));
static_assert(LengthIs<BackOrderRec>(kBackOrderFile));
static_assert(LengthIs<TagCheckRegister>(kCheckRegFile));
static_assert(LengthIs<TagCashDetail>(kRecurCashLineFile) && LengthIs<TagCashHeader>(kRecurCashHeaderFile));
static_assert(LengthIs<TagCashDetail>(kCashLineFile) && LengthIs<TagCashHeader>(kCashHeaderFile));
static_assert(LengthIs<TagHistDetail>(kCustHistoryFile) && LengthIs<TagHistSummary>(kCustHistorySummaryFile));
static_assert(LengthIs<TagHistDetail>(kVendHistoryFile) && LengthIs<TagHistSummary>(kVendHistorySummaryFile));
static_assert(LengthIs<TagCustVend>(kCustomerFile) && LengthIs<TagCustVend>(kVendorFile));
static_assert(LengthIs<JournalRec>(kJournalFile));
static_assert(LengthIs<TagLedgerDetail>(kRecurGLLineFile) && LengthIs<TagGLRecurHeader>(kRecurGLHeaderFile));
static_assert(LengthIs<TagLedgerDetail>(kGLLineFile) && LengthIs<TagGLHeader>(kGLHeaderFile));
static_assert(LengthIs<AltAddressRec>(kAltAddressFile));
// HostDefaultsPref and TagSystemPref are both read from this one file, so no single sizeof could
// stand for its length and LengthIs does not fit.
static_assert(kDataFiles[kFileGnrl].recordLength == kPrefKeySize);  // the key; each record is longer
// The same detail and header pair serves five kinds of document, from here to the quotes: one
// change of size in either layout fails five assertions.
static_assert(LengthIs<TagBiPoDetail>(kDocInvoiceLineFile) && LengthIs<TagBiPoHeader>(kDocInvoiceHeaderFile));
static_assert(LengthIs<TagBiPoDetail>(kDocRecurringLineFile) && LengthIs<TagBiPoHeader>(kDocRecurringHeaderFile));
static_assert(LengthIs<TagBiPoDetail>(kDocOrderLineFile) && LengthIs<TagBiPoHeader>(kDocOrderHeaderFile));
static_assert(LengthIs<TagBiPoDetail>(kDocReceivingLineFile) && LengthIs<TagBiPoHeader>(kDocReceivingHeaderFile));
static_assert(LengthIs<TagBiPoDetail>(kDocQuoteLineFile) && LengthIs<TagBiPoHeader>(kDocQuoteHeaderFile));
static_assert(LengthIs<MessageCodeRec>(kMessageCodeFile));
static_assert(LengthIs<TagProduct>(kProductFile) && LengthIs<ServiceRec>(kServiceFile));
static_assert(LengthIs<SalesPersonRec>(kSalesPersonFile));
static_assert(LengthIs<TermsRec>(kTermsFile));
static_assert(LengthIs<TagTax>(kTaxFile));
static_assert(LengthIs<ProdTranRec>(kProductHistoryFile));
static_assert(LengthIs<TagVendPmt>(kVendPaymentFile));
static_assert(LengthIs<UserRec>(kUserFile));
// ItemDetailFileEnsure creates this file when it is absent, with the table's length, so the two
// must agree before the first row is written.
static_assert(LengthIs<ItemMsgRow>(kFileItemDetail));
static_assert(LengthIs<TagUDFCustVendRecord>(kUDFCustomerFile) && LengthIs<TagUDFCustVendRecord>(kUDFVendorFile));
static_assert(LengthIs<TagUDFProdServRecord>(kUDFProductFile) && LengthIs<TagUDFProdServRecord>(kUDFServiceFile));
static_assert(LengthIs<TagWeightUnit>(kWeightUnitFile));
static_assert(LengthIs<AuditEntry>(kAuditFile));
static_assert(LengthIs<TagProductPicture>(kProductPictureFile));
static_assert(LengthIs<TagWarehouse>(kWarehouseFile));
static_assert(LengthIs<ShipViaRec>(kShipViaFile));
static_assert(LengthIs<UserWhseRow>(kUserWarehouseFile));
static_assert(LengthIs<CompanyRecord>(kCompanyListFile));
static_assert(LengthIs<StationRecord>(kStationFile));
// FileKeySpecsRead reads these records with sizeof as the buffer length and takes from them the
// key segments for the files FileCreateIn makes.
static_assert(LengthIs<KeyDefRecord>(kFileKeyDefinitions));
static_assert(LengthIs<TagVariable>(kVariableFile));
static_assert(LengthIs<TagDictRecord>(kFileDictionary));
static_assert(LengthIs<SecFunctionRec>(kSecurityFile));

}  // namespace
