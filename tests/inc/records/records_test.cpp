// The layouts themselves are checked at compile time by the headers; these
// cases check what a compiler cannot: the key texts, and that values land in
// the stored bytes in the order other files expect (little-endian).
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <set>
#include <string>

#include "records/account_record.h"
#include "records/companypref_record.h"
#include "records/custvend_record.h"
#include "records/defaultspref_record.h"
#include "records/dialerpref_record.h"
#include "records/filesversionpref_record.h"
#include "records/formatpref_record.h"
#include "records/hostdefaultspref_record.h"
#include "records/indexvaluespref_record.h"
#include "records/interfacepref_record.h"
#include "records/labeldefaultspref_record.h"
#include "records/lookuppref_record.h"
#include "records/passwordspref_record.h"
#include "records/periodspref_record.h"
#include "records/prodmaskpref_record.h"
#include "records/product_record.h"
#include "records/progversionpref_record.h"
#include "records/schedulepref_record.h"
#include "records/secfunction_record.h"
#include "records/setuppref_record.h"
#include "records/statementspref_record.h"
#include "records/systempref_record.h"
#include "records/transinfoextpref_record.h"
#include "records/transinfopref_record.h"
#include "records/udflabelspref_record.h"
#include "records/user_record.h"
#include "records/userwhse_record.h"

namespace {

// Fills zero-initialised records through their named fields and then reads raw bytes back at fixed
// offsets, so a field that moved or changed size fails a comparison. Bytes gives the cases the
// storage of a record to index into, Int32At assembles an integer from it, and doubles are copied
// out with memcpy. The first case walks a table of preference keys and sizes; the others place
// values in account, customer, product and user records. The cases share no state, so they can run
// in any order.
template <typename T>
const uint8_t* Bytes(const T& rec) {
  return reinterpret_cast<const uint8_t*>(&rec);
}

// Builds the value from single bytes, so it works at unaligned offsets and does not depend on the
// byte order of the host. The top byte is made unsigned before its shift, because a set high bit
// would not fit a signed int. Bytes 04 03 02 01 give 0x01020304.
int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24);
}

}  // namespace

TEST(PrefRecords, KeysAreDistinctBlankPaddedNames) {
  struct Case {
    const char* key;
    const char* name;
    size_t recordSize;
    size_t structSize;
  };
  // A row pairs a key constant with its expected text, the expected record length and the size of
  // the struct. The four UDF rows share one struct, so their keys alone tell those records apart.
  const Case cases[] = {
      {kPrefKeyCompany, "Company", 818, sizeof(CompanyRec)},
      {kPrefKeyFormat, "Format", 496, sizeof(FormatPref)},
      {kPrefKeyIndexValues, "IndexValues", 40, sizeof(IndexValuesRec)},
      {kPrefKeyInterface, "Interface", 182, sizeof(InterfacePref)},
      {kPrefKeyPeriods, "Periods", 462, sizeof(PeriodsPref)},
      {kPrefKeyPasswords, "Passwords", 167, sizeof(PasswordsPref)},
      {kPrefKeySchedule, "Schedule", 226, sizeof(SchedulePref)},
      {kPrefKeyStatements, "Statements", 426, sizeof(StatementsPref)},
      {kPrefKeySystem, "System", 469, sizeof(TagSystemPref)},
      {kPrefKeyTransInfo, "TransInfo", 526, sizeof(TransInfoPref)},
      {kPrefKeyTransInfoExt, "TransInfoExt", 76, sizeof(TransInfoExtPref)},
      {kPrefKeySetup, "Setup", 34, sizeof(SetupPref)},
      {kPrefKeyDefaults, "Defaults", 2274, sizeof(DefaultsPref)},
      {kPrefKeyDialer, "dialer", 45, sizeof(DialerPref)},
      {kPrefKeyLookUps, "LookUps", 76, sizeof(LookupPrefs)},
      {kPrefKeyLabelDefaults, "LabelDefaults", 161, sizeof(LabelDefaultsPref)},
      {kPrefKeyHostDefaults, "HostDefaults", 290, sizeof(HostDefaultsPref)},
      {kPrefKeyProgVersion, "ProgVersion", 18, sizeof(ProgVersionPref)},
      {kPrefKeyProdMask, "ProdMask", 20, sizeof(TagProductMask)},
      {kPrefKeyUDFCustomer, "UDFCustomer", 388, sizeof(TagUDFSettings)},
      {kPrefKeyUDFVendor, "UDFVendor", 388, sizeof(TagUDFSettings)},
      {kPrefKeyUDFProduct, "UDFProduct", 388, sizeof(TagUDFSettings)},
      {kPrefKeyUDFService, "UDFService", 388, sizeof(TagUDFSettings)},
      {kPrefKeyFilesVersion, "KYFilesVersion", 18, sizeof(FilesVersionRecord)},
  };
  std::set<std::string> seen;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    // This must stop the test rather than just note a failure: the padding loop below reads up to
    // index 14 and would run past the end of a shorter key.
    ASSERT_EQ(std::strlen(c.key), 15u) << "15 characters, then the NUL of the 16-byte key";
    EXPECT_EQ(c.key[0], '0');
    const size_t n = std::strlen(c.name);
    EXPECT_EQ(std::memcmp(c.key + 1, c.name, n), 0);
    // "Company" has 7 letters at 1 to 7, so blanks are expected at 8 to 14. "KYFilesVersion" has
    // 14 and fills the key, so the loop does not run for it.
    for (size_t i = 1 + n; i < 15; ++i) EXPECT_EQ(c.key[i], ' ') << "blank-padded at " << i;
    EXPECT_EQ(c.structSize, c.recordSize) << "the length the readers pass";
    // The set holds std::string copies, so keys are compared by their text and not by the address
    // of the constant.
    EXPECT_TRUE(seen.insert(c.key).second) << "two records share a key";
  }
  // The total is tied to the table: adding or dropping a row means changing this number too.
  EXPECT_EQ(seen.size(), 24u);

  // The key text is written into the record's first 16 bytes as is.
  TagSystemPref sys{};
  std::memcpy(sys.key, kPrefKeySystem, sizeof(sys.key));
  sys.options[kSysOptUserSecurity] = 'Y';
  sys.journalFlags[3][1] = 'Y';
  sys.voucherFlags[2][kSysVoucherPrint] = 'Y';
  EXPECT_EQ(Bytes(sys)[15], 0);
  EXPECT_EQ(Bytes(sys)[320], 'Y');
  EXPECT_EQ(Bytes(sys)[366], 'Y');
  EXPECT_EQ(Bytes(sys)[438], 'Y');

  PeriodsRec periods{};
  periods.entries[13].startDate = 20250101;
  // Entries start at byte 20 and take 17 bytes, with the start date 9 bytes in. Entry 13 begins at
  // 20 + 221 = 241, which puts its date at 250.
  EXPECT_EQ(Int32At(Bytes(periods) + 20 + 17 * 13 + 9), 20250101);
}

TEST(AccountRecord, AmountsAndNumbersLandInStoredOrder) {
  TagAccount acct{};
  // The four bytes differ, so a swapped order cannot pass: the lowest, 0x04, is expected at 80 and
  // the highest, 0x01, at 83.
  acct.nextCheckNumber = 0x01020304;
  acct.balance = 1234.5;
  acct.periodAmounts[kAccountNextYearSlot] = -7.25;
  acct.activeFlag = kAcctActive;
  const uint8_t* b = Bytes(acct);
  EXPECT_EQ(b[80], 0x04) << "integers are little-endian";
  EXPECT_EQ(b[83], 0x01);
  double d;
  std::memcpy(&d, b + 96, sizeof d);
  EXPECT_EQ(d, 1234.5);
  std::memcpy(&d, b + 256, sizeof d);
  EXPECT_EQ(d, -7.25) << "next year's first period amount";
  EXPECT_EQ(b[568], 'A');
}

TEST(CustVendRecord, AddressBlockSitsInsideTheRecord) {
  TagCustVend cv{};
  // The length 11 is ten characters plus the NUL, so the comparison below covers the terminator as
  // well.
  std::memcpy(cv.address.zipCode, "12345-6789", 11);
  cv.activeFlag = kCustVendActive;
  cv.historySales[kCustVendNextYearSlot] = 3.0;
  const uint8_t* b = Bytes(cv);
  EXPECT_EQ(std::memcmp(b + 575, "12345-6789", 11), 0);
  EXPECT_EQ(b[734], 'A');
  double d;
  // The amounts are 8 bytes each from byte 230, so slot 4 lies at 262. That is not a multiple of
  // 8, hence the memcpy instead of a read through a double pointer.
  std::memcpy(&d, b + 230 + 8 * 4, sizeof d);
  EXPECT_EQ(d, 3.0);

  // The same block heads the company record's body.
  CompanyRec co{};
  std::memcpy(co.address.country, "Canada", 7);
  EXPECT_EQ(std::memcmp(Bytes(co) + 341, "Canada", 7), 0);
}

TEST(ProductRecords, ServiceFieldsFitTheProductForm) {
  TagProduct prod{};
  prod.buyFraction = 12;
  prod.sellFraction = 1;
  prod.activeFlag = kItemActive;
  EXPECT_EQ(Bytes(prod)[270], 12);
  EXPECT_EQ(Bytes(prod)[272], 1);
  EXPECT_EQ(Bytes(prod)[667], 'A');

  ServiceRec serv{};
  // Both bytes are non-zero and different, so the checks at 93 and 94 prove the order as well as
  // the place.
  serv.unitsCount = 0x0102;
  serv.activeFlag = kItemActive;
  EXPECT_EQ(Bytes(serv)[93], 0x02);
  EXPECT_EQ(Bytes(serv)[94], 0x01);
  EXPECT_EQ(Bytes(serv)[195], 'A');

  DefaultsPref defaults{};
  // The defaults record embeds whole product and vendor records, at 1606 and 811. The product's
  // flag thus lands at 1606 + 667 = 2273, the last byte of the 2274-byte record.
  defaults.product.activeFlag = kItemActive;
  defaults.vendor.activeFlag = kCustVendActive;
  EXPECT_EQ(Bytes(defaults)[1606 + 667], 'A');
  EXPECT_EQ(Bytes(defaults)[811 + 734], 'A');
}

TEST(UserRecords, RightNumbersMapToTheirBytes) {
  UserRec user{};
  // Right numbers count from 1 and the array from 0: right 205 is element 204 and lies at byte
  // 234, so the array begins at byte 30.
  user.rights[205 - 1] = 'Y';
  user.warehouseLimit = 'N';
  EXPECT_EQ(Bytes(user)[29 + 205], 'Y') << "right N is byte 29 + N";
  EXPECT_EQ(Bytes(user)[530], 'N');

  SecFunctionRec fn{};
  fn.functionNumber = 12;
  fn.rightIndex = 11;
  fn.menuCommand = 0x0203;
  EXPECT_EQ(Bytes(fn)[0], 12);
  EXPECT_EQ(Bytes(fn)[49], 11);
  EXPECT_EQ(Bytes(fn)[51], 0x03) << "key 1 is the int16 at 51";
  EXPECT_EQ(sizeof(UserWhseRow), 19u);
}
