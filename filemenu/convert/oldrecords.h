// Record layouts of company files written before 8.0, as the converters read
// them from the older-version files (XA43*.DB). Offsets the converters rely
// on are asserted. Where only part of an older record is known, the layout
// below keeps those offsets and lays out the rest in the field order of the
// current record; such layouts are marked "assumed".
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr char kOldDeletedName[] = "DELETED";
inline constexpr int kOldRecordMax = 4096;  // the longest older record a converter reads

#pragma pack(push, 1)

// Name-and-address data of the layout the conversion engine reads (variant
// 7): five 41-byte lines and a sixth holding city, state, zip and telephone,
// the country at 284 and the customer's own text at 300. The split of the
// sixth line and the bytes up to 284 are assumed.
struct OldAddress7 {
  char lines[5][41];
  char city[16];
  char state[4];
  char zipCode[11];
  char phone[10];
  uint8_t reserved246[38];
  char country[16];
  char customerText[16];
};
static_assert(sizeof(OldAddress7) == 316);
static_assert(offsetof(OldAddress7, city) == 205);
static_assert(offsetof(OldAddress7, country) == 284);
static_assert(offsetof(OldAddress7, customerText) == 300);

// The second older layout (variant 8): the name, five lines from 41, the
// country at 284 (assumed as variant 7 otherwise).
struct OldAddress8 {
  char name[41];
  char lines[5][41];
  uint8_t reserved246[38];
  char country[16];
  uint8_t reserved300[16];
};
static_assert(sizeof(OldAddress8) == 316);
static_assert(offsetof(OldAddress8, lines) == 41);
static_assert(offsetof(OldAddress8, country) == 284);

// Open item of XA43AROP.DB / XA43APOP.DB (variant 7), read by record
// position. Assumed beyond the texts at 0, 11 and 22.
struct OldOpenItem {
  char code[11];
  char invoiceNumber[11];
  char salesperson[6];
  char reference[11];
  char kindLetter;            // 'I', 'C', 'D', 'F', 'P'
  char source;
  char origin;
  int32_t values[14];         // due, discount, document and other date; five amounts
  int32_t documentRecord;
};
static_assert(sizeof(OldOpenItem) == 102);
static_assert(offsetof(OldOpenItem, invoiceNumber) == 11);
static_assert(offsetof(OldOpenItem, salesperson) == 22);
static_assert(offsetof(OldOpenItem, kindLetter) == 39);
static_assert(offsetof(OldOpenItem, values) == 42);

// XA43ASTH.DB, 79 bytes: assembly transaction headers.
struct OldAssmHeader {
  char tranNumber[6];
  char assemblyCode[15];
  char reference[11];         // "DELETED" on a deleted transaction
  uint8_t reserved32[11];
  int32_t tranDate;
  int32_t value47;
  char posted;
  uint8_t reserved52[8];
  int32_t amounts[4];         // quantity and amount, two 32-bit halves each
  int16_t buyFraction;
  char direction;
};
static_assert(sizeof(OldAssmHeader) == 79);
static_assert(offsetof(OldAssmHeader, assemblyCode) == 6);
static_assert(offsetof(OldAssmHeader, reference) == 21);
static_assert(offsetof(OldAssmHeader, tranDate) == 43);
static_assert(offsetof(OldAssmHeader, value47) == 47);
static_assert(offsetof(OldAssmHeader, posted) == 51);
static_assert(offsetof(OldAssmHeader, amounts) == 60);
static_assert(offsetof(OldAssmHeader, buyFraction) == 76);
static_assert(offsetof(OldAssmHeader, direction) == 78);
inline constexpr int kOldAssmHeaderKeySize = 6;

// XA43ASTD.DB: assembly transaction lines (assumed, in the current order).
struct OldAssmLine {
  char tranNumber[6];         // the header's key
  int16_t sequence;
  char componentCode[15];
  char shortOverride;
  double available;
  double needed;
  double shortQty;
  double newOnHand;
  double amountShifted;
  int16_t buyFraction;
};
static_assert(sizeof(OldAssmLine) == 66);
static_assert(offsetof(OldAssmLine, sequence) == 6);
static_assert(offsetof(OldAssmLine, componentCode) == 8);
static_assert(offsetof(OldAssmLine, available) == 24);

// XA43BORD.DB, 126 bytes: back orders.
struct OldBackOrder {
  char docNumber[11];
  char customerCode[11];
  char productCode[15];
  char description[41];
  int16_t sellFraction;
  int16_t value80;
  int16_t date82;
  uint8_t reserved84[2];
  int32_t unitPrice[2];       // the two halves of the price
  float amount94;
  uint8_t reserved98[4];
  int32_t values102[6];       // the last two hold the quantity back-ordered
};
static_assert(sizeof(OldBackOrder) == 126);
static_assert(offsetof(OldBackOrder, customerCode) == 11);
static_assert(offsetof(OldBackOrder, productCode) == 22);
static_assert(offsetof(OldBackOrder, description) == 37);
static_assert(offsetof(OldBackOrder, sellFraction) == 78);
static_assert(offsetof(OldBackOrder, value80) == 80);
static_assert(offsetof(OldBackOrder, date82) == 82);
static_assert(offsetof(OldBackOrder, unitPrice) == 86);
static_assert(offsetof(OldBackOrder, amount94) == 94);
static_assert(offsetof(OldBackOrder, values102) == 102);

// XA43CHCK.DB, 113 bytes: the check register.
struct OldCheckRegister {
  char bankAccount[11];
  char checkNumber[9];
  uint8_t reserved20[15];
  char custVend[11];
  char payee[41];
  char reference[11];
  char status;
  uint8_t reserved99;
  char typeLetter;
  int32_t values[3];          // date, then the amount's two halves
};
static_assert(sizeof(OldCheckRegister) == 113);
static_assert(offsetof(OldCheckRegister, checkNumber) == 11);
static_assert(offsetof(OldCheckRegister, custVend) == 35);
static_assert(offsetof(OldCheckRegister, payee) == 46);
static_assert(offsetof(OldCheckRegister, reference) == 87);
static_assert(offsetof(OldCheckRegister, status) == 98);
static_assert(offsetof(OldCheckRegister, typeLetter) == 100);
static_assert(offsetof(OldCheckRegister, values) == 101);

// XA43CHRD.DB, 116 bytes: recurring check lines.
struct OldRecurLine {
  char recurCode[7];
  char transNumber[6];
  int16_t lineNumber;
  char description[25];
  char account[11];
  char invoiceNumber[11];
  uint8_t reserved62[30];
  int32_t amounts[6];         // amount, discount, gross: two halves each
};
static_assert(sizeof(OldRecurLine) == 116);
static_assert(offsetof(OldRecurLine, transNumber) == 7);
static_assert(offsetof(OldRecurLine, lineNumber) == 13);
static_assert(offsetof(OldRecurLine, description) == 15);
static_assert(offsetof(OldRecurLine, account) == 40);
static_assert(offsetof(OldRecurLine, invoiceNumber) == 51);
static_assert(offsetof(OldRecurLine, amounts) == 92);

// XA43CHTD.DB: check, deposit and adjustment lines (assumed, as the
// recurring lines where both name a field).
struct OldCashLine {
  char recurCode[7];
  char transNumber[6];
  int16_t lineNumber;
  char description[25];       // "DELETED" on a deleted line
  char account[11];
  char invoiceNumber[11];
  char custVendCode[11];
  char kind;
  char source;                // 'G' ledger lines pay no open item
  char applied;               // 'Y' its open item is already on file
  int32_t openItemPosition;   // record position in the older open items; 0 none
  double amount;
  double discount;
  double grossAmount;
};
static_assert(sizeof(OldCashLine) == 104);
static_assert(offsetof(OldCashLine, description) == 15);
static_assert(offsetof(OldCashLine, source) == 74);
static_assert(offsetof(OldCashLine, openItemPosition) == 76);

// XA43CHRH.DB / XA43CHTH.DB, 405 bytes: cash and recurring check headers.
struct OldCashHeader {
  char recurCode[7];
  char transNumber[6];
  char bankAccount[11];
  char checkNumber[9];
  char reference[11];         // "DELETED" on a deleted transaction
  char custVendCode[11];
  char kinds[6];              // kind, check mode, payee type, source, spare, posted
  int32_t dates[3];           // transaction date, spare, print date
  int32_t amounts[4];         // amount and discount, two halves each
  OldAddress7 payee;
};
static_assert(sizeof(OldCashHeader) == 405);
static_assert(offsetof(OldCashHeader, transNumber) == 7);
static_assert(offsetof(OldCashHeader, bankAccount) == 13);
static_assert(offsetof(OldCashHeader, checkNumber) == 24);
static_assert(offsetof(OldCashHeader, reference) == 33);
static_assert(offsetof(OldCashHeader, custVendCode) == 44);
static_assert(offsetof(OldCashHeader, kinds) == 55);
static_assert(offsetof(OldCashHeader, dates) == 61);
static_assert(offsetof(OldCashHeader, amounts) == 73);
static_assert(offsetof(OldCashHeader, payee) == 89);
inline constexpr int kOldCashKeySize = 13;

// XA43GLTH.DB, 42 bytes: journal headers.
struct OldGLHeader {
  char journalCode[7];
  char transNumber[6];
  int32_t transDate;
  char reference[11];         // "DELETED" on a removal marker
  char posted;
  char reversing;
  int32_t values[3];          // second date, then the total's two halves
};
static_assert(sizeof(OldGLHeader) == 42);
static_assert(offsetof(OldGLHeader, transNumber) == 7);
static_assert(offsetof(OldGLHeader, transDate) == 13);
static_assert(offsetof(OldGLHeader, reference) == 17);
static_assert(offsetof(OldGLHeader, posted) == 28);
static_assert(offsetof(OldGLHeader, reversing) == 29);
static_assert(offsetof(OldGLHeader, values) == 30);

// XA43APTH.DB / XA43ARTH.DB, 73 bytes: payables and receivables transaction
// headers. The open item's record position at 69 is assumed.
struct OldRecPayHeader {
  char transNumber[6];
  int32_t transDate;
  char transType;
  char custVendCode[11];
  char invoiceNumber[11];
  char reference[11];         // "DELETED" once deleted
  int32_t dueDate;
  int32_t discountDate;
  float discountRate;
  char posted;                // 'N', 'n' or 0: not posted
  int32_t value57;
  int32_t total[2];           // the two halves of the total
  int32_t openItemPosition;
};
static_assert(sizeof(OldRecPayHeader) == 73);
static_assert(offsetof(OldRecPayHeader, transDate) == 6);
static_assert(offsetof(OldRecPayHeader, transType) == 10);
static_assert(offsetof(OldRecPayHeader, custVendCode) == 11);
static_assert(offsetof(OldRecPayHeader, invoiceNumber) == 22);
static_assert(offsetof(OldRecPayHeader, reference) == 33);
static_assert(offsetof(OldRecPayHeader, dueDate) == 44);
static_assert(offsetof(OldRecPayHeader, discountDate) == 48);
static_assert(offsetof(OldRecPayHeader, discountRate) == 52);
static_assert(offsetof(OldRecPayHeader, posted) == 56);
static_assert(offsetof(OldRecPayHeader, value57) == 57);
static_assert(offsetof(OldRecPayHeader, total) == 61);
static_assert(offsetof(OldRecPayHeader, openItemPosition) == 69);

// XA43INHD.DB, XA43INRH.DB, XA43POHD.DB: document headers (assumed, in the
// current order). Key 0: type letter and number.
struct OldDocHeader {
  char docType;               // 'I', 'R' or 'O'
  char docNumber[11];
  char custVendCode[11];
  char termsCode[6];
  char yourRef[11];
  char ourRef[11];
  char salesPerson[6];        // upper-cased on conversion
  char taxCode[6];            // blank-padded on conversion
  char deleted;
  char posted;                // the two status flags: both off ('N', 'n', 0)
  char posted2;               // leave the open items to be inserted
  int32_t docDate;
  int32_t discountDate;
  int32_t dueDate;
  int32_t openItemPositions[2];  // the document's and its payment's; 0 none
  double subtotal;
  double taxableTotal;
  double taxAmount;
  double total;
  OldAddress7 billTo;
  OldAddress7 shipTo;
};
static_assert(sizeof(OldDocHeader) == 750);
static_assert(offsetof(OldDocHeader, docNumber) == 1);
static_assert(offsetof(OldDocHeader, salesPerson) == 51);
static_assert(offsetof(OldDocHeader, posted) == 64);
static_assert(offsetof(OldDocHeader, openItemPositions) == 78);
static_assert(offsetof(OldDocHeader, billTo) == 118);
inline constexpr int kOldDocKeySize = 12;

// XA43INDT.DB, XA43INRD.DB, XA43PODT.DB: document lines (assumed, in the
// current order). Key 0: type letter, number, line number.
struct OldDocLine {
  char docType;
  char docNumber[11];
  int16_t lineNo;
  uint8_t lineKind;
  char measure[9];
  char itemCode[15];
  char description[41];
  char custVendCode[11];
  int16_t sellFraction;
  int16_t buyFraction;
  char taxCode[6];            // blank-padded on conversion
  char taxable1;              // 'Y', 'y' or 1 taxable
  char taxable2;
  double qtyOrdered;
  double qtyShipped;
  double unitPrice;
  double unitCost;
};
static_assert(sizeof(OldDocLine) == 135);
static_assert(offsetof(OldDocLine, lineNo) == 12);
static_assert(offsetof(OldDocLine, itemCode) == 24);
static_assert(offsetof(OldDocLine, taxCode) == 95);
static_assert(offsetof(OldDocLine, qtyOrdered) == 103);

// XA43TXTB.DB: tax codes, as far as the header converter reads them.
struct OldTaxCode {
  char code[6];               // key 0
  char description[11];
  float rate;                 // percent
  int32_t value21;
};
static_assert(sizeof(OldTaxCode) == 25);
static_assert(offsetof(OldTaxCode, description) == 6);
static_assert(offsetof(OldTaxCode, rate) == 17);

// XA43SLDT.DB: sales details (assumed).
struct OldSalesDetail {
  char docType;               // 'R' a return
  char docNumber[11];
  int16_t lineNo;
  uint8_t lineKind;
  char itemCode[15];
  char description[41];
  char taxCode[6];            // blank-padded on conversion
  char customerCode[11];
  char salesPerson[6];        // upper-cased on conversion
  int32_t docDate;
  double quantity;
  double unitPrice;
  double cost;
  double discount;
};
static_assert(sizeof(OldSalesDetail) == 130);
static_assert(offsetof(OldSalesDetail, itemCode) == 15);
static_assert(offsetof(OldSalesDetail, customerCode) == 77);
static_assert(offsetof(OldSalesDetail, quantity) == 98);


// Master files. The second older layout (the converters called from outside
// the conversion) is taken to be the first, except where its converter names
// a difference: its address data are of variant 8 (OldAddress8), and its
// services and report headers are described below.

// XA43ACCT.DB, 562 bytes: accounts. The four flag bytes after the texts and
// the two 4-byte amounts at 78 and 82 (next year's debits and credits).
struct OldAccount {
  char accountNumber[11];
  char parentNumber[11];
  char description[26];
  char typeName[16];
  char consolidationNumber[11];
  uint8_t cashFlowClass;
  uint8_t reserved76[2];
  float nextYearDebits;
  float nextYearCredits;
  char level;
  uint8_t accountType;
  char accountClass;
  char bankFlag;
  int32_t values[14];         // check and transaction numbers, six amounts in halves
  double periodAmounts[26];
  double historyAmounts1[13];
  double historyAmounts2[13];
};
static_assert(sizeof(OldAccount) == 562);
static_assert(offsetof(OldAccount, cashFlowClass) == 75);
static_assert(offsetof(OldAccount, nextYearDebits) == 78);
static_assert(offsetof(OldAccount, nextYearCredits) == 82);
static_assert(offsetof(OldAccount, level) == 86);
static_assert(offsetof(OldAccount, accountType) == 87);
static_assert(offsetof(OldAccount, bankFlag) == 89);
static_assert(offsetof(OldAccount, values) == 90);
static_assert(offsetof(OldAccount, periodAmounts) == 146);
static_assert(offsetof(OldAccount, historyAmounts1) == 354);
static_assert(offsetof(OldAccount, historyAmounts2) == 458);

// XA43CUSA.DB, XA43GNRA.DB, XA43VENA.DB: alternate addresses, 360 bytes.
template <class Address>
struct OldAltAddressOf {
  char ownerCode[11];
  char defaultFlag;
  char shipVia[16];
  char fob[16];
  Address address;
};
using OldAltAddress = OldAltAddressOf<OldAddress7>;
using OldAltAddress2 = OldAltAddressOf<OldAddress8>;
static_assert(sizeof(OldAltAddress) == 360 && sizeof(OldAltAddress2) == 360);
static_assert(offsetof(OldAltAddress, defaultFlag) == 11);
static_assert(offsetof(OldAltAddress, shipVia) == 12);
static_assert(offsetof(OldAltAddress, fob) == 28);
static_assert(offsetof(OldAltAddress, address) == 44);

// XA43BICD.DB, XA43POCD.DB, 78 bytes: billing and purchase codes.
struct OldBiPoCode {
  char code[6];
  char description[41];
  char account[11];
  uint8_t reserved58[6];
  char flags[3];              // taxable and the two flags after it
  uint8_t reserved67[3];
  int32_t amount[2];          // the two halves of the amount
};
static_assert(sizeof(OldBiPoCode) == 78);
static_assert(offsetof(OldBiPoCode, account) == 47);
static_assert(offsetof(OldBiPoCode, flags) == 64);
static_assert(offsetof(OldBiPoCode, amount) == 70);

// XA43ASSM.DB, 40 bytes: bills of materials, already in the current layout.
struct OldBomComponent {
  char assemblyCode[15];
  int16_t lineNumber;
  char componentCode[15];
  int32_t quantity[2];        // the two halves of the quantity
};
static_assert(sizeof(OldBomComponent) == 40);
static_assert(offsetof(OldBomComponent, lineNumber) == 15);
static_assert(offsetof(OldBomComponent, componentCode) == 17);
static_assert(offsetof(OldBomComponent, quantity) == 32);

// XA43CUST.DB, XA43VEND.DB, 632 bytes: customers and vendors, the address
// data at 11.
template <class Address>
struct OldCustVendOf {
  char code[11];
  Address address;
  char taxId[14];
  char taxCode[6];
  char termsCode[6];
  char messageCode[6];
  char defaultAccount[6];     // a short code; the five bytes after it unused
  uint8_t reserved365[5];
  char departmentCode[6];     // blank-padded on conversion
  char salesPersonCode[6];    // upper-cased on conversion
  char territoryCode[6];
  char vendorTypeCode[6];
  char billingGroupCode[6];
  char flags[4];              // price level, balance method, extra flag, 1099
  int32_t values[17];         // rate, two dates, seven amounts in halves
  uint8_t historyInvoiceCounts[20];
  uint8_t historySecondCounts[20];
  uint8_t historySales[40];
  uint8_t historyCosts[40];
  uint8_t historyPayments[40];
};
using OldCustVend = OldCustVendOf<OldAddress7>;
using OldCustVend2 = OldCustVendOf<OldAddress8>;
static_assert(sizeof(OldCustVend) == 632 && sizeof(OldCustVend2) == 632);
static_assert(offsetof(OldCustVend, address) == 11);
static_assert(offsetof(OldCustVend, taxId) == 327);
static_assert(offsetof(OldCustVend, taxCode) == 341);
static_assert(offsetof(OldCustVend, termsCode) == 347);
static_assert(offsetof(OldCustVend, messageCode) == 353);
static_assert(offsetof(OldCustVend, defaultAccount) == 359);
static_assert(offsetof(OldCustVend, departmentCode) == 370);
static_assert(offsetof(OldCustVend, salesPersonCode) == 376);
static_assert(offsetof(OldCustVend, territoryCode) == 382);
static_assert(offsetof(OldCustVend, vendorTypeCode) == 388);
static_assert(offsetof(OldCustVend, billingGroupCode) == 394);
static_assert(offsetof(OldCustVend, flags) == 400);
static_assert(offsetof(OldCustVend, values) == 404);
static_assert(offsetof(OldCustVend, historyInvoiceCounts) == 472);
static_assert(offsetof(OldCustVend, historySecondCounts) == 492);
static_assert(offsetof(OldCustVend, historySales) == 512);
static_assert(offsetof(OldCustVend, historyCosts) == 552);
static_assert(offsetof(OldCustVend, historyPayments) == 592);

// XA43ASST.DB, 202 bytes: fixed assets. Eight-byte numbers are read as their
// two 32-bit halves.
struct OldFixedAsset {
  char code[9];
  char description[26];
  char status;
  int32_t acquisitionDate;
  char text1[11];
  char text2[11];
  char text3[11];
  char text4[21];
  char method;
  int32_t rate[2];
  int32_t life;
  int32_t endDate;
  int32_t lastDeprDate;
  int32_t monthsRemaining;
  char assetAccount[11];
  char accumAccount[11];
  char expenseAccount[11];
  int32_t amounts[8];         // cost, salvage, depreciable, accumulated
  uint8_t undoFlag;
  char savedStatus;
  int32_t savedMonths;
  int32_t savedLastDate;
  int32_t lastAmount[2];
};
static_assert(sizeof(OldFixedAsset) == 202);
static_assert(offsetof(OldFixedAsset, status) == 35);
static_assert(offsetof(OldFixedAsset, acquisitionDate) == 36);
static_assert(offsetof(OldFixedAsset, text1) == 40);
static_assert(offsetof(OldFixedAsset, text2) == 51);
static_assert(offsetof(OldFixedAsset, text3) == 62);
static_assert(offsetof(OldFixedAsset, text4) == 73);
static_assert(offsetof(OldFixedAsset, method) == 94);
static_assert(offsetof(OldFixedAsset, rate) == 95);
static_assert(offsetof(OldFixedAsset, life) == 103);
static_assert(offsetof(OldFixedAsset, endDate) == 107);
static_assert(offsetof(OldFixedAsset, lastDeprDate) == 111);
static_assert(offsetof(OldFixedAsset, monthsRemaining) == 115);
static_assert(offsetof(OldFixedAsset, assetAccount) == 119);
static_assert(offsetof(OldFixedAsset, accumAccount) == 130);
static_assert(offsetof(OldFixedAsset, expenseAccount) == 141);
static_assert(offsetof(OldFixedAsset, amounts) == 152);
static_assert(offsetof(OldFixedAsset, undoFlag) == 184);
static_assert(offsetof(OldFixedAsset, savedStatus) == 185);
static_assert(offsetof(OldFixedAsset, savedMonths) == 186);
static_assert(offsetof(OldFixedAsset, savedLastDate) == 190);
static_assert(offsetof(OldFixedAsset, lastAmount) == 194);

// XA43SERV.DB, 177 bytes: services. The second older layout of services is
// the current 196-byte record, its department code typed unpadded.
struct OldService {
  char code[15];
  char description[31];
  char departmentCode[6];
  char sellMeasure[9];
  uint8_t reserved61[6];
  char flags[3];              // taxable, second total, spare
  char serialFlag;            // 'N', 'n' or 0: not serialised
  int16_t unitsCount;
  uint8_t reserved73[4];
  int32_t lastSaleDate;
  double price;
  uint8_t reserved89[8];
  uint8_t historyAmounts[40];
  uint8_t historyQuantities[40];
};
static_assert(sizeof(OldService) == 177);
static_assert(offsetof(OldService, departmentCode) == 46);
static_assert(offsetof(OldService, sellMeasure) == 52);
static_assert(offsetof(OldService, flags) == 67);
static_assert(offsetof(OldService, serialFlag) == 70);
static_assert(offsetof(OldService, unitsCount) == 71);
static_assert(offsetof(OldService, lastSaleDate) == 77);
static_assert(offsetof(OldService, price) == 81);
static_assert(offsetof(OldService, historyAmounts) == 97);
static_assert(offsetof(OldService, historyQuantities) == 137);

// XA43SNUM.DB, 139 bytes: serial numbers, the number at 118 (the rest
// assumed).
struct OldSerialNum {
  char itemCode[15];
  uint8_t reserved15[103];
  char serialNumber[21];
};
static_assert(sizeof(OldSerialNum) == 139);
static_assert(offsetof(OldSerialNum, serialNumber) == 118);

// XA43SPER.DB, 57 bytes: sales persons.
struct OldSalesPerson {
  char code[6];
  char name[41];
  char text47[6];
  float amount;
};
static_assert(sizeof(OldSalesPerson) == 57);
static_assert(offsetof(OldSalesPerson, text47) == 47);
static_assert(offsetof(OldSalesPerson, amount) == 53);

// XA43TXTB.DB, 992 bytes: tax codes, whole (OldTaxCode is its beginning).
struct OldTaxTable {
  char code[6];
  char name[11];
  int32_t rates[2];           // billing and purchasing percent
  uint8_t entries[135];       // nine accounts with their parts
  uint8_t history[832];
};
static_assert(sizeof(OldTaxTable) == 992);
static_assert(offsetof(OldTaxTable, rates) == offsetof(OldTaxCode, rate));
static_assert(offsetof(OldTaxTable, entries) == 25);
static_assert(offsetof(OldTaxTable, history) == 160);

// Report headers of the second older layout, 1311 bytes: the code and title,
// four bytes and fifteen column entries, without the flag the current
// record keeps at 32 (assumed).
inline constexpr int kReportColumns = 15;
inline constexpr int kReportColumnSize = 85;
struct OldReportHeader {
  char code[15];
  char title[17];
  char bytes[4];
  uint8_t columns[kReportColumns][kReportColumnSize];
};
static_assert(sizeof(OldReportHeader) == 1311);
static_assert(offsetof(OldReportHeader, bytes) == 32);
static_assert(offsetof(OldReportHeader, columns) == 36);

// ZORINXT.DB of a company of the third older layout: a 32-bit value per
// invoice or return, keyed by the header's type letter and number (assumed
// to follow the key directly). The header converter of that layout keeps it
// at 1249 of the new header.
inline constexpr char kInvoiceExtrasFileName[] = "ZORINXT.DB";
struct OldInvoiceExtra {
  char key[12];
  int32_t value;
};
static_assert(sizeof(OldInvoiceExtra) == 16);
static_assert(offsetof(OldInvoiceExtra, value) == 12);

#pragma pack(pop)

// ZORSLDT has no record of its own in this system: the converter writes these
// offsets into a record of the data-file table's length (key 0 at 0 and 1,
// key 1 at 15, key 2 at 77).
namespace sldt {
inline constexpr int kDocType = 0;
inline constexpr int kDocNumber = 1;      // 11
inline constexpr int kLineNo = 12;        // int16
inline constexpr int kLineKind = 14;
inline constexpr int kItemCode = 15;      // 15
inline constexpr int kDescription = 30;   // 40
inline constexpr int kTaxCode = 70;       // 7: six characters blank-padded
inline constexpr int kCustomer = 77;      // 11
inline constexpr int kSalesPerson = 88;   // 6, upper case
inline constexpr int kFlags = 94;         // three flags 'N'
inline constexpr int kAmountFlag = 97;    // 'N' when the amount is zero
inline constexpr int kDocDate = 98;       // int32
inline constexpr int kQuantity = 102;     // doubles from here
inline constexpr int kUnitPrice = 110;
inline constexpr int kCost = 118;
inline constexpr int kDiscount = 126;
inline constexpr int kAmount = 134;       // quantity x price
inline constexpr int kEnd = 142;
}  // namespace sldt

// ZORREPH (1314 bytes) has no record of its own in this system either: the
// report-header converter writes the code at 0, the title at 15, the flag at
// 32, the four bytes from 33 and the column entries from 37.
namespace reph {
inline constexpr int kSize = 1314;
inline constexpr int kCode = 0;        // 15
inline constexpr int kTitle = 15;      // 17
inline constexpr int kFlag = 32;
inline constexpr int kBytes = 33;      // 4
inline constexpr int kColumns = 37;    // 15 x 85
static_assert(kColumns + kReportColumns * kReportColumnSize <= kSize);
}  // namespace reph
