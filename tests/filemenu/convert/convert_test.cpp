// Record converters of older company data: older-version files written with
// the record manager in a test company, converted, and the new records
// checked byte by byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "company.h"
#include "convert_fixture.h"
#include "memberbytes.h"
#include "convert/convert.h"
#include "core/codekeys.h"
#include "convert/oldrecords.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "oldfiles.h"
#include "panelkit/util.h"
#include "records/assembly_record.h"
#include "records/backorder_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/openinvoice_record.h"
#include "records/recpay_record.h"
#include "records/transinfopref_record.h"

namespace converttest {

// ---------------------------------------------------------------------------
// The frame and the table.

TEST_F(Convert, EmptyOlderFileGivesAnEmptyNewFile) {
  // The key is the journal code and the transaction number, 13 bytes from the start. Finding no
  // first record is the normal end of the copy and gives status 0.
  oldfiles::Create(kGLHeaderFile, sizeof(OldGLHeader), {{0, 13}});
  FileHandle target = NewFile(kGLHeaderFile);
  FileHandle older = oldfiles::Open(kGLHeaderFile);
  EXPECT_EQ(ConvertGLHeaders(target.get(), older.get()), 0);
  EXPECT_EQ(NxRecordCount(target.get()), 0);
}

TEST_F(Convert, FailedInsertOnTheSecondRecordIsReturned) {
  oldfiles::Create(kGLHeaderFile, sizeof(OldGLHeader), {{0, 13}});
  FileHandle older = oldfiles::Open(kGLHeaderFile);
  for (const char* number : {"1", "2", "3"}) {
    OldGLHeader g{};
    Set(g.journalCode, "GJ    ");
    Set(g.transNumber, number);
    oldfiles::Insert(older.get(), g);
  }
  FileHandle target = NewFile(kGLHeaderFile);
  // The second write to the new file fails with status 18. Of the three older records the first is
  // stored, the second is refused and the third is not tried, hence the count of 1; the converter
  // does not take back what it has already written.
  NxFaultSet("ZORGLTH.DB", nx::kFaultWrite, 2, 18);
  int status = ConvertGLHeaders(target.get(), older.get());
  NxFaultClear();
  EXPECT_EQ(status, 18);
  EXPECT_EQ(NxRecordCount(target.get()), 1);
}

// A global, because the hook is a plain function that gets no pointer to the test's own data. The
// test empties it before setting the hook.
std::vector<std::string> g_statusTexts;
void KeepStatusText(int, const char* text) { g_statusTexts.emplace_back(text); }

TEST_F(Convert, EachRecordsKeyGoesToTheStatusWindow) {
  oldfiles::Create(kGLHeaderFile, sizeof(OldGLHeader), {{0, 13}});
  FileHandle older = oldfiles::Open(kGLHeaderFile);
  OldGLHeader g{};
  Set(g.journalCode, "GJ    ");
  Set(g.transNumber, "17");
  oldfiles::Insert(older.get(), g);
  FileHandle target = NewFile(kGLHeaderFile);

  FieldTableEntry fields[2] = {};
  ASSERT_EQ(StatusWindowOpen(0, 5, 5, 5, 60, "Converting"), 0);
  // Both fields share row 1 and pad their text to 40 characters, so the check below looks only at
  // the first ten characters.
  fields[0].row = fields[1].row = 1;
  std::snprintf(fields[0].format, sizeof fields[0].format, "%%-40s");
  std::snprintf(fields[1].format, sizeof fields[1].format, "%%-40s");
  StatusWindowSetFields(fields, sizeof fields);
  g_statusTexts.clear();
  StatusTextHook previous = StatusWindowSetHook(KeepStatusText);
  EXPECT_EQ(ConvertGLHeaders(target.get(), older.get()), 0);
  // The earlier hook is put back before the window closes, so that texts of later tests are not
  // added to this list.
  StatusWindowSetHook(previous);
  StatusWindowClose();
  ASSERT_EQ(g_statusTexts.size(), 1u);
  // Six characters of journal code, a blank and then the number: "GJ" with four blanks, one more
  // blank, "17".
  EXPECT_EQ(g_statusTexts[0].substr(0, 10), "GJ     17 ");
}

// Numbers are looked up, not used as an index, so each entry found must carry the number asked
// for. An unknown number gives no entry, and running one gives -1 without needing any handle in
// the call.
TEST_F(Convert, TableRunsEachConverterOfItsNumber) {
  for (int number : {6, 7, 13, 14, 16, 19, 22, 24, 25, 26, 36, 82, 86}) {
    const ConvertExport* e = ConvertExportFind(number);
    ASSERT_NE(e, nullptr) << number;
    EXPECT_EQ(e->number, number);
  }
  EXPECT_EQ(ConvertExportFind(1), nullptr);
  EXPECT_EQ(ConvertExportRun(1000, ConvertCall{}), -1);

  // The generic copy through the table: records whole, in their own length.
  oldfiles::Create(kGLHeaderFile, sizeof(TagGLHeader), {{0, 18}});
  FileHandle older = oldfiles::Open(kGLHeaderFile);
  TagGLHeader h{};
  Set(h.journalCode, "GJ    ");
  Set(h.transNumber, "         5");
  h.total = 12.5;
  oldfiles::Insert(older.get(), h);
  FileHandle target = NewFile(kGLHeaderFile);
  ConvertCall call;
  // Slot 0 takes the new file and slot 1 the older one. The older file here already holds records
  // of the current layout, because converter 13 copies them whole without translating fields.
  call.slot[0] = target.get();
  call.slot[1] = older.get();
  EXPECT_EQ(ConvertExportRun(13, call), 0);
  auto all = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(all.size(), 1u);
  all[0].tranKey = 0;  // the file numbers its headers
  EXPECT_EQ(Bytes(all[0]), Bytes(h));
}

int g_hookCalls = 0;
// Lets the first record through and refuses the second. The value 77 is arbitrary; it only has to
// be recognisable when ConvertCopy returns it.
int RefuseSecond(void* record, int32_t length, void*) {
  EXPECT_EQ(length, kGLHeaderSize);
  return ++g_hookCalls == 2 ? 77 : 0;
}

TEST_F(Convert, CopyHookSeesEachRecordAndItsRefusalEndsTheCopy) {
  oldfiles::Create(kGLHeaderFile, sizeof(TagGLHeader), {{0, 18}});
  FileHandle older = oldfiles::Open(kGLHeaderFile);
  for (const char* n : {"1", "2"}) {
    TagGLHeader h{};
    Set(h.transNumber, n);
    oldfiles::Insert(older.get(), h);
  }
  FileHandle target = NewFile(kGLHeaderFile);
  g_hookCalls = 0;
  EXPECT_EQ(ConvertCopy(target.get(), older.get(), kConvertCopyBuffer, RefuseSecond), 77);
  // The hook is asked before the insert, so the refused second record is not in the file, while
  // the first one stays.
  EXPECT_EQ(NxRecordCount(target.get()), 1);
}

TEST_F(Convert, OlderFileOfAnotherFormatIsReportedByName) {
  { std::ofstream(oldfiles::Path(kAssemblyHeaderFile)) << "not a data file\n"; }
  // Starts at -1 so that the 0 after the failed open is seen to be set by the call; callers can
  // take 0 as no handle.
  int16_t handle = -1;
  EXPECT_EQ(ConvertOldFileOpen(kAssemblyHeaderFile, &handle), nx::kNotRecordManagerFile);
  EXPECT_EQ(handle, 0);
  // The caller gives a file number, yet the report names the older file, which is the one that
  // could not be read.
  EXPECT_TRUE(ReportedOn(nx::kNotRecordManagerFile, "XA43ASTH.DB"));

  oldfiles::Create(kGLHeaderFile, sizeof(OldGLHeader), {{0, 13}});
  EXPECT_EQ(ConvertOldFileOpen(kGLHeaderFile, &handle), 0);
  EXPECT_NE(handle, 0);
  NxClose(handle);
  // An absent file and a file of another format give different statuses, so a caller can tell
  // nothing to convert from something unreadable.
  EXPECT_EQ(ConvertOldFileOpen(kBackOrderFile, &handle), nx::kFileNotFound);
}

// ---------------------------------------------------------------------------
// Support routines.

TEST_F(Convert, TextsAreCutToTheirFieldAndTerminated) {
  // The target is filled with 'x' and the source has no terminator, so both sizes have to be
  // respected. Of eight letters a field of six takes five in capitals and then the NUL.
  char target[6];
  std::memset(target, 'x', sizeof target);
  const char full[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};  // no NUL
  ConvertUpperCopy(target, sizeof target, full, sizeof full);
  EXPECT_EQ(std::string(target), "ABCDE");
  ConvertUpperCopy(target, sizeof target, "xy", 3);
  EXPECT_EQ(std::string(target), "XY");
  EXPECT_EQ(target[5], 0);
}

// The old letter is kept in type and also turned into a digit in kind. 'X' and 'I' both give '1',
// so the letter cannot be worked back from the digit alone.
TEST_F(Convert, OpenItemKindLettersGivePrecedence) {
  const struct {
    char letter;
    char digit;
  } cases[] = {{'C', '3'}, {'D', '2'}, {'F', '5'}, {'P', '4'}, {'X', '1'}, {'I', '1'}};
  for (const auto& c : cases) {
    OldOpenItem old = OldItem("C1", "100", c.letter, 10.0);
    TagOpenInvoice item{};
    ASSERT_EQ(ConvertOpenItemBuild(&item, &old, kConvertVariantMain), 0);
    EXPECT_EQ(item.kind, c.digit) << c.letter;
    EXPECT_EQ(item.type, c.letter);
  }
  OldOpenItem old = OldItem("C1", "100", 'I', 150.0);
  TagOpenInvoice item{};
  ConvertOpenItemBuild(&item, &old, kConvertVariantMain);
  EXPECT_EQ(Text(item.code), "C1");
  // Compared over the whole field: the code is padded with blanks to five characters and then
  // terminated, six bytes in all. Text() would not show what stands in the last byte.
  EXPECT_EQ(std::string(item.salesperson, sizeof item.salesperson), std::string("JO   ") + '\0');
  EXPECT_EQ(Text(item.reference), "REF");
  EXPECT_EQ(item.documentDate, PkDateMake(2024, 2, 10));
  EXPECT_EQ(item.amount, 150.0);
  EXPECT_EQ(item.documentRecord, 77);

  // The second variant brings nothing over from the old item but still succeeds. Filling the
  // record with 0x55 first shows that the builder clears all of it and does not count on the
  // caller to do so.
  std::memset(&item, 0x55, sizeof item);
  EXPECT_EQ(ConvertOpenItemBuild(&item, &old, kConvertVariantSecond), 0);
  EXPECT_EQ(Bytes(item), Bytes(TagOpenInvoice{}));
  // A variant that is neither of the two is refused with -1.
  EXPECT_EQ(ConvertOpenItemBuild(&item, &old, 9), -1);
}

// The new number is one more than the highest one stored, not the count of records: after 1 and 41
// comes 42, although the file then holds only two items. The number is also written back into the
// caller's item, where the headers and lines pick it up.
TEST_F(Convert, InsertedOpenItemsNumberOnFromTheLastSequence) {
  FileHandle items = NewFile(kOIFileReceivables);
  TagOpenInvoice item{};
  Set(item.code, "C1");
  ASSERT_EQ(ConvertOpenItemInsert(items.get(), kOIFileReceivables, &item), 0);
  EXPECT_EQ(item.recordId, 1);
  TagOpenInvoice high{};
  Set(high.code, "C2");
  high.recordId = 41;
  Insert(kOIFileReceivables, high);
  // The same item goes in again with its old number 1 still set; the insert replaces that number.
  ASSERT_EQ(ConvertOpenItemInsert(items.get(), kOIFileReceivables, &item), 0);
  EXPECT_EQ(item.recordId, 42);
  EXPECT_EQ(StoredItem(items.get(), 42).code, std::string("C1"));

  // A failed read of the last item is reported and nothing is inserted.
  NxFaultSet("ZORAROP.DB", nx::kFaultRead, 1, 2);
  EXPECT_EQ(ConvertOpenItemInsert(items.get(), kOIFileReceivables, &item), 2);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(2, "ZORAROP"));
  // The two inserted items and the one with number 41; the failed call added none.
  EXPECT_EQ(NxRecordCount(items.get()), 3);
}

TEST_F(Convert, AddressBlockOfEitherLayout) {
  // In this layout lines[0] is the name and lines[4] the third address line. In the other layout
  // the name has a field of its own and lines[0] is the contact, so the variant passed must match
  // the record.
  OldAddress7 a{};
  Set(a.lines[0], "Name");
  Set(a.lines[4], "Line 3");
  // A city that fills its older field leaves no terminator, so the converter must stop at the
  // field's end and not run on into the state.
  Fill(a.city, 'C');  // fills its field
  Set(a.state, "NY");
  Set(a.phone, "5551234567");
  Set(a.country, "Canada");
  Set(a.customerText, "own");
  NameAddressBlock b{};
  ASSERT_EQ(ConvertAddressBuild(&b, &a, kConvertVariantMain), 0);
  EXPECT_EQ(Text(b.name), "Name");
  EXPECT_EQ(Text(b.addressLine3), "Line 3");
  EXPECT_EQ(Text(b.city), std::string(15, 'C'));
  EXPECT_EQ(Text(b.state), "NY");
  EXPECT_EQ(Text(b.phone), "5551234567");
  EXPECT_EQ(Text(b.country), "Canada");
  EXPECT_EQ(Text(b.customerText), "own");

  OldAddress8 s{};
  Set(s.name, "Second");
  Set(s.lines[0], "Contact");
  Set(s.country, "Mexico");
  // The block still holds the first address. That customerText comes back empty shows that the
  // builder clears what an earlier call left, since this layout does not supply that text.
  ASSERT_EQ(ConvertAddressBuild(&b, &s, kConvertVariantSecond), 0);
  EXPECT_EQ(Text(b.name), "Second");
  EXPECT_EQ(Text(b.contact), "Contact");
  EXPECT_EQ(Text(b.country), "Mexico");
  EXPECT_EQ(Text(b.customerText), "");
  EXPECT_EQ(ConvertAddressBuild(&b, &s, 3), -1);
}

// ---------------------------------------------------------------------------
// Assembly transactions.

OldAssmHeader OldAssembly(const char* number, const char* reference) {
  // An older assembly that the tests change as they need. Each amount is a double spread over two
  // array elements, so the quantity starts at amounts[0] and the value at amounts[2].
  OldAssmHeader o{};
  Set(o.tranNumber, number);
  Set(o.assemblyCode, "KIT-1");
  Set(o.reference, reference);
  o.tranDate = PkDateMake(2024, 3, 15);
  o.value47 = 5;
  o.posted = 'Y';
  Halves(&o.amounts[0], 4.0);
  Halves(&o.amounts[2], 123.45);
  o.buyFraction = 12;
  o.direction = 'D';
  return o;
}

TEST_F(Convert, AssemblyHeaderDeletedGoldenRecord) {
  oldfiles::Create(kAssemblyHeaderFile, sizeof(OldAssmHeader), {{0, kOldAssmHeaderKeySize}});
  FileHandle older = oldfiles::Open(kAssemblyHeaderFile);
  // Older records have no deleted mark of their own: the word DELETED in the reference says it.
  // The new record keeps that text and sets its flag as well, while any other reference gives 'N'.
  oldfiles::Insert(older.get(), OldAssembly("A1", "DELETED"));
  oldfiles::Insert(older.get(), OldAssembly("A2", "REF-7"));
  FileHandle target = NewFile(kAssemblyHeaderFile);
  ASSERT_EQ(ConvertAssemblyHeaders(target.get(), older.get(), &periods_), 0);

  // Fields not set here are expected to be zero, and the comparison of all bytes checks them too,
  // so a stray byte written by the converter fails the test.
  TagAssmHeader want{};
  Set(want.TranNumber, "A1");
  ItemCodeForm(want.AssemblyCode, "KIT-1");
  Set(want.Reference, "DELETED");
  want.TranDate = PkDateMake(2024, 3, 15);
  want.reserved41 = 5;
  want.PeriodDate = 20240301;  // the third period of 2024
  want.PostedFlag = 'Y';
  want.DeletedFlag = 'Y';
  want.Quantity = 4.0;
  want.Amount = 123.45;
  want.BuyFraction = 12;
  want.Direction = 'D';
  // Checks the expected value itself: the date written by hand must agree with what the period
  // routine gives for this transaction date.
  EXPECT_EQ(want.PeriodDate, PeriodDateOfDate(want.TranDate, &periods_));
  auto all = All<TagAssmHeader>(kAssemblyHeaderFile);
  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(Bytes(all[0]), Bytes(want));
  EXPECT_EQ(all[1].DeletedFlag, 'N');
  EXPECT_EQ(Text(all[1].Reference), "REF-7");
}

TEST_F(Convert, TextsFillingTheirOlderFieldsAreCutAndTerminated) {
  OldAssmHeader o = OldAssembly("A1", "");
  Fill(o.tranNumber, '9');
  Fill(o.assemblyCode, 'K');  // 15 characters into a field of 15
  Fill(o.reference, 'R');     // 11 into 11
  oldfiles::Create(kAssemblyHeaderFile, sizeof(OldAssmHeader), {{0, kOldAssmHeaderKeySize}});
  FileHandle older = oldfiles::Open(kAssemblyHeaderFile);
  oldfiles::Insert(older.get(), o);
  FileHandle target = NewFile(kAssemblyHeaderFile);
  ASSERT_EQ(ConvertAssemblyHeaders(target.get(), older.get(), &periods_), 0);
  auto h = All<TagAssmHeader>(kAssemblyHeaderFile).at(0);
  // Each text is compared over its full new width, so the last byte must be the NUL: six digits
  // are left of the number, 14 letters of the code and 10 of the reference.
  EXPECT_EQ(std::string(h.TranNumber, 7), std::string(6, '9') + '\0');
  EXPECT_EQ(std::string(h.AssemblyCode, 15), std::string(14, 'K') + '\0');
  EXPECT_EQ(std::string(h.Reference, 11), std::string(10, 'R') + '\0');
  EXPECT_EQ(h.TranDate, o.tranDate);  // the next field is whole
}

TEST_F(Convert, AssemblyLinesTakeTheirHeadersDirection) {
  oldfiles::Create(kAssemblyHeaderFile, sizeof(OldAssmHeader), {{0, kOldAssmHeaderKeySize}});
  // Lines are keyed by the six characters of the transaction number and the two bytes of the
  // sequence, while their header is found by the number alone.
  oldfiles::Create(kAssemblyLineFile, sizeof(OldAssmLine), {{0, 6}, {6, 2, true}});
  FileHandle headers = oldfiles::Open(kAssemblyHeaderFile);
  oldfiles::Insert(headers.get(), OldAssembly("A1", ""));  // direction 'D'
  FileHandle older = oldfiles::Open(kAssemblyLineFile);
  // A1 has a header with direction 'D', which its line must take over. A9 has none, and its line
  // is still converted, with the direction for assembling, instead of ending the run.
  for (const char* number : {"A1", "A9"}) {
    OldAssmLine l{};
    Set(l.tranNumber, number);
    l.sequence = 3;
    Set(l.componentCode, "PART");
    l.shortOverride = 'Y';
    l.needed = 2.5;
    l.amountShifted = 7.25;
    l.buyFraction = 6;
    oldfiles::Insert(older.get(), l);
  }
  FileHandle target = NewFile(kAssemblyLineFile);
  ASSERT_EQ(ConvertAssemblyLines(target.get(), older.get(), headers.get()), 0);
  auto all = All<TagAssmDetail>(kAssemblyLineFile);
  ASSERT_EQ(all.size(), 2u);
  TagAssmDetail want{};
  Set(want.TranNumber, "A1");
  want.Sequence = 3;
  ItemCodeForm(want.ComponentCode, "PART");
  want.ShortOverride = 'Y';
  want.Direction = 'D';
  want.Needed = 2.5;
  want.AmountShifted = 7.25;
  want.BuyFraction = 6;
  EXPECT_EQ(Bytes(all[0]), Bytes(want));
  EXPECT_EQ(all[1].Direction, kAssmDirectionAssemble);  // no header
}

// ---------------------------------------------------------------------------
// Journal headers, check register, back orders, cash and sales details.

TEST_F(Convert, JournalHeaderGoldenRecord) {
  oldfiles::Create(kGLHeaderFile, sizeof(OldGLHeader), {{0, 13}});
  FileHandle older = oldfiles::Open(kGLHeaderFile);
  OldGLHeader g{};
  Set(g.journalCode, "GJ    ");
  Set(g.transNumber, "44");
  g.transDate = PkDateMake(2024, 5, 2);
  Set(g.reference, "DELETED");
  g.posted = 'Y';
  g.reversing = 'N';
  // The older header keeps its second date in values[0] and its total, a double in two halves,
  // from values[1] on.
  g.values[0] = PkDateMake(2024, 6, 1);
  Halves(&g.values[1], 99.5);
  oldfiles::Insert(older.get(), g);
  FileHandle target = NewFile(kGLHeaderFile);
  ASSERT_EQ(ConvertGLHeaders(target.get(), older.get()), 0);

  TagGLHeader want{};
  Set(want.journalCode, "GJ    ");
  Set(want.transNumber, "44");
  want.transDate = g.transDate;
  Set(want.reference, "DELETED");
  want.postedFlag = 'Y';
  // Taken from the reference text, as with assemblies. Posted and deleted are independent of each
  // other, so this header carries both marks.
  want.deletedFlag = 'Y';
  want.reversingFlag = 'N';
  want.secondDate = g.values[0];
  want.total = 99.5;
  auto all = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].tranKey, 1);  // the file numbers its headers
  // The number is given at the insert and is not part of the conversion, so it is taken out before
  // the bytes are compared.
  all[0].tranKey = 0;
  EXPECT_EQ(Bytes(all[0]), Bytes(want));
}

// Three simple converters checked one after another. Each has a block of its own, so its file
// handles are closed before the next one starts.
TEST_F(Convert, CheckRegisterBackOrdersAndRecurringLines) {
  oldfiles::Create(kCheckRegFile, sizeof(OldCheckRegister), {{0, 11}});
  {
    FileHandle older = oldfiles::Open(kCheckRegFile);
    OldCheckRegister r{};
    Set(r.bankAccount, "1010");
    Set(r.checkNumber, "1001");
    Set(r.custVend, "V1");
    Set(r.payee, "Payee");
    Set(r.reference, "R1");
    r.status = 'O';
    r.typeLetter = 'C';
    r.values[0] = PkDateMake(2024, 1, 5);
    Halves(&r.values[1], 250.0);
    oldfiles::Insert(older.get(), r);
    FileHandle target = NewFile(kCheckRegFile);
    ASSERT_EQ(ConvertCheckRegister(target.get(), older.get()), 0);
    TagCheckRegister want{};
    Set(want.bankAccount, "1010");
    Set(want.checkNumber, "1001");
    Set(want.custVend, "V1");
    Set(want.payee, "Payee");
    Set(want.reference, "R1");
    want.status = 'O';
    want.typeLetter = 'C';
    want.date = r.values[0];
    want.amount = 250.0;
    auto all = All<TagCheckRegister>(kCheckRegFile);
    ASSERT_EQ(all.size(), 1u);
    all[0].tranKey = 0;  // the file numbers its entries
    EXPECT_EQ(Bytes(all[0]), Bytes(want));
  }

  oldfiles::Create(kBackOrderFile, sizeof(OldBackOrder), {{0, 11}});
  {
    FileHandle older = oldfiles::Open(kBackOrderFile);
    OldBackOrder b{};
    Set(b.docNumber, "INV1");
    Set(b.customerCode, "C1");
    Set(b.productCode, "WIDGET");
    Set(b.description, "A widget");
    b.sellFraction = 12;
    // The date is carried as its stored number, so 500 goes in and 500 comes out.
    b.date82 = 500;
    Halves(b.unitPrice, 3.5);
    // A float in the older record and a double in the new one. The value 2.5 is exact in both, so
    // the check below can compare for equality.
    b.amount94 = 2.5f;
    Halves(&b.values102[4], 6.0);  // the quantity back-ordered
    oldfiles::Insert(older.get(), b);
    FileHandle target = NewFile(kBackOrderFile);
    ASSERT_EQ(ConvertBackOrders(target.get(), older.get()), 0);
    auto all = All<BackOrderRec>(kBackOrderFile);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Text(all[0].DocNumber), "INV1");
    EXPECT_EQ(Text(all[0].CustomerCode), "C1");
    EXPECT_EQ(MemberBytes(all[0].ProductCode), ItemCodeBytes("WIDGET"));
    EXPECT_EQ(std::string(all[0].Description), "A widget");
    EXPECT_EQ(all[0].SellFraction, 12);
    EXPECT_EQ(all[0].BackOrderDate, 500);
    EXPECT_EQ(all[0].UnitPrice, 3.5);
    EXPECT_EQ(all[0].QtyBackOrdered, 6.0);
    double widened = 0;
    // The widened amount starts at byte 93, which is not aligned for a double, so it is copied out
    // rather than read through a pointer.
    std::memcpy(&widened, reinterpret_cast<const uint8_t*>(&all[0]) + 93, sizeof widened);
    EXPECT_EQ(widened, 2.5);
  }

  oldfiles::Create(kRecurCashLineFile, sizeof(OldRecurLine), {{0, 13}, {13, 2, true}});
  {
    FileHandle older = oldfiles::Open(kRecurCashLineFile);
    OldRecurLine l{};
    Set(l.recurCode, "RENT");
    Set(l.transNumber, "3");
    l.lineNumber = 2;
    Set(l.description, "Monthly");
    Set(l.account, "6100");
    Halves(&l.amounts[0], 900.0);
    Halves(&l.amounts[4], 900.0);
    oldfiles::Insert(older.get(), l);
    FileHandle target = NewFile(kRecurCashLineFile);
    ASSERT_EQ(ConvertRecurCashLines(target.get(), older.get()), 0);
    TagCashDetail want{};
    Set(want.recurCode, "RENT");
    Set(want.transNumber, "3");
    want.lineNumber = 2;
    Set(want.description, "Monthly");
    Set(want.account, "6100");
    // The older line as filled above has neither kind nor source; the converter puts in these
    // fixed values for recurring cash lines.
    want.kind = 'r';
    want.source = 'G';
    want.amount = 900.0;
    want.grossAmount = 900.0;
    auto all = All<TagCashDetail>(kRecurCashLineFile);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Bytes(all[0]), Bytes(want));
  }
}

OldCashHeader OldCash(const char* number, char source, const char* reference) {
  OldCashHeader o{};
  Set(o.transNumber, number);
  Set(o.bankAccount, "1010");
  Set(o.checkNumber, "55");
  Set(o.reference, reference);
  Set(o.custVendCode, "C1");
  // In order: kind, check mode, payee type, source, an unused zero and the posted mark. In the new
  // header each letter has a field of its own.
  const char kinds[6] = {'R', 'D', 'C', source, 0, 'N'};
  std::memcpy(o.kinds, kinds, sizeof kinds);
  o.dates[0] = PkDateMake(2024, 7, 9);
  Halves(&o.amounts[0], 100.0);
  Set(o.payee.lines[0], "Payer");
  return o;
}

// The period date is the first day of the period that holds the transaction date, so 9 July 2024
// gives 20240701. The deleted mark again comes from the reference text.
TEST_F(Convert, CashHeadersTakeTheirPeriodDateAndDeletedMark) {
  oldfiles::Create(kCashHeaderFile, sizeof(OldCashHeader), {{0, kOldCashKeySize}});
  FileHandle older = oldfiles::Open(kCashHeaderFile);
  oldfiles::Insert(older.get(), OldCash("1", 'R', "DELETED"));
  oldfiles::Insert(older.get(), OldCash("2", 'R', "OK"));
  FileHandle target = NewFile(kCashHeaderFile);
  ASSERT_EQ(ConvertCashHeaders(target.get(), older.get(), &periods_), 0);
  auto all = All<TagCashHeader>(kCashHeaderFile);
  ASSERT_EQ(all.size(), 2u);
  TagCashHeader want{};
  Set(want.transNumber, "1");
  Set(want.bankAccount, "1010");
  Set(want.checkNumber, "55");
  Set(want.reference, "DELETED");
  Set(want.custVendCode, "C1");
  want.kind = 'R';
  want.checkMode = 'D';
  want.payeeType = 'C';
  want.source = 'R';
  want.posted = 'N';
  want.deleted = 'Y';
  want.transDate = PkDateMake(2024, 7, 9);
  want.periodDate = 20240701;
  want.amount = 100.0;
  Set(want.payee.name, "Payer");
  EXPECT_EQ(Bytes(all[0]), Bytes(want));
  EXPECT_EQ(all[1].deleted, 'N');
}

// An older line points to its open item by the item's position in the older file. Positions do not
// survive a conversion, so the item is inserted into the new file and the new line stores the
// number it got there.
TEST_F(Convert, CashLinesBringTheOpenItemsTheyPay) {
  // The new headers: transaction 1 a receipt, 2 a payment.
  Create({kCashHeaderFile});
  // The line converter gets the new headers, not the older ones, so in a conversion the cash
  // headers must be done before their lines.
  for (auto [number, source] : {std::pair{"1", 'R'}, std::pair{"2", 'P'}}) {
    TagCashHeader h{};
    Set(h.transNumber, number);
    h.source = source;
    Insert(kCashHeaderFile, h);
  }
  oldfiles::Create(kOIFileReceivables, sizeof(OldOpenItem), {{0, 11}});
  oldfiles::Create(kOIFilePayables, sizeof(OldOpenItem), {{0, 11}});
  FileHandle oldAr = oldfiles::Open(kOIFileReceivables);
  FileHandle oldAp = oldfiles::Open(kOIFilePayables);
  uint32_t arPos = oldfiles::Insert(oldAr.get(), OldItem("C1", "100", 'P', 40.0));
  uint32_t apPos = oldfiles::Insert(oldAp.get(), OldItem("V1", "200", 'P', 60.0));

  oldfiles::Create(kCashLineFile, sizeof(OldCashLine), {{0, 13}, {13, 2, true}});
  FileHandle older = oldfiles::Open(kCashLineFile);
  // Each line is given a position, also the ones that must not use it, so a converter that ignored
  // the source or the mark would bring too many items and fail the counts at the end.
  auto line = [&](const char* number, int16_t n, const char* description, char source, char applied, uint32_t pos) {
    OldCashLine l{};
    Set(l.transNumber, number);
    l.lineNumber = n;
    Set(l.description, description);
    l.source = source;
    l.applied = applied;
    l.openItemPosition = static_cast<int32_t>(pos);
    l.amount = 5.0;
    oldfiles::Insert(older.get(), l);
  };
  line("1", 0, "To receivables", 'R', 0, arPos);
  line("1", 1, "DELETED", 'R', 0, arPos);
  line("1", 2, "Ledger", 'G', 0, arPos);
  line("2", 0, "To payables", 'P', 0, apPos);
  line("2", 1, "Marked", 'P', 'Y', apPos);

  FileHandle newLines = NewFile(kCashLineFile);
  FileHandle newAr = NewFile(kOIFileReceivables);
  FileHandle newAp = NewFile(kOIFilePayables);
  FileHandle headers = Opened(kCashHeaderFile);
  // Through the table, the files in the slots the conversion step fills.
  ConvertCall call;
  call.headers = headers.get();
  // The order is new file before older file in each pair: the lines, then payables, then
  // receivables. Payables come before receivables here, and nothing but this order tells the
  // handles apart.
  const int16_t slots[] = {newLines.get(), older.get(), newAp.get(), oldAp.get(), newAr.get(), oldAr.get()};
  std::copy(std::begin(slots), std::end(slots), call.slot);
  ASSERT_EQ(ConvertExportRun(24, call), 0);
  auto all = All<TagCashDetail>(kCashLineFile);
  ASSERT_EQ(all.size(), 4u);  // the deleted line stays behind
  EXPECT_EQ(Text(all[0].description), "To receivables");
  // Receivables and payables are separate files that number their items separately, so this line
  // and the payables line both get number 1.
  EXPECT_EQ(all[0].openItemId, 1);
  EXPECT_EQ(all[1].openItemId, 0);  // ledger line
  EXPECT_EQ(all[2].openItemId, 1);
  EXPECT_EQ(all[3].openItemId, 0);  // already marked
  // Four lines point at the receivables or payables item without all bringing it: the deleted,
  // ledger and marked lines leave it alone, so each new file holds a single item.
  EXPECT_EQ(NxRecordCount(newAr.get()), 1);
  EXPECT_EQ(NxRecordCount(newAp.get()), 1);
  EXPECT_EQ(StoredItem(newAr.get(), 1).amount, 40.0);
  EXPECT_EQ(StoredItem(newAp.get(), 1).amount, 60.0);
}

TEST_F(Convert, SalesDetailsOfReturnsArePositive) {
  oldfiles::Create(kSalesDetailFile, sizeof(OldSalesDetail), {{0, 12}});
  FileHandle older = oldfiles::Open(kSalesDetailFile);
  auto detail = [&](char type, const char* number, double quantity, double price) {
    OldSalesDetail d{};
    d.docType = type;
    Set(d.docNumber, number);
    Set(d.itemCode, "WIDGET");
    Set(d.taxCode, "ST");
    Set(d.customerCode, "C1");
    Set(d.salesPerson, "ab");
    d.docDate = PkDateMake(2024, 1, 2);
    d.quantity = quantity;
    d.unitPrice = price;
    d.cost = -1.5;
    oldfiles::Insert(older.get(), d);
  };
  // A price of 0 makes the line's amount 0, which leaves all four flags at 'N'.
  detail('I', "1", 2.0, 0.0);
  detail('R', "2", -3.0, 2.0);
  FileHandle target = NewFile(kSalesDetailFile);
  ASSERT_EQ(ConvertSalesDetails(target.get(), older.get()), 0);

  // The new record is read as plain bytes and looked at through the sldt offsets, with the buffer
  // sized from the file table so that it follows the current record length.
  const int length = kDataFiles[kSalesDetailFile].recordLength;
  std::vector<uint8_t> r(static_cast<size_t>(length));
  NxSetDefaults(target.get(), 0, -1);
  char key[nx::kMaxKeyLength + 1] = {};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, target.get(), key, r.data(), length), 0);
  auto text = [&](int at) { return std::string(reinterpret_cast<const char*>(r.data() + at)); };
  auto amount = [&](int at) {
    double v;
    std::memcpy(&v, r.data() + at, sizeof v);
    return v;
  };
  // Both codes are brought to their stored form: the tax code padded to six characters, the
  // salesperson put in capitals and padded to five.
  EXPECT_EQ(text(sldt::kTaxCode), "ST    ");
  EXPECT_EQ(text(sldt::kSalesPerson), "AB   ");
  EXPECT_EQ(text(sldt::kCustomer), "C1");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + sldt::kFlags), 4), "NNNN");  // amount 0
  EXPECT_EQ(amount(sldt::kCost), -1.5);
  // Continues from the record read just before, so the key buffer must be the same one and no
  // other read on this file may come in between.
  ASSERT_EQ(NxRead(nx::kOpGetNext, target.get(), key, r.data(), length), 0);
  EXPECT_EQ(r[sldt::kAmountFlag], 'Y');
  EXPECT_EQ(amount(sldt::kQuantity), 3.0);
  // Quantity 3 at a price of 2.00, worked out after the sign has been turned.
  EXPECT_EQ(amount(sldt::kAmount), 6.0);
  EXPECT_EQ(amount(sldt::kCost), 1.5);
}

// ---------------------------------------------------------------------------
// Receivables and payables headers.

OldRecPayHeader OldRecPay(const char* number, const char* reference, char posted, uint32_t itemPosition) {
  // An older invoice header with a 2 per cent discount. It has no salesperson or document date;
  // those are found in the open item at itemPosition.
  OldRecPayHeader o{};
  Set(o.transNumber, number);
  o.transDate = PkDateMake(2024, 4, 20);
  o.transType = 'I';
  Set(o.custVendCode, "C1");
  Set(o.invoiceNumber, "100");
  Set(o.reference, reference);
  o.dueDate = PkDateMake(2024, 5, 20);
  o.discountRate = 2.0f;
  o.posted = posted;
  Halves(o.total, 150.0);
  o.openItemPosition = static_cast<int32_t>(itemPosition);
  return o;
}

TEST_F(Convert, RecPayHeadersCarryTheirOpenItems) {
  oldfiles::Create(kOIFileReceivables, sizeof(OldOpenItem), {{0, 11}});
  FileHandle oldItems = oldfiles::Open(kOIFileReceivables);
  uint32_t pos1 = oldfiles::Insert(oldItems.get(), OldItem("C1", "100", 'I', 150.0));
  uint32_t pos2 = oldfiles::Insert(oldItems.get(), OldItem("C1", "101", 'I', 80.0));

  oldfiles::Create(kRecHeaderFile, sizeof(OldRecPayHeader), {{0, 6}});
  FileHandle older = oldfiles::Open(kRecHeaderFile);
  oldfiles::Insert(older.get(), OldRecPay("1", "", 'N', pos1));
  oldfiles::Insert(older.get(), OldRecPay("2", "", 'Y', pos2));
  // Position 999 does not exist. The run succeeds only because a deleted header's item is left
  // unread, whereas in the next test a header that is not deleted fails on such a position.
  oldfiles::Insert(older.get(), OldRecPay("3", "DELETED", 'N', 999));  // never read

  FileHandle target = NewFile(kRecHeaderFile);
  FileHandle newItems = NewFile(kOIFileReceivables);
  TagOpenInvoice earlier{};
  // An item already in the new file with number 9, so the first one brought over must get 10. This
  // shows that numbering goes on from what is there.
  earlier.recordId = 9;
  Insert(kOIFileReceivables, earlier);
  ConvertCall call;
  call.slot[0] = target.get();
  call.slot[1] = older.get();
  call.slot[2] = newItems.get();
  call.slot[3] = oldItems.get();
  call.periods = &periods_;
  call.openItemFile = kOIFileReceivables;
  // The converter gets both open item files as well as the headers. openItemFile says which one is
  // meant, as receivables and payables headers have the same layout.
  ASSERT_EQ(ConvertExportRun(82, call), 0);

  auto all = All<TagRecPayHeader>(kRecHeaderFile);
  ASSERT_EQ(all.size(), 3u);
  TagRecPayHeader want{};
  Set(want.transNumber, "1");
  Set(want.custVendCode, "C1");
  Set(want.invoiceNumber, "100");
  SalesPersonCodeForm(want.salesOrType, "JO");
  want.transType = 'I';
  want.posted = 'N';
  want.deleted = 'N';
  want.transDate = PkDateMake(2024, 4, 20);
  want.originalDate = PkDateMake(2024, 2, 10);  // the open item's document date
  want.dueDate = PkDateMake(2024, 5, 20);
  want.periodDate = 20240401;
  want.openItemId = 10;
  want.discountRate = 2.0f;
  want.invoiceAmount = 150.0;
  // 2 per cent of the item's 150.00 is 3.00.
  want.discountAvailable = 3.0;
  want.transTotal = 150.0;
  EXPECT_EQ(Bytes(all[0]), Bytes(want));
  EXPECT_EQ(StoredItem(newItems.get(), 10).invoiceNumber, std::string("100"));

  EXPECT_EQ(all[1].openItemId, 0);  // posted: its item is not brought again
  // The header's own total is 150, so the 80 shows that a posted header still reads its older item
  // for the amounts, though it does not insert it again. The discount follows from it: 2 per cent
  // of 80 is 1.60.
  EXPECT_EQ(all[1].invoiceAmount, 80.0);
  EXPECT_DOUBLE_EQ(all[1].discountAvailable, 1.6);

  EXPECT_EQ(all[2].deleted, 'Y');
  EXPECT_EQ(all[2].openItemId, 0);
  EXPECT_EQ(all[2].discountAvailable, 0.0);
  // The item with number 9 and the one from the first header.
  EXPECT_EQ(NxRecordCount(newItems.get()), 2);
}

TEST_F(Convert, RecPayHeaderWhoseOpenItemIsMissingEndsTheConversion) {
  oldfiles::Create(kOIFileReceivables, sizeof(OldOpenItem), {{0, 11}});
  FileHandle oldItems = oldfiles::Open(kOIFileReceivables);
  oldfiles::Create(kRecHeaderFile, sizeof(OldRecPayHeader), {{0, 6}});
  FileHandle older = oldfiles::Open(kRecHeaderFile);
  oldfiles::Insert(older.get(), OldRecPay("1", "", 'N', 12345));
  FileHandle target = NewFile(kRecHeaderFile);
  FileHandle newItems = NewFile(kOIFileReceivables);
  int status = ConvertRecPayHeaders(target.get(), older.get(), newItems.get(), oldItems.get(), kOIFileReceivables,
                                    &periods_);
  EXPECT_NE(status, 0);
  // The header is not stored without its item, so no new record is left pointing at nothing. Which
  // status comes back is left open; it only has to be other than 0.
  EXPECT_EQ(NxRecordCount(target.get()), 0);
}

// ---------------------------------------------------------------------------
// Documents and purchase orders.

OldDocHeader OldDoc(char type, const char* number) {
  // A document taxed at 6.5 per cent: 13 on 200 makes a total of 213. The same figures serve both
  // for the rate found in the tax file and for the rate worked out from the amounts.
  OldDocHeader h{};
  h.docType = type;
  Set(h.docNumber, number);
  Set(h.custVendCode, "V1");
  Set(h.salesPerson, "sam");
  Set(h.taxCode, "ST");
  h.posted = 'N';
  h.posted2 = 'n';
  h.docDate = PkDateMake(2024, 8, 14);
  h.subtotal = 200.0;
  h.taxableTotal = 200.0;
  h.taxAmount = 13.0;
  h.total = 213.0;
  Set(h.billTo.lines[0], "Bill to");
  Set(h.shipTo.lines[0], "Ship to");
  return h;
}

// One taxable mark is a small 'y' and the other a zero byte; the new line must hold 'Y' and 'N'
// for them.
OldDocLine OldLine(char type, const char* number, int16_t lineNo, double ordered, double shipped, double price) {
  OldDocLine l{};
  l.docType = type;
  Set(l.docNumber, number);
  l.lineNo = lineNo;
  l.lineKind = kLineProduct;
  Set(l.itemCode, "WIDGET");
  Set(l.taxCode, "ST");
  l.taxable1 = 'y';
  l.taxable2 = 0;
  l.qtyOrdered = ordered;
  l.qtyShipped = shipped;
  l.unitPrice = price;
  return l;
}

TEST_F(Convert, InvoiceHeadersBringBothOpenItemsAndTheTaxRate) {
  oldfiles::Create(kOIFileReceivables, sizeof(OldOpenItem), {{0, 11}});
  FileHandle oldItems = oldfiles::Open(kOIFileReceivables);
  uint32_t pos1 = oldfiles::Insert(oldItems.get(), OldItem("C1", "100", 'I', 213.0));
  // The second item has the same customer and invoice number as the first and differs by its kind,
  // so the header must find each by its position and not by the document number.
  uint32_t pos2 = oldfiles::Insert(oldItems.get(), OldItem("C1", "100", 'P', 50.0));

  oldfiles::Create(kTaxFile, sizeof(OldTaxCode), {{0, 6}});
  FileHandle taxes = oldfiles::Open(kTaxFile);
  OldTaxCode tax{};
  Set(tax.code, "ST");
  tax.rate = 6.5f;
  oldfiles::Insert(taxes.get(), tax);

  oldfiles::Create(kDocInvoiceHeaderFile, sizeof(OldDocHeader), {{0, kOldDocKeySize}});
  FileHandle older = oldfiles::Open(kDocInvoiceHeaderFile);
  OldDocHeader open = OldDoc('I', "100");
  open.openItemPositions[0] = static_cast<int32_t>(pos1);
  open.openItemPositions[1] = static_cast<int32_t>(pos2);
  oldfiles::Insert(older.get(), open);
  OldDocHeader posted = OldDoc('I', "101");  // posted: no items, a rate from its amounts
  posted.posted = 'Y';
  // No tax record has this code, so the rate has to be worked out from the document's own tax and
  // taxable total.
  Set(posted.taxCode, "XX");
  posted.openItemPositions[0] = static_cast<int32_t>(pos1);
  oldfiles::Insert(older.get(), posted);
  OldDocHeader untaxed = OldDoc('I', "102");  // no taxable total: rate 0, not a division by zero
  untaxed.posted = 'Y';
  Set(untaxed.taxCode, "XX");
  untaxed.taxableTotal = 0.0;
  oldfiles::Insert(older.get(), untaxed);

  FileHandle target = NewFile(kDocInvoiceHeaderFile);
  FileHandle newItems = NewFile(kOIFileReceivables);
  ConvertCall call;
  call.slot[0] = target.get();
  call.slot[1] = older.get();
  call.slot[2] = newItems.get();
  call.slot[3] = oldItems.get();
  // The tax file goes in slot 6. Slots 4 and 5 are not filled for this converter.
  call.slot[6] = taxes.get();
  call.periods = &periods_;
  call.openItemFile = kOIFileReceivables;
  call.fileNumber = kDocInvoiceHeaderFile;
  ASSERT_EQ(ConvertExportRun(16, call), 0);
  auto all = All<TagBiPoHeader>(kDocInvoiceHeaderFile);
  ASSERT_EQ(all.size(), 3u);
  EXPECT_EQ(all[0].openItemId, 1);
  EXPECT_EQ(all[0].advOpenItemId, 2);
  // Both headers have the code ST or XX in the same field; this one finds ST in the tax file, and
  // its rate is taken over as it stands, so it can be compared exactly.
  EXPECT_EQ(all[0].tax1.rate, 6.5f);
  EXPECT_EQ(std::string(all[0].tax1.code, 7), std::string("ST    ") + '\0');
  EXPECT_EQ(std::string(all[0].salesPerson, 6), std::string("SAM  ") + '\0');
  EXPECT_EQ(all[0].period, 20240801);
  EXPECT_EQ(Text(all[0].billTo.name), "Bill to");
  EXPECT_EQ(Text(all[0].shipTo.name), "Ship to");
  EXPECT_EQ(StoredItem(newItems.get(), 2).kind, kOIKindPayment);

  EXPECT_EQ(all[1].openItemId, 0);
  EXPECT_FLOAT_EQ(all[1].tax1.rate, 6.5f);  // 13 / 200 x 100
  EXPECT_EQ(all[2].tax1.rate, 0.0f);
  // The posted header names the first item too, but it does not bring it a second time.
  EXPECT_EQ(NxRecordCount(newItems.get()), 2);
}

// The older receiving files hold orders and receivings together. Orders go to the purchase order
// files, and a receiving with an amount also gives an order there, so one older record can end up
// in both.
TEST_F(Convert, PurchaseOrdersLandInThePurchaseFiles) {
  EntryPrefs("1010");
  TransInfoPref info{};
  ASSERT_TRUE(Stored(kPrefKeyTransInfo, &info));
  // Sets the last number used to 500, so that the order lines made here must start at 501.
  info.lastNumbers[16] = 500;
  Put(info);

  oldfiles::Create(kDocReceivingHeaderFile, sizeof(OldDocHeader), {{0, kOldDocKeySize}});
  oldfiles::Create(kDocReceivingLineFile, sizeof(OldDocLine), {{0, kOldDocKeySize}, {12, 2, true}});
  FileHandle oldHeaders = oldfiles::Open(kDocReceivingHeaderFile);
  OldDocHeader received = OldDoc('I', "7");
  received.openItemPositions[0] = 0;
  oldfiles::Insert(oldHeaders.get(), received);
  oldfiles::Insert(oldHeaders.get(), OldDoc('O', "8"));
  oldfiles::Insert(oldHeaders.get(), OldDoc('I', "9"));  // its only line has no amount
  FileHandle oldLines = oldfiles::Open(kDocReceivingLineFile);
  // 10 ordered and 4 received at 2.50: this line stays a receiving line with an amount of 10.00
  // and also gives an order line with 6 still to come.
  oldfiles::Insert(oldLines.get(), OldLine('I', "7", 1, 10.0, 4.0, 2.5));
  oldfiles::Insert(oldLines.get(), OldLine('I', "7", 2, 3.0, 0.0, 1.0));  // no amount
  oldfiles::Insert(oldLines.get(), OldLine('O', "8", 1, 5.0, 0.0, 4.0));
  oldfiles::Insert(oldLines.get(), OldLine('I', "9", 1, 2.0, 0.0, 9.0));

  // The converters open the order files themselves, as only the receiving files are handed to
  // them, so these must exist before either one runs.
  Create({kDocOrderHeaderFile, kDocOrderLineFile, kOIFilePayables});
  {
    FileHandle newLines = NewFile(kDocReceivingLineFile);
    ASSERT_EQ(ConvertDocLines(newLines.get(), oldLines.get(), oldHeaders.get(), &periods_, kDocReceivingHeaderFile),
              0);
  }
  {
    FileHandle newHeaders = NewFile(kDocReceivingHeaderFile);
    FileHandle newItems = Opened(kOIFilePayables);
    oldfiles::Create(kOIFilePayables, sizeof(OldOpenItem), {{0, 11}});
    FileHandle oldItems = oldfiles::Open(kOIFilePayables);
    ASSERT_EQ(ConvertDocHeaders(newHeaders.get(), oldHeaders.get(), newItems.get(), oldItems.get(), 0,
                                kOIFilePayables, &periods_, kDocReceivingHeaderFile),
              0);
  }

  auto receivings = All<TagBiPoHeader>(kDocReceivingHeaderFile);
  // Documents 7 and 9 remain receivings. Number 8 was an order and is found only among the orders.
  ASSERT_EQ(receivings.size(), 2u);
  EXPECT_EQ(receivings[0].docType, 'I');
  EXPECT_EQ(Text(receivings[0].docNumber), "7");
  EXPECT_EQ(Text(receivings[1].docNumber), "9");

  auto orders = All<TagBiPoHeader>(kDocOrderHeaderFile);
  // Number 7 comes from the receiving and number 8 from the older order. Number 9 gives no order,
  // since its only line has no amount.
  ASSERT_EQ(orders.size(), 2u);
  for (const TagBiPoHeader& o : orders) {
    EXPECT_EQ(o.docType, 'O');
    // The older headers were not posted, so the converter sets this mark itself for orders. They
    // also carry no open items, as the next checks show.
    EXPECT_EQ(o.posted, 'Y');
    EXPECT_EQ(o.flag388, 'Y');
    EXPECT_EQ(o.openItemId, 0);
    EXPECT_EQ(o.advOpenItemId, 0);
  }
  EXPECT_EQ(Text(orders[0].docNumber), "7");
  EXPECT_EQ(Text(orders[1].docNumber), "8");

  auto receivedLines = All<TagBiPoDetail>(kDocReceivingLineFile);
  ASSERT_EQ(receivedLines.size(), 3u);  // the order's line is not a receiving's
  EXPECT_EQ(receivedLines[0].ExtendedAmount, 10.0);  // 4 shipped x 2.50
  EXPECT_EQ(receivedLines[0].Tax1.taxable, 'Y');
  EXPECT_EQ(receivedLines[0].Tax2.taxable, 'N');
  EXPECT_EQ(receivedLines[0].PeriodDate, 20240801);

  auto orderLines = All<TagBiPoDetail>(kDocOrderLineFile);
  ASSERT_EQ(orderLines.size(), 2u);
  EXPECT_EQ(orderLines[0].DocType, 'O');
  EXPECT_EQ(Text(orderLines[0].DocNumber), "7");
  EXPECT_EQ(orderLines[0].QtyBackOrdered, 6.0);  // 10 ordered less 4 shipped
  EXPECT_EQ(Text(orderLines[1].DocNumber), "8");
  EXPECT_EQ(orderLines[1].QtyBackOrdered, 5.0);  // an order counts nothing shipped
  // An order line is valued by what was ordered, 5 at 4.00, while a receiving line is valued by
  // what was shipped.
  EXPECT_EQ(orderLines[1].ExtendedAmount, 20.0);
  // Document type 16 numbers the order lines.
  EXPECT_EQ(orderLines[0].OrderLineId, 501);
  EXPECT_EQ(orderLines[1].OrderLineId, 502);
  ASSERT_TRUE(Stored(kPrefKeyTransInfo, &info));
  // The last number is written back to the preferences, so the next order line entered does not
  // take a number already used here.
  EXPECT_EQ(info.lastNumbers[16], 502u);
}

}  // namespace converttest
