// Billing and purchasing documents: one header (TagBiPoHeader, 1311 bytes) and
// its lines (TagBiPoDetail, 261 bytes). The same layouts live in every header
// and detail file of the document kinds; entry, posting, printing and the
// ledger updaters all read them by these names.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "records/custvend_record.h"

// Document kinds; 7 and 18 count as billing kinds wherever kinds are tested.
enum DocKind : int32_t {
  kDocPurchaseOrder = 1,
  kDocReceiving = 2,
  kDocPurchaseReturn = 3,
  kDocInvoice = 4,
  kDocSalesReturn = 5,
  kDocRecurringInvoice = 7,
  kDocQuote = 18,
};

constexpr bool DocKindIsPurchase(int kind) { return kind >= kDocPurchaseOrder && kind <= kDocPurchaseReturn; }
constexpr bool DocKindIsBilling(int kind) {
  return kind == kDocInvoice || kind == kDocSalesReturn || kind == kDocRecurringInvoice || kind == kDocQuote;
}
constexpr bool DocKindIsValid(int kind) { return DocKindIsPurchase(kind) || DocKindIsBilling(kind); }

inline constexpr int kBiPoHeaderSize = 1311;
inline constexpr int kBiPoDetailSize = 261;
inline constexpr int kBiPoHeaderTaxSize = 27;
inline constexpr int kBiPoDetailTaxSize = 20;
// Key 0 of the header files: type letter, number, receipt number. The lines
// of a document are those whose first 16 bytes equal it.
inline constexpr int kBiPoHeaderKeySize = 16;
inline constexpr int kBiPoDetailKeySize = 18;       // the header key and the line number

inline constexpr char kDocTypeOrder = 'O';
inline constexpr char kDocTypeInvoice = 'I';   // also receivings, recurring invoices, quotes
inline constexpr char kDocTypeReturn = 'R';
inline constexpr char kDocDeletedRef[] = "DELETED";

// The type letter a kind writes into its headers and lines and reads them by;
// 0 for a number that is no document kind.
constexpr char DocTypeLetter(int kind) {
  if (kind == kDocPurchaseOrder) return kDocTypeOrder;
  if (kind == kDocPurchaseReturn || kind == kDocSalesReturn) return kDocTypeReturn;
  return DocKindIsValid(kind) ? kDocTypeInvoice : '\0';
}

inline constexpr int16_t kBiPoHeaderKeyNumber = 0;
inline constexpr int16_t kBiPoHeaderKeyCustVend = 1;
inline constexpr int16_t kBiPoHeaderKeyDate = 2;
inline constexpr int16_t kBiPoHeaderKeyPosted = 4;        // ZORINHD
inline constexpr int16_t kBiPoHeaderKeyAll = 5;
inline constexpr int16_t kBiPoHeaderKeyPayAccount = 8;    // ZORPOHD: type, onAccount, payAccount
inline constexpr int16_t kBiPoHeaderKeyWeightUnit = 11;   // ZORINHD
// ZORINDT: type, posted flag, item code, quantity back-ordered.
inline constexpr int16_t kBiPoDetailKeyBackOrders = 7;

// BackOrderTaken of an invoice line whose back-ordered quantity became a
// back-order record; a line is taken once, so a purged back order stays gone.
inline constexpr char kBackOrderTaken = 'B';

// Line kinds.
inline constexpr uint8_t kLineProduct = 1;
inline constexpr uint8_t kLineNonInventory = 2;
inline constexpr uint8_t kLineNegativeStock = 3;
inline constexpr uint8_t kLineCode = 4;
inline constexpr uint8_t kLineDescription = 5;
inline constexpr uint8_t kLineService = 6;
inline constexpr uint8_t kLineMessage = 7;
inline constexpr uint8_t kLineHidden = 8;

// The documents' address block is the customer and vendor name-and-address block.
using AddressBlock = NameAddressBlock;

#pragma pack(push, 1)
struct TagBiPoHeaderTax {
  char code[7];          // ZORTXTB
  float rate;            // percent
  double taxable;
  double amount;         // rate / 100 x taxable, 2 decimals
};

struct TagBiPoHeader {
  char docType;                 // 'O', 'I' or 'R'; key 0 with docNumber and receiptNumber
  char docNumber[11];
  int32_t receiptNumber;        // receivings: 1, 2, ... within the order
  char custVendCode[11];
  char termsCode[6];
  char termsDesc[18];
  char shipVia[16];
  char fob[16];
  char yourRef[11];             // "DELETED" marks a deleted document
  char ourRef[11];
  char salesPerson[6];
  char department[6];
  char taxId[14];
  uint8_t reserved131[17];
  char advBankAcct[11];         // the payment taken or made with the document
  char advCheckNo[9];
  char advRef[11];
  char footerLines[5][41];
  char deleted;                 // 'Y' (or 'y', 1) void or deleted
  char printed;
  char flag386;
  char posted;                  // 'N' not posted
  char flag388;
  char taxFlag;
  char shipToMode;              // 'S' ship-to, 'R' remarks, 'N' nothing
  char creditMark;
  char receiptSource;           // receivings: 'M' typed, 'P' from an order
  int32_t period;
  int32_t docDate;
  int32_t discountDate;
  int32_t dueDate;
  int32_t openItemId;           // 0 none
  int32_t advOpenItemId;        // 0 none
  TagBiPoHeaderTax tax1;
  TagBiPoHeaderTax tax2;
  double costTotal;
  double subtotal;
  double taxableTotal1;
  double taxableTotal2;
  double discountTotal;
  double total;
  double advPayment;
  double netToPay;
  AddressBlock billTo;
  AddressBlock shipTo;
  uint8_t reserved1249[4];
  int32_t receiptCount;         // purchase orders: the last receipt number given
  double totalWeight;
  double freight;
  char onAccount;               // receivings and returns: 'N' paid at once against payAccount
  char payAccount[11];
  char weightUnit[7];
  uint8_t reserved1292[11];
  int32_t glTranKey;            // the on-line GL transaction; below 1 none
  int32_t regTranKey;           // the check-register entry of the payment; 0 none
};

struct TagBiPoDetailTax {
  char code[7];
  char taxable;          // 'Y', 'y' or 1
  float rate;
  double amount;
};

struct TagBiPoDetail {
  char DocType;                 // key 0: DocType, DocNumber, ReceiptNo, LineNo
  char DocNumber[11];
  int32_t ReceiptNo;
  int16_t LineNo;
  uint8_t LineKind;             // kLine...; 0 while not yet filled
  char Measure[9];
  char ItemCode[15];            // code lines: "C " and the code
  char Description[41];
  char Department[6];           // the account-building code
  char CustVendCode[11];
  char VendorProductCode[15];
  int16_t SellFraction;
  int16_t BuyFraction;
  char DiscountableFlag;
  char TaxableTotalFlag;
  uint8_t reserved122;
  int32_t SerialLink;
  int32_t PeriodDate;
  int32_t OrderLineId;          // ZORPURD key 5
  TagBiPoDetailTax Tax1;
  TagBiPoDetailTax Tax2;
  char DiscountFlag;
  float DiscountPct;
  double DiscountAmount;
  double CostAmount;
  double ExtendedAmount;
  double QtyOrdered;
  double QtyShipped;
  double QtyBackOrdered;
  double UnitPrice;
  double UnitCost;
  double Weight;
  char BackOrderTaken;          // kBackOrderTaken once its back order is on file
  uint8_t reserved253[7];
  char PostedFlag;
};
#pragma pack(pop)

static_assert(sizeof(TagBiPoHeaderTax) == kBiPoHeaderTaxSize);
static_assert(offsetof(TagBiPoHeaderTax, rate) == 7);
static_assert(offsetof(TagBiPoHeaderTax, taxable) == 11);
static_assert(offsetof(TagBiPoHeaderTax, amount) == 19);

static_assert(sizeof(TagBiPoHeader) == kBiPoHeaderSize);
static_assert(offsetof(TagBiPoHeader, docNumber) == 1);
static_assert(offsetof(TagBiPoHeader, receiptNumber) == 12);
static_assert(offsetof(TagBiPoHeader, custVendCode) == 16);
static_assert(offsetof(TagBiPoHeader, termsCode) == 27);
static_assert(offsetof(TagBiPoHeader, termsDesc) == 33);
static_assert(offsetof(TagBiPoHeader, shipVia) == 51);
static_assert(offsetof(TagBiPoHeader, fob) == 67);
static_assert(offsetof(TagBiPoHeader, yourRef) == 83);
static_assert(offsetof(TagBiPoHeader, ourRef) == 94);
static_assert(offsetof(TagBiPoHeader, salesPerson) == 105);
static_assert(offsetof(TagBiPoHeader, department) == 111);
static_assert(offsetof(TagBiPoHeader, taxId) == 117);
static_assert(offsetof(TagBiPoHeader, reserved131) == 131);
static_assert(offsetof(TagBiPoHeader, advBankAcct) == 148);
static_assert(offsetof(TagBiPoHeader, advCheckNo) == 159);
static_assert(offsetof(TagBiPoHeader, advRef) == 168);
static_assert(offsetof(TagBiPoHeader, footerLines) == 179);
static_assert(offsetof(TagBiPoHeader, deleted) == 384);
static_assert(offsetof(TagBiPoHeader, printed) == 385);
static_assert(offsetof(TagBiPoHeader, flag386) == 386);
static_assert(offsetof(TagBiPoHeader, posted) == 387);
static_assert(offsetof(TagBiPoHeader, flag388) == 388);
static_assert(offsetof(TagBiPoHeader, taxFlag) == 389);
static_assert(offsetof(TagBiPoHeader, shipToMode) == 390);
static_assert(offsetof(TagBiPoHeader, creditMark) == 391);
static_assert(offsetof(TagBiPoHeader, receiptSource) == 392);
static_assert(offsetof(TagBiPoHeader, period) == 393);
static_assert(offsetof(TagBiPoHeader, docDate) == 397);
static_assert(offsetof(TagBiPoHeader, discountDate) == 401);
static_assert(offsetof(TagBiPoHeader, dueDate) == 405);
static_assert(offsetof(TagBiPoHeader, openItemId) == 409);
static_assert(offsetof(TagBiPoHeader, advOpenItemId) == 413);
static_assert(offsetof(TagBiPoHeader, tax1) == 417);
static_assert(offsetof(TagBiPoHeader, tax1) + offsetof(TagBiPoHeaderTax, amount) == 436);
static_assert(offsetof(TagBiPoHeader, tax2) == 444);
static_assert(offsetof(TagBiPoHeader, tax2) + offsetof(TagBiPoHeaderTax, amount) == 463);
static_assert(offsetof(TagBiPoHeader, costTotal) == 471);
static_assert(offsetof(TagBiPoHeader, subtotal) == 479);
static_assert(offsetof(TagBiPoHeader, taxableTotal1) == 487);
static_assert(offsetof(TagBiPoHeader, taxableTotal2) == 495);
static_assert(offsetof(TagBiPoHeader, discountTotal) == 503);
static_assert(offsetof(TagBiPoHeader, total) == 511);
static_assert(offsetof(TagBiPoHeader, advPayment) == 519);
static_assert(offsetof(TagBiPoHeader, netToPay) == 527);
static_assert(offsetof(TagBiPoHeader, billTo) == 535);
static_assert(offsetof(TagBiPoHeader, billTo) + offsetof(AddressBlock, addressLine3) == 699);
static_assert(offsetof(TagBiPoHeader, shipTo) == 892);
static_assert(offsetof(TagBiPoHeader, reserved1249) == 1249);
static_assert(offsetof(TagBiPoHeader, receiptCount) == 1253);
static_assert(offsetof(TagBiPoHeader, totalWeight) == 1257);
static_assert(offsetof(TagBiPoHeader, freight) == 1265);
static_assert(offsetof(TagBiPoHeader, onAccount) == 1273);
static_assert(offsetof(TagBiPoHeader, payAccount) == 1274);
static_assert(offsetof(TagBiPoHeader, weightUnit) == 1285);
static_assert(offsetof(TagBiPoHeader, reserved1292) == 1292);
static_assert(offsetof(TagBiPoHeader, glTranKey) == 1303);
static_assert(offsetof(TagBiPoHeader, regTranKey) == 1307);

static_assert(sizeof(TagBiPoDetailTax) == kBiPoDetailTaxSize);
static_assert(offsetof(TagBiPoDetailTax, taxable) == 7);
static_assert(offsetof(TagBiPoDetailTax, rate) == 8);
static_assert(offsetof(TagBiPoDetailTax, amount) == 12);

static_assert(sizeof(TagBiPoDetail) == kBiPoDetailSize);
static_assert(offsetof(TagBiPoDetail, DocNumber) == 1);
static_assert(offsetof(TagBiPoDetail, ReceiptNo) == 12);
static_assert(offsetof(TagBiPoDetail, LineNo) == 16);
static_assert(offsetof(TagBiPoDetail, LineKind) == 18);
static_assert(offsetof(TagBiPoDetail, Measure) == 19);
static_assert(offsetof(TagBiPoDetail, ItemCode) == 28);
static_assert(offsetof(TagBiPoDetail, Description) == 43);
static_assert(offsetof(TagBiPoDetail, Department) == 84);
static_assert(offsetof(TagBiPoDetail, CustVendCode) == 90);
static_assert(offsetof(TagBiPoDetail, VendorProductCode) == 101);
static_assert(offsetof(TagBiPoDetail, SellFraction) == 116);
static_assert(offsetof(TagBiPoDetail, BuyFraction) == 118);
static_assert(offsetof(TagBiPoDetail, DiscountableFlag) == 120);
static_assert(offsetof(TagBiPoDetail, TaxableTotalFlag) == 121);
static_assert(offsetof(TagBiPoDetail, reserved122) == 122);
static_assert(offsetof(TagBiPoDetail, SerialLink) == 123);
static_assert(offsetof(TagBiPoDetail, PeriodDate) == 127);
static_assert(offsetof(TagBiPoDetail, OrderLineId) == 131);
static_assert(offsetof(TagBiPoDetail, Tax1) == 135);
static_assert(offsetof(TagBiPoDetail, Tax1) + offsetof(TagBiPoDetailTax, taxable) == 142);
static_assert(offsetof(TagBiPoDetail, Tax1) + offsetof(TagBiPoDetailTax, rate) == 143);
static_assert(offsetof(TagBiPoDetail, Tax1) + offsetof(TagBiPoDetailTax, amount) == 147);
static_assert(offsetof(TagBiPoDetail, Tax2) == 155);
static_assert(offsetof(TagBiPoDetail, Tax2) + offsetof(TagBiPoDetailTax, taxable) == 162);
static_assert(offsetof(TagBiPoDetail, Tax2) + offsetof(TagBiPoDetailTax, rate) == 163);
static_assert(offsetof(TagBiPoDetail, Tax2) + offsetof(TagBiPoDetailTax, amount) == 167);
static_assert(offsetof(TagBiPoDetail, DiscountFlag) == 175);
static_assert(offsetof(TagBiPoDetail, DiscountPct) == 176);
static_assert(offsetof(TagBiPoDetail, DiscountAmount) == 180);
static_assert(offsetof(TagBiPoDetail, CostAmount) == 188);
static_assert(offsetof(TagBiPoDetail, ExtendedAmount) == 196);
static_assert(offsetof(TagBiPoDetail, QtyOrdered) == 204);
static_assert(offsetof(TagBiPoDetail, QtyShipped) == 212);
static_assert(offsetof(TagBiPoDetail, QtyBackOrdered) == 220);
static_assert(offsetof(TagBiPoDetail, UnitPrice) == 228);
static_assert(offsetof(TagBiPoDetail, UnitCost) == 236);
static_assert(offsetof(TagBiPoDetail, Weight) == 244);
static_assert(offsetof(TagBiPoDetail, BackOrderTaken) == 252);
static_assert(offsetof(TagBiPoDetail, PostedFlag) == 260);

// Keys. A header is found by its 16-byte key 0; its lines are the detail
// records whose first 16 bytes equal it, ordered by the line number after it.
#pragma pack(push, 1)
struct BiPoHeaderKey {
  char docType;
  char docNumber[11];
  int32_t receiptNumber;
};
struct BiPoLineKey {
  BiPoHeaderKey header;
  int16_t lineNo;
};
#pragma pack(pop)
static_assert(sizeof(BiPoHeaderKey) == kBiPoHeaderKeySize);
static_assert(sizeof(BiPoLineKey) == kBiPoDetailKeySize);
static_assert(offsetof(BiPoLineKey, lineNo) == offsetof(TagBiPoDetail, LineNo));

// A document number in its one stored form, whatever numbering the kind
// uses and whoever made it (typed, proposed, generated, converted): the text
// without surrounding blanks, right-aligned in 10 characters with leading
// blanks, NUL behind it; at most 10 characters. A blank text gives no number
// (all NULs). Every key of a document is built from it, so a number typed on
// one page finds the document another wrote.
inline void DocNumberPut(char (&out)[11], const char* typed) {
  std::memset(out, 0, sizeof out);
  if (typed == nullptr) return;
  size_t len = strnlen(typed, 64);
  size_t from = 0;
  while (from < len && typed[from] == ' ') ++from;
  while (len > from && typed[len - 1] == ' ') --len;
  if (len == from) return;
  size_t n = len - from < 10 ? len - from : 10;
  std::memset(out, ' ', 10 - n);
  std::memcpy(out + 10 - n, typed + from, n);
}

// The key of a kind's document: its letter, the number, and the receipt
// number on receivings (0 on every other kind).
inline BiPoHeaderKey DocHeaderKeyBuild(int kind, const char* number, int32_t receiptNumber) {
  BiPoHeaderKey key{};
  key.docType = DocTypeLetter(kind);
  DocNumberPut(key.docNumber, number);
  key.receiptNumber = kind == kDocReceiving ? receiptNumber : 0;
  return key;
}

inline BiPoHeaderKey DocHeaderKeyOf(const TagBiPoHeader& header) {
  BiPoHeaderKey key;
  std::memcpy(&key, &header, sizeof key);
  return key;
}

// The key of line lineNo of a document (0: where its lines begin). A header
// letter 'O' is read as 'I' on every kind but the purchase order: a receiving
// made from an order keeps its lines under 'I'.
inline BiPoLineKey DocLineKeyBuild(int kind, const BiPoHeaderKey& header, int16_t lineNo) {
  BiPoLineKey key{header, lineNo};
  if (key.header.docType == kDocTypeOrder && kind != kDocPurchaseOrder) key.header.docType = kDocTypeInvoice;
  return key;
}

// Whether the line belongs to the document whose line key this is.
inline bool DocLineBelongs(const TagBiPoDetail& line, const BiPoLineKey& key) {
  return std::memcmp(&line, &key.header, sizeof key.header) == 0;
}

// A new header: zero bytes, the five status flags 'N', on account; kinds 2
// and 3 take the on-account default of the system options ('N' or 'n' there
// means paid at once), and a receiving typed on its page is receipt 1 of
// source 'M'.
inline void DocHeaderInit(TagBiPoHeader* header, int kind, char onAccountOption, bool typedReceiving) {
  std::memset(header, 0, sizeof *header);
  header->deleted = header->printed = header->flag386 = header->posted = header->flag388 = 'N';
  header->onAccount = 'Y';
  if ((kind == kDocReceiving || kind == kDocPurchaseReturn) && (onAccountOption == 'N' || onAccountOption == 'n'))
    header->onAccount = 'N';
  if (kind == kDocReceiving && typedReceiving) {
    header->receiptNumber = 1;
    header->receiptSource = 'M';
  }
}

// Line kinds that keep quantities, a price, a discount and an amount.
constexpr bool LineKindHasQuantity(int kind) {
  return kind == kLineProduct || kind == kLineNonInventory || kind == kLineNegativeStock || kind == kLineService;
}
// Line kinds that move stock: kits, serial numbers, assemblies and order
// links apply to them.
constexpr bool LineKindIsStock(int kind) { return kind == kLineProduct || kind == kLineNegativeStock; }
// Text lines: no numbers, no flags.
constexpr bool LineKindIsText(int kind) {
  return kind == kLineDescription || kind == kLineMessage || kind == kLineHidden;
}

inline constexpr int16_t kDocLineStep = 5;
// The number of a line appended after the highest one (0 or less: none yet);
// 0 when the numbers are used up.
constexpr int16_t DocNextLineNo(int highest) {
  if (highest <= 0) return kDocLineStep;
  return highest > INT16_MAX - kDocLineStep ? int16_t{0} : static_cast<int16_t>(highest + kDocLineStep);
}

// One line a customer bought on an earlier invoice, in the re-order work
// file: newest first by the invoice's date.
inline constexpr int kPurchaseHistoryRecordSize = 107;
#pragma pack(push, 1)
struct PurchaseHistoryRec {
  int32_t docDate;       // of the invoice; the key, descending, duplicates
  char itemType[13];     // "Product", "Service" or "Billing Code"
  char itemCode[15];
  char description[41];
  int16_t sellFraction;
  double quantity;
  double unitPrice;
  double discountPct;
  double extendedAmount;
};
#pragma pack(pop)
static_assert(sizeof(PurchaseHistoryRec) == kPurchaseHistoryRecordSize);
static_assert(offsetof(PurchaseHistoryRec, itemCode) == 17 && offsetof(PurchaseHistoryRec, sellFraction) == 73);
static_assert(offsetof(PurchaseHistoryRec, quantity) == 75 && offsetof(PurchaseHistoryRec, extendedAmount) == 99);
