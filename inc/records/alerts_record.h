// The alerts database of the outside alerts program, in a company folder:
// alerts (KYBCALRT.DB), rules (KYBCARUL.DB), alert history (KYBCAHST.DB) and
// e-mail definitions (KYBCAEML.DB, variable length). Only the fields this
// system reads or writes are named; the rest is carried as it stands.
#pragma once
#include <cstddef>
#include <cstdint>

inline constexpr int kAlertRecordSize = 856;
inline constexpr int kAlertRuleRecordSize = 526;
inline constexpr int kAlertHistoryRecordSize = 287;
inline constexpr int kAlertEmailFixedSize = 148;
inline constexpr int kAlertEmailTextAreaSize = 4096;
inline constexpr int kAlertEmailMaxRecordSize = kAlertEmailFixedSize + kAlertEmailTextAreaSize;  // 4244
inline constexpr int kAlertEmailUnpackedSize = 5634;

inline constexpr int kAlertNameSize = 128;
inline constexpr int kAlertThresholdSize = 128;
inline constexpr int kAlertRuleThresholdSize = 129;
inline constexpr int kAlertEntityKeySize = 64;
inline constexpr int kAlertDataSize = 512;
inline constexpr int kAlertEmailTexts = 6;

// Byte 0 of a condition code: the condition; byte 1 the entity type; byte 2
// its flags (bit 0: checked by this system).
inline constexpr int kAlertEntityAccount = 1;
inline constexpr int kAlertEntityCustomer = 2;
inline constexpr int kAlertEntityVendor = 3;
inline constexpr int kAlertEntityProduct = 4;

#pragma pack(push, 1)

// KYBCALRT.DB: one alert per (condition, entity type, entity key).
struct AlertRec {
  int32_t alertId;  // autoincrement
  char ruleName[kAlertNameSize];
  char threshold[kAlertThresholdSize];
  uint8_t condition[4];  // condition number, entity type, flags, 0
  char entityKey[kAlertEntityKeySize];
  int32_t program1;  // the alerts program's
  int32_t carried;   // taken from the newer hit on update
  uint8_t program2[8];
  uint8_t data[kAlertDataSize];
};
static_assert(sizeof(AlertRec) == kAlertRecordSize);
static_assert(offsetof(AlertRec, ruleName) == 4 && offsetof(AlertRec, threshold) == 132 &&
              offsetof(AlertRec, condition) == 260 && offsetof(AlertRec, entityKey) == 264 &&
              offsetof(AlertRec, program1) == 328 && offsetof(AlertRec, carried) == 332 &&
              offsetof(AlertRec, program2) == 336 && offsetof(AlertRec, data) == 344);

// KYBCARUL.DB: a rule as the alerts program hands it in.
struct AlertRuleRec {
  char name[kAlertNameSize];
  int32_t condition;  // byte 0 condition, byte 1 entity type, byte 2 flags
  int32_t ruleId;     // autoincrement
  uint8_t program;
  int32_t rangeSelector;
  char rangeFrom[128];
  char rangeTo[128];
  char threshold[kAlertRuleThresholdSize];  // an amount or a number of days
};
static_assert(sizeof(AlertRuleRec) == kAlertRuleRecordSize);
static_assert(offsetof(AlertRuleRec, condition) == 128 && offsetof(AlertRuleRec, ruleId) == 132 &&
              offsetof(AlertRuleRec, program) == 136 && offsetof(AlertRuleRec, rangeSelector) == 137 &&
              offsetof(AlertRuleRec, rangeFrom) == 141 && offsetof(AlertRuleRec, rangeTo) == 269 &&
              offsetof(AlertRuleRec, threshold) == 397);

// KYBCAHST.DB: the alerts program's history of an alert.
struct AlertHistoryRec {
  int32_t alertId;
  int32_t entryId;  // autoincrement
  uint8_t data[279];
};
static_assert(sizeof(AlertHistoryRec) == kAlertHistoryRecordSize);
static_assert(offsetof(AlertHistoryRec, entryId) == 4 && offsetof(AlertHistoryRec, data) == 8);

// KYBCAEML.DB: the fixed part, then the six texts one after another, each
// with its NUL; the record is 148 bytes plus the text area's length.
struct AlertEmailFixed {
  char name[kAlertNameSize];
  int32_t emailId;  // autoincrement
  uint8_t flag1;
  uint8_t flag2;
  int16_t textOffset[kAlertEmailTexts];  // text 1's is always 0
  int16_t textLength;                     // of the whole text area
};
static_assert(sizeof(AlertEmailFixed) == kAlertEmailFixedSize);
static_assert(offsetof(AlertEmailFixed, emailId) == 128 && offsetof(AlertEmailFixed, flag1) == 132 &&
              offsetof(AlertEmailFixed, flag2) == 133 && offsetof(AlertEmailFixed, textOffset) == 134 &&
              offsetof(AlertEmailFixed, textLength) == 146);

// The longest e-mail record read.
struct AlertEmailRec {
  AlertEmailFixed fixed;
  char text[kAlertEmailTextAreaSize];
};
static_assert(sizeof(AlertEmailRec) == kAlertEmailMaxRecordSize);

// An e-mail definition as callers see it: every text in a field of its own.
struct AlertEmailEntry {
  char name[kAlertNameSize];
  char text1[128];
  char text2[1024];
  char text3[1024];
  char text4[1024];
  char text5[256];
  uint8_t flag1;
  uint8_t notStored[512];
  uint8_t flag2;
  char text6[1536];
};
static_assert(sizeof(AlertEmailEntry) == kAlertEmailUnpackedSize);
static_assert(offsetof(AlertEmailEntry, text1) == 128 && offsetof(AlertEmailEntry, text2) == 256 &&
              offsetof(AlertEmailEntry, text3) == 1280 && offsetof(AlertEmailEntry, text4) == 2304 &&
              offsetof(AlertEmailEntry, text5) == 3328 && offsetof(AlertEmailEntry, flag1) == 3584 &&
              offsetof(AlertEmailEntry, notStored) == 3585 && offsetof(AlertEmailEntry, flag2) == 4097 &&
              offsetof(AlertEmailEntry, text6) == 4098);

// ---- Data blocks of an alert, by entity (unused bytes zero) -------------

struct AlertAcctBlock {
  char accountNumber[11];
  char description[26];
  double amount[4];
  uint8_t zero;
};
static_assert(sizeof(AlertAcctBlock) == 70);
static_assert(offsetof(AlertAcctBlock, description) == 11 && offsetof(AlertAcctBlock, amount) == 37 &&
              offsetof(AlertAcctBlock, zero) == 69);

// The parts a customer block and a vendor block share: the entity's amounts,
// the head of an open invoice and the item of a document line.
struct AlertBalances {
  double creditLimit;
  double balance;
  double balanceWithUnposted;
  double pastDue;
  double notYetDue;
  int32_t latestInvoiceDate;
  double latestInvoiceAmount;
};
static_assert(sizeof(AlertBalances) == 52);
static_assert(offsetof(AlertBalances, balance) == 8 && offsetof(AlertBalances, balanceWithUnposted) == 16 &&
              offsetof(AlertBalances, pastDue) == 24 && offsetof(AlertBalances, notYetDue) == 32 &&
              offsetof(AlertBalances, latestInvoiceDate) == 40 && offsetof(AlertBalances, latestInvoiceAmount) == 44);

struct AlertInvoiceHead {
  char invoiceNumber[11];
  char typeLetter;
  uint8_t header60[4];
  int32_t invoiceDate;
};
static_assert(sizeof(AlertInvoiceHead) == 20);
static_assert(offsetof(AlertInvoiceHead, typeLetter) == 11 && offsetof(AlertInvoiceHead, header60) == 12 &&
              offsetof(AlertInvoiceHead, invoiceDate) == 16);

struct AlertLineItem {
  char itemCode[15];
  char description[31];
  double ordered;
  double shipped;
  double backOrdered;
};
static_assert(sizeof(AlertLineItem) == 70);
static_assert(offsetof(AlertLineItem, description) == 15 && offsetof(AlertLineItem, ordered) == 46 &&
              offsetof(AlertLineItem, shipped) == 54 && offsetof(AlertLineItem, backOrdered) == 62);

// The document part of a customer block: an open invoice, or a document line.
struct AlertCustInvoicePart {
  AlertInvoiceHead head;
  uint8_t unused1[8];
  double amount;
  uint8_t unused2[74];
};
static_assert(sizeof(AlertCustInvoicePart) == 110);
static_assert(offsetof(AlertCustInvoicePart, amount) == 28);

struct AlertCustLinePart {
  char documentNumber[11];
  uint8_t unused1;
  int32_t documentDate;
  uint8_t unused2[24];
  AlertLineItem item;
};
static_assert(sizeof(AlertCustLinePart) == 110);
static_assert(offsetof(AlertCustLinePart, documentDate) == 12 && offsetof(AlertCustLinePart, item) == 40);

struct AlertCustBlock {
  char customerCode[11];
  char name[41];
  char text634[41];
  char salespersonCode[6];
  char salespersonText6[41];
  char salespersonText531[41];
  AlertBalances amounts;
  union {
    AlertCustInvoicePart invoice;
    AlertCustLinePart line;
  };
};
static_assert(sizeof(AlertCustBlock) == 343);
static_assert(offsetof(AlertCustBlock, name) == 11 && offsetof(AlertCustBlock, text634) == 52 &&
              offsetof(AlertCustBlock, salespersonCode) == 93 && offsetof(AlertCustBlock, salespersonText6) == 99 &&
              offsetof(AlertCustBlock, salespersonText531) == 140 && offsetof(AlertCustBlock, amounts) == 181 &&
              offsetof(AlertCustBlock, invoice) == 233);

// The document part of a vendor block.
struct AlertVendInvoicePart {
  AlertInvoiceHead head;
  double amount;
  uint8_t unused[70];
};
static_assert(sizeof(AlertVendInvoicePart) == 98);
static_assert(offsetof(AlertVendInvoicePart, amount) == 20);

struct AlertVendLinePart {
  char documentNumber[11];
  uint8_t unused1;
  int32_t documentDate;
  uint8_t unused2[12];
  AlertLineItem item;
};
static_assert(sizeof(AlertVendLinePart) == 98);
static_assert(offsetof(AlertVendLinePart, documentDate) == 12 && offsetof(AlertVendLinePart, item) == 28);

struct AlertVendBlock {
  char vendorCode[11];
  char name[41];
  char text634[41];
  AlertBalances amounts;
  union {
    AlertVendInvoicePart invoice;
    AlertVendLinePart line;
  };
};
static_assert(sizeof(AlertVendBlock) == 243);
static_assert(offsetof(AlertVendBlock, name) == 11 && offsetof(AlertVendBlock, text634) == 52 &&
              offsetof(AlertVendBlock, amounts) == 93 && offsetof(AlertVendBlock, invoice) == 145);

struct AlertProdBlock {
  char productCode[15];
  char description[31];
  int32_t lastSaleDate;
  int32_t lastReceiptDate;
  double available;
  double reorderLevel;
  double value278;
  double value354;
  char vendorCode[11];
  char vendorName[41];
  char vendorText634[41];
  char documentNumber[11];
  int32_t documentDate;
  double ordered;
  double shipped;
  double backOrdered;
};
static_assert(sizeof(AlertProdBlock) == 218);
static_assert(offsetof(AlertProdBlock, description) == 15 && offsetof(AlertProdBlock, lastSaleDate) == 46 &&
              offsetof(AlertProdBlock, lastReceiptDate) == 50 && offsetof(AlertProdBlock, available) == 54 &&
              offsetof(AlertProdBlock, reorderLevel) == 62 && offsetof(AlertProdBlock, value278) == 70 &&
              offsetof(AlertProdBlock, value354) == 78 && offsetof(AlertProdBlock, vendorCode) == 86 &&
              offsetof(AlertProdBlock, vendorName) == 97 && offsetof(AlertProdBlock, vendorText634) == 138 &&
              offsetof(AlertProdBlock, documentNumber) == 179 && offsetof(AlertProdBlock, documentDate) == 190 &&
              offsetof(AlertProdBlock, ordered) == 194 && offsetof(AlertProdBlock, shipped) == 202 &&
              offsetof(AlertProdBlock, backOrdered) == 210);

#pragma pack(pop)
