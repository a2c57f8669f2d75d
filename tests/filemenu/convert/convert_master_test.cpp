// Converters of master files and of the second older layout: older records
// written in a test company, converted, and the new records checked at the
// offsets the other parts of the system read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "company.h"
#include "convert_fixture.h"
#include "memberbytes.h"
#include "convert/convert.h"
#include "convert/oldrecords.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "nexdb/nexdb.h"
#include "oldfiles.h"
#include "records/account_record.h"
#include "records/altaddress_record.h"
#include "records/assembly_record.h"
#include "records/bipocode_record.h"
#include "records/bom_record.h"
#include "records/cash_record.h"
#include "records/checkreg_record.h"
#include "records/custvend_record.h"
#include "records/doc_record.h"
#include "records/fixedasset_record.h"
#include "records/gltran_record.h"
#include "records/product_record.h"
#include "records/recpay_record.h"
#include "records/salesperson_record.h"
#include "records/serial_record.h"
#include "records/taxcode_record.h"

namespace converttest {

namespace {

// Points into the record by byte offset, for checking positions that other code reads without
// going through a field name. The pointer is good only as long as the record lives.
template <typename T>
const uint8_t* At(const T& record, size_t offset) {
  return reinterpret_cast<const uint8_t*>(&record) + offset;
}

// Older address data whose lines fill their fields without a NUL.
template <class Address>
void FullAddress(Address& a) {
  // Texts that fill their field show whether a converter stops at the field's width and leaves
  // room for a NUL, since there is none to stop at.
  for (auto& line : a.lines) Fill(line, 'L');
  Fill(a.country, 'K');
}

}  // namespace

// Runs converters by number through ConvertExportRun, as opposed to calling them by name. Run
// makes the older file, inserts the records and hands both handles over in a ConvertCall; the test
// then reads the new file with All. One test may run several converters on the same data file,
// because Run empties what an earlier run left.
class ConvertMaster : public Convert {
 protected:
  // Writes the older records into the older file of data file `file` and
  // runs converter `number` on it into the new file; the run's status.
  template <typename Old>
  int Run(int number, int file, const std::vector<Old>& records, int fileNumber = 0) {
    // The older file has one key over its first six bytes, whatever the record type.
    oldfiles::Create(file, sizeof(Old), {{0, 6}});
    FileHandle older = oldfiles::Open(file);
    for (const Old& r : records) oldfiles::Insert(older.get(), r);
    // The insert fails when this test has already made the file. Its records are then deleted
    // first, or they would be counted with those of the new run.
    if (!made_.insert(file).second) Clear(file);
    FileHandle target = NewFile(file);
    ConvertCall call;
    // Slot 0 takes the new file and slot 1 the older one. The order matters: both are plain
    // handles, so the compiler would not notice an exchange.
    call.slot[0] = target.get();
    call.slot[1] = older.get();
    call.periods = &periods_;
    // 0 stands for no separate number and falls back to the data file itself.
    call.fileNumber = fileNumber ? fileNumber : file;
    return ConvertExportRun(number, call);
  }

 private:
  // Empties a new file made by an earlier run of the test.
  void Clear(int file) {
    FileHandle h = Opened(file);
    std::vector<uint8_t> record(kOldRecordMax);
    uint8_t key[nx::kMaxKeyLength + 1] = {};
    // Takes the first record again after each delete, so no position has to be kept across
    // deletions. Any status other than 0 ends the loop.
    while (NxRead(nx::kOpGetFirst, h.get(), key, record.data(), kOldRecordMax) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, h.get(), nullptr, record.data(), 0), 0);
  }
  // Data files made by the running test. GoogleTest builds a new fixture object for each test, so
  // the set starts empty.
  std::set<int> made_;
};

// ---------------------------------------------------------------------------
// Engine converters.

TEST_F(ConvertMaster, AccountAmountsWidenToCentsAndTheBlocksMove) {
  OldAccount old{};
  Set(old.accountNumber, "1000");
  Fill(old.description, 'D');  // fills its 26 bytes without a NUL
  Set(old.typeName, "Asset");
  old.cashFlowClass = 4;
  old.level = '1';
  old.accountType = kAcctTypeAsset;
  old.accountClass = 'D';
  old.bankFlag = 'Y';
  // As a double, 19.99f is about 19.98999977, so plain widening would fail the exact comparison
  // with 19.99 below. The converter has to round to cents.
  old.nextYearDebits = 19.99f;
  old.nextYearCredits = 0.07f;
  // Different values in every place let the block comparisons find an element that moved, which
  // equal values would hide.
  for (int i = 0; i < 14; ++i) old.values[i] = 100 + i;
  for (int i = 0; i < 26; ++i) old.periodAmounts[i] = i + 0.5;
  for (int i = 0; i < 13; ++i) old.historyAmounts1[i] = -i, old.historyAmounts2[i] = 1000 + i;
  ASSERT_EQ(Run(3, kAcctFile, std::vector<OldAccount>{old}), 0);

  auto all = All<TagAccount>(kAcctFile);
  ASSERT_EQ(all.size(), 1u);
  const TagAccount& a = all[0];
  EXPECT_EQ(Text(a.accountNumber), "1000");
  // The 26 letters are cut to 25 to make room for the NUL.
  EXPECT_EQ(Text(a.description), std::string(25, 'D'));
  EXPECT_EQ(Text(a.typeName), "Asset");
  EXPECT_EQ(a.level, '1');
  EXPECT_EQ(a.cashFlowClass, 4);
  EXPECT_EQ(a.accountType, kAcctTypeAsset);
  EXPECT_EQ(a.accountClass, 'D');
  EXPECT_EQ(a.bankFlag, 'Y');
  EXPECT_EQ(a.nextYearDebits, 19.99);
  EXPECT_EQ(a.nextYearCredits, 0.07);
  // The 14 values must lie together from byte 80, in their old order.
  EXPECT_EQ(std::memcmp(At(a, 80), old.values, sizeof old.values), 0);
  EXPECT_EQ(std::memcmp(a.periodAmounts, old.periodAmounts, sizeof old.periodAmounts), 0);
  EXPECT_EQ(std::memcmp(a.historyAmounts1, old.historyAmounts1, sizeof old.historyAmounts1), 0);
  EXPECT_EQ(std::memcmp(a.historyAmounts2, old.historyAmounts2, sizeof old.historyAmounts2), 0);
  // The older layout has no such flag; it is left 0 and not set to an active mark.
  EXPECT_EQ(a.activeFlag, 0);
}

// An older file without records is a success, not an error.
TEST_F(ConvertMaster, EmptyOlderMasterFileGivesAnEmptyNewFile) {
  EXPECT_EQ(Run(3, kAcctFile, std::vector<OldAccount>{}), 0);
  EXPECT_TRUE(All<TagAccount>(kAcctFile).empty());
}

// The older customer or vendor, with texts that fill their fields.
OldCustVend FullCustomer() {
  // Most texts here fill their fields to the last byte; the checks then expect each cut to the new
  // width.
  OldCustVend old{};
  Fill(old.code, 'C');
  FullAddress(old.address);
  Set(old.address.lines[0], "Acme Ltd");
  Set(old.address.city, "Springfield");
  Fill(old.taxId, 'T');
  Set(old.taxCode, "TX");
  Set(old.termsCode, "N30");
  Set(old.messageCode, "M1");
  Fill(old.defaultAccount, 'X');
  // A copy of the default account that ran past its end would pick up these letters; the test
  // expects six X and nothing more.
  std::memset(old.reserved365, 'G', sizeof old.reserved365);  // not part of the code
  Set(old.departmentCode, "AB");
  Set(old.salesPersonCode, "jo");
  Fill(old.territoryCode, 'Z');
  old.flags[0] = 'A';
  old.flags[1] = 'O';
  old.flags[2] = 'Y';
  old.flags[3] = 'N';
  for (int i = 0; i < 17; ++i) old.values[i] = 500 + i;
  // Counts from 1 so that the first bytes differ from each other and from zero, and a shifted or
  // skipped block is noticed.
  for (size_t i = 0; i < sizeof old.historyPayments; ++i) old.historyPayments[i] = static_cast<uint8_t>(i + 1);
  return old;
}

TEST_F(ConvertMaster, CustomersAndVendorsTakeTheirControlAccountAndTheirMark) {
  // Supplies the interface accounts the converter looks up: customers take 1200 and vendors 2100.
  // The same older record is used for both, so the difference comes from the file number in the
  // call.
  EntryPrefs("1000", "1200", "2100");
  const struct {
    int file;
    const char* account;
  } cases[] = {{kCustomerFile, "1200"}, {kVendorFile, "2100"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(Run(31, c.file, std::vector<OldCustVend>{FullCustomer()}), 0);
    auto all = All<TagCustVend>(c.file);
    ASSERT_EQ(all.size(), 1u);
    const TagCustVend& r = all[0];
    // Compares the first four characters, so whatever follows the number in the stored account
    // plays no part.
    EXPECT_EQ(Text(r.controlAccount).substr(0, 4), c.account);
    EXPECT_EQ(r.recordMark, 'R');
    EXPECT_EQ(r.activeFlag, 0);
    EXPECT_EQ(Text(r.code), std::string(10, 'C'));
    EXPECT_EQ(Text(r.taxId), std::string(13, 'T'));
    EXPECT_EQ(Text(r.territoryCode), std::string(5, 'Z'));
    EXPECT_EQ(Text(r.termsCode), "N30");
    EXPECT_EQ(Text(r.defaultAccount), "XXXXXX");
    // Department codes are keyed blank-padded to their width, then NUL.
    EXPECT_EQ(std::string(r.departmentCode, sizeof r.departmentCode), std::string("AB   ", 6));
    // "jo" is put in capitals and padded to five places. The salesperson converters give their key
    // the same form, which keeps customers linked to their salesperson.
    EXPECT_EQ(std::string(r.salesPersonCode, sizeof r.salesPersonCode), std::string("JO   ", 6));
    EXPECT_EQ(r.priceLevel, 'A');
    EXPECT_EQ(r.vendor1099, 'N');
    // The 17 four-byte values make the 68 bytes compared here, and they start at byte 122.
    EXPECT_EQ(std::memcmp(At(r, 122), FullCustomer().values, 68), 0);
    EXPECT_EQ(std::memcmp(r.historyPayments, FullCustomer().historyPayments, 40), 0);
    EXPECT_EQ(Text(r.address.name), "Acme Ltd");
    EXPECT_EQ(Text(r.address.contact), std::string(40, 'L'));
    EXPECT_EQ(Text(r.address.city), "Springfield");
    EXPECT_EQ(Text(r.address.country), std::string(13, 'K'));
  }
}

// Without interface accounts the conversion still succeeds and leaves the control account empty.
// The next test covers the other case, where the accounts exist but cannot be read.
TEST_F(ConvertMaster, CustomerWithoutInterfaceAccountsKeepsTheAccountEmpty) {
  ASSERT_EQ(Run(31, kCustomerFile, std::vector<OldCustVend>{FullCustomer()}), 0);
  auto all = All<TagCustVend>(kCustomerFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Text(all[0].controlAccount), "");
}

TEST_F(ConvertMaster, FailedReadOfTheInterfaceAccountsEndsTheConversion) {
  EntryPrefs("1000", "1200", "2100");
  // Makes a read of the file that holds the interface accounts fail with status 18.
  NxFaultSet("ZORGNRL.DB", nx::kFaultRead, 1, 18);
  int status = Run(31, kCustomerFile, std::vector<OldCustVend>{FullCustomer()});
  // Cleared before the checks, so that the fault cannot reach the reads that follow.
  NxFaultClear();
  // The status of the failed read comes back unchanged, and no customer has been written with a
  // missing account.
  EXPECT_EQ(status, 18);
  EXPECT_TRUE(All<TagCustVend>(kCustomerFile).empty());
}

TEST_F(ConvertMaster, SecondLayoutCustomerReadsItsAddressAsVariant8) {
  EntryPrefs("1000", "1200", "2100");
  OldCustVend2 old{};
  Set(old.code, "C2");
  Set(old.address.name, "Second Co");
  Set(old.address.lines[0], "Att: Jo");
  ASSERT_EQ(Run(32, kCustomerFile, std::vector<OldCustVend2>{old}), 0);
  auto all = All<TagCustVend>(kCustomerFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(Text(all[0].address.name), "Second Co");
  EXPECT_EQ(Text(all[0].address.contact), "Att: Jo");
  EXPECT_EQ(all[0].recordMark, 'R');
  EXPECT_EQ(Text(all[0].controlAccount).substr(0, 4), "1200");
}

TEST_F(ConvertMaster, ServiceSerialFlagAndPriceTwice) {
  const struct {
    char older;
    char serial;
  } cases[] = {{'N', 'N'}, {'n', 'N'}, {0, 'N'}, {'Y', 'Y'}, {'x', 'Y'}};
  // 'N', 'n' and 0 mean no; anything else counts as yes, even a letter like 'x'.
  std::vector<OldService> olds;
  for (const auto& c : cases) {
    OldService old{};
    // Codes run from A to E in the order of the cases, so the records read back by key line up
    // with the table and can be compared by index.
    Set(old.code, std::string(1, static_cast<char>('A' + olds.size())).c_str());
    Set(old.departmentCode, "SV");
    old.serialFlag = c.older;
    old.flags[0] = 'Y';
    old.unitsCount = 3;
    old.lastSaleDate = 20240105;
    old.price = 12.75;
    old.historyQuantities[0] = 9;
    olds.push_back(old);
  }
  ASSERT_EQ(Run(84, kServiceFile, olds), 0);
  auto all = All<ServiceRec>(kServiceFile);
  // Stops here on a wrong count, because the loop below uses the same index for both lists.
  ASSERT_EQ(all.size(), std::size(cases));
  for (size_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].serialFlag, cases[i].serial) << int(cases[i].older);
    // The older record has a single price, which fills both the retail and the wholesale price.
    EXPECT_EQ(all[i].retailPrice, 12.75);
    EXPECT_EQ(all[i].wholesalePrice, 12.75);
    EXPECT_EQ(all[i].unitsCount, 3);
    EXPECT_EQ(all[i].lastSaleDate, 20240105);
    EXPECT_EQ(all[i].taxableFlag, 'Y');
    EXPECT_EQ(*At(all[i], 155), 9);
    EXPECT_EQ(MemberBytes(all[i].departmentCode), std::string("SV   ", 6));
  }
}

TEST_F(ConvertMaster, SalesPersonAmountWidensAndTheFlagsAreSet) {
  // Both converters must give the same result from the same older record. The second run writes
  // the same key, which works because Run empties the file in between.
  for (int number : {89, 90}) {
    SCOPED_TRACE(number);
    OldSalesPerson old{};
    Set(old.code, "jo");
    Fill(old.name, 'N');
    Set(old.text47, "east");
    // Another amount held as a float: it must come out as exactly 19.99, rounded to cents.
    old.amount = 19.99f;
    ASSERT_EQ(Run(number, kSalesPersonFile, std::vector<OldSalesPerson>{old}), 0);
    auto all = All<SalesPersonRec>(kSalesPersonFile);
    ASSERT_EQ(all.size(), 1u);
    const SalesPersonRec& s = all[0];
    // Keyed as the customers' converted salesperson codes name it.
    EXPECT_EQ(std::string(s.code, sizeof s.code), std::string("JO   ", 6));
    EXPECT_EQ(s.number99, 19.99);
    EXPECT_EQ(s.number107, 0.0);
    // Reads the three flags as one text, beginning at flag1.
    EXPECT_EQ(std::string(&s.flag1, 3), "YYY");
    EXPECT_EQ(Text(s.name), std::string(40, 'N'));
    // The older text47 moves to text59, and the new text47 stays empty; equal names do not mean
    // equal places.
    EXPECT_EQ(Text(s.text59), "east");
    EXPECT_EQ(Text(s.text47), "");
  }
}

TEST_F(ConvertMaster, FixedAssetFieldsLandWhereTheScreenReadsThem) {
  OldFixedAsset old{};
  Set(old.code, "TRUCK1");
  Set(old.description, "Delivery truck");
  old.status = 'O';
  old.acquisitionDate = 20230101;
  Set(old.text1, "one");
  Set(old.text2, "two");
  Set(old.text3, "three");
  Set(old.text4, "four");
  old.method = 'S';
  // The older record keeps doubles as pairs of 4-byte integers, so they are written bytewise
  // through Halves.
  Halves(old.rate, 1.25);
  old.life = 60;
  old.endDate = 20271231;
  old.lastDeprDate = 20231231;
  old.monthsRemaining = 48;
  Set(old.assetAccount, "1500");
  Set(old.accumAccount, "1510");
  Set(old.expenseAccount, "6100");
  // Four doubles over eight integers, hence the even indexes: cost, salvage, depreciable and
  // accumulated. The figures agree with each other: 30000 - 5000 = 25000, and 25000 / 60 months is
  // 416.67, which over the 12 months used makes 5000.
  Halves(&old.amounts[0], 30000.0);
  Halves(&old.amounts[2], 5000.0);
  Halves(&old.amounts[4], 25000.0);
  Halves(&old.amounts[6], 5000.0);
  old.undoFlag = 1;
  old.savedStatus = 'N';
  // The saved values differ from the current ones, 49 months against 48 and November against
  // December, so a mix-up of the two sets would show.
  old.savedMonths = 49;
  old.savedLastDate = 20231130;
  Halves(old.lastAmount, 416.67);
  ASSERT_EQ(Run(35, kFixedAssetFile, std::vector<OldFixedAsset>{old}), 0);
  auto all = All<TagFixedAsset>(kFixedAssetFile);
  ASSERT_EQ(all.size(), 1u);
  const TagFixedAsset& f = all[0];
  // Compares all nine bytes: the code padded to eight places and the NUL. A comparison as text
  // would not show what follows the NUL.
  EXPECT_EQ(std::string(f.code, sizeof f.code), std::string("TRUCK1  ", 9)) << "keyed as the screen keys it";
  EXPECT_EQ(Text(f.description), "Delivery truck");
  EXPECT_EQ(Text(f.text1), "one");
  EXPECT_EQ(Text(f.text2), "two");
  EXPECT_EQ(Text(f.text3), "three");
  EXPECT_EQ(Text(f.text4), "four");
  EXPECT_EQ(Text(f.expenseAccount), "6100");
  EXPECT_EQ(std::string({char(f.undoFlag), f.savedStatus, f.status, f.method}), std::string({1, 'N', 'O', 'S'}));
  EXPECT_EQ(f.acquisitionDate, 20230101);
  EXPECT_EQ(f.endDate, 20271231);
  EXPECT_EQ(f.lastDeprDate, 20231231);
  EXPECT_EQ(f.savedLastDate, 20231130);
  EXPECT_EQ(f.life, 60);
  EXPECT_EQ(f.monthsRemaining, 48);
  EXPECT_EQ(f.savedMonths, 49);
  EXPECT_EQ(f.rate, 1.25);
  EXPECT_EQ(f.cost, 30000.0);
  EXPECT_EQ(f.salvage, 5000.0);
  EXPECT_EQ(f.depreciable, 25000.0);
  EXPECT_EQ(f.accumulated, 5000.0);
  EXPECT_EQ(f.lastAmount, 416.67);
}

// Several small converters in turn, each with its own data file, so their records do not meet. The
// two address converters at the end share one file, which Run empties between them.
TEST_F(ConvertMaster, CodesBomSerialsTaxCodesAndAddressesMove) {
  OldBiPoCode code{};
  Set(code.code, "FRT");
  Set(code.description, "Freight");
  Set(code.account, "4900");
  code.flags[0] = 'Y';
  code.flags[1] = 'N';
  code.flags[2] = 'N';
  Halves(code.amount, 7.5);
  ASSERT_EQ(Run(28, kBillingCodeFile, std::vector<OldBiPoCode>{code}), 0);
  auto codes = All<BiPoCodeRec>(kBillingCodeFile);
  ASSERT_EQ(codes.size(), 1u);
  EXPECT_EQ(Text(codes[0].account), "4900");
  EXPECT_EQ(std::string(&codes[0].taxableFlag, 3), "YNN");
  EXPECT_EQ(codes[0].amount, 7.5);
  // The older code has one amount; the second one of the new record starts at 0.
  EXPECT_EQ(codes[0].amount2, 0.0);

  OldBomComponent bom{};
  // Fills the field without a NUL; 14 letters remain in the new code.
  Fill(bom.assemblyCode, 'A');
  bom.lineNumber = 2;
  Set(bom.componentCode, "BOLT");
  Halves(bom.quantity, 4.0);
  ASSERT_EQ(Run(30, kAssemblyFile, std::vector<OldBomComponent>{bom}), 0);
  auto boms = All<BomComponentRec>(kAssemblyFile);
  ASSERT_EQ(boms.size(), 1u);
  EXPECT_EQ(Text(boms[0].assemblyCode), std::string(14, 'A'));
  EXPECT_EQ(boms[0].lineNumber, 2);
  EXPECT_EQ(MemberBytes(boms[0].componentCode), ItemCodeBytes("BOLT"));
  EXPECT_EQ(boms[0].quantity, 4.0);

  OldSerialNum serial{};
  Set(serial.itemCode, "CAM");
  Set(serial.serialNumber, "SN-0001");
  ASSERT_EQ(Run(88, kSerialNumberFile, std::vector<OldSerialNum>{serial}), 0);
  auto serials = All<SerialNumRec>(kSerialNumberFile);
  ASSERT_EQ(serials.size(), 1u);
  EXPECT_EQ(MemberBytes(serials[0].itemCode), ItemCodeBytes("CAM"));
  EXPECT_EQ(Text(serials[0].serialNumber), "SN-0001");

  OldTaxTable tax{};
  Set(tax.code, "ST");
  Fill(tax.name, 'S');
  float rates[2] = {7.5f, 2.0f};
  // Copied as bytes: the first rate is for billing and the second for purchases.
  std::memcpy(tax.rates, rates, sizeof rates);
  TaxDistEntry entry{};
  Set(entry.account, "2300");
  entry.rate = 7.5f;
  std::memcpy(tax.entries, &entry, sizeof entry);
  // The second entry starts 15 bytes in. Its account has no NUL, so the check for ten letters
  // shows that the copy stops at the field's end.
  Fill(*reinterpret_cast<char(*)[11]>(tax.entries + 15), 'Q');  // the second account fills its field
  tax.history[0] = 0x11;
  // Marks the last byte of the history as well as the first. They must arrive at 162 and 162 + 831
  // = 993, which proves the length of the block and not just its start.
  tax.history[831] = 0x22;
  ASSERT_EQ(Run(91, kTaxFile, std::vector<OldTaxTable>{tax}), 0);
  auto taxes = All<TagTax>(kTaxFile);
  ASSERT_EQ(taxes.size(), 1u);
  const TagTax& t = taxes[0];
  EXPECT_EQ(Text(t.name), std::string(10, 'S'));
  // Two more letters of the older name arrive at these bytes, besides the ten that the new name
  // holds.
  EXPECT_EQ(*At(t, 17), 'S');
  EXPECT_EQ(*At(t, 18), 'S');
  EXPECT_EQ(t.billingRate, 7.5f);
  EXPECT_EQ(t.purchaseRate, 2.0f);
  EXPECT_EQ(Text(t.billing[0].account), "2300");
  EXPECT_EQ(t.billing[0].rate, 7.5f);
  EXPECT_EQ(Text(t.billing[1].account), std::string(10, 'Q'));
  EXPECT_EQ(*At(t, 162), 0x11);
  EXPECT_EQ(*At(t, 993), 0x22);
  EXPECT_EQ(t.freightTaxable, 0);

  const struct {
    int number;
    int variant;
  } addresses[] = {{4, kConvertVariantMain}, {5, kConvertVariantSecond}};
  for (const auto& a : addresses) {
    SCOPED_TRACE(a.number);
    OldAltAddress old{};  // both layouts are 360 bytes; variant 8 reads a name first
    Set(old.ownerCode, "C100");
    old.defaultFlag = 'Y';
    Set(old.shipVia, "UPS");
    Set(old.address.lines[0], "First");
    Set(old.address.lines[1], "Second");
    ASSERT_EQ(Run(a.number, kCustAddressFile, std::vector<OldAltAddress>{old}), 0);
    auto all = All<AltAddressRec>(kCustAddressFile);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(Text(all[0].ownerCode), "C100");
    EXPECT_EQ(all[0].defaultFlag, 'Y');
    EXPECT_EQ(Text(all[0].shipVia), "UPS");
    EXPECT_EQ(Text(all[0].address.name), "First");
    EXPECT_EQ(Text(all[0].address.contact), "Second");
  }
}

// ---------------------------------------------------------------------------
// Converters of the second older layout.

TEST_F(ConvertMaster, RegisterKindDigitFollowsTheOlderLetter) {
  // The case of the letter matters: 'C' gives 3 but 'c' gives 4. Letters without a digit of their
  // own, such as 'x', fall to 5.
  const struct {
    char letter;
    char digit;
  } cases[] = {{'C', '3'}, {'M', '3'}, {'D', '1'}, {'b', '2'}, {'c', '4'}, {'V', '5'}, {'x', '5'}};
  std::vector<OldCheckRegister> olds;
  for (const auto& c : cases) {
    OldCheckRegister r{};
    // All records have the same account at their start, so their order says nothing about the case
    // they came from.
    Set(r.bankAccount, "1000");
    r.typeLetter = c.letter;
    r.values[0] = 20240301;
    olds.push_back(r);
  }
  ASSERT_EQ(Run(23, kCheckRegFile, olds), 0);
  auto all = All<TagCheckRegister>(kCheckRegFile);
  ASSERT_EQ(all.size(), std::size(cases));
  for (const auto& r : all) {
    // Finds the case by the letter, which is unique in the table and is carried over unchanged.
    auto c = std::find_if(std::begin(cases), std::end(cases), [&](const auto& k) { return k.letter == r.typeLetter; });
    ASSERT_NE(c, std::end(cases));
    EXPECT_EQ(r.typeDigit, c->digit) << r.typeLetter;
    EXPECT_EQ(r.date, 20240301);
  }
}

// Number 29 is in the table but does no work: it reports success and writes nothing even with a
// record to convert.
TEST_F(ConvertMaster, ExportTwentyNineConvertsNothing) {
  OldGLHeader g{};
  Set(g.journalCode, "GJ");
  EXPECT_EQ(Run(29, kGLHeaderFile, std::vector<OldGLHeader>{g}), 0);
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
}

// The older record already has the layout of the new one, so it is built as a ServiceRec. What
// changes is the form of the texts and keys: the department is padded, the item code takes its key
// form and the description ends within its field.
TEST_F(ConvertMaster, SecondLayoutServiceIsCopiedWithItsDepartmentPadded) {
  ServiceRec old{};
  Set(old.code, "LABOR");
  Set(old.departmentCode, "AB");
  Fill(old.description, 'W');  // no NUL in the older text
  old.retailPrice = 40.0;
  old.activeFlag = 'A';
  ASSERT_EQ(Run(85, kServiceFile, std::vector<ServiceRec>{old}), 0);
  auto all = All<ServiceRec>(kServiceFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(std::string(all[0].departmentCode, 6), std::string("AB   ", 6));
  EXPECT_EQ(Text(all[0].description), std::string(30, 'W'));
  EXPECT_EQ(MemberBytes(all[0].code), ItemCodeBytes("LABOR"));
  EXPECT_EQ(all[0].retailPrice, 40.0);
  EXPECT_EQ(all[0].activeFlag, 'A');
}

// The reference holds the name that marks a deleted entry in older files. The converters of this
// layout treat it as ordinary text and leave the deleted flag at 0.
TEST_F(ConvertMaster, SecondLayoutWritesNoDeletedMark) {
  {
    OldGLHeader g{};
    Set(g.journalCode, "GJ");
    Set(g.reference, kOldDeletedName);
    ASSERT_EQ(Run(37, kGLHeaderFile, std::vector<OldGLHeader>{g}), 0);
    auto all = All<TagGLHeader>(kGLHeaderFile);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].deletedFlag, 0);
    // The marking text itself has to stay in the reference.
    EXPECT_EQ(Text(all[0].reference), kOldDeletedName);
  }
  {
    OldAssmHeader h{};
    Set(h.tranNumber, "1");
    Set(h.reference, kOldDeletedName);
    // A day inside the 2024 periods that Run passes along, so the converter can fill in a period
    // date.
    h.tranDate = PkDateMake(2024, 3, 15);
    ASSERT_EQ(Run(8, kAssemblyHeaderFile, std::vector<OldAssmHeader>{h}), 0);
    auto all = All<TagAssmHeader>(kAssemblyHeaderFile);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].DeletedFlag, 0);
    EXPECT_NE(all[0].PeriodDate, 0);
  }
  {
    OldCashHeader h{};
    Set(h.transNumber, "1");
    Set(h.reference, kOldDeletedName);
    // The payee bytes are filled through the address form with a separate name, the one this
    // converter reads. Filled as plain lines, the texts would lie at other places.
    auto& payee = reinterpret_cast<OldAddress8&>(h.payee);
    Set(payee.name, "Payee Name");
    Set(payee.lines[0], "Line one");
    ASSERT_EQ(Run(27, kCashHeaderFile, std::vector<OldCashHeader>{h}), 0);
    auto all = All<TagCashHeader>(kCashHeaderFile);
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0].deleted, 0);
    EXPECT_EQ(Text(all[0].payee.name), "Payee Name");
    EXPECT_EQ(Text(all[0].payee.contact), "Line one");
  }
}

TEST_F(ConvertMaster, SecondLayoutRecPayHeaderInsertsNoOpenItem) {
  // The receivables file has to exist, so that finding it empty proves that nothing was inserted.
  Create({kOIFileReceivables});
  OldRecPayHeader h{};
  Set(h.transNumber, "1");
  Set(h.invoiceNumber, "INV1");
  h.posted = 'N';
  // Together with the invoice number this gives the header a link to an open item, which this
  // converter must not follow up with an insert.
  h.openItemPosition = 1;
  ASSERT_EQ(Run(83, kRecHeaderFile, std::vector<OldRecPayHeader>{h}), 0);
  EXPECT_EQ(All<TagRecPayHeader>(kRecHeaderFile).size(), 1u);
  EXPECT_TRUE(All<TagOpenInvoice>(kOIFileReceivables).empty());
}

TEST_F(ConvertMaster, SecondLayoutReportHeaderGetsItsFlag) {
  OldReportHeader old{};
  Set(old.code, "SALES");
  Fill(old.title, 'T');
  std::memcpy(old.bytes, "abcd", 4);
  old.columns[0][0] = 'x';
  // The first byte of the first column and the last byte of the last one mark both ends of the
  // block of 15 columns of 85 bytes.
  old.columns[14][84] = 'z';
  ASSERT_EQ(Run(81, kReportHeaderFile, std::vector<OldReportHeader>{old}), 0);
  FileHandle h;
  ASSERT_EQ(h.Open(kReportHeaderFile), 0);
  // Read as plain bytes, because the new header is described by offsets and not by a struct.
  uint8_t r[reph::kSize] = {};
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  ASSERT_EQ(NxRead(nx::kOpGetFirst, h.get(), key, r, sizeof r), 0);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r)), "SALES");
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r + reph::kTitle)), std::string(16, 'T'));
  // The flag is not in the older record; the converter sets it to 'N'.
  EXPECT_EQ(r[reph::kFlag], 'N');
  EXPECT_EQ(std::string(reinterpret_cast<char*>(r + reph::kBytes), 4), "abcd");
  EXPECT_EQ(r[reph::kColumns], 'x');
  // The last byte of the columns is at 15 * 85 - 1 = 1274 from their start.
  EXPECT_EQ(r[reph::kColumns + 15 * 85 - 1], 'z');
}

TEST_F(ConvertMaster, ThirdLayoutInvoiceTakesItsValueFromTheInvoiceExtras) {
  // Builds a header that differs in type and number alone. The same function later supplies the
  // keys of the extras, so both sides agree byte for byte.
  auto header = [](char type, const char* number) {
    OldDocHeader h{};
    h.docType = type;
    Set(h.docNumber, number);
    Set(h.custVendCode, "C1");
    h.posted = 'Y';
    h.docDate = PkDateMake(2024, 8, 3);
    return h;
  };
  // Two invoices, one R document, and an order that has the number of the first invoice, so a
  // search by number alone would give the order the invoice's value.
  const std::vector<OldDocHeader> olds = {header('I', "100"), header('R', "101"), header('I', "102"),
                                          header('O', "100")};
  const std::string extrasPath = DataFolderFile(kInvoiceExtrasFileName);
  auto values = [&] {
    std::vector<int32_t> out;
    for (const auto& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) {
      int32_t v = 0;
      // The value is a 4-byte integer inside a reserved byte field, so it is copied out and not
      // read through a cast.
      std::memcpy(&v, h.reserved1249, sizeof v);
      out.push_back(v);
    }
    return out;
  };

  // Without the file every header converts, none with a value.
  ASSERT_EQ(Run(18, kDocInvoiceHeaderFile, olds), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{0, 0, 0, 0}));

  oldfiles::CreateAt(extrasPath, sizeof(OldInvoiceExtra), {{0, 12}});
  {
    // The block ends before the converter runs, so the test no longer holds the extras open. The
    // converter gets no handle for them and finds the file by its name.
    FileHandle extras;
    ASSERT_EQ(extras.OpenPath(extrasPath.c_str()), 0);
    // There is no entry for I 102, and the one for O 100 must stay unused; its value 43 would show
    // up if orders were looked up too.
    for (const auto& [key, value] : {std::pair{header('I', "100"), 41}, {header('R', "101"), 42}, {header('O', "100"), 43}}) {
      OldInvoiceExtra e{};
      // The key of an extra is the start of the header itself, as many bytes as the key holds.
      std::memcpy(e.key, &key, sizeof e.key);
      e.value = value;
      oldfiles::Insert(extras.get(), e);
    }
  }
  ASSERT_EQ(Run(18, kDocInvoiceHeaderFile, olds), 0);
  // In key order: I 100, I 102 (no value on file), O 100 (orders look none up), R 101.
  EXPECT_EQ(values(), (std::vector<int32_t>{41, 0, 0, 42}));
  // The same headers with the extras still in place: converter 17 does not use them, so all values
  // are 0.
  ASSERT_EQ(Run(17, kDocInvoiceHeaderFile, olds), 0);
  EXPECT_EQ(values(), (std::vector<int32_t>{0, 0, 0, 0}));
}

TEST_F(ConvertMaster, TableHoldsEveryMasterAndSecondLayoutConverter) {
  for (int number : {3, 4, 5, 8, 15, 17, 18, 20, 21, 23, 27, 28, 29, 30, 31, 32, 35, 37, 81, 83, 84, 85, 87, 88, 89, 90, 91}) {
    const ConvertExport* e = ConvertExportFind(number);
    // Ends the test on a missing number, before the entry is used below.
    ASSERT_NE(e, nullptr) << number;
    // Finding an entry is not enough; it must carry the number that was asked for.
    EXPECT_EQ(e->number, number);
  }
}

}  // namespace converttest
