// Converters of the layout group: older import layouts in the company
// folder, and older records written in a test company, converted and read
// back at the offsets the rest of the system reads.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "convert/convert_layoutrecs.h"
#include "convert/convert_layouts.h"
#include "convert_fixture.h"
#include "memberbytes.h"
#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "msgfolder.h"
#include "panelkit/files.h"
#include "records/fixedasset_record.h"
#include "records/physcount_record.h"
#include "records/pricebreak_record.h"
#include "records/product_record.h"

namespace converttest {

namespace fs = std::filesystem;

namespace {

// Copies the value bytewise because fields of the older records may start at unaligned offsets,
// such as the double at 271. T sets how many bytes are written, so callers name it:
// PutAt<int16_t>(p, 40, 1) fills bytes 40 and 41, while a plain 1 would be taken as int and
// overwrite 42 and 43 too.
template <class T>
void PutAt(uint8_t* p, int at, T v) {
  std::memcpy(p + at, &v, sizeof v);
}
// Counterpart of PutAt, with the same byte order. T cannot be deduced from the arguments, so the
// caller states the width.
template <class T>
T GetAt(const uint8_t* p, int at) {
  T v;
  std::memcpy(&v, p + at, sizeof v);
  return v;
}
// Copies the letters without a NUL. The end of the text comes from the zeros the record was built
// with, so a shorter text put over a longer one would keep the longer one's tail.
void TextAt(uint8_t* p, int at, const char* text) { std::memcpy(p + at, text, std::strlen(text)); }

}  // namespace

// Works on layout files by name and on records as raw bytes, so the tests can state offsets
// directly instead of relying on a struct for the older form. A record test builds its bytes,
// stores them with OlderFile, calls the converter with the new handle first and the older one
// second, and reads the result with Stored or All.
class ConvertLayouts : public Convert {
 protected:
  static std::string Path(const std::string& name) { return (fs::path(DataPath()) / name).string(); }
  // The temporary stream closes at the end of the statement, so the text is on disk before a
  // converter opens the file. Binary mode keeps the bytes as given.
  static void Write(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
  // A file that cannot be opened reads as an empty text, so a missing result shows up as a failed
  // comparison.
  static std::string Read(const std::string& name) {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }

  // Writes the older records into a file of recordLength bytes keyed by
  // its first keyLength bytes, and returns it opened.
  static FileHandle OlderFile(const std::string& name, int recordLength, int keyLength,
                              const std::vector<std::vector<uint8_t>>& records) {
    // The older files are made by path because they go by names such as XA43GRAX.DB. Their single
    // key starts at byte 0, so reading in key order means reading by code.
    oldfiles::CreateAt(Path(name), recordLength, {{0, static_cast<int16_t>(keyLength)}});
    FileHandle h;
    EXPECT_EQ(h.OpenPath(Path(name).c_str()), 0);
    // Goes in at the length of its vector, so callers build each record with recordLength bytes.
    for (const auto& r : records) oldfiles::Insert(h.get(), r.data(), static_cast<int>(r.size()));
    return h;
  }
  // Every record of a new file, as bytes of its stored length.
  static std::vector<std::vector<uint8_t>> Stored(int16_t handle) {
    std::vector<std::vector<uint8_t>> out;
    // Large enough for any older record; the stored length of the one just read is taken from the
    // handle and the rest of the buffer is left out.
    std::vector<uint8_t> record(kOldRecordMax);
    uint8_t key[nx::kMaxKeyLength + 1] = {};
    // Selects key 0 before the first read, so the records come back in the order of that key.
    NxSetDefaults(handle, 0, -1);
    // Any status other than 0 ends the loop, not just the end of the file.
    for (int op = nx::kOpGetFirst; NxRead(op, handle, key, record.data(), kOldRecordMax) == 0; op = nx::kOpGetNext)
      out.emplace_back(record.begin(), record.begin() + NxLastLength(handle));
    return out;
  }
};

TEST_F(ConvertLayouts, TheConversionFindsEveryConverterOfTheGroupByNumber) {
  // The group has gaps: 45, 49 to 53, 55 to 58 and 64 are not asked for here.
  for (int number : {38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 54, 59, 60, 61, 62, 63, 65, 66, 67})
    EXPECT_NE(ConvertExportFind(number), nullptr) << number;
  // A non-null result would not show a table whose rows have shifted; the name ties number 67 to
  // its converter.
  EXPECT_STREQ(ConvertExportFind(67)->name, "ConvertReportHeaders");
  EXPECT_EQ(ConvertExportRun(60, ConvertCall{}), 0);  // nothing to convert, no handle needed
}

// ---- Import layouts ------------------------------------------------------------

TEST_F(ConvertLayouts, EveryOlderLayoutIsRewrittenInThePlaceOfTheOld) {
  // A layout is a file number, a colon, field numbers parted by commas, and a full stop. In file
  // 22 field 2 becomes 53 and field 3 becomes 14.
  Write("CUST.IPT", "22:2,3.");
  // Fields 5 and 7 of file 0 both come out as 0, and the lower-case extension must be found as
  // well.
  Write("ODD.ipt", "0:5,7.");
  // Here the file number changes along with the field: 42 becomes 43 and field 3 becomes 11,
  // though the same field 3 of file 22 becomes 14. The renumbering depends on the file.
  Write("PROD.IPT", "42:3.");
  msgtest::Screens keys;
  EXPECT_EQ(ConvertImportLayouts(), 0) << keys.All();
  EXPECT_EQ(Read("CUST.IPT"), "22:53,14.");
  EXPECT_EQ(Read("ODD.ipt"), "0:0,0.");  // the name keeps its letters
  EXPECT_EQ(Read("PROD.IPT"), "43:11.");
  // The converted text is first written to a copy ending in .I60, which then takes the layout's
  // name. None may remain after a run without errors.
  for (const auto& e : fs::directory_iterator(DataPath())) EXPECT_NE(e.path().extension(), ".I60") << e.path();
}

TEST_F(ConvertLayouts, ALayoutThatCannotBeReadIsReportedAndLeftAsItWasWhileTheOthersGoOn) {
  const std::string big(kOldLayoutReadMax + 10, '1');  // longer than a layout may be: read short
  Write("BIG.IPT", big);
  Write("CUST.IPT", "22:2.");
  Write("LOCKED.IPT", "22:3.");
  // A folder that already has the copy's name blocks its creation without any change of access
  // rights.
  fs::create_directory(Path("LOCKED.I60"));  // its copy cannot be created
  msgtest::Screens keys;
  // Two layouts fail, BIG and LOCKED, and the result is 2; CUST is still converted.
  EXPECT_EQ(ConvertImportLayouts(), 2);
  EXPECT_TRUE(keys.SawMessage(kMsgOldLayoutUnreadable)) << keys.All();
  EXPECT_TRUE(keys.SawMessage(kMsgOldLayoutCannotOpen)) << keys.All();
  EXPECT_EQ(Read("LOCKED.IPT"), "22:3.");
  EXPECT_EQ(Read("BIG.IPT"), big);
  // The unreadable layout must not leave a half-made copy behind, since the rename step would put
  // it in the place of the layout.
  EXPECT_FALSE(fs::exists(Path("BIG.I60")));
  EXPECT_EQ(Read("CUST.IPT"), "22:53.");
}

// Runs the rename step alone on copies laid out by hand, so the failure cannot come from reading
// or writing a layout.
TEST_F(ConvertLayouts, ARenameThatFailsIsReportedAndTheCopyKept) {
  Write("A.I60", "22:53.");
  fs::create_directory(Path("A.IPT"));  // nothing can take the place of a folder
  // With something inside, the folder cannot be removed as an empty one could.
  fs::create_directory(Path("A.IPT/x"));
  Write("B.I60", "22:14.");
  msgtest::Screens keys;
  // One of the two renames fails and the result is 1; B must be renamed all the same.
  EXPECT_EQ(ImportLayoutTempRename(), 1);
  EXPECT_TRUE(keys.SawMessage(kMsgOldLayoutNotReplaced)) << keys.All();
  EXPECT_EQ(Read("A.I60"), "22:53.");
  EXPECT_EQ(Read("B.IPT"), "22:14.");
}

TEST_F(ConvertLayouts, TheCopyIsCreatedBesideTheLayout) {
  int handle = -1;
  std::string temp;
  ASSERT_EQ(ImportLayoutTempCreate(Path("X.IPT").c_str(), &handle, &temp), 0);
  EXPECT_EQ(temp, Path("X.I60"));
  // Older field numbers, translated while they are written: 2 becomes 53, 0 stays 0, and 99, which
  // has no new number in file 22, is written unchanged.
  const int16_t fields[] = {2, 0, 99};
  EXPECT_EQ(ImportLayoutTextWrite(handle, 22, fields, 3), 0);
  // The handle belongs to the caller after the create call; it is closed before the text is read
  // back.
  PkFileClose(handle);
  EXPECT_EQ(Read("X.I60"), "22:53,0,99.");
  EXPECT_NE(ImportLayoutTempCreate(Path("NOFOLDER/X.IPT").c_str(), &handle, &temp), 0);
}

// ---- Records that name fields ------------------------------------------------------

TEST_F(ConvertLayouts, GraphDefinitionsTakeTheCodeOfTheirFileAndRenumberTheirFields) {
  // The whole record is zero except for the bytes set below, so an entry that is not mentioned
  // holds field 0.
  std::vector<uint8_t> old(3039, 0);
  TextAt(old.data(), 0, "GRAPH1");
  PutAt<int16_t>(old.data(), 40, 1);
  PutAt<int16_t>(old.data(), 58, 12);            // entry 0
  // Entries are 18 bytes apart from byte 58, so entry 7 has its field number at 58 + 126 = 184.
  PutAt<int16_t>(old.data(), 58 + 18 * 7, 3);    // entry 7
  old[3000] = 'Z';
  FileHandle older = OlderFile("XA43GRAX.DB", 3039, 15, {old});
  FileHandle target = NewFile(kGraxFile);
  ASSERT_EQ(ConvertGraphDefinitions(target.get(), older.get()), 0);
  auto all = Stored(target.get());
  ASSERT_EQ(all.size(), 1u);
  const uint8_t* r = all[0].data();
  // File 1 of the older numbering is -1 in the new one, the same change the report headers make.
  EXPECT_EQ(GetAt<int16_t>(r, 40), -1);
  EXPECT_EQ(GetAt<int16_t>(r, 58), 5);
  EXPECT_EQ(GetAt<int16_t>(r, 58 + 18), 0);      // 0 stays
  EXPECT_EQ(GetAt<int16_t>(r, 58 + 18 * 7), 75);
  // A byte far behind the entries shows that the remainder of the record is carried over at its
  // old offset.
  EXPECT_EQ(r[3000], 'Z');
}

// The new header is one byte longer: an 'N' goes in at byte 32 and what followed moves up by one.
// The 15 columns of 85 bytes therefore start at 39 instead of 38, and 39 + 15 * 85 gives the 1314
// bytes checked below.
TEST_F(ConvertLayouts, ReportHeadersWidenAndRenumberTheirColumnsAndTheirDetails) {
  std::vector<uint8_t> old(1313, 0);
  TextAt(old.data(), 0, "SALESREP");
  TextAt(old.data(), 15, "Sales report");
  old[30] = 'a';
  old[31] = 'b';
  old[32] = 'c';
  old[33] = 'd';
  PutAt<int16_t>(old.data(), 34, 1);   // the report's file: accounts
  PutAt<int16_t>(old.data(), 36, 77);
  uint8_t* formula = old.data() + 38;  // column 0: a formula
  formula[0] = 1;
  // The blanks around the formula are dropped and each field in it is renumbered: F12 becomes F5
  // and F3 becomes F75, which gives "F5+F75".
  TextAt(formula, 24, " F12+F3 ");
  uint8_t* field = old.data() + 38 + 85;  // column 1: a field
  field[0] = 2;
  PutAt<int16_t>(field, 1, 14);
  uint8_t* none = old.data() + 38 + 2 * 85;  // column 2: empty, left as it is
  // The same number 14 as in column 1, where it becomes 2. The first byte of the column, 0 here,
  // is what keeps it from being renumbered.
  PutAt<int16_t>(none, 1, 14);
  FileHandle older = OlderFile("XA43REPH.DB", 1313, 15, {old});

  std::vector<uint8_t> detail(938, 0);
  TextAt(detail.data(), 0, "SALESREP");
  PutAt<int32_t>(detail.data(), 15, 1);
  // A detail holds its field numbers 183 bytes apart: 158, 341 and 707.
  PutAt<int16_t>(detail.data(), 158, 12);
  PutAt<int16_t>(detail.data(), 341, 0);
  PutAt<int16_t>(detail.data(), 524 + 183, 3);
  // The details are keyed by the 15-byte report code followed by a 4-byte number, the form in
  // which the key is rebuilt below.
  oldfiles::CreateAt(Path("XA43REPD.DB"), 938, {{0, 15}, {15, 4, true}});
  FileHandle details;
  ASSERT_EQ(details.OpenPath(Path("XA43REPD.DB").c_str()), 0);
  oldfiles::Insert(details.get(), detail.data(), 938);

  FileHandle target = NewFile(kReportHeaderFile);
  // The headers go to a new file, but the details are rewritten in their own file through the
  // handle passed here.
  ASSERT_EQ(ConvertReportHeaders(target.get(), older.get(), details.get()), 0);
  auto all = Stored(target.get());
  ASSERT_EQ(all.size(), 1u);
  ASSERT_EQ(all[0].size(), 1314u);
  const uint8_t* r = all[0].data();
  EXPECT_STREQ(reinterpret_cast<const char*>(r), "SALESREP");
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 15), "Sales report");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r + 30), 5), "abNcd");
  EXPECT_EQ(GetAt<int16_t>(r, 35), -1);
  EXPECT_EQ(GetAt<int16_t>(r, 37), 77);
  EXPECT_STREQ(reinterpret_cast<const char*>(r + 39 + 24), "F5+F75");
  EXPECT_EQ(GetAt<int16_t>(r, 39 + 85 + 1), 2);
  EXPECT_EQ(GetAt<int16_t>(r, 39 + 2 * 85 + 1), 14);

  // Rebuilds the key as the record holds it: the code padded with zeros to 15 bytes, then the
  // number 1.
  uint8_t key[nx::kMaxKeyLength + 1] = {};
  std::memcpy(key, "SALESREP", 8);
  PutAt<int32_t>(key, 15, 1);
  std::vector<uint8_t> back(938);
  ASSERT_EQ(NxRead(nx::kOpGetEqual, details.get(), key, back.data(), 938), 0);
  EXPECT_EQ(GetAt<int16_t>(back.data(), 158), 5);
  // 0 names no field and has to survive the renumbering.
  EXPECT_EQ(GetAt<int16_t>(back.data(), 341), 0);
  EXPECT_EQ(GetAt<int16_t>(back.data(), 524 + 183), 75);
}

// ---- Note names, open items, counts, price breaks ---------------------------------

TEST_F(ConvertLayouts, NoteFileNamesGoIntoTheMasterRecordsThatExist) {
  Create({kCustomerFile});
  TagCustVend c{};
  Set(c.code, "ACME");
  // GHOST gets no master record, so its note name has nowhere to go.
  Insert(kCustomerFile, c);
  std::vector<uint8_t> acme(31, 0), ghost(31, 0);
  TextAt(acme.data(), 0, "ACME");
  // The blanks on both sides are cut before the extension is added; otherwise they would become
  // part of the file name.
  TextAt(acme.data(), 15, "  ACMENOTE  ");
  TextAt(ghost.data(), 0, "GHOST");
  TextAt(ghost.data(), 15, "GHOSTN");
  FileHandle older = OlderFile("XA43CUSN.DB", 31, 11, {acme, ghost});
  FileHandle master = Opened(kCustomerFile);
  // The file number tells the converter which master record it is filling, and with it the
  // extension, .CST for customers.
  ASSERT_EQ(ConvertNoteFileNames(master.get(), older.get(), kCustomerFile), 0);
  auto all = All<TagCustVend>(kCustomerFile);
  ASSERT_EQ(all.size(), 1u);  // no record made for a code without one
  EXPECT_EQ(Text(all[0].noteFileName), "ACMENOTE.CST");

  // Each file's field and extension; a name that has its extension keeps it once.
  TagProduct p{};
  // The name is cut to 11 letters so that the 4 of the extension still fit; cutting after adding
  // it would lose the extension.
  NoteFileNameProduct(&p, "LONGPRODUCTNAME1");
  EXPECT_EQ(Text(p.noteFileName), "LONGPRODUCT.PRD");
  ServiceRec s{};
  NoteFileNameService(&s, "SERV.SRV");
  EXPECT_EQ(Text(s.noteFileName), "SERV.SRV");
  TagFixedAsset a{};
  NoteFileNameAsset(&a, "TRUCK");
  EXPECT_EQ(Text(a.noteFile), "TRUCK.FAS");
}

TEST_F(ConvertLayouts, OpenItemsOfOtherKindsAreDroppedAndTheRestNumbered) {
  std::vector<std::vector<uint8_t>> olds;
  for (char kind : {'P', 'X', 'F', 'I', 'O'}) {
    // The code is the kind letter itself, so a stored item shows which kind it came from.
    OldOpenItem o = OldItem(std::string(1, kind).c_str(), "INV1", 'P', 10.0);
    std::vector<uint8_t> bytes(sizeof o);
    std::memcpy(bytes.data(), &o, sizeof o);
    // Sets the kind at the offset the converter tests, replacing the 'P' that OldItem was given.
    bytes[kOldOpenItemKind] = static_cast<uint8_t>(kind);
    olds.push_back(bytes);
  }
  FileHandle older = OlderFile("XA43AROP.DB", sizeof(OldOpenItem), 11, olds);
  FileHandle target = NewFile(kOIFileReceivables);
  ASSERT_EQ(ConvertOpenItems(target.get(), older.get()), 0);
  auto all = All<TagOpenInvoice>(kOIFileReceivables);
  ASSERT_EQ(all.size(), 3u);
  // Numbered in the order the older file is read (by code).
  EXPECT_EQ(StoredItem(target.get(), 1).code[0], 'F');
  EXPECT_EQ(StoredItem(target.get(), 2).code[0], 'O');
  EXPECT_EQ(StoredItem(target.get(), 3).code[0], 'P');
}

TEST_F(ConvertLayouts, PhysicalCountsAndPriceBreaks) {
  std::vector<uint8_t> count(24, 0);
  TextAt(count.data(), 0, "WIDGET");
  count[15] = 'Y';
  PutAt<double>(count.data(), 16, 42.5);
  FileHandle olderCounts = OlderFile("XA43PHYS.DB", 24, 15, {count});
  FileHandle counts = NewFile(kPhysicalCountFile);
  ASSERT_EQ(ConvertPhysicalCounts(counts.get(), olderCounts.get()), 0);
  auto c = All<TagPhysCount>(kPhysicalCountFile);
  ASSERT_EQ(c.size(), 1u);
  // Compares the full field, padding included, because the code is a key and must match byte for
  // byte the form used for products.
  EXPECT_EQ(MemberBytes(c[0].ProductCode), ItemCodeBytes("WIDGET"));
  EXPECT_EQ(c[0].Flag, 'Y');
  EXPECT_EQ(c[0].Counted, 42.5);

  std::vector<uint8_t> brk(87, 0);
  TextAt(brk.data(), 0, "PB1");
  TextAt(brk.data(), 6, "Volume");
  brk[37] = 'N';
  PutAt<int32_t>(brk.data(), 38, 10);
  PutAt<float>(brk.data(), 42, 2.5f);
  // The letter and the 9.0 are set so the test can see that neither is taken over: the new record
  // gets kBreakQuantity and an amount of 0.
  brk[78] = 'D';
  PutAt<double>(brk.data(), 79, 9.0);
  FileHandle olderBreaks = OlderFile("XA43PRBK.DB", 87, 6, {brk});
  FileHandle breaks = NewFile(kPriceBreakFile);
  ASSERT_EQ(ConvertPriceBreaks(breaks.get(), olderBreaks.get()), 0);
  auto b = All<PriceBreakRec>(kPriceBreakFile);
  ASSERT_EQ(b.size(), 1u);
  EXPECT_EQ(Text(b[0].code), "PB1");
  EXPECT_EQ(Text(b[0].description), "Volume");
  EXPECT_EQ(b[0].rounding, 'N');
  EXPECT_EQ(b[0].levels[0].quantity, 10);
  EXPECT_EQ(b[0].levels[0].value, 2.5f);
  EXPECT_EQ(b[0].kind, kBreakQuantity);
  EXPECT_EQ(b[0].amount, 0.0);
}

// ---- Products ----------------------------------------------------------------------

TEST_F(ConvertLayouts, ProductFromTheOlderLayout) {
  std::vector<uint8_t> old(591, 0);
  TextAt(old.data(), 0, "WIDGET");
  // The 37 letters reach up to the bin at byte 52 with no NUL between, so a copy that looked for
  // one would run into BIN7. The new field keeps 30 of them.
  std::memset(old.data() + 15, 'D', 37);    // fills the older description
  TextAt(old.data(), 52, "BIN7");
  TextAt(old.data(), 234, "PB6");
  old[240] = 'Y';
  old[244] = 'n';
  old[246] = 'Q';                           // no code-printing letter
  PutAt<int16_t>(old.data(), 247, 12);
  PutAt<int32_t>(old.data(), 263, 20240105);
  PutAt<double>(old.data(), 271, 12.5);     // one amount over two 4-byte moves
  PutAt<double>(old.data(), 327, 7.0);
  PutAt<double>(old.data(), 551, 3.25);
  TagProduct p{};
  // Starts from a pattern instead of zeros, so the fields expected to be 0 below prove that the
  // conversion sets them.
  std::memset(&p, 0x55, sizeof p);
  EXPECT_EQ(ProductRecordFromOld(&p, old.data()), 0);
  EXPECT_EQ(Text(p.code), "WIDGET");
  EXPECT_EQ(Text(p.description), std::string(30, 'D'));
  EXPECT_EQ(Text(p.bin), "BIN7");
  EXPECT_EQ(Text(p.priceBreakCodes[5]), "PB6");
  EXPECT_EQ(p.assemblyFlag, 'Y');
  EXPECT_EQ(p.serialFlag, 'N');             // 'n' at 244
  EXPECT_EQ(p.kitFlag, 'N');
  // The record function passes an unknown letter through; ConvertProducts replaces it, as the 'Y'
  // after the file conversion shows.
  EXPECT_EQ(p.codePrinting, 'Q');
  EXPECT_EQ(p.buyFraction, 12);
  EXPECT_EQ(p.lastPurchaseDate, 20240105);
  EXPECT_EQ(p.salesPrice, 12.5);
  EXPECT_EQ(p.quantityOnHand, 7.0);
  EXPECT_EQ(p.historyGrossProfit[0], 3.25);
  EXPECT_EQ(p.historyBaseQuantity, 0.0);
  EXPECT_EQ(p.activeFlag, 0);
  // The serial flag is checked both ways, since a conversion that set 'N' every time would pass
  // the first check.
  old[244] = 'Y';
  ProductRecordFromOld(&p, old.data());
  EXPECT_EQ(p.serialFlag, 'Y');

  FileHandle older = OlderFile("XA43PROD.DB", 591, 15, {old});
  FileHandle target = NewFile(kProductFile);
  ASSERT_EQ(ConvertProducts(target.get(), older.get()), 0);
  auto all = All<TagProduct>(kProductFile);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].codePrinting, 'Y');
  EXPECT_EQ(all[0].salesPrice, 12.5);
}

TEST_F(ConvertLayouts, ProductsOfLaterReleasesWiden) {
  TagProduct later{};
  Set(later.code, "NEWER");
  Set(later.departmentCode, "D1");
  later.codePrinting = 'V';
  later.inventoryValue = 99.5;   // 330
  later.quantityOnHand = 4.0;    // 338
  // Differs from the quantity on hand, so the checks can tell a history total that was kept from
  // one that was overwritten.
  later.historyBaseQuantity = 123.0;
  Set(later.masterItemCode, "MI1");  // 626 onwards
  later.activeFlag = 'I';
  std::vector<uint8_t> bytes(sizeof later);
  std::memcpy(bytes.data(), &later, sizeof later);

  // Holds the converter itself next to its name, so the loop can choose the expected values by
  // comparing the pointer.
  struct Case {
    int (*run)(int16_t, int16_t);
    const char* name;
  };
  const Case cases[] = {{ConvertProductsMoveTotals, "move"}, {ConvertProductsWiden, "widen"},
                        {ConvertProductsCopy626, "626"},     {ConvertProductsCopy652, "652"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FileHandle older = OlderFile("XA43PROD.DB", 668, 15, {bytes});
    Create({kProductFile});
    FileHandle target = Opened(kProductFile);
    std::vector<uint8_t> record(kOldRecordMax);
    uint8_t key[nx::kMaxKeyLength + 1] = {};
    // The product file still holds the record of the case before, with the same code. Reading the
    // first record and deleting it until none is left gives every converter an empty file.
    while (NxRead(nx::kOpGetFirst, target.get(), key, record.data(), kOldRecordMax) == 0)
      ASSERT_EQ(NxWrite(nx::kOpDelete, target.get(), nullptr, record.data(), 0), 0);
    ASSERT_EQ(c.run(target.get(), older.get()), 0);
    auto all = All<TagProduct>(kProductFile);
    ASSERT_EQ(all.size(), 1u);
    const TagProduct& p = all[0];
    EXPECT_EQ(MemberBytes(p.code), ItemCodeBytes("NEWER"));
    EXPECT_EQ(p.codePrinting, 'V');
    // These two set the record active although the older flag is 'I', and keep the history
    // quantity of 123.
    if (c.run == ConvertProductsCopy626 || c.run == ConvertProductsCopy652) {
      EXPECT_EQ(p.activeFlag, kItemActive);
      EXPECT_EQ(p.historyBaseQuantity, 123.0);
      char master[sizeof p.masterItemCode] = {};
      // The 652 converter brings MI1 over in its master-code form; the 626 one leaves the field
      // empty, so the expected bytes stay zero.
      if (c.run == ConvertProductsCopy652) MasterItemCodeForm(master, "MI1");
      EXPECT_EQ(MemberBytes(p.masterItemCode), MemberBytes(master));
    } else {
      // The other two fill the history totals from the current ones: quantity on hand 4.0 replaces
      // 123.0, and the inventory value 99.5 becomes the history value.
      EXPECT_EQ(p.historyBaseQuantity, 4.0);
      EXPECT_EQ(p.historyBaseValue, 99.5);
    }
    if (c.run == ConvertProductsMoveTotals) {
      // The department code is padded with blanks to five places; "D1" alone would not match the
      // padded key.
      EXPECT_EQ(std::string(p.departmentCode), "D1   ");
    }
    if (c.run == ConvertProductsWiden) {
      EXPECT_EQ(p.activeFlag, 0);
    }
  }
}

}  // namespace converttest
