// Mailing labels: the layouts of "0LabelDefaults ", the sizing from a label
// form, the labels-across page buffer written to a text file and through the
// recording engine, the alignment print, and the label forms the base folder
// ships.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/users.h"
#include "filenew.h"
#include "panelkit/files.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/labels.h"
#include "reports/writer/writer.h"
#include "writertest.h"

namespace labelstest {

using namespace wt;

// A layout with normal sizes only; the condensed flag stays 0, so those sizes count. Labels and
// rows are counted from 1, and the page starts at the first of both.
LabelLayout Layout(int across, int width, int spacing, int margin, int lines = 2) {
  LabelLayout l{};
  l.labelsAcross = int16_t(across);
  l.normalWidth = int16_t(width);
  l.normalSpacing = int16_t(spacing);
  l.normalMargin = int16_t(margin);
  l.linesPerLabel = int16_t(lines);
  l.rowsPerPage = 2;
  l.topLines = 3;
  l.currentAcross = 1;
  l.currentRow = 1;
  return l;
}

// Lets two layouts be compared as whole records, with fields the tests do not name included.
std::string Bytes(const LabelLayout& l) { return std::string(reinterpret_cast<const char*>(&l), sizeof l); }

// Every line of a text file without the blanks that pad it to the width.
std::string Unpadded(std::string text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == ' ') {
      const size_t next = text.find_first_not_of(' ', i);
      if (next == std::string::npos || text[next] == '\r' || text[next] == '\n' || text[next] == '\f') {
        // Steps to just before the line end, so the loop's increment lands on it and it is kept.
        // At the end of the text this ends the loop. Blanks followed by other text are copied one
        // by one.
        i = (next == std::string::npos ? text.size() : next) - 1;
        continue;
      }
    }
    out += text[i];
  }
  return out;
}

// The page buffer of labels across is shared state behind the LabelPage functions, not a member
// here: one LabelPageAlloc serves the later puts, flushes and line reads until LabelPageFree.
class Labels : public WriterTest {
 protected:
  // The later steps need the company folder, so SetUp stops as soon as one of the first two has
  // failed fatally.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Label Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    output_.Install();
  }
  void TearDown() override {
    // Without this the buffer of one test would still be there in the next, where some tests
    // expect LabelPageLine to find none.
    LabelPageFree();
    WriterTest::TearDown();
  }
  // Binary mode writes the line ends exactly as given. An existing form of that name is replaced,
  // which the tests use to put their own text over a company's form.
  std::string Form(const char* name, const std::string& text) {
    const std::string path = dir_ + "/" + name;
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }
  static std::string ShippedForm(const char* name) { return std::string(VANTREL_SOURCE_DIR) + "/resources/forms/" + name; }
};

// ---- The page buffer ----------------------------------------------------------------------

TEST_F(Labels, PageLengthAndColumnsFollowMarginWidthAndSpacing) {
  struct Case {
    int across, width, spacing, margin, length, column1, column3;
  };
  // The length is across x (width + spacing), less the last spacing, plus the blanks left of the
  // first label and one for the NUL. Label n starts at margin - 1 + (n - 1) x (width + spacing):
  // with margin 2, the third is at 1 + 2 x 44 = 89.
  const Case cases[] = {
      {3, 40, 4, 2, 130, 1, 89},  // 3 x 44 + 1 - 4 + 1
      {3, 40, 4, 1, 130, 0, 88},  // margin 1 leaves the same room as 2
      {1, 32, 1, 1, 34, 0, 66},  // label 3 lies past the one label across
  };
  for (const Case& c : cases) {
    LabelLayout l = Layout(c.across, c.width, c.spacing, c.margin);
    // No free between the cases: a new allocation takes the place of the page before it.
    ASSERT_TRUE(LabelPageAlloc(&l)) << c.margin;
    EXPECT_EQ(LabelPageLength(), c.length);
    EXPECT_EQ(LabelColumn(&l), c.column1);
    l.currentAcross = 3;
    EXPECT_EQ(LabelColumn(&l), c.column3);
    EXPECT_EQ(std::string(LabelPageLine(1)), std::string(size_t(c.length - 1), ' '));
    // Lines are counted from 1 up to the lines per label, two here, so both 0 and 3 give no line.
    EXPECT_EQ(LabelPageLine(0), nullptr);
    EXPECT_EQ(LabelPageLine(3), nullptr);
  }
  // The condensed sizes count when the form is condensed.
  LabelLayout c = Layout(2, 10, 2, 1);
  c.condensed = 1;
  c.condensedMargin = 3, c.condensedWidth = 20, c.condensedSpacing = 5;
  ASSERT_TRUE(LabelPageAlloc(&c));
  // Margin 3 leaves two blank columns, so the length is 48. The normal sizes of the same layout
  // would give 2 x 12 + 1 - 2 + 1 = 24.
  EXPECT_EQ(LabelPageLength(), 2 * 25 + 2 - 5 + 1);
  c.currentAcross = 2;
  EXPECT_EQ(LabelColumn(&c), 2 + 25);
}

TEST_F(Labels, APageOf320ColumnsOrMoreIsRefused) {
  LabelLayout l = Layout(8, 38, 2, 2);  // 8 x 40 + 1 - 2 + 1 = 320
  ScreenRecorder keys;
  EXPECT_FALSE(LabelPageAlloc(&l));
  EXPECT_TRUE(keys.SawMessage(kMsgLabelTooWide)) << keys.All();
  // A refused page leaves no buffer behind, so there is no line to read.
  EXPECT_EQ(LabelPageLine(1), nullptr);
  l.normalWidth = 37;  // 312
  EXPECT_TRUE(LabelPageAlloc(&l));
}

TEST_F(Labels, APutOutsideTheRowWritesNothing) {
  LabelLayout l = Layout(3, 8, 2, 2);  // L = 30, labels at 1, 11, 21
  ASSERT_TRUE(LabelPageAlloc(&l));
  const std::string blank(29, ' ');
  EXPECT_EQ(LabelPagePut(nullptr, "x", 1, nullptr), 1);
  EXPECT_EQ(LabelPagePut(nullptr, "x", 3, &l), 1) << "line past the lines per label";
  l.currentAcross = 4;
  EXPECT_EQ(LabelPagePut(nullptr, "Past the last label", 1, &l), 1);
  l.currentAcross = 3;
  l.normalWidth = 9;  // the third label would end at column 30, past L - 1
  // The layout has changed since the page was allocated but the page has not grown, so a put must
  // be checked against the length of the buffer and not only against the layout.
  EXPECT_EQ(LabelPagePut(nullptr, "Too wide", 1, &l), 1);
  EXPECT_EQ(std::string(LabelPageLine(1)), blank);
  // An empty page returns 0 and writes nothing, which is why a null report will do here.
  EXPECT_EQ(LabelPageFlush(nullptr, &l), 0) << "still empty";
  l.normalWidth = 8;
  // The text is cut to the width of 8 and starts at column 21, so it ends in column 28, the last
  // one before the NUL at 29.
  EXPECT_EQ(LabelPagePut(nullptr, "Fits exactly", 1, &l), 0);
  EXPECT_EQ(std::string(LabelPageLine(1)), std::string(21, ' ') + "Fits exa");
  EXPECT_EQ(LabelPageLine(1)[29], 0) << "the line's NUL stays";
  LabelPageFree();
  EXPECT_EQ(LabelPagePut(nullptr, "x", 1, &l), 1);
  // A flush returns 1 here because there is no page, the same value it gives after writing a row,
  // so a caller cannot tell the two apart by it.
  EXPECT_EQ(LabelPageFlush(nullptr, &l), 1);
}

// Two rows of three labels on a page and one label on the next, written to
// a text file: each label at its column cut at the width, the page's last line
// ended without a line feed, the top lines less one fed after the new page.
TEST_F(Labels, APageOfLabelsAcrossWrittenToATextFile) {
  const std::string path = dir_ + "/labels.txt";
  TagRepInfo r;
  StartOnFile(&r, kRepFormatText, path);
  LabelLayout l = Layout(3, 8, 2, 2);
  ASSERT_TRUE(LabelPageAlloc(&l));
  const std::vector<std::vector<std::string>> pages = {
      {"Alpha Company", "12 Elm", "Bravo", "PO Box 9", "Charlie's", "Ely"}, {"D1", "D2", "E1", "E2", "F1", "F2"},
      {"G1", "G2"}};
  for (const auto& row : pages) {
    // Worked out before the call, because LabelPageBreak sets the row back to 1. Rows 1 and 2 fill
    // the first page, so only the third pass, with row 3, begins a new one.
    const int newPage = l.currentRow == 3 ? 1 : 0;
    EXPECT_EQ(LabelPageBreak(&r, &l), newPage);
    for (size_t i = 0; i < row.size(); ++i) {
      l.currentAcross = int16_t(1 + i / 2);
      EXPECT_EQ(LabelPagePut(&r, row[i].c_str(), int(1 + i % 2), &l), 0);
    }
    // The flush writes the row and blanks the buffer, so the single label of the third pass
    // carries nothing over from the row before.
    EXPECT_EQ(LabelPageFlush(&r, &l), 1);
    EXPECT_EQ(std::string(LabelPageLine(1)), std::string(29, ' ')) << "cleared";
    // Moving to the next row is the caller's part; LabelPageBreak only compares the row with the
    // rows per page and resets it.
    ++l.currentRow;
  }
  ReportEnd(&r);
  EXPECT_EQ(Unpadded(Read(path)),
            " Alpha Co  Bravo     Charlie'\r\n"
            " 12 Elm    PO Box 9  Ely\r\n"
            " D1        E1        F1\r\n"
            " D2        E2        F2\r"
            "\f\r\n\r\n"
            " G1\r\n"
            " G2\r\n");
}

TEST_F(Labels, ANewPageComesOnlyPastTheLastRow) {
  TagRepInfo r;
  StartRecorded(&r);
  LabelLayout l = Layout(1, 10, 1, 1);
  // Row 2 of 2 is still on the page; the break comes when the row has passed the last one.
  l.currentRow = 2;
  EXPECT_EQ(LabelPageBreak(&r, &l), 0);
  l.currentRow = 3;
  const int page = r.pageNumber;
  EXPECT_EQ(LabelPageBreak(&r, &l), 1);
  EXPECT_EQ(l.currentRow, 1);
  EXPECT_EQ(r.pageNumber, page + 1);
  EXPECT_EQ(r.lineCounter, 2) << "top lines less one";
  // The layout still asks for three top lines, but with a single row to a page they are left out
  // and the line counter stays at 0.
  l.rowsPerPage = 1;  // one row a page: no top lines
  l.currentRow = 2;
  EXPECT_EQ(LabelPageBreak(&r, &l), 1);
  EXPECT_EQ(r.lineCounter, 0);
  ReportEnd(&r);
}

// ---- Types and the stored record ------------------------------------------------------------

TEST_F(Labels, EachTypeSetsItsDefaults) {
  struct Case {
    int type;
    std::vector<int16_t> values;
  };
  // The eleven values are in the order of the layout's fields from labelsAcross on. Type 9 is not
  // in the table: its values all become 0, yet the call still returns 0.
  const Case cases[] = {
      {0, {1, 6, 1, 6, 0, 1, 32, 1, 1, 54, 1}},  {1, {1, 12, 1, 6, 0, 1, 32, 1, 1, 54, 1}},
      {2, {1, 8, 1, 9, 0, 1, 38, 1, 1, 62, 1}},  {3, {3, 12, 1, 6, 0, 4, 23, 3, 6, 40, 4}},
      {4, {3, 10, 1, 6, 0, 2, 23, 5, 2, 40, 6}}, {5, {2, 10, 1, 6, 0, 2, 38, 3, 3, 63, 6}},
      {6, {2, 7, 3, 8, 0, 2, 38, 3, 3, 63, 6}},  {9, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    LabelLayout l;
    // A fill pattern that no type uses, so a byte the call leaves alone can be told from one it
    // sets.
    std::memset(&l, 0x7F, sizeof l);
    EXPECT_EQ(LabelLayoutSetType(&l, c.type), 0);
    EXPECT_EQ(l.condensed, 0x7F) << "the first five bytes are not the type's";
    EXPECT_EQ(l.labelType, c.type);
    std::vector<int16_t> got(kLabelTypeValues);
    // Copies the fields as one run, so they must stay int16_t, side by side and in this order; a
    // field put in between would shift the values after it.
    std::memcpy(got.data(), &l.labelsAcross, sizeof(int16_t) * kLabelTypeValues);
    EXPECT_EQ(got, c.values) << "type " << c.type;
  }
  LabelLayout init;
  std::memset(&init, 0x7F, sizeof init);
  // Unlike LabelLayoutSetType, this clears the bytes in front of the type as well, and the layout
  // gets the standard width of 32.
  LabelLayoutInit(&init);
  EXPECT_EQ(init.condensed, 0);
  EXPECT_EQ(init.currentAcross, 0);
  EXPECT_EQ(init.normalWidth, 32);
  // The entry after the last type carries -1 as the end mark of the table.
  EXPECT_EQ(LabelTypeTable()[kLabelTypes].type, -1);
  // Zeroed first, so an option that LabelOptions does not fill has a null name. The codes count
  // from '1', one ahead of the index: option 4 has code '5'.
  LabelTypeOption options[kLabelOptionsMax] = {};
  LabelOptions(options, kLabelOptionsMax);
  EXPECT_EQ(options[4].code, '5');
  EXPECT_STREQ(options[4].name, "Avery 5160 Laser");
  EXPECT_EQ(options[6].type, 6);
  EXPECT_EQ(options[7].name, nullptr) << "seven types only";
}

TEST_F(Labels, WithoutARecordFiveStandardLayoutsAreStored) {
  LabelDefaultsPref r;
  // Filled with other bytes, so a layout that LabelDefaultsGet left unset would not match the
  // standard one.
  std::memset(&r, 0x55, sizeof r);
  EXPECT_EQ(LabelDefaultsGet(0, &r), 0);
  LabelLayout standard;
  LabelLayoutInit(&standard);
  for (const LabelLayout& l : r.layouts) EXPECT_EQ(Bytes(l), Bytes(standard));
  LabelDefaultsPref stored{};
  // Reading the defaults also writes them: the record is now on file, byte for byte what the
  // caller got.
  ASSERT_TRUE(Stored(kPrefKeyLabelDefaults, &stored));
  EXPECT_EQ(std::memcmp(&stored, &r, sizeof r), 0);
  EXPECT_STREQ(stored.key, kPrefKeyLabelDefaults);
}

TEST_F(Labels, AnOlderLongerRecordIsReplacedByTheDefaults) {
  // A record of an older version, longer than this one's: stays raw.
  std::vector<uint8_t> older(281, 0x33);
  // The record begins with its 16-byte key, by which it is found. The rest stays 0x33, so a width
  // taken from the old record would read 13107 and not 32.
  std::memcpy(older.data(), kPrefKeyLabelDefaults, 16);
  PutPref(kPrefKeyLabelDefaults, older.data(), int(older.size()));
  LabelDefaultsPref r{};
  EXPECT_EQ(LabelDefaultsGet(0, &r), 0);
  EXPECT_EQ(r.layouts[3].normalWidth, 32);
  LabelDefaultsPref stored{};
  ASSERT_TRUE(Stored(kPrefKeyLabelDefaults, &stored)) << "a 161-byte record in its place";
  EXPECT_EQ(std::memcmp(&stored, &r, sizeof r), 0);
  EXPECT_EQ(LabelDefaultsDelete(0), 0);
  EXPECT_FALSE(Stored(kPrefKeyLabelDefaults, &stored));
}

TEST_F(Labels, SaveStoresTheCallersRecordAndSetsTheOutputByte) {
  LabelDefaultsPref r{};
  ASSERT_EQ(LabelDefaultsGet(0, &r), 0);
  r.layouts[4].labelsAcross = 5;
  // Of these flags only 1 gives an output byte of 0. The byte starts at 9, a value that no case
  // expects, so the call must have set it.
  for (const auto& [flag, want] : {std::pair{0, 1}, std::pair{1, 0}, std::pair{2, 1}}) {
    uint8_t out = 9;
    EXPECT_EQ(LabelDefaultsSave(0, flag, &out, &r), 0);
    EXPECT_EQ(out, want) << flag;
  }
  LabelDefaultsPref stored{};
  ASSERT_TRUE(Stored(kPrefKeyLabelDefaults, &stored));
  EXPECT_EQ(stored.layouts[4].labelsAcross, 5);
}

TEST_F(Labels, AFailedInsertIsReportedAndLeavesTheDefaultsInTheBuffer) {
  // The first write to the file fails with a full disk, and that is the insert of the missing
  // defaults.
  ASSERT_EQ(NxFaultSet("ZORGNRL.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  LabelDefaultsPref r{};
  // Earlier reports are dropped, so the one found below comes from this call.
  corefiles::Reports().clear();
  EXPECT_EQ(LabelDefaultsGet(0, &r), nx::kDiskFull);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kDiskFull, "ZORGNRL"));
  EXPECT_EQ(r.layouts[2].rowsPerPage, 6);
  // Stored takes the same record as its target, so the defaults in it had to be checked before.
  EXPECT_FALSE(Stored(kPrefKeyLabelDefaults, &r));
}

TEST_F(Labels, DotMatrixLabelsPrintWithoutMargins2And4) {
  // Type 3 is the last one whose margins are cleared and type 4 the first that keeps them, so the
  // pair marks the limit.
  for (int type : {0, 3, 4}) {
    TagRepInfo r = Direct(kRepPrinter);
    rp::TagRepSetup setup = DefaultSetup();
    for (int32_t& m : setup.margins) m = 50;
    ReportSetupPut(&r, setup);
    LabelLayout l{};
    LabelLayoutSetType(&l, type);
    EXPECT_EQ(LabelReportSetup(&r, &setup, &l), 0);
    EXPECT_EQ(r.lineSpacing, 6);
    const int32_t cleared = type <= 3 ? 0 : 50;
    // LabelReportSetup has to change both the caller's setup and the one held by the report; each
    // is compared on its own.
    const rp::TagRepSetup mine = ReportSetupOf(r);
    EXPECT_EQ(std::vector<int32_t>(setup.margins, setup.margins + 4), (std::vector<int32_t>{50, cleared, 50, cleared}));
    EXPECT_EQ(std::vector<int32_t>(mine.margins, mine.margins + 4), (std::vector<int32_t>{50, cleared, 50, cleared}));
  }
}

// ---- Label forms ----------------------------------------------------------------------------

TEST_F(Labels, AFormSizesItsLayout) {
  struct Case {
    std::string text;
    int lines, width;
    uint8_t condensed;
  };
  // The control line adds no label line but does count for the width: "{NORM}" is six wide and
  // beats "abc". The first form has seven lines, so six remain, the longest with 21 characters. An
  // empty last line counts as a line.
  const Case cases[] = {
      {"{COND}\nline two\nline three is longest\n4\n5\n6\n7\n", 6, 21, 1},
      {"{NORM}\nab\nabc\n", 2, 6, 0},
      {"a\nabcd\n\n", 3, 4, 0},
  };
  for (const Case& c : cases) {
    const std::string path = Form("SCAN.FMT", c.text);
    int file = -1;
    ASSERT_EQ(PkTextFileOpen(&file, path.c_str(), kLabelFormLineLength), kPkTextOk);
    LabelLayout l;
    LabelLayoutInit(&l);
    EXPECT_EQ(LabelFormScan(&l, file), 0);
    PkTextFileClose(file);
    EXPECT_EQ(l.linesPerLabel, c.lines) << c.text;
    EXPECT_EQ(l.normalWidth, c.width);
    // Both widths take the scanned value, whichever of them the condensed flag selects.
    EXPECT_EQ(l.condensedWidth, c.width);
    EXPECT_EQ(l.condensed, c.condensed);
  }
  // An empty form keeps the layout's sizes.
  const std::string empty = Form("EMPTY.FMT", "");
  int file = -1;
  ASSERT_EQ(PkTextFileOpen(&file, empty.c_str(), kLabelFormLineLength), kPkTextOk);
  LabelLayout l;
  // The layout must be set up before the scan, since an empty form leaves these sizes as they are.
  LabelLayoutInit(&l);
  LabelFormScan(&l, file);
  PkTextFileClose(file);
  EXPECT_EQ(l.linesPerLabel, 6);
  EXPECT_EQ(l.normalWidth, 32);
}

// The label forms the base folder ships: every code is in the dictionary and
// each fits the standard label.
TEST_F(Labels, TheShippedLabelFormsHoldKnownCodesAndFitAStandardLabel) {
  ASSERT_EQ(NxCopy(FilePath(kVariableFile), (dir_ + "/WZORVAR.DB").c_str(), 1), 0);
  ASSERT_TRUE(FormDictAlloc());
  const int groups[] = {kDictGroupCtrl, kDictGroupCompany, kDictGroupProduct, kDictGroupCustVend,
                        kDictGroupDocHeader, kDictGroupDocLine, kDictGroupDocAddress, kDictGroupDocFooter, -1};
  // The list of groups ends at the -1. Codes of a group left out would come up as errors in the
  // loop below.
  ASSERT_EQ(FormDictLoadGroups(0, groups), 0);
  for (const char* name : {"BIPOPROD.FMT", "BIPOSHIP.FMT", "INVPROD.FMT", "CVLABEL.FMT"}) {
    int file = -1;
    ASSERT_EQ(PkTextFileOpen(&file, ShippedForm(name).c_str(), kLabelFormLineLength), kPkTextOk) << name;
    char line[kFormLineMax + 1];
    int codes = 0;
    while (PkTextFileReadLine(file, line) == kPkTextOk) {
      // The position starts at 0 for each line and FormCodeFind moves it past each code found. The
      // loop ends when none is left or one is not known, and the error tells the two apart.
      int16_t position = 0, start = 0, length = 0, error = 0;
      TagColumnVar entry{};
      while (FormCodeFind(0, &position, &start, &length, &error, line, &entry)) ++codes;
      EXPECT_EQ(error, 0) << name << ": " << line;
    }
    // Makes sure that codes were found at all; a form without any would pass the check on errors.
    EXPECT_GE(codes, 4) << name;
    LabelLayout l;
    LabelLayoutInit(&l);
    LabelFormScan(&l, file);
    PkTextFileClose(file);
    EXPECT_EQ(l.linesPerLabel, 6) << name;
    EXPECT_LE(l.normalWidth, 32) << name;
  }
  FormDictFree();
}

TEST_F(Labels, LayoutsFromTheCompanysForms) {
  // The forms belong to layouts 0 to 3 in this order. Each has a different number of lines or a
  // control line, so a mix-up would show.
  Form("BIPOPROD.FMT", "1\n2\n3\n");
  Form("BIPOSHIP.FMT", "{COND}\nabcdefghij\n");
  Form("INVPROD.FMT", "x\n");
  Form("CVLABEL.FMT", "a\nb\nc\nd\ne\nf\ng\nh\n");
  LabelDefaultsPref r{};
  // Set up first, so that a layout without a form keeps the standard six lines.
  for (LabelLayout& l : r.layouts) LabelLayoutInit(&l);
  EXPECT_EQ(LabelLayoutsFromForms(0, &r), 0);
  EXPECT_EQ(r.layouts[0].linesPerLabel, 3);
  EXPECT_EQ(r.layouts[1].linesPerLabel, 1);
  EXPECT_EQ(r.layouts[1].condensed, 1);
  EXPECT_EQ(r.layouts[1].condensedWidth, 10);
  EXPECT_EQ(r.layouts[2].linesPerLabel, 1);
  EXPECT_EQ(r.layouts[3].linesPerLabel, 8);
  EXPECT_EQ(r.layouts[4].linesPerLabel, 6) << "layout 4 has no form";
}

TEST_F(Labels, AMissingDocumentFormSkipsToTheCustomerLabels) {
  // A new company holds every label form: the document labels' are removed,
  // as a user may remove a form file.
  for (const char* name : {"BIPOPROD.FMT", "BIPOSHIP.FMT"}) ASSERT_TRUE(std::filesystem::remove(dir_ + "/" + name)) << name;
  // This form exists and has one line, yet layout 2 keeps its six: the missing document form skips
  // the product labels too.
  Form("INVPROD.FMT", "x\n");
  Form("CVLABEL.FMT", "a\nb\n");
  LabelDefaultsPref r{};
  for (LabelLayout& l : r.layouts) LabelLayoutInit(&l);
  ScreenRecorder keys;
  EXPECT_EQ(LabelLayoutsFromForms(0, &r), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgFormFileMissing)) << keys.All();
  EXPECT_EQ(r.layouts[2].linesPerLabel, 6) << "left with the document labels";
  EXPECT_EQ(r.layouts[3].linesPerLabel, 2);
}

// ---- Alignment ----------------------------------------------------------------------------

TEST_F(Labels, TheAlignmentPrintShowsEveryCodeAsXs) {
  // The blanks inside the braces count, so the first code gives 12 X. With " Ltd" that makes 16
  // characters, exactly the width of the label.
  Form("ALIGN.FMT", "{NAME      } Ltd\n{CITY}\n");
  LabelLayout l = Layout(2, 16, 2, 1, 2);
  l.rowsPerPage = 1;
  // The job only points to the layout, so the layout must live until the print is done.
  LabelJob job{"ALIGN.FMT", "Label Alignment", &l};
  EXPECT_EQ(PrintLabelAlign(&job, nullptr), 0);
  std::vector<std::pair<int, std::string>> texts;
  for (const Sent& s : Rec().Of(rp::kRpText)) texts.emplace_back(s.As<rp::RpTextPacket>().column, s.Text());
  // The second label starts at 16 + 2 = 18, since margin 1 leaves no blank column. The texts come
  // label by label, both lines of one before the next.
  const std::vector<std::pair<int, std::string>> want = {
      {0, "XXXXXXXXXXXX Ltd"}, {0, "XXXXXX"}, {18, "XXXXXXXXXXXX Ltd"}, {18, "XXXXXX"}};
  EXPECT_EQ(texts, want);
  EXPECT_TRUE(Rec().ended);
  EXPECT_EQ(LabelPageLine(1), nullptr) << "the buffer is freed";
}

TEST_F(Labels, AMissingAlignmentFormPrintsNothing) {
  LabelLayout l = Layout(1, 10, 1, 1);
  LabelJob job{"NOSUCH.FMT", "Label Alignment", &l};
  ScreenRecorder keys;
  // The return is 0 whether or not anything was printed, so the message and the empty recording
  // are what show the difference.
  EXPECT_EQ(PrintLabelAlign(&job, nullptr), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgFormFileMissing));
  EXPECT_TRUE(Rec().sent.empty());
  // A name that leads out of the company folder prints nothing either.
  LabelJob outside{"../ZORGNRL.FMT", "Label Alignment", &l};
  EXPECT_EQ(PrintLabelAlign(&outside, nullptr), 0);
  EXPECT_TRUE(Rec().sent.empty());
}

}  // namespace labelstest
