// Records as the program would file them, for tests to put on file. The
// makers return a record; the putters also write it (a failed write fails
// the test) through an owned handle and return what was written.
#pragma once
#include <cstdint>
#include <vector>

#include "core/datafiletable.h"
#include "records/account_record.h"
#include "records/bom_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/product_record.h"

namespace build {

// Inserts size bytes into data file N; the record manager's status.
int Insert(int file, const void* record, int size);
template <typename Record>
int Insert(int file, const Record& record) {
  return Insert(file, &record, sizeof record);
}

// An account of the chart as AcctInitRecord starts one: its number (also its
// description), its parent ("" at level 1), level, type with the type's
// name, class and active flag.
TagAccount Account(const char* number, const char* parent = "", char level = '1', uint8_t type = kAcctTypeAsset,
                   char accountClass = kAcctClassDetail, char active = kAcctActive);

struct Product {
  const char* code = "P1";
  double price = 0;          // sales price
  double cost = 0;           // last, average and standard cost
  double onHand = 0;
  const char* vendor = "";
  int16_t buy = 1;           // units per purchase measure
  int16_t sell = 1;
  uint8_t type = kProdTypeNormal;
  char taxable = 'Y';
};
// Described "Item <code>", active; the putter puts it in ZORPROD.
TagProduct ProductRecord(const Product& p);
TagProduct PutProduct(const Product& p);
// One line of an assembly's bill of materials.
BomComponentRec BomLine(const char* assembly, int16_t number, const char* component, double quantity);

struct Party {
  const char* code = "C1";
  const char* controlAccount = "";   // receivables or payables; "" the interface account
  const char* secondAccount = "";
  const char* name = nullptr;        // the code when none
  char balanceMethod = kBalanceOpenItem;
  const char* terms = "";
  const char* tax = "";
  const char* salesPerson = "";      // a customer's
};
TagCustVend PartyRecord(const Party& p);
TagCustVend PutCustomer(const Party& p);
TagCustVend PutVendor(const Party& p);

// Terms of net days, and a tax code without a rate whose accounts are given
// only when named.
void PutNetTerms(const char* code, int16_t days);
void PutRatelessTax(const char* code, const char* account = "", char freightTaxable = '\0');

struct DocLine {
  const char* item = "P1";
  double qty = 1;
  double price = 0;
  uint8_t kind = kLineProduct;
  bool taxable1 = false;
  bool taxable2 = false;
};
struct DocTax {
  const char* code = "";
  float rate = 0;   // percent
};
struct Doc {
  int kind = kDocInvoice;           // kDoc...: gives the files and the type letter
  const char* number = "1001";
  const char* party = "C1";
  int32_t date = 20240315;
  std::vector<DocLine> lines = {{}};
  DocTax tax1{}, tax2{};
  bool onAccount = true;
};
struct Document {
  TagBiPoHeader header;
  std::vector<TagBiPoDetail> lines;
};
// The header and line files of a document kind.
int DocHeaderFile(int kind);
int DocLineFile(int kind);
// The document with its lines numbered from 1, extended and taxed, and the
// header's totals summed from them; not posted.
Document DocumentRecords(const Doc& d);
Document PutDocument(const Doc& d);
// A bare unposted document header of type letter and number for ACME, and
// a product line of it (ordered and shipped qty).
TagBiPoHeader DocHeaderOf(char type, const char* number, int32_t sequence);
TagBiPoDetail DocLineOf(const TagBiPoHeader& header, int16_t number, const char* item, double qty);

struct GLLine {
  const char* account;
  char side;        // kGLSideDebit or kGLSideCredit
  double amount;
  const char* description = "";
};
struct GLEntry {
  const char* journal = "GJ";
  const char* number = "1";    // right-aligned as the screens store it
  int32_t date = 20240315;
  std::vector<GLLine> lines{};
  char posted = kGLNotPosted;
  const char* reference = "";
  char reversing = 'N';
};
struct GLEntryRecords {
  TagGLHeader header;
  std::vector<TagLedgerDetail> lines;
};
// The header's total is the sum of the debit lines; lines numbered from 1.
GLEntryRecords GLEntryRecordsOf(const GLEntry& e);
// Put in ZORGLTH and ZORGLTD; the header as stored (its key given).
GLEntryRecords PutGLEntry(const GLEntry& e);

// One open item; the precedence follows the file as every writer sets it.
struct OpenItem {
  int file = kOIFileReceivables;
  const char* code = "ACME";
  const char* invoice = "1001";
  char type = kOITypeInvoice;
  int32_t id = 0;
  int32_t date = 20240110;
  double amount = 0;
  double discountTaken = 0;
  int32_t due = 0;                 // 0: 30 days after the date
  double discountAvailable = 0;
  const char* reference = "";
};
char OpenItemKind(char type);
TagOpenInvoice OpenItemRecord(const OpenItem& it);
// Put in the side's detail file, its invoice header kept as the writers keep
// it.
TagOpenInvoice PutOpenItem(const OpenItem& it);

}  // namespace build
