// Converters of transaction files whose records stand alone: assembly
// transactions, back orders, the check register, cash and recurring check
// headers and lines, journal headers and sales details.
#include <cmath>
#include <cstring>

#include "convert/convert.h"
#include "convert/convert_frame.h"
#include "core/datafiletable.h"
#include "core/periods.h"
#include "nexdb/nexdb.h"
#include "records/assembly_record.h"
#include "records/backorder_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/gltran_record.h"

namespace {

int32_t PeriodDate(int32_t date, const PeriodsPref* periods) { return periods ? PeriodDateOfDate(date, periods) : 0; }

}  // namespace

int ConvertAssemblyLines(int16_t newHandle, int16_t oldHandle, int16_t oldHeaders) {
  return ConvertFrame(newHandle, oldHandle, kAssmDetailSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldAssmLine>(older);
    auto& line = ConvertNew<TagAssmDetail>(record);
    ConvertText(line.TranNumber, old.tranNumber);
    line.Sequence = old.sequence;
    ConvertCode(line.ComponentCode, old.componentCode);
    line.ShortOverride = old.shortOverride;
    line.Available = old.available;
    line.Needed = old.needed;
    line.ShortQty = old.shortQty;
    line.NewOnHand = old.newOnHand;
    line.AmountShifted = old.amountShifted;
    line.BuyFraction = old.buyFraction;
    // The direction is the header's; a line without one is a build.
    OldAssmHeader header{};
    char key[nx::kMaxKeyLength + 1] = {};
    std::memcpy(key, old.tranNumber, sizeof old.tranNumber);
    int status = NxRead(nx::kOpGetEqual, oldHeaders, key, &header, sizeof header);
    if (status == 0) {
      line.Direction = header.direction;
    } else if (status == nx::kKeyNotFound) {
      line.Direction = kAssmDirectionAssemble;
    } else {
      return status;
    }
    return 0;
  });
}

namespace {

// deletedMark: whether the layout knows the deleted name (the second older
// layout does not, and leaves the flag clear).
int AssemblyHeaders(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods, bool deletedMark) {
  return ConvertFrame(newHandle, oldHandle, kAssmHeaderSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldAssmHeader>(older);
    auto& h = ConvertNew<TagAssmHeader>(record);
    ConvertText(h.TranNumber, old.tranNumber);
    ConvertCode(h.AssemblyCode, old.assemblyCode);
    ConvertText(h.Reference, old.reference);
    h.TranDate = old.tranDate;
    h.reserved41 = old.value47;
    h.PeriodDate = PeriodDate(old.tranDate, periods);
    h.PostedFlag = old.posted;
    if (deletedMark) h.DeletedFlag = ConvertYesNo(ConvertIsDeletedName(old.reference));
    static_assert(sizeof old.amounts == sizeof h.Quantity + sizeof h.Amount);
    std::memcpy(&h.Quantity, old.amounts, sizeof old.amounts);
    h.BuyFraction = old.buyFraction;
    h.Direction = old.direction;
    return 0;
  });
}

}  // namespace

int ConvertAssemblyHeaders(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods) {
  return AssemblyHeaders(newHandle, oldHandle, periods, true);
}

int ConvertAssemblyHeadersSecond(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods) {
  return AssemblyHeaders(newHandle, oldHandle, periods, false);
}

int ConvertBackOrders(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kBackOrderSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldBackOrder>(older);
    auto& b = ConvertNew<BackOrderRec>(record);
    ConvertText(b.DocNumber, old.docNumber);
    ConvertText(b.CustomerCode, old.customerCode);
    ConvertCode(b.ProductCode, old.productCode);
    ConvertText(b.Description, sizeof b.Description, old.description, sizeof old.description);
    b.SellFraction = old.sellFraction;
    std::memcpy(b.reserved86, &old.value80, sizeof b.reserved86);
    b.BackOrderDate = old.date82;
    // The older 4-byte amount widens into the 8 bytes from 93.
    double amount = old.amount94;
    std::memcpy(b.Discount + 1, &amount, sizeof amount);
    static_assert(sizeof old.values102 == sizeof b.QtyOrdered + sizeof b.QtyShipped + sizeof b.QtyBackOrdered);
    std::memcpy(&b.QtyOrdered, old.values102, sizeof old.values102);
    static_assert(sizeof old.unitPrice == sizeof b.UnitPrice);
    std::memcpy(&b.UnitPrice, old.unitPrice, sizeof old.unitPrice);
    return 0;
  });
}

namespace {

// The register kind digit of an older type letter.
char RegisterKindDigit(char letter) {
  switch (letter) {
    case 'C':
    case 'M': return '3';
    case 'D': return '1';
    case 'b': return '2';
    case 'c': return '4';
    default: return '5';
  }
}

int CheckRegister(int16_t newHandle, int16_t oldHandle, bool kindDigit) {
  return ConvertFrame(newHandle, oldHandle, kCheckRegSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldCheckRegister>(older);
    auto& r = ConvertNew<TagCheckRegister>(record);
    ConvertText(r.bankAccount, old.bankAccount);
    ConvertText(r.checkNumber, old.checkNumber);
    ConvertText(r.custVend, old.custVend);
    ConvertText(r.payee, old.payee);
    ConvertText(r.reference, old.reference);
    r.status = old.status;
    r.typeLetter = old.typeLetter;
    if (kindDigit) r.typeDigit = RegisterKindDigit(old.typeLetter);
    r.date = old.values[0];
    std::memcpy(&r.amount, &old.values[1], sizeof r.amount);
    return 0;
  });
}

}  // namespace

int ConvertCheckRegister(int16_t newHandle, int16_t oldHandle) { return CheckRegister(newHandle, oldHandle, false); }

// The second older layout names the register kind by its letter only.
int ConvertCheckRegisterSecond(int16_t newHandle, int16_t oldHandle) {
  return CheckRegister(newHandle, oldHandle, true);
}

int ConvertRecurCashLines(int16_t newHandle, int16_t oldHandle) {
  return ConvertFrame(newHandle, oldHandle, kCashDetailSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldRecurLine>(older);
    auto& d = ConvertNew<TagCashDetail>(record);
    ConvertText(d.recurCode, old.recurCode);
    ConvertText(d.transNumber, old.transNumber);
    d.lineNumber = old.lineNumber;
    ConvertText(d.description, old.description);
    ConvertText(d.account, old.account);
    ConvertText(d.invoiceNumber, old.invoiceNumber);
    d.kind = kCashKindRecurring;
    d.source = kCashSourceGL;
    static_assert(sizeof old.amounts == 3 * sizeof(double));
    std::memcpy(&d.amount, old.amounts, sizeof old.amounts);
    return 0;
  });
}

namespace {

// The second older layout: payee data of variant 8, no deleted mark.
int CashHeaders(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods, int variant) {
  const bool deletedMark = variant == kConvertVariantMain;
  return ConvertFrame(newHandle, oldHandle, kCashHeaderSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldCashHeader>(older);
    auto& h = ConvertNew<TagCashHeader>(record);
    ConvertText(h.recurCode, old.recurCode);
    ConvertText(h.transNumber, old.transNumber);
    ConvertText(h.bankAccount, old.bankAccount);
    ConvertText(h.checkNumber, old.checkNumber);
    ConvertText(h.reference, old.reference);
    ConvertText(h.custVendCode, old.custVendCode);
    static_assert(offsetof(TagCashHeader, deleted) - offsetof(TagCashHeader, kind) == sizeof old.kinds);
    std::memcpy(&h.kind, old.kinds, sizeof old.kinds);
    if (deletedMark) h.deleted = ConvertYesNo(ConvertIsDeletedName(old.reference));
    h.transDate = old.dates[0];
    h.reserved112 = old.dates[1];
    h.printDate = old.dates[2];
    h.periodDate = PeriodDate(old.dates[0], periods);
    std::memcpy(&h.amount, old.amounts, sizeof old.amounts);
    static_assert(sizeof(OldAddress8) == sizeof old.payee);
    ConvertAddressBuild(&h.payee, &old.payee, variant);
    return 0;
  });
}

}  // namespace

int ConvertCashHeaders(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods) {
  return CashHeaders(newHandle, oldHandle, periods, kConvertVariantMain);
}

int ConvertCashHeadersSecond(int16_t newHandle, int16_t oldHandle, const PeriodsPref* periods) {
  return CashHeaders(newHandle, oldHandle, periods, kConvertVariantSecond);
}

namespace {

int GLHeaders(int16_t newHandle, int16_t oldHandle, bool deletedMark) {
  return ConvertFrame(newHandle, oldHandle, kGLHeaderSize, [&](const uint8_t* older, uint8_t* record, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldGLHeader>(older);
    auto& h = ConvertNew<TagGLHeader>(record);
    ConvertText(h.journalCode, old.journalCode);
    ConvertText(h.transNumber, old.transNumber);
    h.transDate = old.transDate;
    ConvertText(h.reference, old.reference);
    h.postedFlag = old.posted;
    if (deletedMark) h.deletedFlag = ConvertYesNo(ConvertIsDeletedName(old.reference));
    h.reversingFlag = old.reversing;
    h.secondDate = old.values[0];
    std::memcpy(&h.total, &old.values[1], sizeof h.total);
    return 0;
  });
}

}  // namespace

int ConvertGLHeaders(int16_t newHandle, int16_t oldHandle) { return GLHeaders(newHandle, oldHandle, true); }

int ConvertGLHeadersSecond(int16_t newHandle, int16_t oldHandle) { return GLHeaders(newHandle, oldHandle, false); }

int ConvertSalesDetails(int16_t newHandle, int16_t oldHandle) {
  const int length = kDataFiles[kSalesDetailFile].recordLength;
  static_assert(sldt::kEnd <= 259);
  return ConvertFrame(newHandle, oldHandle, length, [&](const uint8_t* older, uint8_t* r, ConvertRecord*) -> int {
    const auto& old = ConvertOlder<OldSalesDetail>(older);
    auto text = [&](int at, size_t width, const char* source, size_t sourceWidth) {
      ConvertText(reinterpret_cast<char*>(r + at), width, source, sourceWidth);
    };
    auto put = [&](int at, auto value) { std::memcpy(r + at, &value, sizeof value); };
    r[sldt::kDocType] = static_cast<uint8_t>(old.docType);
    text(sldt::kDocNumber, 11, old.docNumber, sizeof old.docNumber);
    put(sldt::kLineNo, old.lineNo);
    r[sldt::kLineKind] = old.lineKind;
    text(sldt::kItemCode, 15, old.itemCode, sizeof old.itemCode);
    text(sldt::kDescription, 40, old.description, sizeof old.description);
    ConvertCode(reinterpret_cast<char*>(r + sldt::kTaxCode), 7, old.taxCode, sizeof old.taxCode);
    text(sldt::kCustomer, 11, old.customerCode, sizeof old.customerCode);
    ConvertUpperCode(reinterpret_cast<char*>(r + sldt::kSalesPerson), 6, old.salesPerson, sizeof old.salesPerson);
    std::memset(r + sldt::kFlags, 'N', 3);
    double quantity = old.quantity;
    double cost = old.cost;
    double discount = old.discount;
    double amount = quantity * old.unitPrice;
    if (old.docType == 'R') {
      quantity = std::fabs(quantity);
      cost = std::fabs(cost);
      discount = std::fabs(discount);
      amount = std::fabs(amount);
    }
    r[sldt::kAmountFlag] = static_cast<uint8_t>(ConvertYesNo(amount != 0.0));
    put(sldt::kDocDate, old.docDate);
    put(sldt::kQuantity, quantity);
    put(sldt::kUnitPrice, old.unitPrice);
    put(sldt::kCost, cost);
    put(sldt::kDiscount, discount);
    put(sldt::kAmount, amount);
    return 0;
  });
}

// The second older layout keeps back orders and sales details as the first.
int ConvertBackOrdersSecond(int16_t newHandle, int16_t oldHandle) { return ConvertBackOrders(newHandle, oldHandle); }

int ConvertSalesDetailsSecond(int16_t newHandle, int16_t oldHandle) {
  return ConvertSalesDetails(newHandle, oldHandle);
}
