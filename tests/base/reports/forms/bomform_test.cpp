// The bill-of-materials form engine printed to text files: a bill running
// over two pages of a form, a detail region too short, a form without detail
// lines, no components, {BLANK}, SLF and SL lines, and templates longer than
// any fixed store would hold.
#include "core/codekeys.h"
#include "reports/forms/bomform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "core/users.h"
#include "itemcompany.h"
#include "maint/product/product_screen.h"
#include "mastertyped.h"
#include "panelkit/text.h"
#include "records/systempref_record.h"
#include "reports/forms/bomwork.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formvalues.h"
#include "reports/writer/writer.h"
#include "syspreftyped.h"
#include "writertest.h"

namespace bomform_test {

using namespace wt;
using Pages = std::vector<std::vector<std::string>>;

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// A company made by File > New (average costing); the bill of the kit K,
// its components typed on the product screen, exploded for one kit as the
// bill's print does before it prints.
class BomForm : public WriterTest {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    itemcompany::Made(dir_, "Bill Form Company");
    if (HasFatalFailure()) return;
    syspreftyped::Change({{kSysOptCostingMethod, 'A'}});
    output_.Install();
    ASSERT_EQ(BomWorkCreate(&work_, dir_.c_str()), 1);
    path_ = dir_ + "/out.txt";
  }
  void TearDown() override {
    BomWorkRemove(&work_);
    WriterTest::TearDown();
  }

  // Components C1 ... Cn ("Part i", one on hand at a cost of i.00) on the
  // bill of K ("Kit"), one of each, and the bill exploded for one K under
  // the reference BUILD. Without components K has no bill: the explosion
  // then finds the next bill on file (L's, of C1) not its own and writes K's
  // header alone.
  void Bill(int count) {
    std::vector<mastertyped::Component> lines;
    static std::vector<std::string> codes;
    codes.clear();
    for (int i = 1; i <= std::max(count, 1); ++i) codes.push_back("C" + std::to_string(i));
    for (int i = 1; i <= std::max(count, 1); ++i) {
      const std::string& code = codes[i - 1];
      mastertyped::Product(code.c_str(), {{kProdFieldDescription, "Part " + std::to_string(i)}});
      char key[kItemCodeSize] = {};
      ItemCodeForm(key, code);
      ProductScreen screen;
      const TagProduct stocked = mastertyped::SavedBy<TagProduct>(
          screen, "\"" + code + "\" Enter F7 \"OPENING\" Enter \"1\" Enter Enter \"" + std::to_string(i) + "\" Enter F10",
          kProductFile, key);
      EXPECT_DOUBLE_EQ(stocked.averageCost, i) << code;
      lines.push_back({code.c_str(), "1"});
    }
    mastertyped::Product("K", {{kProdFieldDescription, "Kit"}});
    if (count) {
      mastertyped::Bill("K", lines);
    } else {
      mastertyped::Product("L", {{kProdFieldDescription, "Other kit"}});
      mastertyped::Bill("L", lines);
    }
    ItemCodeForm(work_.assemblyCode, "K");
    std::strcpy(work_.reference, "BUILD");
    work_.date = 20240315;
    work_.quantity = 1;
    ASSERT_TRUE(BomExplodeProduct(&work_));
  }

  // Prints copies of the bill on the form text; the result of the last copy.
  int Print(const std::string& form, int linesPerComponent, int copies = 1) {
    const std::string formPath = dir_ + "/BOM.FMT";
    std::ofstream(formPath) << form;
    TransInfoEntry settings{};
    settings.quantityMode = 'D';
    settings.linesPerItem = int16_t(linesPerComponent);
    TagRepInfo report;
    StartOnFile(&report, kRepFormatText, path_);
    int reader = -1;
    int result = -1;
    if (BomFormOpen(kBomFormLineWidth, kBomFormBufferSize, formPath.c_str(), &reader)) {
      BomPrintState state;
      state.linesPerComponent = linesPerComponent;
      EXPECT_TRUE(BomFormScan(&state, reader));
      scanned_ = state;
      EXPECT_TRUE(BomTemplateLoad(kBomTemplateLineLength, &state, reader));
      for (int i = 0; i < copies && result != kBomStopped; ++i)
        result = BomFormPrint(&work_, &settings, reader, &state, &report);
      BomFormClose(&reader);
    }
    pageAfter_ = report.pageNumber;
    ReportEnd(&report);
    return result;
  }

  Pages Read() { return TextPages(WriterTest::Read(path_)); }

  BomWorkFiles work_;
  BomPrintState scanned_;
  int pageAfter_ = 0;
  std::string path_;
};

constexpr char kForm[] =
    "BILL {ASSM_CODE} {DESC..}\n"
    "----\n"
    "{COMP_CODE} {AMT_SHIFT.}\n"
    "{COMP_CODE}\n"
    "{COMP_CODE}\n"
    "FOOT\n";

TEST_F(BomForm, TheFormsRegionsAreFound) {
  Bill(0);
  Print(kForm, 1);
  EXPECT_EQ(scanned_.firstDetailLine, 2);
  EXPECT_EQ(scanned_.lastDetailLine, 4);
  EXPECT_EQ(scanned_.lastNonEmptyLine, 5);
  EXPECT_EQ(scanned_.lineCount, 6);
  EXPECT_EQ(scanned_.endsWithNewPage, 0);
}

TEST_F(BomForm, FiveComponentsOnAThreeLineRegionTakeTwoPages) {
  Bill(5);
  EXPECT_EQ(Print(kForm, 1), 0);
  const Pages expected = {
      {"BILL K           Kit", "----", "C1                  1.00", "C2                  2.00", "C3                  3.00", ""},
      {"BILL K           Kit", "----", "C4                  4.00", "C5                  5.00", "", ""}};
  EXPECT_EQ(Read(), expected) << WriterTest::Read(path_);
}

TEST_F(BomForm, AFormStartingWithItsDetailLinesHasNoHeader) {
  Bill(3);
  EXPECT_EQ(Print("{COMP_CODE}\n{COMP_CODE}\nEND\n", 1), 0);
  EXPECT_EQ(Read(), (Pages{{"C1", "C2", ""}, {"C3", "", ""}})) << WriterTest::Read(path_);
}

TEST_F(BomForm, ARegionShorterThanAComponentPrintsTheHeaderAndStops) {
  Bill(2);
  Print(kForm, 4);
  const Pages pages = Read();
  ASSERT_EQ(pages.size(), 1u) << WriterTest::Read(path_);
  EXPECT_EQ(pages[0][0], "BILL K           Kit");
  for (size_t i = 2; i < pages[0].size(); ++i) EXPECT_EQ(pages[0][i], "");
  EXPECT_EQ(pageAfter_, 2) << "a new page after the header";
}

TEST_F(BomForm, AFormWithoutDetailLinesPrintsOnceAndEndsThePage) {
  Bill(3);
  EXPECT_EQ(Print("BILL {ASSM_CODE} {REF......}\nTOTAL {ASSM_AMT...}\n", 1), 0);
  const std::string text = WriterTest::Read(path_);
  EXPECT_EQ(Read(), (Pages{{"BILL K           BUILD", "TOTAL         6.00"}})) << text;
  EXPECT_EQ(pageAfter_, 2);
}

TEST_F(BomForm, NoComponentsPrintTheHeaderAloneWithoutANewPage) {
  Bill(0);
  EXPECT_EQ(Print(kForm, 1), kBomNoComponent);
  const std::string text = WriterTest::Read(path_);
  EXPECT_EQ(Read(), (Pages{{"BILL K           Kit", "----"}})) << text;
  EXPECT_EQ(pageAfter_, 1);
}

TEST_F(BomForm, BlankSlfAndSlLines) {
  Bill(2);
  // Three template lines: the code, a {BLANK} line and a held total; an SLF
  // line in the header shares its line with the next.
  const char form[] =
      "BILL {SLF}\n"
      "                {ASSM_CODE}\n"
      "{COMP_CODE} {DESC..}\n"
      "{BLANK} {COMP_CODE}\n"
      "TOTAL {ASSM_AMT..} {SL}\n"
      "{COMP_CODE}\n"
      "{COMP_CODE}\n"
      "{COMP_CODE}\n"
      "{COMP_CODE}\n"
      "{COMP_CODE}\n";
  EXPECT_EQ(Print(form, 3), 0);
  const Pages pages = Read();
  ASSERT_EQ(pages.size(), 1u) << WriterTest::Read(path_);
  const std::vector<std::string> want = {"BILL            K", "C1          Part 1", "", "TOTAL", "C2          Part 2", "", "TOTAL",
                                         "",       "",              "TOTAL         3.00"};
  EXPECT_EQ(pages[0], want) << WriterTest::Read(path_);
}

TEST_F(BomForm, TwentyFiveLinesPerComponentPrint) {
  Bill(2);
  std::string form = "BILL {ASSM_CODE}\n";
  for (int i = 0; i < 60; ++i) form += "{COMP_CODE} " + std::to_string(i) + "\n";
  EXPECT_EQ(Print(form, 25), 0);
  const Pages pages = Read();
  ASSERT_EQ(pages.size(), 1u);
  ASSERT_GE(pages[0].size(), 51u);
  EXPECT_EQ(pages[0][1], "C1          0");
  EXPECT_EQ(pages[0][25], "C1          24");
  EXPECT_EQ(pages[0][26], "C2          0");
  EXPECT_EQ(pages[0][50], "C2          24");
}

// A key pressed while a copy prints stops it with a new page, and no
// further copy prints.
TEST_F(BomForm, AStopEndsTheCopies) {
  Bill(5);
  KeyAtPoll screens(4, {kPkKeyEnter});
  EXPECT_EQ(Print(kForm, 1, 3), kBomStopped);
  EXPECT_TRUE(screens.SawMessage(1057)) << screens.All();
  const Pages pages = Read();
  ASSERT_EQ(pages.size(), 1u) << WriterTest::Read(path_);
  EXPECT_EQ(pageAfter_, 2);
}

// Modes 1 and 2 of the header region, which no print selects yet: mode 2
// passes over the pre-printed first lines of page 1, mode 1 ends the region
// there.
TEST_F(BomForm, HeaderModes) {
  Bill(0);
  const char form[] = "ONE\nTWO\nTHREE {ASSM_CODE}\nFOUR\n{COMP_CODE}\n";
  for (int mode : {2, 1}) {
    SCOPED_TRACE(mode);
    const std::string formPath = dir_ + "/MODE.FMT";
    std::ofstream(formPath) << form;
    TransInfoEntry settings{};
    settings.firstPartLines = 1;
    TagRepInfo report;
    StartOnFile(&report, kRepFormatText, path_);
    int reader = -1;
    ASSERT_TRUE(BomFormOpen(kBomFormLineWidth, kBomFormBufferSize, formPath.c_str(), &reader));
    BomPrintState state;
    ASSERT_TRUE(BomFormScan(&state, reader));
    state.mode = mode;
    report.pageNumber = 1;
    report.lineCounter = 0;
    BomHeaderRead(&work_);
    const int stop = BomHeaderPrint(&work_, &settings, reader, &state, &report);
    const int counter = report.lineCounter;
    BomFormClose(&reader);
    ReportEnd(&report);
    if (mode == 2) {
      EXPECT_EQ(stop, 0);
      // The passed-over lines stay blank on the paper.
      EXPECT_EQ(Read(), (Pages{{"", "", "THREE K", "FOUR"}})) << WriterTest::Read(path_);
    } else {
      EXPECT_EQ(stop, kBomWrapped);
      EXPECT_EQ(counter, 2);
      EXPECT_EQ(Read(), (Pages{{"ONE", "TWO"}}));
    }
  }
}

TEST_F(BomForm, MissingFormIsShownAndNewPageIsNoCode) {
  int reader = -1;
  {
    ScreenRecorder screens({kPkKeyEnter});
    EXPECT_FALSE(BomFormOpen(kBomFormLineWidth, kBomFormBufferSize, (dir_ + "/NONE.FMT").c_str(), &reader));
    EXPECT_TRUE(screens.SawMessage(kMsgFormFileMissing)) << screens.All();
  }
  const std::string formPath = dir_ + "/NP.FMT";
  std::ofstream(formPath) << "{NEW_PG}\n";
  ASSERT_TRUE(BomFormOpen(kBomFormLineWidth, kBomFormBufferSize, formPath.c_str(), &reader));
  TagColumnVar entry{};
  EXPECT_FALSE(FormDictFind("NEW_PG", &entry));
  EXPECT_TRUE(FormDictFind("COMP_CODE", &entry));
  BomFormClose(&reader);
}

TEST(BomFieldValue, ProductCodesPrintFromTheRecord) {
  TagProduct p{};
  ItemCodeForm(p.code, "A1");
  p.buyFraction = 12;
  p.lastSaleDate = 20240315;
  auto entry = [](int field, int type, int offset, const char* format, int width) {
    TagColumnVar e{};
    e.group = kDictGroupProduct;
    e.fieldNumber = int16_t(field);
    e.type = int16_t(type);
    e.offset = int16_t(offset);
    e.printWidth = int16_t(width);
    e.justify = 'L';
    e.dateFormat = 1;
    std::snprintf(e.printFormat, sizeof e.printFormat, "%s", format);
    return e;
  };
  char out[kFormValueSize];
  TagColumnVar code = entry(1, kFormTypeString, 0, "%-14s", 14);
  EXPECT_EQ(FormFieldBomValue(out, 6, &p, &code), 1);
  EXPECT_STREQ(out, "A1    ");
  TagColumnVar bf = entry(17, kFormTypeInt, 270, "%5d", 5);
  FormFieldBomValue(out, 5, &p, &bf);
  EXPECT_EQ(Trim(out), "12");
  TagColumnVar date = entry(30, kFormTypeDate, 282, "%-10s", 8);
  FormFieldBomValue(out, 8, &p, &date);
  EXPECT_STREQ(out, "03/15/24");
}

}  // namespace bomform_test
