// The column dictionary: names of tables, list columns, supplemental indexes
// built from field numbers, padding and counting, and the dictionary's
// agreement with the record layouts and with the code that names fields.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/filesets.h"
#include "dictfolder.h"
#include "core/lookupdict.h"
#include "records/account_record.h"
#include "records/custvend_record.h"
#include "records/keydef_record.h"
#include "records/product_record.h"

using dicttest::DictFolder;
using dicttest::Put;

namespace {

std::string TableName(const char* path) {
  // Table names are blank-padded to a fixed 12 characters, so ACCT comes back with eight blanks;
  // the extra byte is for the NUL.
  char out[kDictTableNameSize + 1];
  EXPECT_EQ(DictTableName(path, out), 0);
  return out;
}

TEST(DictNames, TableNamesFollowTheRunningProduct) {
  // Under product 1 the prefix ZOR or WZOR is dropped in either letter case and the rest keeps its
  // case. A name with neither prefix, such as TEMPLIST, stays whole, but the KY name gives a blank
  // table name.
  EXPECT_EQ(TableName("/data/acme/ZORACCT.DB"), "ACCT        ");
  EXPECT_EQ(TableName("zoracct.db"), "acct        ");
  EXPECT_EQ(TableName("/prog/ZORCDICT/WZORCCOL.DB"), "CCOL        ");
  EXPECT_EQ(TableName("/tmp/TEMPLIST.DB"), "TEMPLIST    ");
  EXPECT_EQ(TableName("KYOEORDR.DB"), "            ");
  ProductNumberSet(2);
  EXPECT_EQ(TableName("KYPKpcdX.DB"), "Code        ");
  // 17 bytes have room for the file name padded to 16 characters and its NUL.
  char name[17] = "Code";
  EXPECT_STREQ(DictFileName(name), "KYPKpcd.DB      ");
  // The product number stays set after the call, so it goes back to 1 for the ZOR names below and
  // for the tests that follow.
  ProductNumberSet(1);
  char acct[17] = "ACCT        ";
  EXPECT_STREQ(DictFileName(acct), "ZORACCT.DB      ");
}

TEST(DictNames, DescriptorTakesTheDescriptionWhenTheHeadingIsBlank) {
  TagDictRecord rec{};
  // Copied as 12 bytes without a NUL, because the table name in a record is padded to its full
  // width.
  std::memcpy(rec.tableName, "CUST        ", 12);
  rec.fieldNumber = 19;
  rec.dictType = kDictDate;
  rec.offset = 126;
  rec.flags = kDictFlagUpper;
  std::strcpy(rec.description, "Last Invoice");
  std::strcpy(rec.format, "nn/nn/nnnn");
  // A heading made of blanks, not an empty one, is what sends the descriptor to the description.
  std::memset(rec.heading, ' ', sizeof rec.heading);
  DictFieldDesc d;
  DictFieldDescFill(&d, &rec);
  EXPECT_EQ(std::string(d.fileName, 16), "ZORCUST.DB      ");
  EXPECT_STREQ(d.heading, "Last Invoice");
  EXPECT_STREQ(d.format, "nn/nn/nnnn");
  // The descriptor keeps a plain date. DictFieldsGet turns the same kind of column into an
  // extended date, as the next test shows.
  EXPECT_EQ(d.type, kLookDate);
  EXPECT_EQ(d.offset, 126);
  EXPECT_EQ(d.flags, kDictFlagUpper);
}

TEST_F(DictFolder, FieldsGetFillsRowsAndRefusesWhatDoesNotFit) {
  // The size passed is in bytes, not rows, and one row is needed for the end of the list: two rows
  // hold one field.
  TagLookUpField rows[2];
  ASSERT_EQ(DictFieldsGet(FileName(22), int(sizeof rows), rows, 19, -1), 0);
  EXPECT_EQ(rows[0].type, kLookExtDate) << "a date column is given as an extended date";
  EXPECT_EQ(rows[0].offset, 126);
  EXPECT_STREQ(rows[0].tableName, "CUST");
  EXPECT_STREQ(rows[0].fieldName, "LASTINVDATE");
  EXPECT_EQ(rows[1].type, 0) << "the end row stays empty";

  // Two fields and the end row need three rows, so the call is refused and the first row, still
  // filled from the call before, is cleared. The list may end in 0 as well as in -1.
  EXPECT_EQ(DictFieldsGet(FileName(22), int(sizeof rows), rows, 1, 53, 0), -1);
  EXPECT_EQ(rows[0].offset, 0);

  TagLookUpField many[4];
  ASSERT_EQ(DictFieldsGet(FileName(43), int(sizeof many), many, 1, 2, 39, -1), 0);
  EXPECT_EQ(many[1].offset, 15);
  EXPECT_EQ(many[2].type, kLookDouble);

  // Reports pile up across calls, so the list is emptied to count just the one made by the missing
  // field 999.
  corefiles::Reports().clear();
  EXPECT_EQ(DictFieldsGet(FileName(22), int(sizeof many), many, 1, 999, -1), nx::kKeyNotFound);
  ASSERT_EQ(corefiles::Reports().size(), 1u);
  EXPECT_EQ(corefiles::Reports()[0].operation, 5);
}

TEST_F(DictFolder, TextAndIntegerIndexSpecification) {
  // Account description (text) then next check number (int32).
  const int fields[] = {3, 11};
  uint8_t spec[kSupIndexSpecMax];
  int length = 0;
  ASSERT_EQ(SupIndexSpecBuild(1, fields, 2, spec, &length), 0);
  // Two segments of 16 bytes make 32, and the collating sequence takes the other 265.
  EXPECT_EQ(length, 297);
  nx::NxKeySpec seg[2];
  // The bytes are copied into real structures, since a byte array promises neither the alignment
  // nor the type that reading it in place would need.
  std::memcpy(seg, spec, sizeof seg);
  EXPECT_EQ(seg[0].position, 23);
  EXPECT_EQ(seg[0].length, 26);
  EXPECT_EQ(seg[0].flags, 51);
  EXPECT_EQ(seg[1].position, 81);
  EXPECT_EQ(seg[1].length, 4);
  EXPECT_EQ(seg[1].flags, 3 + 256);
  EXPECT_EQ(seg[1].type, nx::kTypeInteger);
  EXPECT_EQ(spec[32], 0xAC) << "the collating sequence follows the segments";

  // Without text there is no collating sequence; a one-byte field is one byte.
  const int status[] = {73};
  ASSERT_EQ(SupIndexSpecBuild(1, status, 1, spec, &length), 0);
  // A single segment and nothing after it: no text field, so no collating sequence.
  EXPECT_EQ(length, 16);
  std::memcpy(seg, spec, 16);
  EXPECT_EQ(seg[0].position, 569);
  EXPECT_EQ(seg[0].length, 1);
}

TEST_F(DictFolder, VendorIndexesUseTheCustomerEntries) {
  // File 66 has the record layout of 22 and file 5 that of 2, and their fields are looked up under
  // those numbers. A file with a layout of its own, such as 1, maps to itself.
  EXPECT_EQ(DictLayoutFile(66), 22);
  EXPECT_EQ(DictLayoutFile(5), 2);
  EXPECT_EQ(DictLayoutFile(1), 1);
  const int city[] = {58};
  uint8_t spec[kSupIndexSpecMax];
  int length = 0;
  // Field 58 is the city in the customer layout, so the index on file 66 is built from the entry
  // of file 22.
  ASSERT_EQ(SupIndexSpecBuild(66, city, 1, spec, &length), 0);
  nx::NxKeySpec seg;
  std::memcpy(&seg, spec, sizeof seg);
  EXPECT_EQ(seg.position, 556);
}

TEST_F(DictFolder, WalkOnATextAndIntegerIndex) {
  Create(1);
  FileHandle file = OpenFile(1);
  const int16_t h = file.get();
  struct Row {
    const char* number;
    const char* description;
    int32_t check;
  };
  // Two descriptions differ just in letter case, so the check number has to settle their order: 3
  // before 7 puts 1020 ahead of 1000. Assets comes first and Cash last, and the rows go in in
  // another order, so a walk by insertion or by account number would show.
  const Row rows[] = {{"1000", "bank", 7}, {"1010", "Cash", 1}, {"1020", "BANK", 3}, {"1030", "Assets", 9}};
  for (const Row& r : rows) {
    TagAccount a{};
    Put(a.accountNumber, sizeof a.accountNumber, r.number);
    Put(a.description, sizeof a.description, r.description);
    a.nextCheckNumber = r.check;
    a.activeFlag = 'A';
    ASSERT_EQ(NxWrite(nx::kOpInsert, h, nullptr, &a, sizeof a), 0);
  }
  // Made after the inserts, so the index must take in records that are already in the file.
  ASSERT_EQ(SupIndexCreateFields(1, h, 3, 11, -1), 0);
  int16_t path = -1, bias = 0;
  // Creating the index also moves the handle to it. The walk below names no key and relies on this
  // default.
  NxGetDefaults(h, &path, &bias);
  EXPECT_EQ(path, nx::kTempKeyNumber) << "the new index is the key path";
  std::vector<std::string> order;
  uint8_t key[256];
  TagAccount a;
  // Any status other than 0 ends the loop, the end of the file included; an early error would show
  // as a short list in the comparison.
  for (int16_t st = NxRead(nx::kOpGetFirst, h, key, &a, sizeof a); st == 0;
       st = NxRead(nx::kOpGetNext, h, key, &a, sizeof a))
    order.push_back(std::string(a.accountNumber, 4));
  EXPECT_EQ(order, (std::vector<std::string>{"1030", "1020", "1000", "1010"}))
      << "description without regard to case, then the check number";
  EXPECT_EQ(SupIndexDrop(1, h), 0);
  NxGetDefaults(h, &path, &bias);
  // A read that names no key still works after the drop, so the handle is not left on the index
  // that is gone.
  EXPECT_EQ(NxRead(nx::kOpGetFirst, h, key, &a, sizeof a), 0);
}

TEST_F(DictFolder, RecordPadBlankPadsTextFieldsOnly) {
  TagCustVend c{};
  std::strcpy(c.address.name, "Acme");
  EXPECT_EQ(DictRecordPad(22, &c, sizeof c), 1);
  // The name field has 41 bytes: 4 letters and 36 blanks fill 40, which leaves the last for the
  // NUL.
  EXPECT_EQ(std::string(c.address.name), std::string("Acme") + std::string(36, ' '));
  EXPECT_EQ(std::string(c.code), std::string(10, ' '));
  EXPECT_EQ(c.address.phone[0], 0) << "masked fields are left alone";
  EXPECT_EQ(c.activeFlag, 0);
  EXPECT_EQ(c.creditLimit, 0.0);

  // A short record stops the walk at the first field that does not fit.
  char shortRec[20] = {};
  // The result is 1 for a short record too, so it does not tell whether the walk reached the last
  // field.
  EXPECT_EQ(DictRecordPad(22, shortRec, sizeof shortRec), 1);
  EXPECT_EQ(std::string(shortRec, 10), std::string(10, ' '));
  // This byte lies within the 20 but is expected to stay zero.
  EXPECT_EQ(shortRec[17], 0);
}

TEST_F(DictFolder, FieldCountCountsTheFieldsInsideTheRecord) {
  // Counting needs the data file itself and not just its dictionary entries: 9 is never created
  // here and gives 0.
  Create(1);
  Create(52);
  EXPECT_EQ(DictFieldCount(1), 73);
  EXPECT_EQ(DictFieldCount(52), 26);
  EXPECT_EQ(DictFieldCount(9), 0) << "a file that is not there counts nothing";
}

TEST_F(DictFolder, MaskAndFormat) {
  TagDictRecord rec{};
  char out[32];
  struct Case {
    int16_t type;
    const char* format;
    const char* mask;
  };
  // Character types give C whatever their format, and phone and zip have fixed masks that need
  // none. A date loses two digits of its year, and a text format is used as it stands with the
  // blanks around it removed.
  const Case cases[] = {{kDictUpperChar, "X", "C"},       {kDictChar, "", "C"},
                        {kDictPhone, "", "(nnn) nnn-nnnn"}, {kDictZip, "", "ccccc-cccc"},
                        {kDictDate, "nn/nn/nnnn", "nn/nn/nn"}, {kDictText, " %-10sC ", "%-10sC"}};
  for (const Case& c : cases) {
    rec.dictType = c.type;
    // One record serves all the cases, so the format of the case before is wiped first.
    std::memset(rec.format, 0, sizeof rec.format);
    std::strcpy(rec.format, c.format);
    EXPECT_EQ(DictFieldMask(out, &rec), 0);
    EXPECT_STREQ(out, c.mask) << c.type;
  }
}

// ---- the dictionary against the record layouts and the code ---------------------

struct Expect {
  int file;
  int field;
  size_t offset;
  int length;
};

TEST_F(DictFolder, FieldsSitWhereTheRecordsHaveThem) {
  // The expected offsets come from the compiler through offsetof, so a member added to or moved in
  // a record makes this test fail until the dictionary follows. Fields inside the address block
  // add the offset of the block to their own.
  const Expect cases[] = {
      {1, 1, offsetof(TagAccount, accountNumber), 11},
      {1, 3, offsetof(TagAccount, description), 26},
      {1, 10, offsetof(TagAccount, bankFlag), 1},
      {1, 21, offsetof(TagAccount, periodAmounts), 8},
      {1, 73, offsetof(TagAccount, activeFlag), 1},
      {22, 10, offsetof(TagCustVend, billingGroupCode), 6},
      {22, 14, offsetof(TagCustVend, balanceMethod), 1},
      {22, 25, offsetof(TagCustVend, balance), 8},
      {22, 53, offsetof(TagCustVend, address) + offsetof(NameAddressBlock, name), 41},
      {22, 58, offsetof(TagCustVend, address) + offsetof(NameAddressBlock, city), 16},
      {22, 59, offsetof(TagCustVend, address) + offsetof(NameAddressBlock, state), 4},
      {22, 66, offsetof(TagCustVend, address) + offsetof(NameAddressBlock, customerText), 16},
      {22, 69, offsetof(TagCustVend, activeFlag), 1},
      {22, 70, offsetof(TagCustVend, secondAccount), 11},
      {66, 69, offsetof(TagCustVend, activeFlag), 1},
      {43, 39, offsetof(TagProduct, salesPrice), 8},
      {43, 45, offsetof(TagProduct, quantityOnHand), 8},
      {43, 81, offsetof(TagProduct, masterItemCode), 11},
      {43, 82, offsetof(TagProduct, warehouseCode), 4},
      {43, 84, offsetof(TagProduct, weightUnit), 7},
      {43, 86, offsetof(TagProduct, activeFlag), 1},
      {52, 12, offsetof(ServiceRec, unitsCount), 2},
      {52, 14, offsetof(ServiceRec, retailPrice), 8},
      {52, 26, offsetof(ServiceRec, activeFlag), 1},
  };
  int16_t dict = 0;
  ASSERT_EQ(DictOpen(&dict), 0);
  for (const Expect& e : cases) {
    DictFieldDesc d;
    ASSERT_EQ(DictFieldRead(dict, e.field, FileName(e.file), &d), 0) << e.file << "/" << e.field;
    EXPECT_EQ(size_t(d.offset), e.offset) << e.file << "/" << e.field;
  }
  NxClose(dict);
}

TEST_F(DictFolder, DictionaryKeysAgreeWithTheKeyDefinitions) {
  int keys = 0, segments = 0;
  nx::NxKeySpec defs[kMaxKeySegments];
  // The definitions are read by file name from the base folder's key file, to be held against what
  // the dictionary file itself says about its keys.
  ASSERT_EQ(FileKeySpecsRead("WZORCCOL.DB", 0, &keys, defs, kMaxKeySegments, &segments), 0);
  uint8_t buf[2048];
  uint16_t got = 0;
  ASSERT_EQ(NxStat(OpenFile(kFileDictionary).get(), buf, sizeof buf, &got), 0);
  nx::NxFileSpec spec;
  std::memcpy(&spec, buf, sizeof spec);
  // Must hold before the segments are compared, since the loop runs over the number from the
  // definitions.
  ASSERT_EQ(spec.keyCount, keys);
  for (int i = 0; i < segments; ++i) {
    nx::NxKeySpec s;
    // The file's own description takes the first 16 bytes and 16 more follow for each segment, so
    // segment 2 starts at 48. The loop counts segments and not keys, because one key may have
    // several.
    std::memcpy(&s, buf + 16 + 16 * i, sizeof s);
    EXPECT_EQ(s.position, defs[i].position) << i;
    EXPECT_EQ(s.length, defs[i].length) << i;
    // The mask leaves bit 0x80 and the bits from 0x200 up out of the comparison, so a difference
    // there does not count.
    EXPECT_EQ(s.flags & 0x17F, defs[i].flags & 0x17F) << i;
  }
}

// Every call in the libraries that names a data file and dictionary fields by
// literal numbers must find those fields in the dictionary.
struct Use {
  // Source path and function name, for the failure message.
  std::string where;
  int file;
  int field;
};

// Splits at commas outside parentheses and trims each part, so "FileName(22), h, 3" gives three
// parts and a comma inside a nested call does not split. Empty text gives one empty part, so the
// result has at least one entry.
std::vector<std::string> SplitArgs(const std::string& args) {
  std::vector<std::string> out;
  int depth = 0;
  std::string cur;
  for (char c : args) {
    if (c == '(') ++depth;
    if (c == ')') --depth;
    if (c == ',' && depth == 0) {
      out.push_back(cur);
      cur.clear();
      continue;
    }
    cur += c;
  }
  out.push_back(cur);
  for (std::string& s : out) {
    size_t a = s.find_first_not_of(" \t\n");
    size_t b = s.find_last_not_of(" \t\n");
    s = a == std::string::npos ? "" : s.substr(a, b - a + 1);
  }
  return out;
}

bool Literal(const std::string& s, int* v) {
  // A leading minus is not counted as a digit: "-12" has 3 characters and 2 digits, and the check
  // starts at index 1. Names and expressions give false and leave the output as it was.
  const size_t digits = s.size() - (!s.empty() && s[0] == '-');
  if (digits == 0 || s.find_first_not_of("0123456789", s.size() - digits) != std::string::npos) return false;
  *v = std::stoi(s);
  return true;
}

// The data file an argument names: a number, or FileName(number).
bool FileArg(const std::string& s, int* file) {
  const std::string call = "FileName(";
  if (s.size() > call.size() && s.compare(0, call.size(), call) == 0 && s.back() == ')') {
    // For "FileName(22)", 12 characters less the 9 of the call and the closing parenthesis leave
    // "22".
    std::string inner = s.substr(call.size(), s.size() - call.size() - 1);
    const size_t a = inner.find_first_not_of(" \t\n\r\f\v"), b = inner.find_last_not_of(" \t\n\r\f\v");
    inner = a == std::string::npos ? "" : inner.substr(a, b - a + 1);
    return !inner.empty() && inner[0] != '-' && Literal(inner, file);
  }
  return Literal(s, file);
}

// The cast matters because isalnum is undefined for the negative values a plain char can have in
// text outside ASCII.
bool IsWord(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Positions just past "name (" where name stands as a whole word after
// another character.
std::vector<size_t> CallsOf(const std::string& text, const std::string& name) {
  std::vector<size_t> opens;
  // The search starts at 1 so that there is a character before the name to look at.
  for (size_t at = text.find(name, 1); at != std::string::npos; at = text.find(name, at + 1)) {
    // Rejects a longer name that merely ends in this one. A longer name that begins with it falls
    // out below, where a parenthesis must follow: SupIndexCreate does not match SupIndexCreateFwd.
    if (IsWord(text[at - 1])) continue;
    size_t i = at + name.size();
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '(') opens.push_back(i + 1);
  }
  return opens;
}

// Reads the source text of the libraries and collects file and field pairs written as plain
// numbers. It works on text, not on parsed code, so arguments held in variables or constants are
// passed over.
std::vector<Use> ScanUses() {
  // Function, index of the file argument, first field argument, last field
  // argument (-1: to the end).
  struct Call {
    const char* name;
    int fileArg, first, last;
    bool layout;  // entries of the file whose layout it shares
  };
  // The indexes count arguments from 0. In SupIndexCreateFields(1, h, 3, 11, -1) the file is
  // argument 0 and the fields start at 2 and run to the end. A new function that takes field
  // numbers has to be added here to be checked.
  const Call calls[] = {
      {"DictFieldsGet", 0, 3, -1, false},        {"SupIndexCreate", 0, 2, 4, true},
      {"SupIndexCreateFwd", 0, 2, 4, true},      {"SupIndexCreateFields", 0, 2, -1, true},
      {"CreateSupIndex", 0, 1, 3, true},         {"DeleteInactiveRecords", 0, 2, 2, true},
  };
  std::vector<Use> uses;
  const std::string root = VANTREL_SOURCE_DIR;
  for (const char* dir : {"base", "trans", "filemenu", "host"}) {
    // A folder that is not in the source tree is passed over, since the iterator would throw on
    // it.
    if (!std::filesystem::exists(root + "/" + dir)) continue;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root + "/" + dir)) {
      const std::string path = entry.path().string();
      if (entry.path().extension() != ".cpp") continue;
      std::ifstream in(path);
      std::stringstream ss;
      ss << in.rdbuf();
      const std::string text = ss.str();
      for (const Call& c : calls) {
        for (size_t open : CallsOf(text, c.name)) {
          // The position is already past the opening parenthesis, hence 1. The loop stops one past
          // the matching close, so the arguments are i - 1 - open characters long: 4 for "1, 2" in
          // f(1, 2).
          int depth = 1;
          size_t i = open;
          while (i < text.size() && depth > 0) {
            if (text[i] == '(') ++depth;
            if (text[i] == ')') --depth;
            ++i;
          }
          std::vector<std::string> args = SplitArgs(text.substr(open, i - 1 - open));
          int file = 0;
          // Declarations and calls with a variable as the file drop out here, because the field
          // numbers mean nothing without knowing the file.
          if (int(args.size()) <= c.fileArg || !FileArg(args[c.fileArg], &file)) continue;
          if (c.layout) file = DictLayoutFile(file);
          // Cut to the arguments present, so a call with fewer than the table expects is not read
          // past its end.
          int last = c.last < 0 ? int(args.size()) - 1 : std::min(c.last, int(args.size()) - 1);
          for (int a = c.first; a <= last; ++a) {
            int field = 0;
            // A field given by name is skipped, but the ones after it are still read. Zero or a
            // negative number ends the list, as it does for the functions themselves.
            if (!Literal(args[a], &field)) continue;
            if (field <= 0) break;
            uses.push_back({path + ": " + c.name, file, field});
          }
        }
      }
    }
  }
  return uses;
}

TEST_F(DictFolder, EveryFieldNumberTheCodeUsesExists) {
  std::vector<Use> uses = ScanUses();
  // What the library itself relies on, whoever calls it.
  for (auto [file, field] : {std::pair{1, 73}, {22, 69}, {66, 69}, {43, 86}, {52, 26}, {43, 82}, {22, 58},
                               {14, 13}, {14, 15}, {26, 9}, {3, 9}, {6, 9}})
    uses.push_back({"status and index fields", file, field});
  int16_t dict = 0;
  ASSERT_EQ(DictOpen(&dict), 0);
  for (const Use& u : uses) {
    DictFieldDesc d;
    // Expected and not asserted, so one run lists each missing field with the place that uses it.
    EXPECT_EQ(DictFieldRead(dict, u.field, FileName(u.file), &d), 0)
        << u.where << ": field " << u.field << " of " << FileName(u.file);
  }
  NxClose(dict);
}

}  // namespace
