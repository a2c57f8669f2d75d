// Page heading and the small report operations.
#include "reports/writer/reportops.h"

#include <cstdlib>

#include <string>
#include <utility>
#include <vector>

#include "core/gnrl.h"
#include "core/users.h"
#include "fieldtypist.h"
#include "filenew.h"
#include "panelkit/report.h"
#include "run.h"
#include "settings/companyinfo.h"
#include "writertest.h"


namespace reportopstest {
using namespace wt;

// A company made by File > New as "Acme Supply Co.", its address, phone
// and fax typed on the company information screen.
class TypedCompany : public WriterTest {
 protected:
  // CompanyFolder::SetUp is called directly, past WriterTest::SetUp, so the output calls are
  // installed here. The company is made and a supervisor signed on before Company types on the
  // information screen.
  void SetUp() override {
    CompanyFolder::SetUp();
    // A failed ASSERT inside a called function leaves just that function, so the set-up looks for
    // it and stops before building on a folder that was not made.
    if (HasFatalFailure()) return;
    filenew::Made(dir_, "Acme Supply Co.");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    output_.Install();
    Company({{2, "12 Harbour Road"}, {3, "Unit 4"}, {4, "Springfield"}, {7, "5551234567"}, {9, "5551239999"}});
  }
  // The company information screen's fields (name 1, address 2 to 4, phone
  // 7, fax 9, print logo 12, logo file 13) typed over and saved; "" blanks
  // a field (a space, or each digit of a phone number taken back).
  static void Company(std::vector<std::pair<int, std::string>> fields) {
    // Each text becomes a piece of key script, in which quoted text is typed and bare words such
    // as Del name keys.
    for (auto& [field, text] : fields) {
      if (!text.empty()) {
        text = "\"" + text + "\"";
      } else if (field == 7 || field == 9) {
        text = "End Del";
        for (int i = 0; i < 14; ++i) text += " Backspace";
      } else {
        text = "\" \"";
      }
    }
    // The typist must be in place before EditCompanyId opens the screen and waits for keys. An
    // empty Missed is required, or later checks would compare against values that were not
    // entered.
    fieldtypist::Typist keys(std::move(fields), "F10");
    EditCompanyId();
    EXPECT_EQ(keys.Missed(), "") << keys.All();
  }
};

using ReportOps = TypedCompany;

// ---- Break-off poll ------------------------------------------------------------------

TEST_F(ReportOps, NoWaitingKeyAsksNothingAndClearsTheKeyRecord) {
  ScreenRecorder screens;
  PkKeyRecord record;
  // The filler shows that the record is cleared even when no key was waiting, so a caller cannot
  // act on an old key.
  std::memset(&record, 0x5A, sizeof record);
  EXPECT_EQ(ReportCheckAbort(&record), 0);
  EXPECT_EQ(screens.Waits(), 0u);
  EXPECT_EQ(record.key, 0);
  for (uint8_t b : record.rest) EXPECT_EQ(b, 0);
  TagRepInfo export4 = Direct(kRepExport);
  export4.exportKind = kRepExportPaged;
  EXPECT_EQ(ReportCheckAbortExport(&export4, &record), 0);
  EXPECT_EQ(screens.Waits(), 0u);
}

TEST_F(ReportOps, AWaitingKeyAsksMessage1057AndTheFirstAnswerStops) {
  struct Case {
    int32_t answer;
    int result;
  };
  // Enter takes the default (the first answer); Esc chooses none.
  for (const Case& c : {Case{kPkKeyEnter, 1}, Case{kPkKeyEsc, 0}}) {
    ScreenRecorder screens({c.answer});
    // The queued x triggers the question but does not answer it; the answer comes from the
    // recorder. The poll uses the x up, as PkKeyPending shows below.
    PkKeyQueue('x');
    PkKeyRecord record{};
    EXPECT_EQ(ReportCheckAbort(&record), c.result) << c.answer;
    EXPECT_TRUE(screens.SawMessage(kMsgReportStop)) << screens.All();
    EXPECT_EQ(record.key, 0);  // the first word is cleared after the question
    EXPECT_FALSE(PkKeyPending());
  }
}

TEST_F(ReportOps, APagedExportBreaksOffAtOnceOtherKindsAsk) {
  TagRepInfo r = Direct(kRepExport);
  r.exportKind = kRepExportPaged;
  {
    ScreenRecorder screens;
    PkKeyQueue('x');
    // The answer 1 comes without a wait, so a paged export stops on the waiting key alone. A null
    // record is accepted.
    EXPECT_EQ(ReportCheckAbortExport(&r, nullptr), 1);
    EXPECT_EQ(screens.Waits(), 0u);
  }
  r.exportKind = kRepExportHtml;
  for (uint8_t kind : {kRepPreview, kRepExport}) {
    r.outputKind = kind;
    ScreenRecorder screens({kPkKeyEsc});
    PkKeyQueue('x');
    EXPECT_EQ(ReportCheckAbortExport(&r, nullptr), 0);
    EXPECT_TRUE(screens.SawMessage(kMsgReportStop)) << screens.All();
  }
}

// ---- Page heading --------------------------------------------------------------------

class Heading : public TypedCompany {
 protected:
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }
};

std::string Pad(const std::string& s, size_t width = 80) {
  return s.size() >= width ? s : s + std::string(width - s.size(), ' ');
}
// The division rounds down, so 15 characters on 80 start at column 32 and the odd blank goes to
// the right. The text must not be longer than the width.
std::string Centred(const std::string& s, size_t width = 80) {
  return Pad(std::string((width - s.size()) / 2, ' ') + s, width);
}
// Text is written over what stands there, and a short line grows with blanks first. That lets the
// time go onto the line that already holds the centred company name.
std::string Placed(std::string line, size_t column, const std::string& text) {
  if (line.size() < column + text.size()) line.resize(column + text.size(), ' ');
  line.replace(column, text.size(), text);
  return line;
}

TEST_F(Heading, ATextFileHeadingSharesTheTimeWithTheNameAndLeavesOneBlankLine) {
  TagRepInfo r;
  const std::string path = Path("heading.prn");
  StartOnFile(&r, kRepFormatText, path);
  r.phoneLine = 1;
  EXPECT_EQ(ReportPageHeader(&r, 0, 0), 0);
  ReportWriteText(&r, "BODY", 0, 1);
  // Date and time are read back from the report, so the comparison does not depend on the clock.
  const std::string date = r.dateText, time = r.timeText;
  ReportEnd(&r);
  const std::string phone = "Phone : (555) 123-4567  Fax : (555) 123-9999";
  std::string first = Placed(Pad(""), 1, date);
  // "Page no. 1" has ten characters and ends at the last column, so it starts at 80 - 10 = 70.
  first = Placed(first, 80 - 10, "Page no. 1");
  const std::string second = Placed(Centred("Acme Supply Co."), 1, time);
  // Printed lines are padded to 80 and end in carriage return and line feed, but the blank line
  // after the heading is a lone line feed without padding.
  const std::string expected = first + "\r\n" + second + "\r\n" + Centred("12 Harbour Road") + "\r\n" +
                               Centred("Unit 4") + "\r\n" + Centred("Springfield") + "\r\n" + Centred(phone) +
                               "\r\n" + "\n" + Pad("BODY") + "\r\n";
  EXPECT_EQ(Read(path), expected);
}

TEST_F(Heading, AHalfWidthLaysTheHeadingOutOnTwiceItAndPutsTheWidthBack) {
  TagRepInfo r;
  const std::string path = Path("half.prn");
  StartOnFile(&r, kRepFormatText, path);
  // A width of 60 gives lines of 2 * 60 = 120 characters, with the page number at 120 - 10 = 110.
  // The report's own width must be 80 again afterwards, or body lines would be laid out wrongly.
  ReportPageHeader(&r, 60, 0);
  EXPECT_EQ(r.lineWidth, 80);
  ReportEnd(&r);
  const std::string text = Read(path);
  const std::string first = text.substr(0, text.find("\r\n"));
  EXPECT_EQ(first.size(), 120u);
  EXPECT_EQ(first.find("Page no. 1"), 120u - 10) << first;
}

TEST_F(Heading, ACompanyWithoutAddressLinesGivesOneLineAndNoBlankSlots) {
  Company({{1, "Solo Trading"}, {2, ""}, {3, ""}, {4, ""}, {7, ""}, {9, ""}});
  TagRepInfo r;
  StartRecorded(&r);
  r.phoneLine = 1;  // no phone: nothing written for it
  ReportPageHeader(&r, 0, 0);
  std::vector<std::string> texts;
  for (const Sent& s : Rec().Of(rp::kRpText)) texts.push_back(s.Text());
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[3], "Solo Trading");
  const auto ends = Rec().Of(rp::kRpBlockEnd);
  ASSERT_EQ(ends.size(), 2u);
  EXPECT_EQ(ends[1].As<rp::RpBlockEndPacket>().line, 1) << "a one-line company block";
  EXPECT_EQ(Rec().Count(rp::kRpPicture), 0u);
}

TEST_F(Heading, WithTheLogoDateTimeAndPageAreRightAlignedOnThreeLinesBesideThePicture) {
  Company({{12, "Y"}, {13, "logo.png"}});
  TagRepInfo r;
  StartRecorded(&r);
  r.lineCounter = 3;
  ReportPageHeader(&r, 0, 0);
  std::vector<rp::RpTextPacket> stamps;
  std::vector<std::string> stampTexts;
  for (const Sent& s : Rec().Of(rp::kRpText)) {
    auto t = s.As<rp::RpTextPacket>();
    // Company lines are sent as texts too; the stamp font tells date, time and page number apart
    // from them.
    if (t.font == kRepFontStamp) {
      stamps.push_back(t);
      stampTexts.push_back(s.Text());
    }
  }
  ASSERT_EQ(stamps.size(), 3u);
  EXPECT_EQ(stampTexts[0], r.dateText);
  EXPECT_EQ(stampTexts[1], r.timeText);
  EXPECT_EQ(stampTexts[2], "Page no. 1");
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(stamps[i].alignment, kRepAlignRightLine) << i;
    EXPECT_EQ(stamps[i].line, 3 + static_cast<int>(i)) << i;
  }
  const auto pictures = Rec().Of(rp::kRpPicture);
  ASSERT_EQ(pictures.size(), 1u);
  const auto picture = pictures[0].As<rp::RpPicturePacket>();
  // Four company lines: the recording engine makes the block one line higher.
  EXPECT_EQ(picture.height, 5);
  EXPECT_EQ(picture.column, 0);
  EXPECT_EQ(picture.line, 0);
  EXPECT_EQ(picture.widthCode, kRepAlignLeft);
  EXPECT_NE(std::string(picture.path).find("IMAGES/logo.png"), std::string::npos) << picture.path;
  // Below the taller of the two blocks: stamps 3 + 4, company 5.
  EXPECT_EQ(r.lineCounter, 8);
  EXPECT_EQ(r.font.number, kRepFontBody80) << "the body font comes back";
}

TEST_F(Heading, NoHeadingOnDataFilesPagedExportsOrAFailedReport) {
  TagRepInfo r;
  StartRecorded(&r);
  r.failed = 1;
  ReportPageHeader(&r, 0, 0);
  // Each state is tried on its own: the flag is taken back before the next state is set, so a
  // heading left out has one possible reason. The count at the end covers the three calls
  // together.
  r.failed = 0;
  r.outputKind = kRepExport;
  r.exportKind = kRepExportPaged;
  ReportPageHeader(&r, 0, 0);
  r.outputKind = kRepPreview;
  r.fileFormat = kRepFormatDelimited;
  ReportPageHeader(&r, 0, 0);
  EXPECT_EQ(Rec().Count(rp::kRpText), 0u);
  r.fileFormat = kRepFormatText;
  ReportEnd(&r);
}

TEST_F(Heading, PageNumberAtColumnMinusOneEndsNineColumnsBeforeTheWidth) {
  for (bool wide : {false, true}) {
    TagRepInfo r;
    const std::string path = Path(wide ? "pageno136.prn" : "pageno80.prn");
    int handle = -1;
    ASSERT_EQ(PkFileCreate(path.c_str(), &handle), 0);
    r = Direct(kRepTextFile, wide);
    r.startPage = 12;
    // ReportOutputStart takes the text file's handle from here, so it has to be set before that
    // call.
    g_nextHandle = handle;
    ASSERT_EQ(ReportOutputStart(&r, "Page"), 1);
    ReportWritePageNo(&r, -1, 1);
    ReportEnd(&r);
    const std::string text = Read(path);
    const size_t width = wide ? 136 : 80;
    // "Page no. 12" has 11 characters, so it starts at 80 - 9 - 11 = 60, or at 116 on a line of
    // 136.
    EXPECT_EQ(text.find("Page no. 12"), width - 9 - 11) << text;
  }
}

// A three-page report through the engine printed to "PDF file", the heading
// on every page.
class HeadingPdf : public TypedCompany {
 protected:
  void SetUp() override {
    TypedCompany::SetUp();
    // TypedCompany::SetUp installs the test's output calls, so the engine is chosen again after
    // it; the null entry selects the real one, which writes the PDF file.
    ReportEngineCallsSet(ReportEngineCalls{nullptr, &RecordingPrinter, &RecordingSetupRead});
  }
};

TEST_F(HeadingPdf, EveryPageShowsTheCompanyDateTimeAndItsPageNumber) {
  const std::string pdftotext = testrun::FindInPath("pdftotext");
  ASSERT_FALSE(pdftotext.empty()) << "poppler-utils is missing";
  TagRepInfo r = Direct(kRepPrinter);
  rp::TagRepSetup setup = DefaultSetup();
  std::snprintf(setup.printer, sizeof setup.printer, "%s", rp::kRpPdfFile);
  ReportSetupPut(&r, setup);
  const std::string file = dir_ + "/heading.pdf";
  std::snprintf(r.exportPath, sizeof r.exportPath, "%s", file.c_str());
  ASSERT_EQ(ReportOutputStart(&r, "Headed Pages"), 1);
  const std::string date = r.dateText, time = r.timeText;
  for (int page = 1; page <= 3; ++page) {
    ReportPageHeader(&r, 0, 0);
    ReportWriteText(&r, ("LINE-" + std::to_string(page)).c_str(), 0, 1);
    if (page < 3) ReportNewPage(&r);
  }
  ScreenRecorder keys;
  EXPECT_EQ(ReportEnd(&r), 0);
  for (int page = 1; page <= 3; ++page) {
    const std::string n = std::to_string(page);
    const std::string text = testrun::Run({pdftotext, "-layout", "-f", n, "-l", n, file, "-"}).out;
    for (const std::string& want : {std::string("Acme Supply Co."), std::string("12 Harbour Road"),
                                    std::string("Springfield"), date, time, "Page no. " + n, "LINE-" + n})
      EXPECT_NE(text.find(want), std::string::npos) << "page " << page << ": " << want << "\n" << text;
  }
}

// ---- One-call writers ---------------------------------------------------------------------

TEST_F(Heading, TokensDashesAndATextFieldInATextFile) {
  TagRepInfo r;
  const std::string path = Path("tokens.prn");
  StartOnFile(&r, kRepFormatText, path);
  // A token lands at the start column plus the position of its first non-blank character in the
  // string: AB at 5 + 0, CD at 5 + 5, EF at 5 + 12. Leading blanks are skipped, trailing ones
  // kept, and the separators come out as blanks.
  ReportWriteTokens(&r, "AB | CD  |  EF", 5, 1, "|");
  ReportWriteDashes(6, 1, &r);
  // The length of 5 cuts the text to "hello".
  EXPECT_EQ(ReportWriteTextField(&r, 10, "hello world", 5, kRepAlignLeft, 1), 1);
  ReportWriteTokens(&r, "   ", 0, 1, "|");  // blanks only: nothing but the feed
  ReportEnd(&r);
  std::string tokens = Placed(Pad(""), 5, "AB ");
  tokens = Placed(tokens, 5 + 5, "CD  ");
  tokens = Placed(tokens, 5 + 12, "EF");
  const std::string expected = tokens + "\r\n" + Pad("------") + "\r\n" + Placed(Pad(""), 10, "hello") + "\r\n";
  EXPECT_EQ(Read(path).substr(0, expected.size()), expected);
}

TEST_F(Heading, TheBoxGoesToTheEngineAndSaysWhetherItWasTaken) {
  TagRepInfo r;
  StartRecorded(&r);
  EXPECT_EQ(ReportWriteBox(r.engineHandle, 1, 2, 30, 8, 2, 25), 1);
  const auto boxes = Rec().Of(rp::kRpBox);
  ASSERT_EQ(boxes.size(), 1u);
  const auto box = boxes[0].As<rp::RpBoxPacket>();
  EXPECT_EQ(box.columnFrom, 1);
  EXPECT_EQ(box.lineTo, 8);
  EXPECT_EQ(box.value, 25);
  // The recorder now refuses box packets. The arguments are the same as before, so the 0 has to
  // come from the engine's answer.
  Rec().refused.insert(rp::kRpBox);
  EXPECT_EQ(ReportWriteBox(r.engineHandle, 1, 2, 30, 8, 2, 25), 0);
  ReportEnd(&r);
}

TEST_F(Heading, TheRuledVariantDrawsRulesAndRightAlignsNumbers) {
  TagRepInfo r;
  StartRecorded(&r);
  // A token of dashes or equal signs becomes a rule with that fill character; the first starts at
  // 2 + 6 = 8, by its position in the string. The number loses its leading blanks and is sent
  // right-aligned, while Total stays left-aligned.
  ReportWriteTokensRuled(&r, "Total|-----|  12.50|====", 2, 1, "|");
  const auto rules = Rec().Of(rp::kRpRule);
  ASSERT_EQ(rules.size(), 2u);
  EXPECT_EQ(rules[0].As<rp::RpRulePacket>().fill, '-');
  EXPECT_EQ(rules[0].As<rp::RpRulePacket>().columnFrom, 2 + 6);
  EXPECT_EQ(rules[1].As<rp::RpRulePacket>().fill, '=');
  std::vector<std::pair<std::string, int>> texts;
  for (const Sent& s : Rec().Of(rp::kRpText)) texts.emplace_back(s.Text(), s.As<rp::RpTextPacket>().alignment);
  ASSERT_EQ(texts.size(), 2u);
  EXPECT_EQ(texts[0], std::make_pair(std::string("Total"), kRepAlignLeft));
  EXPECT_EQ(texts[1], std::make_pair(std::string("12.50"), kRepAlignRight));
  ReportEnd(&r);
}

// ---- Address blocks ------------------------------------------------------------------------

struct AddressBlock {
  char lines[5][41];
  char city[16];
  char state[4];
  char zip[11];
};
// The functions under test are handed the address of this test's own struct, so its bytes have to
// lie as they read them: 205 + 16 + 4 + 11 = 236, with no padding between the fields.
static_assert(sizeof(AddressBlock) == 5 * 41 + 16 + 4 + 11);

// The caller gives at most five lines, one for each row of b.lines. Lines left out stay empty
// because the block starts zeroed, and a text longer than its field is cut.
AddressBlock Block(std::initializer_list<const char*> lines, const char* city, const char* state, const char* zip) {
  AddressBlock b{};
  int i = 0;
  for (const char* l : lines) std::snprintf(b.lines[i++], 41, "%s", l);
  std::snprintf(b.city, sizeof b.city, "%s", city);
  std::snprintf(b.state, sizeof b.state, "%s", state);
  std::snprintf(b.zip, sizeof b.zip, "%s", zip);
  return b;
}

TEST(AddressCityLine, JoinsCityStateAndZipDroppingAnEmptyZipExtension) {
  struct Case {
    const char* city;
    const char* state;
    const char* zip;
    const char* expected;
  } const cases[] = {
      {"Springfield    ", "IL", "62704-", "Springfield IL 62704"},
      {"Springfield", "IL", "62704-1234", "Springfield IL 62704-1234"},
      {"Springfield", "IL", "62704- ", "Springfield IL 62704"},
      {"Springfield", "IL", "62704", "Springfield IL 62704"},
      {"", "", "", "  "},  // blanks are not trimmed, only an empty extension
  };
  // The city loses its trailing blanks. 62704- loses its dash, with or without a blank behind it,
  // whereas 62704-1234 stays whole. Three empty parts leave the two joining blanks.
  for (const Case& c : cases) {
    AddressBlock b = Block({}, c.city, c.state, c.zip);
    char out[kAddressCityLineSize];
    AddressCityLine(&b, out);
    EXPECT_STREQ(out, c.expected) << c.zip;
  }
}

TEST(AddressBlockCompact, MovesLinesUpThenTheFifthOrTheCityAndClearsTheRest) {
  // A line of blanks counts as empty, just like one without text. The fifth line is filled, so it
  // moves up to the third, and the city and zip are cleared.
  AddressBlock b = Block({"Name", "   ", "Street", "", "Country"}, "Springfield", "IL", "62704");
  AddressBlockCompact(&b);
  EXPECT_STREQ(b.lines[0], "Name");
  EXPECT_STREQ(b.lines[1], "Street");
  EXPECT_STREQ(b.lines[2], "Country");
  EXPECT_STREQ(b.lines[3], "");
  EXPECT_STREQ(b.lines[4], "");
  EXPECT_STREQ(b.city, "");
  EXPECT_STREQ(b.zip, "");

  b = Block({"Name", "Line 2", "Line 3", "Line 4", ""}, "Springfield", "IL", "62704");
  AddressBlockCompact(&b);
  EXPECT_STREQ(b.lines[3], "Line 4");
  EXPECT_STREQ(b.lines[4], "Springfield") << "the city follows when the fifth line is blank";
  EXPECT_STREQ(b.state, "");
}

// ---- Default printer -----------------------------------------------------------------------

int16_t LongPrinter(char* out, int32_t size) {
  std::snprintf(out, static_cast<size_t>(size), "%s", std::string(200, 'P').c_str());
  return 1;
}

TEST_F(ReportOps, DefaultPrinterNameIsTheEnginesCutToItsField) {
  // Eight bytes more than the field serve as a guard: the z behind the 144th byte must survive.
  // The field holds 143 characters and the closing null.
  char name[kPrinterNameSize + 8];
  std::memset(name, 'z', sizeof name);
  EXPECT_EQ(DefaultPrinterName(name), 1);
  EXPECT_STREQ(name, "Test Printer");
  Rec().noPrinter = true;
  EXPECT_EQ(DefaultPrinterName(name), 0);
  ReportEngineCallsSet(ReportEngineCalls{&RecordingEngine, &LongPrinter, &RecordingSetupRead});
  std::memset(name, 'z', sizeof name);
  EXPECT_EQ(DefaultPrinterName(name), 1);
  EXPECT_EQ(std::strlen(name), 143u);
  EXPECT_EQ(name[kPrinterNameSize], 'z') << "nothing past the 144-byte field";
}

}  // namespace reportopstest
