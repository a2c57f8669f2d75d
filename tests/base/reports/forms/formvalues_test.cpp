// Form field values over fixture records with the entries of the built
// dictionary, the writing of form lines through the recording report engine,
// the alignment pattern of a form file, and the form-name rule.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/screenfields.h"
#include "core/users.h"
#include "filenew.h"
#include "maint/terms/terms_screen.h"
#include "maint/weightunit/weightunit_screen.h"
#include "mastertyped.h"
#include "core/weightunit_table.h"
#include "panelkit/files.h"
#include "records/terms_record.h"
#include "records/weightunit_record.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formvalues.h"
#include "reports/forms/outside.h"
#include "writertest.h"

namespace formvaluestest {

using namespace wt;

// Strips blanks only, so a tab or line end would stay. Text that is empty or all blanks gives an
// empty string before substr can see npos. "     1500.00" comes back as "1500.00".
std::string Trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  if (a == std::string::npos) return {};
  return s.substr(a, s.find_last_not_of(' ') - a + 1);
}

// The whole field is cleared first and at most N - 1 characters are copied, so the field always
// ends in a NUL, longer text is cut, and nothing of an earlier, longer value is left when a test
// fills the same field again.
template <size_t N>
void Fill(char (&field)[N], const char* text) {
  std::memset(field, 0, N);
  std::memcpy(field, text, std::min(N - 1, std::strlen(text)));
}

// Read by ChooseOutput when a form is printed. It outlives a single test, so FormPattern::SetUp
// puts it back to the preview each time.
uint8_t g_kind = kRepPreview;
// Takes the place of the layout dialog: it gives the report the default setup, sets the output
// kind from g_kind and opens the output, whose result becomes the dialog's answer.
int ChooseOutput(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, DefaultSetup());
  report->outputKind = g_kind;
  return ReportOutputOpen(report);
}

class FormValues : public WriterTest {
 protected:
  // A fatal failure inside a called function only leaves that function, so HasFatalFailure is
  // asked after each step that later ones build on.
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Form Values Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    output_.Install();
    // The built dictionary is copied into the company folder before FormDictAlloc. If the copy
    // fails, the assertion leaves SetUp at once and the test body does not run.
    ASSERT_EQ(NxCopy(FilePath(kVariableFile), (dir_ + "/WZORVAR.DB").c_str(), 1), 0);
    FormDictAlloc();
  }
  // GoogleTest calls this even after a fatal failure in SetUp, so FormDictFree can run without a
  // FormDictAlloc before it.
  void TearDown() override {
    FormDictFree();
    WriterTest::TearDown();
  }
  // The loaded entry of a code (the groups loaded decide which).
  static TagColumnVar E(const char* code) {
    // Starts zeroed, and a code that is not found is reported by name without stopping the test.
    TagColumnVar e{};
    EXPECT_TRUE(FormDictFind(code, &e)) << code;
    return e;
  }
  // Formats one document field through its dictionary entry and returns the text with its padding,
  // so a caller can check the alignment or Trim it away. A terms value of 0 stands for no open
  // terms file.
  static std::string Billing(const char* code, const TagBiPoHeader& h, const TagBiPoDetail& l, int room = 12,
                             int16_t terms = 0) {
    const TagColumnVar e = E(code);
    char out[kFormValueSize];
    EXPECT_EQ(FormFieldBillingValue(out, 1, room, terms, &h, &l, &e), 1);
    return out;
  }
  // Joins the texts of both text commands in the order sent, with a '|' after each, so that "Net
  // 30|" shows one field and "Net|30|" would show two. Rules are not included; Rules() collects
  // those.
  static std::string Texts() {
    std::string out;
    for (const Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) out += s.Text() + "|";
    return out;
  }
  // The range is half open: seven dashes after "Total " start at column 6 and give {6, 13}.
  struct Rule {
    int from, to;
    char fill;
    bool operator==(const Rule&) const = default;
  };
  static std::vector<Rule> Rules() {
    std::vector<Rule> out;
    for (const Sent& s : Rec().Of(rp::kRpRule)) {
      auto r = s.As<rp::RpRulePacket>();
      out.push_back({r.columnFrom, r.columnTo, char(r.fill)});
    }
    return out;
  }
};

TEST_F(FormValues, CustomerValuesMasksAndTheSalutation) {
  ASSERT_EQ(FormDictLoad(0, 4, kDictEndOfGroups), 0);
  TagCustVend cv{};
  Fill(cv.address.name, "Ann Lee");
  // These are the entry masks themselves, with letters where digits would be typed, as in a field
  // nobody has filled in.
  Fill(cv.address.zipCode, "ccccc-cccc");
  Fill(cv.address.phone, "(nnn) nnn-nnnn");
  Fill(cv.address.phone2, "(nnn) nnn-nnnn");
  FormAgingBlock aging{};
  aging.creditAvailable = 1500;
  aging.lastInvoiceDate = 20240305;
  char out[kFormValueSize];
  struct Case {
    const char* code;
    int room;
    const char* printed;
  };
  const Case cases[] = {
      {"ZIP", 10, ""},                          // the bare entry mask
      {"PHONE", 14, ""},
      {"PHONE_2", 14, "(nnn) nnn-nnnn"},        // the second phone prints as stored
      {"NAME", 20, "Ann Lee             "},
      {"CR_AVAIL", 12, "     1500.00"},         // from the aging block
      {"I_DATE", 10, "03/05/24"},               // the aging block's, not the record's
      {"SAL", 41, "Dear Ann Lee:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    const TagColumnVar e = E(c.code);
    // The return is 1 even for the values that print as an empty text, so it does not tell whether
    // anything was printed.
    EXPECT_EQ(FormFieldCustVendValue(out, c.room, &cv, &aging, &e), 1);
    EXPECT_EQ(std::string(out), c.printed);
  }

  // Holds one Enter for the message that the unresolved code brings up.
  ScreenRecorder recorder{kPkKeyEnter};
  TagColumnVar sal = E("SAL");
  // The salutation is built from the entry's description, whose codes are replaced. Here the
  // description names its own code, which cannot be resolved this way. Only the local copy of the
  // entry is changed.
  Fill(sal.description, "Dear {SAL}:");
  FormFieldCustVendValue(out, 41, &cv, &aging, &sal);
  EXPECT_STREQ(out, "Dear {SAL}:") << "printed as it stands";
  EXPECT_TRUE(recorder.Saw("{SAL} is not in the variables dictionary")) << recorder.All();
}

TEST_F(FormValues, DocumentValues) {
  ASSERT_EQ(FormDictLoad(0, 1, 2, 5, 6, 7, 8, kDictEndOfGroups), 0);
  TagBiPoHeader h{};
  // INVNO prints without the leading zeros and from the left: "0000001234" in ten columns becomes
  // "1234" and six blanks.
  Fill(h.docNumber, "0000001234");
  Fill(h.billTo.name, "Northwind Trading Company of Springfield");  // 40 characters
  Fill(h.billTo.zipCode, "ccccc-cccc");
  h.netToPay = 100;
  h.taxableTotal2 = 50;
  Fill(h.termsCode, "NET2");
  TagBiPoDetail l{};
  l.DocType = 'O';
  l.LineKind = kLineProduct;
  l.SellFraction = 1;
  l.QtyOrdered = 4;
  l.ExtendedAmount = 100;
  l.UnitPrice = 25;
  Fill(l.Measure, "EACH");

  EXPECT_EQ(Billing("INVNO", h, l, 10), "1234      ");
  EXPECT_EQ(Billing("CV_NAME", h, l, 9), "Northwind") << "{CV_NAME} is nine columns";
  EXPECT_EQ(Billing("CV_ZIP", h, l, 10), "");
  EXPECT_EQ(Billing("I_TXT", h, l, 9), "") << "no vendor product code";
  EXPECT_EQ(Billing("B_TXT", h, l, 11), "") << "nothing backordered";
  // The price takes four decimals and is joined to the measure. The 14 characters are then filled
  // with blanks to the room of 22.
  EXPECT_EQ(Billing("@PRICE/MSR", h, l, 22), "@ 25.0000/EACH        ");
  // With a vendor code and a backordered quantity the same two entries now print their fixed
  // texts. These are not padded: "Item #:" stays seven characters in a room of nine.
  Fill(l.VendorProductCode, "V-100");
  l.QtyBackOrdered = 2;
  EXPECT_EQ(Billing("I_TXT", h, l, 9), "Item #:");
  EXPECT_EQ(Billing("B_TXT", h, l, 13), "Backordered");

  struct Price {
    const char* name;
    uint8_t kind;
    char status;
    double ordered, shipped;
    int16_t fraction;
    const char* printed;
  };
  // PRICE_D is the extended amount of 100 divided by the quantity in selling units: 100 / 4 = 25,
  // and 24 pieces at 12 to the unit give 100 / (24 / 12) = 50. The 'O' line uses the ordered
  // quantity, the 'I' line the shipped one. A zero quantity or fraction prints 0.00 instead of
  // dividing by zero.
  const Price prices[] = {
      {"ordered", kLineProduct, 'O', 4, 0, 1, "25.00"},
      {"shipped", kLineService, 'I', 0, 2, 1, "50.00"},
      {"by the selling fraction", kLineProduct, 'O', 24, 0, 12, "50.00"},
      {"comment line", kLineDescription, 'O', 4, 0, 1, "0.00"},
      {"nothing ordered", kLineProduct, 'O', 0, 0, 1, "0.00"},
      {"no fraction", kLineProduct, 'O', 4, 0, 0, "0.00"},
  };
  for (const Price& p : prices) {
    SCOPED_TRACE(p.name);
    // Each case changes its own copy, so the amount of 100 stays and no quantity carries over to
    // the next case.
    TagBiPoDetail line = l;
    line.LineKind = p.kind;
    line.DocType = p.status;
    line.QtyOrdered = p.ordered;
    line.QtyShipped = p.shipped;
    line.SellFraction = p.fraction;
    EXPECT_EQ(Trim(Billing("PRICE_D", h, line)), p.printed);
  }

  EXPECT_EQ(Trim(Billing("DISC_TOTAL", h, l)), "100.00") << "no terms file: no discount";
  {
    // The terms record is entered through its own screen with 2 percent. The block ends the screen
    // before the file is opened for the lookup below.
    char key[sizeof(TermsRec::code)] = {};
    TermsCodeForm(key, "NET2");
    TermsScreen screen;
    mastertyped::TypedOn<TermsRec>(screen, TermsFieldTable(), "NET2", {{kTermsFieldPercent, "2"}}, kTermsFile, key);
  }
  FileHandle termsFile = company::Opened(kTermsFile);
  // The discount is taken on the taxable total and subtracted from the net: 2 percent of 50 is 1,
  // so 100 becomes 99. Taken on the net it would give 98.
  EXPECT_EQ(Trim(Billing("DISC_TOTAL", h, l, 12, termsFile.get())), "99.00");
  Fill(h.termsCode, "NONE");
  EXPECT_EQ(Trim(Billing("DISC_TOTAL", h, l, 12, termsFile.get())), "100.00") << "terms not on file";
}

// The total weight is converted for the print only: every copy of a form
// prints the same weight, and the header keeps the stored one.
TEST_F(FormValues, TotalWeightConvertedForThePrintOnly) {
  {
    char key[sizeof(TagWeightUnit::code)] = {};
    WUnitCodeKey(key, "kg");
    WeightUnitScreen screen;
    const TagWeightUnit kg = mastertyped::TypedOn<TagWeightUnit>(
        screen, WeightUnitFieldTable(), "kg",
        {{kWUnitFieldDescription, "Kilograms"}, {kWUnitFieldFactor, "2.5"}, {kWUnitFieldDefault, "N"}},
        kWeightUnitFile, key);
    // The printed weight below rests on this factor, so the test stops here if the screen stored
    // another one.
    ASSERT_DOUBLE_EQ(kg.factor, 2.5);
  }
  TagBiPoHeader h{};
  h.totalWeight = 10;
  Fill(h.weightUnit, "kg");
  // The entry is built by hand, so this test needs no dictionary groups loaded.
  TagColumnVar weight{};
  weight.group = kDictGroupDocFooter;
  weight.fieldNumber = kFieldTotalWeight;
  weight.justify = 'N';
  weight.type = kFormTypeDouble;
  weight.printWidth = 12;
  // Seven bytes are the six characters of the format and its NUL.
  std::memcpy(weight.printFormat, "%12.2f", 7);
  const TagBiPoDetail l{};
  char first[kFormValueSize], second[kFormValueSize];
  FormFieldBillingValue(first, 1, 12, 0, &h, &l, &weight);
  // Printed twice from the same header: 10 x 2.5 = 25. Had the first call written the converted
  // weight back, the second would print 62.50.
  FormFieldBillingValue(second, 1, 12, 0, &h, &l, &weight);
  EXPECT_EQ(Trim(first), "25.00");
  EXPECT_STREQ(first, second);
  EXPECT_EQ(h.totalWeight, 10);
}

TEST_F(FormValues, AddressStatementAndBillOfMaterials) {
  ASSERT_EQ(FormDictLoad(0, 7, kDictEndOfGroups), 0);
  TagBiPoHeader h{};
  Fill(h.billTo.name, "Bill Co");
  h.shipToMode = 'S';
  char out[kFormValueSize];
  TagColumnVar e = E("S_NAME");
  FormFieldAddressValue(out, 10, &h, &e);
  EXPECT_STREQ(out, "Bill Co   ") << "no ship-to lines: the bill-to address";
  Fill(h.shipTo.name, "Ship Co");
  FormFieldAddressValue(out, 10, &h, &e);
  EXPECT_STREQ(out, "Ship Co   ");
  // The ship-to name is still filled, so it is the mode alone that brings back the bill-to
  // address.
  h.shipToMode = 'R';
  FormFieldAddressValue(out, 10, &h, &e);
  EXPECT_STREQ(out, "Bill Co   ") << "remarks in the ship-to block";
  EXPECT_STREQ(h.shipTo.name, "Ship Co") << "the caller's header is only read";

  // Another load for the statement codes; E finds its entries among the groups loaded last.
  ASSERT_EQ(FormDictLoad(0, 9, 10, kDictEndOfGroups), 0);
  TagOpenInvoice item{};
  item.type = 'P';
  item.documentDate = 20240131;
  item.amount = 42.5;
  FormAgingBlock aging{};
  aging.daysPastDue = 31;
  aging.balanceDue = 7.25;
  StatementsPref settings{};
  // The nine bytes bring no NUL of their own; the text relies on the zeroed settings around it.
  std::memcpy(settings.reserved016, "Thank you", 9);
  struct Case {
    const char* code;
    int room;
    const char* printed;
  };
  const Case statement[] = {
      {"DESC", 10, "Payment   "}, {"T", 3, " P "},          {"D_INV", 8, "01/31/24"},
      {"AMOUNT", 12, "       42.50"}, {"DS", 4, "  31"},   {"BAL_DUE", 12, "        7.25"},
      {"MSG1", 12, "Thank you   "},
  };
  for (const Case& c : statement) {
    SCOPED_TRACE(c.code);
    e = E(c.code);
    FormFieldStatementValue(out, c.room, &aging, &settings, &item, &e);
    EXPECT_STREQ(out, c.printed);
  }

  ASSERT_EQ(FormDictLoad(0, 11, 12, kDictEndOfGroups), 0);
  TagAssmHeader a{};
  Fill(a.AssemblyCode, "KIT-1");
  a.Quantity = 3;
  a.BuyFraction = 1;
  a.TranDate = 20240102;
  TagAssmDetail c{};
  Fill(c.ComponentCode, "BOLT");
  c.Needed = 12;
  c.BuyFraction = 1;
  c.AmountShifted = 9.5;
  // The alignment comes from the entry and not from the kind of value: ASSM_QTY is set to the
  // right in ten columns although the room is 12, while NEEDED starts at the left and is padded to
  // 12.
  const Case bom[] = {
      {"ASSM_CODE", 14, "KIT-1         "}, {"DATE", 8, "01/02/24"},     {"ASSM_QTY", 12, "    3.0000"},
      {"COMP_CODE", 14, "BOLT          "}, {"NEEDED", 12, "12.0000     "}, {"AMT_SHIFT", 12, "        9.50"},
  };
  for (const Case& k : bom) {
    SCOPED_TRACE(k.code);
    e = E(k.code);
    EXPECT_EQ(FormFieldValue(out, 1, k.room, &a, &c, &e), 1);
    EXPECT_STREQ(out, k.printed);
  }
}

TEST_F(FormValues, ControlCodes) {
  ASSERT_EQ(FormDictLoad(1, 1, kDictEndOfGroups), 0);
  TagRepInfo report;
  StartRecorded(&report);
  char out[kFormValueSize];
  TagColumnVar e = E("PG");
  // True means there is a text to print. COND and NEW_PG below act on the report itself, so they
  // return false and leave the text empty.
  EXPECT_TRUE(FormFieldControl(out, 7, &e, &report));
  EXPECT_STREQ(out, "7");
  e = E("COND");
  EXPECT_FALSE(FormFieldControl(out, 7, &e, &report));
  EXPECT_STREQ(out, "");
  EXPECT_EQ(report.font.number, kRepFontBody136);
  // Counted beforehand, so a page begun when the report started does not matter; only the one that
  // NEW_PG adds is checked.
  const size_t pages = Rec().Count(rp::kRpNewPage);
  e = E("NEW_PG");
  EXPECT_FALSE(FormFieldControl(out, 7, &e, &report));
  EXPECT_EQ(Rec().Count(rp::kRpNewPage), pages + 1);
  ReportEnd(&report);

  char date[32];
  FormDateText(20240305, 3, date, sizeof date);
  EXPECT_STREQ(date, "Mar. 05, 2024");
  FormDateText(20240305, 6, date, sizeof date);
  EXPECT_STREQ(date, "05 Mar., 2024");
  FormDateText(20240305, 8, date, sizeof date);
  EXPECT_STREQ(date, "2024/03/05");
}

TEST_F(FormValues, FormLineTokensRulesAndHardBlanks) {
  TagRepInfo report;
  StartRecorded(&report);
  // Drops what starting the report sent, leaving only the commands of the form line.
  Rec().sent.clear();
  // "Total ------- " fills columns 0 to 13, so the seven mask characters take 14 to 20 and come
  // out as a rule of X.
  const std::string mask(7, char(kFormMask));
  EXPECT_EQ(FormLineWrite(&report, ("Total ------- " + mask).c_str()), 1);
  EXPECT_EQ(Texts(), "Total|");
  EXPECT_EQ(Rules(), (std::vector<Rule>{{6, 13, '-'}, {14, 21, 'X'}}));

  Rec().sent.clear();
  // The literal is split because a hex escape would also swallow the digits 3 and 0. The byte B7
  // holds the two words together as one token and prints as a blank.
  EXPECT_EQ(FormLineWrite(&report, "Net\xB7" "30 == x"), 1);
  EXPECT_EQ(Texts(), "Net 30|==|x|") << "one field for the joined words; '==' is too short for a rule";
  EXPECT_TRUE(Rules().empty());

  // A line of blanks alone returns 0, where a line with something to print returns 1.
  EXPECT_EQ(FormLineWrite(&report, "     "), 0);
  ReportEnd(&report);

  // A token longer than the token buffer is cut to it.
  const std::string path = dir_ + "/long.txt";
  StartOnFile(&report, kRepFormatText, path);
  report.lineWidth = kRepLineLimit;  // room for the whole token on the line
  // The 400 letters are cut to kFormTokenSize - 1, leaving space for the NUL. The blank expected
  // right after them shows that the rest of the token is not printed behind it.
  EXPECT_EQ(FormLineWrite(&report, ("x " + std::string(400, 'A') + " y").c_str()), 1);
  ReportLineFeed(&report, 1);
  ReportEnd(&report);
  const std::string written = Read(path);
  EXPECT_EQ(written.rfind("x " + std::string(kFormTokenSize - 1, 'A') + " ", 0), 0u) << written;
  EXPECT_EQ(written.find(std::string(kFormTokenSize, 'A')), std::string::npos);
}

class FormPattern : public FormValues {
 protected:
  // The base SetUp comes first because it makes the folder the pattern file is written to.
  void SetUp() override {
    FormValues::SetUp();
    ReportOutputCalls output;
    output.fileOpen = &OpenHanded;
    output.layoutDialog = &ChooseOutput;
    ReportOutputCallsSet(output);
    g_kind = kRepPreview;
    std::ofstream(dir_ + "/PATTERN.FMT") << "INVOICE {INVNO....}\n\nTotal ------- {TOTAL}\n{CV_NAME} Net\xB7" "30\n";
  }
};

TEST_F(FormPattern, PrintsToThePreviewAndToATextFile) {
  EXPECT_EQ(FormPrintCustom(0, "PATTERN.FMT", 0), 0);
  EXPECT_EQ(Texts(), "INVOICE|Total|Net 30|");
  // Each code turns into a rule as wide as the code with its braces: {INVNO....} is 11 characters
  // from column 8, so 8 to 19, and {CV_NAME} gives 0 to 9.
  EXPECT_EQ(Rules(), (std::vector<Rule>{{8, 19, 'X'}, {6, 13, '-'}, {14, 21, 'X'}, {0, 9, 'X'}}));

  const std::string path = dir_ + "/pattern.txt";
  int handle = -1;
  ASSERT_EQ(PkFileCreate(path.c_str(), &handle), 0);
  g_kind = kRepTextFile;
  // OpenHanded passes this handle on as the report's output file, so the test knows which file to
  // read afterwards.
  g_nextHandle = handle;
  g_nextFormat = kRepFormatText;
  EXPECT_EQ(FormPrintCustom(0, "PATTERN.FMT", 0), 0);
  // Text-file lines are as wide as the report and end in CR LF.
  auto line = [](std::string text) { return text + std::string(80 - text.size(), ' ') + "\r\n"; };
  // The empty form line becomes a bare CR LF without padding, unlike the lines that hold text.
  EXPECT_EQ(Read(path), line("INVOICE XXXXXXXXXXX") + "\r\n" + line("Total ------- XXXXXXX") + line("XXXXXXXXX Net 30"));
}

TEST_F(FormPattern, MissingFilesBadNamesAndLaserForms) {
  ScreenRecorder recorder{kPkKeyEnter, kPkKeyEnter, kPkKeyEnter};
  // FormPrintCustom returns 0 although nothing was printed, so only the message tells what
  // happened. Each of the three calls uses up one Enter.
  EXPECT_EQ(FormPrintCustom(0, "NOSUCH.FMT", 0), 0);
  EXPECT_TRUE(recorder.SawMessage(kMsgFormFileMissing)) << recorder.All();
  EXPECT_EQ(FormPrintCustom(0, "../PATTERN.FMT", 0), 0);
  EXPECT_TRUE(recorder.SawMessage(kMsgFormNameInvalid)) << recorder.All();
  EXPECT_EQ(FormPrintCustom(1, "PATTERN.FMT", 0), 0);
  EXPECT_TRUE(recorder.SawMessage(kMsgOutsideProgramMissing)) << "no form compiler: " << recorder.All();
  EXPECT_TRUE(Texts().empty()) << "nothing printed";
}

TEST_F(FormValues, FormNameRule) {
  struct Case {
    const char* name;
    bool valid;
  };
  // The extension is added by FormNamePath, so a dot in the name is refused, as are a blank,
  // either slash and an empty name.
  const Case cases[] = {{"INVOICE", true}, {"MY_CHK-2", true}, {"INV 2", false}, {"../x", false},
                        {"A.B", false},    {"a/b", false},     {"a\\b", false},  {"", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScreenRecorder recorder{kPkKeyEnter};
    char path[kFormPathSize];
    // Filled with a visible character, so the empty path expected for a bad name must have been
    // written by the call.
    std::memset(path, 'x', sizeof path);
    EXPECT_EQ(FormNamePath(c.name, ".FMT", path, sizeof path), c.valid);
    EXPECT_EQ(FormNameValid(c.name), c.valid);
    if (c.valid) {
      EXPECT_EQ(std::string(path), dir_ + "/" + c.name + ".FMT");
      // A valid name passes without a message waiting for a key.
      EXPECT_EQ(recorder.Waits(), 0u);
    } else {
      EXPECT_STREQ(path, "") << "no path";
      EXPECT_TRUE(recorder.SawMessage(kMsgFormNameInvalid));
    }
  }
}

}  // namespace formvaluestest
