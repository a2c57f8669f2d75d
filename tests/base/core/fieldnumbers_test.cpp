// The field numbers that lists, purges, indexes, reports and the import name
// must land on the field they mean: offset, width and type of each entry, read
// through the data-file name the callers hand over.
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "dictfolder.h"
#include "core/lookupdict.h"
#include "posting/register/checkreg.h"
#include "posting/ledger/journal.h"
#include "records/bipocode_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/msgcode_record.h"
#include "records/openinvoice_record.h"
#include "records/secfunction_record.h"
#include "records/taxcode_record.h"

using dicttest::DictFolder;

namespace {

// Holds the data dictionary to a table of expected entries, then to itself. Each row of the table
// is looked up twice: through DictFieldRead, the way callers ask, and as the raw dictionary
// record, which also gives the width and the dictionary type. A second test compares whole tables
// of files that share a layout, so that the rows written for one file count for its siblings too.
// The last test looks at heading texts. Each test opens the dictionary itself and hands the same
// handle to the dictionary calls and to the record manager's.
struct Field {
  int file;
  int field;
  int offset;
  int length;
  int16_t type;
  const char* what;
};

// The offset and width of a field as its record struct keeps it, so that the
// dictionary is checked against the structs the code reads; OFF where the
// dictionary's width is not the member's. Files without a struct keep
// literal offsets.
#define AT(Type, member) int(offsetof(Type, member)), int(sizeof(std::declval<Type&>().member))
// AT fills two members of a row, offset and length, while OFF fills one, so an OFF row has to
// state the width itself: field 37 of file 32 gives 6, field 2 of file 93 gives 31. If the width
// is left out, the type slides into length and the text after it lands on type, which does not
// compile.
#define OFF(Type, member) int(offsetof(Type, member))

constexpr int16_t C = kDictChar, F = kDictFlag, UB = kDictUByte, U = kDictUpperChar,
                  T = kDictText, PH = kDictPhone, S = kDictShort, L = kDictLong,
                  D = kDictDate, FL = kDictFloat, DB = kDictDouble, Q = kDictQuantity, A = kDictAmount,
                  CO = kDictCost;

// Offsets count bytes from the start of the record. In file 73 the unit takes bytes 0 to 6, the
// description starts at 7 and is 31 long, so the factor starts at 7 + 31 = 38, and its 8 bytes put
// the default flag at 46. Rows built with AT or OFF follow their struct when it changes; rows with
// literal offsets have to be changed by hand. The table need not name every field: a number
// without a row is not looked up by the test that walks it. The file number also indexes
// kDataFiles, so it must be a valid index there.
const Field kFields[] = {
    // check register
    {14, 1, AT(TagCheckRegister, bankAccount), T, "bank account"},
    {14, 2, AT(TagCheckRegister, checkNumber), T, "check number"},
    {14, 7, AT(TagCheckRegister, status), U, "status"},
    {14, 10, AT(TagCheckRegister, typeDigit), C, "type digit"},
    {14, 13, AT(TagCheckRegister, tranKey), L, "transaction key"},
    {14, 15, AT(TagCheckRegister, postedFlag), F, "posted"},
    // cash transactions
    {18, 1, AT(TagCashHeader, recurCode), T, "recurring code"},
    {18, 2, AT(TagCashHeader, transNumber), T, "transaction number"},
    {18, 3, AT(TagCashHeader, bankAccount), T, "bank account"},
    {18, 4, AT(TagCashHeader, checkNumber), T, "check number"},
    {18, 5, AT(TagCashHeader, reference), T, "reference"},
    {18, 6, AT(TagCashHeader, custVendCode), T, "customer or vendor"},
    {18, 8, AT(TagCashHeader, kind), C, "kind"},
    {18, 9, AT(TagCashHeader, checkMode), C, "check mode"},
    {18, 10, AT(TagCashHeader, payeeType), U, "payee type"},
    {18, 13, AT(TagCashHeader, posted), F, "posted"},
    {18, 15, AT(TagCashHeader, transDate), D, "date"},
    {18, 16, AT(TagCashHeader, reserved112), L, "cleared on save"},
    {18, 17, AT(TagCashHeader, printDate), D, "print date"},
    {18, 19, AT(TagCashHeader, amount), A, "amount"},
    {18, 20, AT(TagCashHeader, discount), A, "discount"},
    {18, 21, AT(TagCashHeader, payee.name), T, "payee name"},
    {18, 38, AT(TagCashHeader, glTranKey), L, "ledger key"},
    {18, 39, AT(TagCashHeader, regTranKey), L, "register key"},
    {16, 19, AT(TagCashHeader, amount), A, "recurring: amount"},
    {17, 2, AT(TagCashDetail, transNumber), T, "transaction number"},
    {17, 4, AT(TagCashDetail, description), T, "description"},
    {17, 6, AT(TagCashDetail, invoiceNumber), T, "invoice"},
    {17, 10, AT(TagCashDetail, amount), A, "amount"},
    {17, 11, AT(TagCashDetail, discount), A, "discount"},
    {17, 14, AT(TagCashDetail, regTranKey), L, "register key"},
    // receivables and payables transactions
    {4, 1, AT(TagRecPayHeader, transNumber), T, "transaction number"},
    {4, 2, AT(TagRecPayHeader, custVendCode), T, "code"},
    {4, 3, AT(TagRecPayHeader, invoiceNumber), T, "invoice"},
    {4, 5, AT(TagRecPayHeader, reference), T, "reference"},
    {4, 6, AT(TagRecPayHeader, transType), U, "type"},
    {4, 7, AT(TagRecPayHeader, posted), F, "posted"},
    {4, 9, AT(TagRecPayHeader, transDate), D, "date"},
    {4, 10, AT(TagRecPayHeader, reserved57), L, "reserved"},
    {4, 11, AT(TagRecPayHeader, originalDate), D, "original date"},
    {4, 12, AT(TagRecPayHeader, dueDate), D, "due date"},
    {4, 13, AT(TagRecPayHeader, discountDate), D, "discount date"},
    {4, 16, AT(TagRecPayHeader, discountRate), FL, "discount rate"},
    {4, 17, AT(TagRecPayHeader, invoiceAmount), A, "invoice amount"},
    {4, 19, AT(TagRecPayHeader, transTotal), A, "total"},
    {4, 22, AT(TagRecPayHeader, glTranKey), L, "ledger key"},
    {7, 22, AT(TagRecPayHeader, glTranKey), L, "receivables: ledger key"},
    {3, 9, 69, 4, L, "payables line: register key"},
    {6, 9, 69, 4, L, "receivables line: register key"},
    // document headers
    {32, 1, AT(TagBiPoHeader, docType), U, "type letter"},
    {32, 2, AT(TagBiPoHeader, docNumber), T, "document number"},
    {32, 3, AT(TagBiPoHeader, receiptNumber), L, "receipt number"},
    {32, 4, AT(TagBiPoHeader, custVendCode), T, "customer or vendor"},
    {32, 5, AT(TagBiPoHeader, termsCode), T, "terms"},
    {32, 7, AT(TagBiPoHeader, shipVia), T, "ship via"},
    {32, 8, AT(TagBiPoHeader, fob), T, "free on board"},
    {32, 9, AT(TagBiPoHeader, yourRef), T, "their reference"},
    {32, 10, AT(TagBiPoHeader, ourRef), T, "our reference"},
    {32, 12, AT(TagBiPoHeader, department), T, "department"},
    {32, 23, AT(TagBiPoHeader, printed), F, "printed"},
    {32, 25, AT(TagBiPoHeader, posted), F, "posted"},
    {32, 32, AT(TagBiPoHeader, docDate), D, "date"},
    {32, 33, AT(TagBiPoHeader, discountDate), D, "discount date"},
    {32, 34, AT(TagBiPoHeader, dueDate), D, "due date"},
    {32, 37, OFF(TagBiPoHeader, tax1.code), 6, T, "first tax code"},
    {32, 40, AT(TagBiPoHeader, tax1.taxable), A, "first taxable amount"},
    {32, 41, AT(TagBiPoHeader, tax1.amount), A, "first tax"},
    {32, 48, AT(TagBiPoHeader, subtotal), A, "subtotal"},
    {32, 50, AT(TagBiPoHeader, taxableTotal2), A, "discountable total"},
    {32, 52, AT(TagBiPoHeader, total), A, "total"},
    {32, 53, AT(TagBiPoHeader, advPayment), A, "paid with the document"},
    {32, 54, AT(TagBiPoHeader, netToPay), A, "balance"},
    {32, 55, AT(TagBiPoHeader, billTo.name), T, "bill-to name"},
    {32, 83, AT(TagBiPoHeader, reserved1249), L, "export batch"},
    {32, 91, AT(TagBiPoHeader, glTranKey), L, "ledger key"},
    {32, 92, AT(TagBiPoHeader, regTranKey), L, "register key"},
    {41, 2, AT(TagBiPoHeader, docNumber), T, "receivings: document number"},
    {41, 4, AT(TagBiPoHeader, custVendCode), T, "receivings: vendor"},
    {41, 91, AT(TagBiPoHeader, glTranKey), L, "receivings: ledger key"},
    // document lines
    {31, 1, AT(TagBiPoDetail, DocType), U, "type letter"},
    {31, 2, AT(TagBiPoDetail, DocNumber), T, "document number"},
    {31, 3, AT(TagBiPoDetail, ReceiptNo), L, "receipt number"},
    {31, 5, AT(TagBiPoDetail, LineKind), UB, "line kind"},
    {31, 7, AT(TagBiPoDetail, ItemCode), T, "item"},
    {31, 8, AT(TagBiPoDetail, Description), T, "description"},
    {31, 9, AT(TagBiPoDetail, Department), T, "department"},
    {31, 10, AT(TagBiPoDetail, CustVendCode), T, "customer or vendor"},
    {31, 20, AT(TagBiPoDetail, Tax1.code), T, "first tax code"},
    {31, 22, AT(TagBiPoDetail, Tax1.rate), FL, "first tax rate"},
    {31, 23, AT(TagBiPoDetail, Tax1.amount), A, "first tax"},
    {31, 24, AT(TagBiPoDetail, Tax2.code), T, "second tax code"},
    {31, 31, AT(TagBiPoDetail, CostAmount), CO, "cost"},
    {31, 32, AT(TagBiPoDetail, ExtendedAmount), A, "extended"},
    {31, 33, AT(TagBiPoDetail, QtyOrdered), Q, "ordered"},
    {31, 34, AT(TagBiPoDetail, QtyShipped), Q, "shipped"},
    {31, 35, AT(TagBiPoDetail, QtyBackOrdered), Q, "back ordered"},
    {31, 38, AT(TagBiPoDetail, Weight), DB, "weight"},
    {31, 39, AT(TagBiPoDetail, PostedFlag), F, "posted"},
    {40, 3, AT(TagBiPoDetail, ReceiptNo), L, "receiving lines: receipt number"},
    // product transactions
    {62, 1, 0, 15, T, "product"},
    {62, 2, 15, 11, T, "transaction number"},
    {62, 5, 31, 4, D, "date"},
    {62, 7, 36, 1, U, "origin"},
    {62, 9, 38, 15, T, "source code"},
    {62, 10, 53, 11, T, "reference"},
    {62, 12, 70, 8, Q, "quantity"},
    {62, 13, 78, 8, CO, "unit cost"},
    {62, 14, 86, 8, A, "amount"},
    // open items, open invoices and history
    {2, 1, AT(TagOpenInvoice, code), T, "code"},
    {2, 2, AT(TagOpenInvoice, invoiceNumber), T, "invoice"},
    {2, 5, AT(TagOpenInvoice, type), U, "type"},
    {2, 6, AT(TagOpenInvoice, source), U, "source"},
    {2, 9, AT(TagOpenInvoice, dueDate), D, "due date"},
    {2, 10, AT(TagOpenInvoice, discountDate), D, "discount date"},
    {2, 11, AT(TagOpenInvoice, documentDate), D, "date"},
    {2, 15, AT(TagOpenInvoice, amount), A, "amount"},
    {5, 15, AT(TagOpenInvoice, amount), A, "receivables: amount"},
    {72, 1, AT(TagOpenInvoiceHdr, code), T, "code"},
    {72, 2, AT(TagOpenInvoiceHdr, invoiceNumber), T, "invoice"},
    {72, 10, AT(TagOpenInvoiceHdr, dueDate), D, "due date"},
    {72, 12, AT(TagOpenInvoiceHdr, documentDate), D, "date"},
    {72, 18, AT(TagOpenInvoiceHdr, balanceLessDiscounts), A, "balance less discounts"},
    {71, 18, AT(TagOpenInvoiceHdr, balanceLessDiscounts), A, "payables: balance less discounts"},
    {20, 1, 0, 11, T, "code"},
    {20, 2, 11, 11, T, "invoice"},
    {20, 3, 22, 6, T, "sales person"},
    {20, 4, 28, 1, U, "type"},
    {20, 7, 37, 4, D, "date"},
    {20, 8, 41, 4, D, "discount date"},
    {20, 9, 45, 4, D, "due date"},
    {20, 10, 49, 4, D, "last payment"},
    {20, 11, 53, 8, A, "amount"},
    {20, 14, 77, 8, A, "balance"},
    {20, 15, 85, 8, A, "third amount"},
    {20, 17, 101, 8, A, "first document amount"},
    {20, 19, 117, 8, A, "discount available"},
    {60, 14, 77, 8, A, "vendors: balance"},
    {19, 1, 0, 11, T, "code"},
    {19, 3, 22, 6, T, "sales person"},
    {19, 5, 39, 1, U, "type"},
    {19, 6, 40, 1, U, "source"},
    {19, 9, 46, 4, D, "due date"},
    {19, 13, 62, 8, A, "second amount"},
    {19, 14, 70, 8, A, "third amount"},
    {19, 15, 78, 8, A, "amount"},
    {19, 17, 94, 8, A, "discount taken"},
    {19, 23, 130, 11, T, "transaction number"},
    {19, 24, 141, 8, A, "first document amount"},
    {19, 25, 149, 8, A, "second document amount"},
    {59, 23, 130, 11, T, "vendors: transaction number"},
    // alternate addresses
    {21, 1, 0, 11, T, "owner"},
    {21, 2, 11, 1, F, "default"},
    {21, 5, 44, 41, T, "name"},
    {21, 6, 85, 41, T, "contact"},
    {61, 5, 44, 41, T, "vendors: name"},
    {28, 5, 44, 41, T, "company: name"},
    // masters of the pick lists
    {9, 1, 0, 9, T, "asset code"},
    {9, 2, 9, 26, T, "description"},
    {9, 3, 35, 11, T, "second text"},
    {9, 4, 46, 11, T, "first text"},
    {9, 8, 105, 11, T, "asset account"},
    {9, 10, 127, 11, T, "expense account"},
    {9, 13, 140, 1, U, "status"},
    {9, 14, 141, 1, U, "method"},
    {9, 15, 142, 4, D, "acquired"},
    {9, 16, 146, 4, D, "end date"},
    {9, 17, 150, 4, D, "last depreciation"},
    {9, 19, 158, 4, L, "life"},
    {9, 20, 162, 4, L, "months remaining"},
    {9, 22, 170, 8, DB, "rate"},
    {9, 23, 178, 8, A, "cost"},
    {9, 24, 186, 8, A, "salvage value"},
    {9, 26, 202, 8, A, "accumulated depreciation"},
    {12, 1, AT(BiPoCodeRec, code), T, "code"},
    {12, 2, AT(BiPoCodeRec, description), T, "description"},
    {12, 3, AT(BiPoCodeRec, account), T, "account"},
    {12, 6, AT(BiPoCodeRec, taxableFlag), F, "taxable"},
    {12, 7, AT(BiPoCodeRec, flag71), F, "second flag"},
    {12, 9, AT(BiPoCodeRec, amount), A, "amount"},
    {37, 9, AT(BiPoCodeRec, amount), A, "purchase codes: amount"},
    {23, 1, AT(JournalRec, code), T, "journal"},
    {23, 2, AT(JournalRec, counter), L, "last number"},
    {35, 1, AT(MessageCodeRec, code), T, "message code"},
    {35, 2, AT(MessageCodeRec, defaultFlag), F, "default"},
    {35, 3, AT(MessageCodeRec, lines[0]), T, "first line"},
    {42, 1, 0, 6, T, "price break"},
    {42, 2, 6, 31, T, "description"},
    {42, 4, 38, 4, L, "first level quantity"},
    {42, 13, 74, 4, FL, "fifth level value"},
    {42, 14, 78, 1, U, "kind"},
    {42, 15, 79, 8, DB, "amount"},
    {77, 1, 0, 11, T, "promotion number"},
    {77, 2, 11, 4, D, "begin date"},
    {77, 3, 15, 4, D, "end date"},
    {77, 7, 50, 26, T, "description"},
    {77, 11, 86, 1, F, "deleted"},
    {78, 1, 0, 11, T, "promotion number"},
    {78, 3, 13, 15, T, "product"},
    {78, 4, 28, 4, D, "begin date"},
    {78, 5, 32, 4, D, "end date"},
    {56, 1, 0, 6, T, "sales person"},
    {56, 2, 6, 41, T, "name"},
    {56, 3, 47, 12, T, "first text"},
    {85, 1, 0, 16, T, "ship via"},
    {85, 2, 16, 41, T, "name"},
    {85, 3, 57, 41, T, "second line"},
    {85, 4, 98, 16, PH, "phone"},
    {58, 1, AT(TagTax, code), T, "tax code"},
    {58, 2, AT(TagTax, name), T, "name"},
    {58, 5, AT(TagTax, billing[0].account), T, "first billing account"},
    {58, 6, AT(TagTax, billing[0].rate), FL, "its percent"},
    {57, 1, 0, 6, T, "terms"},
    {57, 2, 6, 18, T, "description"},
    {57, 3, 24, 1, U, "kind"},
    {57, 4, 25, 1, F, "next month"},
    {57, 5, 26, 4, FL, "discount percent"},
    {57, 6, 30, 2, S, "discount days"},
    {57, 7, 32, 2, S, "net days"},
    {57, 8, 34, 2, S, "cut-off day"},
    {83, 1, 0, 4, T, "warehouse"},
    {83, 2, 4, 41, T, "name"},
    {83, 3, 45, 41, T, "second line"},
    {83, 16, 361, 1, C, "access mark"},
    {73, 1, 0, 7, T, "unit"},
    {73, 2, 7, 31, T, "description"},
    {73, 3, 38, 8, DB, "factor"},
    {73, 4, 46, 1, F, "default"},
    {64, 1, 0, 15, T, "user"},
    {48, 1, 0, 15, T, "report"},
    {54, 1, 0, 15, T, "item"},
    {54, 2, 15, 21, T, "serial number"},
    {54, 3, 36, 1, F, "in stock"},
    {84, 1, 0, 11, T, "master item"},
    {84, 2, 11, 27, T, "description"},
    {84, 5, 50, 9, T, "bin"},
    {84, 8, 77, 6, T, "department"},
    {84, 26, 255, 1, F, "taxable"},
    {84, 31, 260, 1, UB, "product type"},
    {84, 33, 262, 2, S, "buy fraction"},
    {84, 34, 264, 2, S, "sell fraction"},
    {84, 37, 274, 8, CO, "price"},
    {74, 1, 0, 15, T, "product"},
    {74, 3, 17, 15, T, "substitute"},
    {74, 4, 32, 31, T, "description"},
    // assemblies, back orders, recurring ledger entries, counts
    {8, 1, 0, 15, T, "assembly"},
    {8, 3, 17, 15, T, "component"},
    {8, 4, 32, 8, DB, "quantity"},
    {11, 1, 0, 11, T, "transaction number"},
    {11, 2, 11, 15, T, "assembly"},
    {11, 4, 37, 4, D, "date"},
    {11, 5, 41, 4, L, "reserved"},
    {11, 7, 49, 1, F, "posted"},
    {11, 9, 51, 8, DB, "quantity"},
    {11, 12, 69, 1, U, "direction"},
    {10, 1, 0, 11, T, "transaction number"},
    {10, 3, 13, 15, T, "component"},
    {10, 6, 30, 8, Q, "available"},
    {10, 11, 70, 2, S, "buy fraction"},
    {13, 1, 0, 11, T, "invoice"},
    {13, 2, 11, 15, T, "product"},
    {13, 4, 67, 11, T, "customer"},
    {13, 12, 121, 8, Q, "back ordered"},
    {13, 13, 129, 8, CO, "price"},
    {25, 1, 0, 7, T, "recurring code"},
    {25, 2, 7, 11, T, "number"},
    {36, 1, 0, 15, T, "product"},
    {36, 2, 15, 1, C, "flag"},
    {36, 3, 16, 8, DB, "counted"},
    // program-wide files
    {87, 1, 0, 1, U, "default flag"},
    {87, 2, 1, 19, T, "company"},
    {87, 3, 20, 144, T, "folder"},
    {87, 4, 164, 4, D, "created"},
    {88, 1, 0, 15, T, "station"},
    {88, 2, 69, 15, T, "first printer"},
    {91, 1, 0, 19, T, "code"},
    {91, 2, 19, 2, S, "group"},
    {91, 4, 23, 1, U, "justification"},
    {91, 5, 24, 1, U, "zero rule"},
    {91, 7, 27, 2, S, "width"},
    {91, 10, 33, 2, S, "date format"},
    {91, 14, 58, 40, T, "description"},
    {93, 1, AT(SecFunctionRec, functionNumber), S, "function"},
    {93, 2, OFF(SecFunctionRec, name), 31, T, "name"},
    {93, 4, 48, 1, C, "mark"},  // inside the struct's reserved bytes
};

// Mismatches are EXPECTs, so one run reports every wrong offset, type or width in the table. A
// lookup that fails is an ASSERT and ends the test, because there would be no entry to compare the
// row with.
TEST_F(DictFolder, FieldNumbersLandOnTheFieldsTheyName) {
  int16_t dict = 0;
  // The dictionary is itself a file of the record manager: this handle serves DictFieldRead as
  // well as the plain NxRead and NxClose below.
  ASSERT_EQ(DictOpen(&dict), 0);
  for (const Field& f : kFields) {
    // All rows fail on the same source lines, so the message has to tell them apart: it carries
    // the data file's name, the field number and the row's own description.
    const std::string where = std::string(FileName(f.file)) + " field " + std::to_string(f.field) + " (" + f.what + ")";
    // Through the data-file name, as lists and reports ask for it.
    DictFieldDesc desc;
    // The file name goes in as it is and DictFieldRead finds the table for it. The raw read
    // further down has to make that step itself, with DictTableName.
    ASSERT_EQ(DictFieldRead(dict, f.field, FileName(f.file), &desc), 0) << where;
    EXPECT_EQ(desc.offset, f.offset) << where;
    // The descriptor carries a lookup type, so the row's dictionary type is converted before the
    // two are compared. This line alone could not tell apart two dictionary types that convert to
    // the same lookup type; the comparison with rec.dictType below does.
    EXPECT_EQ(desc.type, DictLookupType(f.type)) << where;
    // The entry itself, for its width and dictionary type.
    uint8_t key[kDictTableNameSize + 2];
    // Only the first kDictTableNameSize bytes are copied into the key; the last byte of this array
    // stays out of it. The field number must follow the name directly.
    char table[kDictTableNameSize + 1];
    ASSERT_EQ(DictTableName(FileName(f.file), table), 0);
    std::memcpy(key, table, kDictTableNameSize);
    // Narrowed first because the key has exactly two bytes left after the table name. Copying
    // f.field itself would write sizeof(int) bytes and, where an int has four, run past the end of
    // the key.
    const int16_t number = int16_t(f.field);
    // Copied as bytes, since the place after the name need not be aligned for an int16_t.
    std::memcpy(key + kDictTableNameSize, &number, sizeof number);
    TagDictRecord rec;
    // The key is the table name and the field number together, so a status of 0 means that this
    // very field has an entry in this very table; a neighbouring number does not satisfy the read.
    ASSERT_EQ(NxRead(nx::kOpGetEqual, dict, key, &rec, sizeof rec), 0) << where;
    EXPECT_EQ(rec.length, f.length) << where;
    EXPECT_EQ(rec.dictType, f.type) << where;
    // Checks the entry against the record length instead of the row, so a literal row and an entry
    // that are wrong in the same way still fail if the field runs past the record. Ending exactly
    // at the end is allowed: the one-byte flag at offset 46 in file 73 needs a record of at least
    // 47 bytes.
    EXPECT_EQ(rec.offset + rec.length <= kDataFiles[f.file].recordLength, true) << where;
  }
  NxClose(dict);
}

// The entries of one table in field order.
std::vector<TagDictRecord> TableEntries(int16_t dict, int file) {
  char table[kDictTableNameSize + 1];
  // An EXPECT because GoogleTest's ASSERT macros return without a value and so cannot be used in a
  // function that returns a vector.
  EXPECT_EQ(DictTableName(FileName(file), table), 0);
  // Only the first kDictTableNameSize + 2 bytes are filled in below, the rest stay zero. The same
  // buffer is passed to the first read and to each Get Next after it.
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, table, kDictTableNameSize);
  // No int16_t is lower, so the search starts ahead of every number a field of this table can
  // have. Starting at 1 would leave out an entry numbered 0 or below.
  const int16_t first = INT16_MIN;
  std::memcpy(key + kDictTableNameSize, &first, sizeof first);
  std::vector<TagDictRecord> out;
  TagDictRecord rec;
  // The first read lands on the table's lowest entry and Get Next walks on in key order, where the
  // entries of one table lie together. The name has to be compared each time, because after the
  // last entry the walk goes straight on into the next table. If the table has no entries, the
  // first record found already belongs to another one and the loop ends at once. A status other
  // than 0, as at the end of the file, ends it too.
  for (int16_t st = NxRead(nx::kOpGetGreaterOrEqual, dict, key, &rec, sizeof rec);
       st == 0 && std::memcmp(rec.tableName, table, kDictTableNameSize) == 0;
       st = NxRead(nx::kOpGetNext, dict, key, &rec, sizeof rec))
    out.push_back(rec);
  // The list is in key order and so sorted by field number, which lets the caller compare two
  // lists index by index. It is empty for a table without entries.
  return out;
}

// Files that share a layout carry the same entries under their own names.
TEST_F(DictFolder, SharedLayoutsCarryTheSameEntries) {
  // The file to check comes first, the file it must equal second. Every second number has rows of
  // its own in kFields, and that is what gives the comparison its worth: file 34 has no row there,
  // but by matching file 32 entry for entry it is held to the document header rows. A new file
  // with a shared layout needs only its pair here.
  const std::pair<int, int> pairs[] = {{7, 4},   {5, 2},   {71, 72}, {60, 20}, {59, 19}, {61, 21}, {28, 21},
                                       {41, 32}, {39, 32}, {34, 32}, {81, 32}, {40, 31}, {38, 31}, {33, 31},
                                       {82, 31}, {16, 18}, {15, 17}, {37, 12}};
  int16_t dict = 0;
  ASSERT_EQ(DictOpen(&dict), 0);
  for (auto [file, source] : pairs) {
    // Both lists come through one handle. That works because each call starts with its own search
    // and finishes its walk before the next begins, so neither depends on where the other left
    // off.
    const std::vector<TagDictRecord> a = TableEntries(dict, file), b = TableEntries(dict, source);
    // Two empty lists would have equal sizes and give the loop nothing to compare, so the pair
    // would pass without a single entry having been checked.
    ASSERT_FALSE(b.empty()) << FileName(source);
    // Has to stop the test on a difference: the loop runs to a.size() and indexes b with the same
    // i, which would read past the end of a shorter b.
    ASSERT_EQ(a.size(), b.size()) << FileName(file);
    for (size_t i = 0; i < a.size(); ++i) {
      // Equal sizes do not yet mean equal fields. If one table lacks a number and has another in
      // its place, the lists still have the same length, and the difference shows here.
      EXPECT_EQ(a[i].fieldNumber, b[i].fieldNumber) << FileName(file);
      EXPECT_EQ(a[i].offset, b[i].offset) << FileName(file) << " " << a[i].fieldNumber;
      EXPECT_EQ(a[i].length, b[i].length) << FileName(file) << " " << a[i].fieldNumber;
      // Compares the whole array, so the bytes after the heading's text must agree as well. The
      // table name is left out of the comparison, as it is what differs between the two.
      EXPECT_EQ(std::memcmp(a[i].heading, b[i].heading, sizeof a[i].heading), 0) << FileName(file);
    }
  }
  NxClose(dict);
}

}  // namespace

namespace {

TEST_F(DictFolder, HeadingsKeepTheirNumberSigns) {
  int16_t dict = 0;
  ASSERT_EQ(DictOpen(&dict), 0);
  struct Case {
    int file, field;
    const char* heading;
  };
  // The two period rows belong together: fields 21 and 22 must read 1 and 2, which shows that the
  // number counts up with the field. One row alone could not tell an index from a fixed 1.
  const Case cases[] = {
      {1, 1, "Account #"},         // a '#' after one blank is text
      {1, 21, "Period 1 Amount"},  // a repeated field's '#' is its index
      {1, 22, "Period 2 Amount"},
  };
  for (const Case& c : cases) {
    DictFieldDesc desc;
    ASSERT_EQ(DictFieldRead(dict, c.field, FileName(c.file), &desc), 0) << c.field;
    // strnlen bounds the text in case the heading fills its array with no closing zero. The result
    // is then cut to the length of the expected text, 9 characters for "Account #", so whatever
    // follows in the heading does not matter. A heading shorter than expected is not lengthened
    // and fails.
    EXPECT_EQ(std::string(desc.heading, strnlen(desc.heading, sizeof desc.heading)).substr(0, std::strlen(c.heading)),
              c.heading)
        << c.field;
  }
  NxClose(dict);
}

}  // namespace
