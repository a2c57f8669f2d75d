// The print documents and print invoices screens on key scripts: F10
// printing to a text file through the built printer, the range fields, the
// refusals, F3 and F9 (the form names), and the layouts in their windows.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <set>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "corefiles.h"
#include "core/codekeys.h"
#include "doc_company.h"
#include "docs/doc_printrun.h"
#include "docs/doc_printscreens.h"
#include "docs/doc_session.h"
#include "layoutcheck.h"
#include "posting/openitems/oiheader.h"
#include "records/acctnumber.h"
#include "records/formatpref_record.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"
#include "records/transinfopref_record.h"
#include "reports/forms/formfiles.h"
#include "reports/writer/repengine.h"
#include "reports/writer/writer.h"
#include "run.h"
#include "screens.h"
#include "syspreftyped.h"
#include "writertest.h"
#include "mastertyped.h"

namespace docprintscreentest {

// Where the output goes. It is global because the dialog functions below receive only the report's
// own arguments and cannot reach the fixture.
std::string g_textPath;
// Takes the place of the layout dialog: it answers at once with the default setup and a plain text
// file, then opens the output and hands its status on.
int ChooseTextFile(TagRepInfo* report, const char*, const char*, const char*) {
  ReportSetupPut(report, wt::DefaultSetup());
  report->outputKind = kRepTextFile;
  report->fileFormat = kRepFormatText;
  std::snprintf(report->outputPath, sizeof report->outputPath, "%s", g_textPath.c_str());
  return ReportOutputOpen(report);
}

// A company with a form each for returns and invoices and 100 WIDGET in stock. Header types
// documents on the real windows, the tests run the print screens on key scripts, and Output and
// Printed show what came out and what was marked.
class DocPrintScreen : public DocCompany {
 protected:
  void SetUp() override {
    DocSetUp();
    MasterScreenFiles();
    output_.Install();
    ReportOutputCalls calls;
    calls.layoutDialog = &ChooseTextFile;
    ReportOutputCallsSet(calls);
    g_textPath = dir_ + "/out.txt";
    // The forms are kept small, with the number right behind a word of their own, so that a test
    // can look for "RETURN 5" or "INVOICE 2" in the text file.
    std::ofstream(dir_ + "/SALESRET.FMT") << "RETURN {INVNO....}\n{ITEM......} {EXT_AMT...}\n\nEND\n";
    std::ofstream(dir_ + "/INVOICE.FMT") << "INVOICE {INVNO....}\n{ITEM......} {EXT_AMT...}\n\nEND\n";
    // Numbers typed by hand on the forms set-up screen, so each document
    // takes the number given.
    for (const auto& [letter, kind] : {std::pair{'Q', kDocumentTypeQuote}, std::pair{'I', kDocumentTypeInvoice},
                                       std::pair{'S', kDocumentTypeSalesReturn}})
      settingstyped::FormNumbering(letter, kind, 'Y', 0);
    DocChartAndInterface();
    // Saved documents post as they go.
    syspreftyped::Change({{kSysOptGLOnLine, 'Y'}, {kSysOptCheckRegisterOnLine, 'Y'}});
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Terms("N30", "", 30);
    mastertyped::Product("WIDGET", {{kProdFieldDescription, "Item WIDGET"},
                                    {kProdFieldStandardCost, "4"},
                                    {kProdFieldAverageCost, "4"},
                                    {kProdFieldLastCost, "4"},
                                    {kProdFieldPrice, "10"}});
    // The opening stock is entered on a day of the company's year.
    DocProgramDate("01152024");
    const TagProduct stocked = mastertyped::Stock("WIDGET", "100", "4");
    ASSERT_DOUBLE_EQ(stocked.quantityOnHand, 100);
  }
  void TearDown() override {
    output_.Restore();
    g_textPath.clear();
    DocCompany::TearDown();
  }
  // A document of one WIDGET typed on its window under the number, for a
  // customer of the name (made on first use), and saved.
  void Header(char type, const char* number, const char* name = "Acme") {
    // The customer's code is the name in capitals, so "Acme" leads to ACME each time. The cast is
    // needed because toupper is not defined for negative char values.
    std::string code = name;
    for (char& c : code) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    // The insert succeeds only for a code not seen before, so a second document for the same name
    // does not enter the customer again.
    if (parties_.insert(code).second)
      mastertyped::Customer(code.c_str(), {{kCVFieldName, name}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"},
                                           {kCFieldTerms, "N30"}});
    // Only 'R' opens the sales return window; any other letter goes to the invoice window.
    const int kind = type == 'R' ? kDocSalesReturn : kDocInvoice;
    ScreenRecorder typed("\"" + std::string(number) + "\" Enter \"011524\" Enter \"" + code +
                         "\" Enter F10 \"WIDGET\" Enter Enter \"1\" End F10 F10 Esc Esc");
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    BiPoHeaderKey k{};
    k.docType = type;
    DocNumberPut(k.docNumber, number);
    // Read back by letter and padded number, because the session's answer alone does not show what
    // was saved. The subtotal proves that the line was priced, and the 'N' gives every test an
    // unprinted document to start from.
    const TagBiPoHeader h = ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &k, sizeof k);
    std::string reports;
    // Errors reported on files so far go into the failure text, since a save that went wrong shows
    // here only as a header without a subtotal.
    for (const auto& r : corefiles::Reports()) reports += std::to_string(r.status) + " " + r.path + "\n";
    EXPECT_GT(h.subtotal, 0) << reports << typed.All();
    EXPECT_EQ(h.printed, 'N');
  }
  char Printed(char type, const char* number) {
    BiPoHeaderKey k{};
    k.docType = type;
    DocNumberPut(k.docNumber, number);
    return ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &k, sizeof k).printed;
  }
  // A file that was never made reads as an empty text, so tests can take an empty result to mean
  // that nothing was put out.
  static std::string Output() {
    std::ifstream in(g_textPath);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  wt::RecordingOutput output_;
  std::set<std::string> parties_;
};

TEST_F(DocPrintScreen, F10PrintsTheReturnsOfTheRangeOnTheirFormAndMarksThem) {
  for (const char* n : {"3", "5", "7"}) Header('R', n);
  // Its number lies between those of returns 5 and 7 and its header is in the same file, so it
  // would print if the range went by the number alone.
  Header('I', "6");
  ScreenRecorder keys("Enter \"5\" Enter F10");
  EXPECT_EQ(PrintDocumentForms(kDocSalesReturn), 0);
  EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  EXPECT_TRUE(keys.Saw(" Print Sales Returns ")) << keys.All();
  EXPECT_TRUE(keys.Saw("LAST")) << "an open range end shows its marker\n" << keys.All();
  EXPECT_TRUE(keys.Saw("         5")) << "the from number shown as stored\n" << keys.All();
  const std::string out = Output();
  EXPECT_NE(out.find("RETURN 5"), std::string::npos) << out;
  EXPECT_NE(out.find("RETURN 7"), std::string::npos) << out;
  EXPECT_EQ(out.find("RETURN 3"), std::string::npos) << out;
  EXPECT_EQ(Printed('R', "5"), 'Y');
  EXPECT_EQ(Printed('R', "3"), 'N');
  EXPECT_EQ(Printed('I', "6"), 'N');
  // The printed marks leave the books as the saves left them.
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocPrintScreen, F5PutsTheChosenDocumentsNumberIntoTheRange) {
  for (const char* n : {"3", "5"}) Header('R', n);
  // Down moves the list from return 3 to return 5 and Enter takes it as the from. The to stays
  // open, so the absence of return 3 shows that the number arrived in the field.
  ScreenRecorder keys("Enter F5 Down Enter Enter F10");
  EXPECT_EQ(PrintDocumentForms(kDocSalesReturn), 0);
  const std::string out = Output();
  EXPECT_NE(out.find("RETURN 5"), std::string::npos) << out << keys.All();
  EXPECT_EQ(out.find("RETURN 3"), std::string::npos) << out;
}

TEST_F(DocPrintScreen, WithoutTheFormSettingsTheScreenEndsAtOnce) {
  DeletePref(kPrefKeyTransInfo);
  ScreenRecorder keys{kPkKeyEnter};
  // The screen answers 0 here just as it does after printing, so only the message tells the two
  // apart.
  EXPECT_EQ(PrintDocumentForms(kDocQuote), 0);
  EXPECT_TRUE(keys.SawMessage(kMsgDocPrintNoSettings)) << keys.All();
}

TEST_F(DocPrintScreen, F9OpensTheFormNamesAndF3EditsOnlyAFormOfTheFolder) {
  ScreenRecorder keys("F9 Esc Enter F3 F10 Esc");
  EXPECT_EQ(PrintDocumentForms(kDocSalesReturn), 0);
  EXPECT_TRUE(keys.Saw(" Form Names ")) << keys.All();
  EXPECT_TRUE(keys.Saw("RETURN {INVNO....}")) << "the form in the editor\n" << keys.All();

  FormatPref formats{};
  FormFormatsInit(&formats);
  std::memcpy(formats.key, kPrefKeyFormat, sizeof formats.key);
  // A name no screen takes, as a hand-edited settings file holds it.
  PkTextPadCopy(formats.formNames[kDocSalesReturn], "../x", 8);
  // The name "../x" would lead out of the company's folder. It is put on file directly, so F3
  // itself has to check the name before it opens the editor.
  Put(formats);
  ScreenRecorder refused("F3 Enter Esc");
  EXPECT_EQ(PrintDocumentForms(kDocSalesReturn), 0);
  EXPECT_TRUE(refused.SawMessage(kMsgFormNameInvalid)) << refused.All();
  // Enter answers the message and Esc leaves the screen. With no key left over, it is also clear
  // that no editor took any of them.
  EXPECT_EQ(refused.KeysLeft(), 0u) << refused.All();
}

TEST_F(DocPrintScreen, InvoicesByNameThenNumberPrintAndMark) {
  // The numbers run against the names: 1 is Carter, 2 Baker, 3 Adams. A walk by number would print
  // Carter first, and Adams lies below the from.
  Header('I', "1", "Carter");
  Header('I', "2", "Baker");
  Header('I', "3", "Adams");
  // Range 1 on the customer name from Baker; range 2 on the number.
  ScreenRecorder keys("Enter \"N\" Enter \"Baker\" Enter Enter Enter Enter Enter F10");
  // This screen answers 1 after a run and 0 when it is left without one, unlike the documents
  // screen, which answers 0 after printing too.
  EXPECT_EQ(PrintInvoices(kDocInvoice), 1);
  EXPECT_EQ(keys.KeysLeft(), 0u) << keys.All();
  const std::string out = Output();
  const size_t baker = out.find("INVOICE 2"), carter = out.find("INVOICE 1");
  EXPECT_NE(baker, std::string::npos) << out;
  EXPECT_NE(carter, std::string::npos) << out;
  EXPECT_LT(baker, carter) << "in the order of the names";
  EXPECT_EQ(out.find("INVOICE 3"), std::string::npos) << out;
  EXPECT_EQ(Printed('I', "2"), 'Y');
  EXPECT_EQ(Printed('I', "3"), 'N');
}

// The packing list asks right 155 of the printer and leaves the marks alone.
TEST_F(DocPrintScreen, ThePackingListNeedsItsRightAndMarksNothing) {
  std::ofstream(dir_ + "/PACKLIST.FMT") << "PACKING {INVNO....}\n{ITEM......}\n\nEND\n";
  // Typed before security is turned on, so entering the invoice does not depend on the clerk's
  // rights.
  Header('I', "1");
  Security(true);
  AddUser("CLERK", "pw");
  SignedOnAs(kAccessUser, "CLERK");
  {
    ScreenRecorder keys("\"Y\" F10 Enter Enter Enter");
    PrintInvoices(kDocInvoice);
    EXPECT_EQ(Output().find("PACKING"), std::string::npos) << Output();
  }
  // Removed so that the text found below can only come from the supervisor's run.
  std::filesystem::remove(g_textPath);
  SignedOnAs(kAccessSupervisor, nullptr);
  ScreenRecorder keys("\"Y\" F10 Enter Enter");
  PrintInvoices(kDocInvoice);
  EXPECT_NE(Output().find("PACKING 1"), std::string::npos) << Output() << keys.All();
  EXPECT_EQ(Printed('I', "1"), 'N');
}

TEST_F(DocPrintScreen, AReversedInvoiceRangeIsRefusedAndNothingPrints) {
  Header('I', "5");
  // Both bounds are padded alike, so 9 still sorts after 5 and F10 is refused. The last Enter
  // answers the message.
  ScreenRecorder keys("Enter Enter \"9\" Enter \"5\" Enter F10 Enter");
  EXPECT_EQ(PrintInvoices(kDocInvoice), 0) << "F10 stayed; the screen was left at the end of the keys";
  EXPECT_TRUE(keys.SawMessage(kMsgDocPrintRangeReversed)) << keys.All();
  EXPECT_TRUE(Output().empty());
  EXPECT_EQ(Printed('I', "5"), 'N');
}

TEST_F(DocPrintScreen, ADateThatIsNoDateKeepsTheCursor) {
  // There is no month 13 and no day 45. Enter on the field has to bring up the message instead of
  // moving on to the next field.
  ScreenRecorder keys("Enter \"D\" Enter \"13/45/24\" Enter Enter");
  PrintInvoices(kDocInvoice);
  EXPECT_TRUE(keys.SawMessage(13)) << keys.All();
}

// Through the report engine itself to "PDF file".
int ChoosePdf(TagRepInfo* report, const char*, const char*, const char*) {
  rp::TagRepSetup setup = wt::DefaultSetup();
  // The PDF is chosen as a printer name with kRepPrinter as the output kind, so the job passes
  // through the report engine. Its path goes into exportPath, not into outputPath as for the text
  // file.
  std::snprintf(setup.printer, sizeof setup.printer, "%s", rp::kRpPdfFile);
  ReportSetupPut(report, setup);
  report->outputKind = kRepPrinter;
  std::snprintf(report->exportPath, sizeof report->exportPath, "%s", g_textPath.c_str());
  return ReportOutputOpen(report);
}

TEST_F(DocPrintScreen, TheReturnsReachAPdfFile) {
  // The PDF is turned back into text to be searched. Without the tool the test fails instead of
  // passing unchecked.
  const std::string pdftotext = testrun::FindInPath("pdftotext");
  ASSERT_FALSE(pdftotext.empty()) << "poppler-utils is missing";
  Header('R', "5");
  ReportEngineCallsSet(ReportEngineCalls{nullptr, &wt::RecordingPrinter, &wt::RecordingSetupRead});
  ReportOutputCalls calls;
  calls.layoutDialog = &ChoosePdf;
  ReportOutputCallsSet(calls);
  // The path is read only when the dialog function runs, so it is enough to set it before the
  // screen is started.
  g_textPath = dir_ + "/returns.pdf";
  ScreenRecorder keys("F10 Enter");
  EXPECT_EQ(PrintDocumentForms(kDocSalesReturn), 0);
  // With "-layout" the words keep their places on the line, and "-" sends the text to standard
  // output, where Run picks it up.
  const std::string text = testrun::Run({pdftotext, "-layout", g_textPath, "-"}).out;
  EXPECT_NE(text.find("RETURN 5"), std::string::npos) << text << keys.All();
  EXPECT_EQ(Printed('R', "5"), 'Y');
}

TEST(DocPrintScreenLayout, NoFieldOverlapsAnotherOrLeavesItsWindow) {
  const PkScreenResources res = SourceScreens();
  // The six kinds share one window and one field table but have a screen each, so the fields are
  // checked against every screen.
  for (int kind : {kDocPurchaseOrder, kDocReceiving, kDocPurchaseReturn, kDocInvoice, kDocSalesReturn, kDocQuote}) {
    const std::vector<std::string> offences =
        ScreenOffences(res, PrintFormsScreenName(kind), kPrintFormsWindowTop, kPrintFormsWindowLeft,
                       kPrintFormsWindowBottom, kPrintFormsWindowRight, kPkFrameDouble,
                       FieldTableOf(PrintFormsFieldTable()));
    EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
  }
  const std::vector<std::string> offences =
      ScreenOffences(res, kPrintInvoicesScreenName, kPrintInvoicesWindowTop, kPrintInvoicesWindowLeft,
                     kPrintInvoicesWindowBottom, kPrintInvoicesWindowRight, kPkFrameDouble,
                     FieldTableOf(PrintInvoicesFieldTable()));
  EXPECT_TRUE(offences.empty()) << OffenceLines(offences);
}

}  // namespace docprintscreentest
