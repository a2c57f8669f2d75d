// Converters of master files: accounts, alternate addresses, billing and
// purchase codes, bills of materials, customers and vendors, fixed assets,
// services, serial numbers, sales persons, tax codes and report headers.
#include <algorithm>
#include <cstring>

#include "convert/convert.h"
#include "convert/convert_frame.h"
#include "core/datafiletable.h"
#include "core/prefread.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "records/bom_record.h"
#include "records/interfacepref_record.h"
#include "records/serial_record.h"

namespace {

// Re-terminates a text moved with its record, as ConvertText would.
template <size_t N>
void Terminate(char (&text)[N]) {
  // ConvertText gets a separate copy as its source, so it does not read from the same bytes it is
  // writing. Any leftover bytes in a field that was moved as raw memory are cleaned up this way.
  char copy[N];
  std::memcpy(copy, text, N);
  ConvertText(text, copy);
}

// Serves both older layouts of alternate addresses. Old picks how the older bytes are read, and
// variant tells ConvertAddressBuild which address form it gets; the two must belong together, as
// the wrappers below pair them.
template <class Old>
int AltAddresses(int16_t newHandle, int16_t oldHandle, int variant) {
  return ConvertFrame(newHandle, oldHandle, kAltAddressRecordSize, [variant](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<Old>(older);
    auto& a = ConvertNew<AltAddressRec>(record);
    ConvertText(a.ownerCode, old.ownerCode);
    a.defaultFlag = old.defaultFlag;
    ConvertText(a.shipVia, old.shipVia);
    ConvertText(a.fob, old.fob);
    // The address builder's status is passed on as the record's result, so an address that fails
    // makes the whole record fail.
    return ConvertAddressBuild(&a.address, &old.address, variant);
  });
}

// Rebuilds one customer or vendor record from either older layout. It leaves controlAccount
// zeroed, because that value comes from the preferences and not from the older record; CustVend
// fills it in afterwards.
template <class Old>
void CustVendBuild(TagCustVend& c, const Old& old, int variant) {
  // The record may be a caller's own buffer, so it is cleared first; fields without an older
  // counterpart then end up zero.
  std::memset(&c, 0, sizeof c);
  ConvertText(c.code, old.code);
  ConvertText(c.taxCode, old.taxCode);
  ConvertText(c.termsCode, old.termsCode);
  ConvertText(c.messageCode, old.messageCode);
  ConvertText(c.defaultAccount, old.defaultAccount);
  ConvertCode(c.departmentCode, old.departmentCode);
  ConvertUpperCode(c.salesPersonCode, sizeof c.salesPersonCode, old.salesPersonCode, sizeof old.salesPersonCode);
  ConvertText(c.territoryCode, old.territoryCode);
  ConvertText(c.vendorTypeCode, old.vendorTypeCode);
  ConvertText(c.billingGroupCode, old.billingGroupCode);
  ConvertText(c.taxId, old.taxId);
  // The flags are moved as one block, from priceLevel up to the byte before recordMark. The
  // assertion stops the build when the block's length changes, but it does not notice fields that
  // merely swap places inside it, so keep their order equal to the older layout's.
  static_assert(offsetof(TagCustVend, recordMark) - offsetof(TagCustVend, priceLevel) == sizeof old.flags);
  std::memcpy(&c.priceLevel, old.flags, sizeof old.flags);
  c.recordMark = 'R';
  // The same block move for the numbers from customerRate up to the first history array. Inserting
  // a field in that range breaks the build here instead of silently shifting the values after it.
  static_assert(offsetof(TagCustVend, historyInvoiceCounts) - offsetof(TagCustVend, customerRate) == sizeof old.values);
  std::memcpy(&c.customerRate, old.values, sizeof old.values);
  // The history arrays are copied as bytes without converting elements, which works only while
  // both layouts give them the same size.
  static_assert(sizeof c.historyInvoiceCounts == sizeof old.historyInvoiceCounts &&
                sizeof c.historySecondCounts == sizeof old.historySecondCounts &&
                sizeof c.historySales == sizeof old.historySales && sizeof c.historyCosts == sizeof old.historyCosts &&
                sizeof c.historyPayments == sizeof old.historyPayments);
  std::memcpy(c.historyInvoiceCounts, old.historyInvoiceCounts, sizeof old.historyInvoiceCounts);
  std::memcpy(c.historySecondCounts, old.historySecondCounts, sizeof old.historySecondCounts);
  std::memcpy(c.historySales, old.historySales, sizeof old.historySales);
  std::memcpy(c.historyCosts, old.historyCosts, sizeof old.historyCosts);
  std::memcpy(c.historyPayments, old.historyPayments, sizeof old.historyPayments);
  ConvertAddressBuild(&c.address, &old.address, variant);
}

// The control account is looked up once, before the first record is read, so a preference file
// that cannot be read ends the conversion with nothing inserted. The same account then goes into
// each record of the run.
template <class Old>
int CustVend(int16_t newHandle, int16_t oldHandle, int fileNumber, int variant) {
  char account[11];
  int status = ConvertControlAccount(fileNumber, account);
  if (status != 0) return status;
  return ConvertFrame(newHandle, oldHandle, kCustVendRecordSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    auto& c = ConvertNew<TagCustVend>(record);
    CustVendBuild(c, ConvertOlder<Old>(older), variant);
    // This has to follow CustVendBuild, which zeroes the whole record and would wipe the account.
    // The copy takes the full 11 bytes, terminator included.
    std::memcpy(c.controlAccount, account, sizeof account);
    return 0;
  });
}

// Both older releases share this layout of sales persons, so the two public converters below lead
// here. The three flags have no older source and start as 'Y'.
int SalesPersons(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kSalesPersonRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldSalesPerson>(older);
    auto& s = ConvertNew<SalesPersonRec>(record);
    ConvertUpperCode(s.code, sizeof s.code, old.code, sizeof old.code);
    ConvertText(s.name, old.name);
    ConvertText(s.text59, old.text47);
    s.flag1 = s.flag2 = s.flag3 = 'Y';
    // Widened to the field's three decimals, not the float's last digits.
    s.number99 = PkRound(old.amount, 3);
    s.number107 = 0;
    return 0;
  });
}

}  // namespace

// Picks the default account for fileNumber: the payables one for the vendor file, the receivables
// one for any other number. A company without the preference record or file gets an empty account
// and status 0, so its customers and vendors are still converted; other failures are returned.
int ConvertControlAccount(int fileNumber, char (&account)[11]) {
  // Cleared before the read, so that the early returns below leave an empty text and not stack
  // bytes.
  std::memset(account, 0, sizeof account);
  InterfacePref iface{};
  PrefReadMode mode;
  // A missing record is a normal case here and handled by the status check below, so PrefRead is
  // told not to report it.
  mode.reportMissingRecord = false;
  int status = PrefRead(0, &iface, mode);
  if (status == nx::kKeyNotFound || status == nx::kFileNotFound) return 0;
  if (status != 0) return status;
  const int slot = fileNumber == kVendorFile ? kIfacePayables : kIfaceReceivables;
  ConvertText(account, iface.accounts[slot]);
  return 0;
}

// Texts go through ConvertText, single flags are assigned, and the numeric runs are moved as
// bytes. The two next-year totals are the exception, since they change width and need rounding.
int ConvertAccounts(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kAccountRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldAccount>(older);
    auto& a = ConvertNew<TagAccount>(record);
    ConvertText(a.accountNumber, old.accountNumber);
    ConvertText(a.parentNumber, old.parentNumber);
    ConvertText(a.description, old.description);
    ConvertText(a.typeName, old.typeName);
    ConvertText(a.consolidationNumber, old.consolidationNumber);
    a.level = old.level;
    a.cashFlowClass = old.cashFlowClass;
    a.accountType = old.accountType;
    a.accountClass = old.accountClass;
    a.bankFlag = old.bankFlag;
    // One copy fills everything from nextCheckNumber up to nextYearDebits. The assertion ties the
    // older block to that span, so it must be revised together with either layout.
    static_assert(offsetof(TagAccount, nextYearDebits) - offsetof(TagAccount, nextCheckNumber) == sizeof old.values);
    std::memcpy(&a.nextCheckNumber, old.values, sizeof old.values);
    // The older 4-byte amounts widen to cents, not to the float's last digits.
    a.nextYearDebits = PkRound(old.nextYearDebits, 2);
    // For example 1234.56 held as a float widens to 1234.56005859375; rounding to 2 decimals
    // brings back 1234.56, so later totals do not pick up the stray digits.
    a.nextYearCredits = PkRound(old.nextYearCredits, 2);
    static_assert(sizeof a.periodAmounts == sizeof old.periodAmounts &&
                  sizeof a.historyAmounts1 == sizeof old.historyAmounts1 &&
                  sizeof a.historyAmounts2 == sizeof old.historyAmounts2);
    std::memcpy(a.periodAmounts, old.periodAmounts, sizeof old.periodAmounts);
    std::memcpy(a.historyAmounts1, old.historyAmounts1, sizeof old.historyAmounts1);
    std::memcpy(a.historyAmounts2, old.historyAmounts2, sizeof old.historyAmounts2);
    return 0;
  });
}

int ConvertAltAddresses(int16_t newHandle, int16_t oldHandle) {
  return AltAddresses<OldAltAddress>(newHandle, oldHandle, kConvertVariantMain);
}

int ConvertAltAddressesSecond(int16_t newHandle, int16_t oldHandle) {
  return AltAddresses<OldAltAddress2>(newHandle, oldHandle, kConvertVariantSecond);
}

// The older record keeps its three flags in one array, spread here by position over three named
// fields. The second amount has no older source and is set to zero.
int ConvertBiPoCodes(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kBiPoCodeRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldBiPoCode>(older);
    auto& b = ConvertNew<BiPoCodeRec>(record);
    ConvertText(b.code, old.code);
    ConvertText(b.description, old.description);
    ConvertText(b.account, old.account);
    b.taxableFlag = old.flags[0];
    b.flag71 = old.flags[1];
    b.flag72 = old.flags[2];
    // The length is the older field's, so b.amount must stay at least that wide and keep the same
    // number format; no conversion takes place.
    std::memcpy(&b.amount, old.amount, sizeof old.amount);
    b.amount2 = 0;
    return 0;
  });
}

// The assembly and component codes both go through ConvertCode, as do the item codes of serial
// numbers and document lines, so that references between the converted files still match.
int ConvertBom(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kBomRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldBomComponent>(older);
    auto& b = ConvertNew<BomComponentRec>(record);
    ConvertCode(b.assemblyCode, old.assemblyCode);
    b.lineNumber = old.lineNumber;
    ConvertCode(b.componentCode, old.componentCode);
    std::memcpy(&b.quantity, old.quantity, sizeof old.quantity);
    return 0;
  });
}

// Rebuilds a single record for a caller that holds it in memory, without any file. The record must
// have room for a whole TagCustVend, and its control account comes back empty.
int ConvertCustVendBuild(void* record, const void* older) {
  CustVendBuild(*static_cast<TagCustVend*>(record), *static_cast<const OldCustVend*>(older), kConvertVariantMain);
  return 0;
}

int ConvertCustVendBuildSecond(void* record, const void* older) {
  CustVendBuild(*static_cast<TagCustVend*>(record), *static_cast<const OldCustVend2*>(older), kConvertVariantSecond);
  return 0;
}

int ConvertCustVend(int16_t newHandle, int16_t oldHandle, int fileNumber) {
  return CustVend<OldCustVend>(newHandle, oldHandle, fileNumber, kConvertVariantMain);
}

int ConvertCustVendSecond(int16_t newHandle, int16_t oldHandle, int fileNumber) {
  return CustVend<OldCustVend2>(newHandle, oldHandle, fileNumber, kConvertVariantSecond);
}

// Besides the current status, date and remaining months, the saved copies of them are carried over
// together with undoFlag, so these fields should be kept as one set.
int ConvertFixedAssets(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kFixedAssetRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldFixedAsset>(older);
    auto& f = ConvertNew<TagFixedAsset>(record);
    ConvertUpperCode(f.code, sizeof f.code, old.code, sizeof old.code);
    ConvertText(f.description, old.description);
    ConvertText(f.text1, old.text1);
    ConvertText(f.text2, old.text2);
    ConvertText(f.text3, old.text3);
    ConvertText(f.text4, old.text4);
    ConvertText(f.assetAccount, old.assetAccount);
    ConvertText(f.accumAccount, old.accumAccount);
    ConvertText(f.expenseAccount, old.expenseAccount);
    f.undoFlag = old.undoFlag;
    f.savedStatus = old.savedStatus;
    f.status = old.status;
    f.method = old.method;
    f.acquisitionDate = old.acquisitionDate;
    f.endDate = old.endDate;
    f.lastDeprDate = old.lastDeprDate;
    f.savedLastDate = old.savedLastDate;
    f.life = old.life;
    f.monthsRemaining = old.monthsRemaining;
    f.savedMonths = old.savedMonths;
    std::memcpy(&f.rate, old.rate, sizeof old.rate);
    // The amounts from cost up to lastAmount move as one block; lastAmount follows separately
    // because the older record holds it in a field of its own.
    static_assert(offsetof(TagFixedAsset, lastAmount) - offsetof(TagFixedAsset, cost) == sizeof old.amounts);
    std::memcpy(&f.cost, old.amounts, sizeof old.amounts);
    std::memcpy(&f.lastAmount, old.lastAmount, sizeof old.lastAmount);
    return 0;
  });
}

int ConvertServices(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kServiceRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldService>(older);
    auto& s = ConvertNew<ServiceRec>(record);
    ConvertCode(s.code, old.code);
    ConvertText(s.description, old.description);
    ConvertCode(s.departmentCode, old.departmentCode);
    ConvertText(s.sellMeasure, old.sellMeasure);
    s.taxableFlag = old.flags[0];
    s.secondTotalFlag = old.flags[1];
    s.spareFlag = old.flags[2];
    // The older flag is normalised: a value that ConvertFlagOff takes as off becomes no, and
    // anything else becomes yes.
    s.serialFlag = ConvertYesNo(!ConvertFlagOff(old.serialFlag));
    s.unitsCount = old.unitsCount;
    s.lastSaleDate = old.lastSaleDate;
    // The older layout has a single price, so it becomes both the retail and the wholesale price.
    s.retailPrice = old.price;
    s.wholesalePrice = old.price;
    static_assert(sizeof s.historyAmounts == sizeof old.historyAmounts &&
                  sizeof s.historyQuantities == sizeof old.historyQuantities);
    std::memcpy(s.historyAmounts, old.historyAmounts, sizeof old.historyAmounts);
    std::memcpy(s.historyQuantities, old.historyQuantities, sizeof old.historyQuantities);
    return 0;
  });
}

// This older layout agrees with the current one field by field from the start, so the bytes are
// moved whole and just the codes and texts are then rewritten in place.
int ConvertServicesSecond(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kServiceRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord* out) {
    // The shorter length bounds the copy: an older record of 300 bytes going into one of 320
    // copies 300, and a longer older record is cut at the new length, so neither buffer is
    // overrun.
    std::memcpy(record, older, static_cast<size_t>(std::min(out->olderLength, out->length)));
    auto& s = ConvertNew<ServiceRec>(record);
    // The code is taken aside first because ConvertCode writes back into the same field it would
    // otherwise be reading.
    char code[sizeof s.code];
    std::memcpy(code, s.code, sizeof code);
    ConvertCode(s.code, code);
    Terminate(s.description);
    char department[sizeof s.departmentCode];
    std::memcpy(department, s.departmentCode, sizeof department);
    ConvertCode(s.departmentCode, department);
    Terminate(s.sellMeasure);
    Terminate(s.taxCode2);
    Terminate(s.taxCode1);
    Terminate(s.noteFileName);
    return 0;
  });
}

int ConvertSerialNumbers(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kSerialNumRecSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldSerialNum>(older);
    auto& s = ConvertNew<SerialNumRec>(record);
    ConvertCode(s.itemCode, old.itemCode);
    ConvertText(s.serialNumber, old.serialNumber);
    return 0;
  });
}

int ConvertSalesPersons(int16_t newHandle, int16_t oldHandle) { return SalesPersons(newHandle, oldHandle); }

int ConvertSalesPersonsSecond(int16_t newHandle, int16_t oldHandle) { return SalesPersons(newHandle, oldHandle); }

int ConvertTaxCodes(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kTaxRecordSize, [](const uint8_t* older, uint8_t* record, ConvertRecord*) {
    const auto& old = ConvertOlder<OldTaxTable>(older);
    auto& t = ConvertNew<TagTax>(record);
    ConvertText(t.code, old.code);
    // Bytes 17 and 18 take 'S', which the older record has nothing for; the
    // name stays terminated before them.
    constexpr size_t kNameRoom = 17 - offsetof(TagTax, name);
    // The room passed in ends at byte 16 and not at the end of the field, so a long older name is
    // cut before the two marks set next.
    ConvertText(t.name, kNameRoom, old.name, sizeof old.name);
    record[17] = record[18] = 'S';
    std::memcpy(&t.billingRate, old.rates, sizeof old.rates);
    // This block covers the billing entries and the purchase entry behind them, which is why the
    // accounts of both are terminated again after the copy.
    static_assert(offsetof(TagTax, salesHistoryA) - offsetof(TagTax, billing) == sizeof old.entries);
    std::memcpy(t.billing, old.entries, sizeof old.entries);
    for (TaxDistEntry& e : t.billing) Terminate(e.account);
    Terminate(t.purchase.account);
    static_assert(offsetof(TagTax, freightTaxable) - offsetof(TagTax, salesHistoryA) == sizeof old.history);
    std::memcpy(t.salesHistoryA, old.history, sizeof old.history);
    return 0;
  });
}

// The new record is addressed through byte offsets, not through a struct. The column block is
// copied byte for byte; this two-handle version applies no remapping to it.
int ConvertReportHeaders(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, reph::kSize, [](const uint8_t* older, uint8_t* r, ConvertRecord*) {
    const auto& old = ConvertOlder<OldReportHeader>(older);
    ConvertText(reinterpret_cast<char*>(r + reph::kCode), 15, old.code, sizeof old.code);
    ConvertText(reinterpret_cast<char*>(r + reph::kTitle), 17, old.title, sizeof old.title);
    r[reph::kFlag] = 'N';
    std::memcpy(r + reph::kBytes, old.bytes, sizeof old.bytes);
    std::memcpy(r + reph::kColumns, old.columns, sizeof old.columns);
    return 0;
  });
}

// Has the shape of the two-handle converters and reports success without touching either file, for
// a place that needs a converter but has nothing to convert.
int ConvertNothing(int16_t, int16_t) { return 0; }
