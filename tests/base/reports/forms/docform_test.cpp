// The document form printer: a form text and document records in, the rows
// of a text-file report (or the recording preview) out. The golden form has
// its first detail line at 10 and its last at 29; its footer starts at 31.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "core/codekeys.h"
#include "corefiles.h"
#include "core/datafiletable.h"
#include "core/filehandle.h"
#include "core/users.h"
#include "doc_keys.h"
#include "docs/doc_kinds.h"
#include "docs/doc_session.h"
#include "filenew.h"
#include "maint/product/product_screen.h"
#include "mastertyped.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/doc_record.h"
#include "records/interfacepref_record.h"
#include "records/product_record.h"
#include "records/serial_record.h"
#include "records/systempref_record.h"
#include "records/transinfopref_record.h"
#include "settingstyped.h"
#include "reports/forms/docform.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/writer/writer.h"
#include "writertest.h"

namespace docformtest {

using namespace wt;
using Page = std::vector<std::string>;

std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\r')) s.pop_back();
  return s;
}

// Lines 1 to 9 header, 10 to 12 the template, 29 the last detail line, 30
// inside the detail area, 31 on the footer.
std::string GoldenForm(int templateLines = 3) {
  std::string f;
  f += "INVOICE {INVNO....}\n";
  f += "{CV_NAME.............}\n";
  for (int i = 3; i <= 9; ++i) f += "H" + std::to_string(i) + "\n";
  f += "{ITEM......} {DESC..........} {EXT_AMT...}\n";  // 10
  f += "  {MSR...}\n";                                    // 11
  f += "  {SHIPPED...}\n";                                // 12
  for (int i = 13; i <= 28; ++i) f += "D" + std::to_string(i) + "\n";
  f += "{ITEM}\n";                                        // 29
  f += "NEVER\n";                                         // 30
  f += "TOTAL {TOTAL......}\n";                           // 31
  f += "{SL}LAST PAGE ONLY\n";                            // 32
  f += "Thank you\n";                                     // 33
  (void)templateLines;
  return f;
}

// A company made by File > New on 15 January 2024: its chart, interface
// accounts, bank, terms, tax code, customer C1 (Acme Stores) and vendor V1
// typed on their screens, the ledger on line; invoices numbered on from
// 1001, purchase orders and returns from 500. The documents are typed on
// their window.
class DocForm : public WriterTest {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    PkProgramDateSet(20240115);
    filenew::Made(dir_, "Form Company");
    if (HasFatalFailure()) return;
    SignedOnAs(kAccessSupervisor, nullptr);
    settingstyped::CurrentPeriod(1);
    mastertyped::Accounts({{"1010", "Cash in bank", "A"}, {"1200", "Receivables", "A"}, {"1300", "Inventory", "A"},
                           {"2000", "Payables", "L"}, {"2300", "Sales tax", "L"}, {"4000", "Sales", "R"},
                           {"4100", "Sales returns", "R"}, {"4500", "Freight", "R"}, {"5000", "Cost of sales", "E"}});
    mastertyped::BankAccount("1010", 100);
    settingstyped::Interface({{kIfaceCash, "1010"}, {kIfaceReceivables, "1200"}, {kIfacePayables, "2000"},
                              {kIfaceInventory, "1300"}, {kIfaceCostOfSales, "5000"}, {kIfaceSales, "4000"},
                              {kIfaceSalesReturns, "4100"}, {kIfaceFreight, "4500"}});
    settingstyped::FormNumbering('I', kDocumentTypeInvoice, 'N', 1000);
    settingstyped::FormNumbering('O', kDocumentTypePurchaseOrder, 'N', 499);
    settingstyped::FormNumbering('R', kDocumentTypePurchaseReturn, 'N', 499);
    settingstyped::Options({{kSysOptGLOnLine, 'Y'}});
    if (HasFatalFailure()) return;
    mastertyped::Terms("N30", "Net 30 days", 30);
    mastertyped::Tax("T0", "2300", "0");
    mastertyped::Customer("C1", {{kCVFieldName, "Acme Stores"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T0"},
                                 {kCFieldTerms, "N30"}});
    mastertyped::Vendor("V1", {{kCVFieldName, "Paper Mill"}, {kVFieldControlAcct, "2000"}, {kVFieldTax, "T0"},
                               {kVFieldTerms, "N30"}});
    if (HasFatalFailure()) return;
    lines_ = company::Opened(kDocInvoiceLineFile);
    products_ = company::Opened(kProductFile);
    serials_ = company::Opened(kSerialDetailFile);
    NxSetDefaults(serials_.get(), kSerialMoveKeyLink, 0);
    output_.Install();
    Form("GOLDEN", GoldenForm());
    path_ = dir_ + "/out.txt";
    entry_.quantityMode = 'D';
    entry_.setupMark = 'Y';
    entry_.firstPartLines = 5;
  }
  void TearDown() override {
    FormPrintClose(&form_);
    lines_.Close();
    products_.Close();
    serials_.Close();
    NxFaultClear();
    PkProgramDateSet(0);
    WriterTest::TearDown();
  }

  void Form(const std::string& name, const std::string& text) { std::ofstream(dir_ + "/" + name + ".FMT") << text; }

  // Rows of products P01, P02 ... Pn, one each at i.00, the products typed
  // on their screen the first time (no description, 100 on hand).
  std::string Items(int n) {
    std::string rows;
    for (int i = 1; i <= n; ++i) {
      char code[16];
      std::snprintf(code, sizeof code, "P%02d", i % 100);
      if (i > typedProducts_) {
        mastertyped::Product(code, {{kProdFieldPrice, std::to_string(i)}});
        // Stock on hand, or the invoice back-orders the row.
        mastertyped::Stock(code, "100", "1");
        typedProducts_ = i;
      }
      rows += dockeys::Row(code, 1, double(i));
    }
    return rows;
  }
  // A text row ("D") or a hidden row ("H") of the lines page.
  static std::string TextRow(const char* letter, const std::string& text) {
    return std::string("\"") + letter + "\" Enter \"" + text + "\" End ";
  }
  // A row of the serialised product SAW (typed the first time, at 20.00)
  // for as many as the numbers typed on its serial list; the numbers are
  // received from V1 first, so that the invoice ships them.
  std::string SerialRow(const std::vector<std::string>& serials) {
    if (!sawTyped_) {
      mastertyped::Product("SAW", {{kProdFieldDescription, "Saw"}, {kProdFieldPrice, "20"}, {kProdFieldSerial, "Y"}});
      sawTyped_ = true;
    }
    std::string keys = "\"SAW\" Enter Enter " + dockeys::Typed(std::to_string(serials.size())) + " End ";
    for (const std::string& n : serials) keys += "\"" + n + "\" Enter ";
    keys += "F10 ";
    Typed(kDocReceiving, "V1", keys);
    return keys;
  }
  // A new document typed on its window: the next number, the date, the
  // party, the rows, F10 to the footer, its keys and F10 to save. The
  // header as stored.
  TagBiPoHeader Typed(int kind, const char* party, const std::string& rows, const std::string& footer = "") {
    dockeys::DocKeys keys(std::string("Enter \"011524\" Enter \"") + party + "\" Enter F10 " + rows + " F10 " + footer +
                          " F10 Esc Esc");
    TagBiPoHeader h{};
    keys.probe = [&](int, TagForm* form) {
      if (DocWindow* w = DocWindowOf(form); w && w->session.header.docNumber[0]) h = w->session.header;
    };
    EXPECT_EQ(DocEntrySession(kind, {}), 1);
    screens_ = keys.All();
    EXPECT_EQ(screens_.find("rror"), std::string::npos) << screens_;
    if (!h.docNumber[0]) {
      ADD_FAILURE() << "nothing saved\n" << keys.All();
      return h;
    }
    return ReadBack<TagBiPoHeader>(DocKindInfoOf(kind)->headerFile, &h, kBiPoHeaderKeySize);
  }
  // An invoice of C1 of n product rows P01, P02 ... each of amount i, and
  // the rows after them.
  TagBiPoHeader Invoice(int n, const std::string& more = "") { return Typed(kDocInvoice, "C1", Items(n) + more); }
  // Opens, scans and loads the form with T template lines.
  void OpenForm(const char* name, int templateLines) {
    FormPrintClose(&form_);
    state_ = FormPrintState{};
    state_.templateLines = templateLines;
    state_.lineFileNumber = kDocInvoiceLineFile;
    ASSERT_TRUE(FormPrintOpen(kFormPrintLineWidth, kFormPrintReadBuffer, (dir_ + "/" + name + ".FMT").c_str(), &form_));
    ASSERT_TRUE(FormLayoutScan(&state_, &form_));
    ASSERT_TRUE(FormTemplateLoad(kFormTemplateWidth, &state_, &form_));
  }

  // One copy printed to the text file: the result.
  int Print(const TagBiPoHeader& h, int formType = kDocInvoice, int16_t lineHandle = 0) {
    TagRepInfo report;
    StartOnFile(&report, kRepFormatText, path_);
    const FormDocFiles files{lineHandle ? lineHandle : lines_.get(), products_.get(), serials_.get()};
    const int r = FormDocPrint(formType, files, entry_, h, &form_, &state_, &report);
    pageAfter_ = report.pageNumber;
    ReportEnd(&report);
    return r;
  }

  // One copy on the recording preview: the texts it sent.
  std::vector<std::string> PrintPreview(const TagBiPoHeader& h) {
    TagRepInfo report;
    StartRecorded(&report);
    Rec().sent.clear();
    const FormDocFiles files{lines_.get(), products_.get(), serials_.get()};
    EXPECT_EQ(FormDocPrint(kDocInvoice, files, entry_, h, &form_, &state_, &report), 0);
    ReportEnd(&report);
    std::vector<std::string> texts;
    for (const Sent& s : Rec().sent)
      if (s.op == rp::kRpOpCommand && (s.code == rp::kRpText || s.code == rp::kRpPlainText)) texts.push_back(s.Text());
    return texts;
  }
  // The blank-separated words of a text.
  static void Words(const std::string& t, std::vector<std::string>* out) {
    for (size_t at = 0, end; (at = t.find_first_not_of(' ', at)) != std::string::npos; at = end) {
      end = std::min(t.find(' ', at), t.size());
      out->push_back(t.substr(at, end - at));
    }
  }

  std::vector<Page> Pages() {
    std::vector<Page> pages(1);
    std::string line;
    for (char c : Read(path_)) {
      if (c == '\f') {
        if (!line.empty()) pages.back().push_back(Trim(line));
        line.clear();
        pages.emplace_back();
      } else if (c == '\n') {
        pages.back().push_back(Trim(line));
        line.clear();
      } else {
        line += c;
      }
    }
    if (!line.empty()) pages.back().push_back(Trim(line));
    while (!pages.empty() && pages.back().empty()) pages.pop_back();
    return pages;
  }
  static std::string Dump(const std::vector<Page>& pages) {
    std::string s;
    for (const Page& p : pages) {
      s += "----\n";
      for (size_t i = 0; i < p.size(); ++i) s += std::to_string(i) + ": " + p[i] + "\n";
    }
    return s;
  }

  FileHandle lines_, products_, serials_;
  FormFileBlock form_;
  FormPrintState state_;
  TransInfoEntry entry_{};
  std::string path_;
  int pageAfter_ = 0;  // the report's page number when the copy ended
  std::string screens_;  // what the window showed while the last document was typed
  int typedProducts_ = 0;
  bool sawTyped_ = false;
};


// The detail area takes one row more than its lines: 21 one-line items on a
// page, the 21st on form line 30's row, the footer from line 31 without its
// totals and SL lines until the last page.
TEST_F(DocForm, OneLineTemplateFillsTheDetailAreaThenGoesOn) {
  OpenForm("GOLDEN", 1);
  EXPECT_EQ(state_.firstDetailLine, 10);
  EXPECT_EQ(state_.lastDetailLine, 29);
  EXPECT_EQ(state_.formLineCount, 34);
  EXPECT_EQ(Print(Invoice(25)), 0);
  Page header = {"INVOICE 1001", "Acme Stores", "H3", "H4", "H5", "H6", "H7", "H8", "H9"};
  auto item = [](int i) {
    char row[64];
    std::snprintf(row, sizeof row, "P%02d %38.2f", i, double(i));
    return std::string(row);
  };
  Page first = header, second = header;
  for (int i = 1; i <= 21; ++i) first.push_back(item(i));
  first.insert(first.end(), {"TOTAL", "", "Thank you"});
  for (int i = 22; i <= 25; ++i) second.push_back(item(i));
  second.resize(30, "");
  second.insert(second.end(), {"TOTAL       325.00", "    LAST PAGE ONLY", "Thank you"});
  const std::vector<Page> want = {first, second};
  EXPECT_EQ(Pages(), want) << Dump(Pages());
  EXPECT_EQ(first[29], item(21)) << "the row of form line 30";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocForm, TallerTemplatesFitFewerItemsAndAnItemThatDoesNotFitMovesOn) {
  OpenForm("GOLDEN", 3);
  EXPECT_EQ(Print(Invoice(8)), 0);
  auto pages = Pages();
  ASSERT_EQ(pages.size(), 2u) << Dump(pages);
  auto items = [](const Page& p) { return std::count_if(p.begin(), p.end(), [](const std::string& l) { return l.rfind("P0", 0) == 0; }); };
  EXPECT_EQ(items(pages[0]), 7);
  EXPECT_EQ(pages[0][9].substr(0, 3), "P01");
  EXPECT_EQ(pages[0][11], "      1.0000") << Dump(pages);
  EXPECT_EQ(pages[0][27].substr(0, 3), "P07");
  EXPECT_EQ(pages[1][9].substr(0, 3), "P08");

  // Four lines: five items take rows 9 to 28; the sixth finds one row, fed
  // empty, and starts the next page's detail area.
  OpenForm("GOLDEN", 4);
  EXPECT_EQ(Print(Invoice(6)), 0);
  pages = Pages();
  ASSERT_EQ(pages.size(), 2u) << Dump(pages);
  EXPECT_EQ(pages[0][25].substr(0, 3), "P05");
  EXPECT_EQ(pages[0][28], "D13");
  EXPECT_EQ(pages[0][29], "") << "the row the sixth item did not fit in";
  EXPECT_EQ(pages[0][30], "TOTAL") << "no totals while lines remain";
  EXPECT_EQ(pages[0][31], "") << "no SL line while lines remain";
  EXPECT_EQ(pages[1][9].substr(0, 3), "P06") << Dump(pages);
  EXPECT_EQ(pages[1][30], "TOTAL        21.00");
}

// A form of 25 template lines prints them all; one taller than its detail
// area stops after one page with its message.
TEST_F(DocForm, TemplatesOfAnyHeightPrintWholeOrStopWithTheirMessage) {
  std::string tall = "TOP\n{ITEM......}\n";
  for (int i = 3; i <= 26; ++i) tall += "T" + std::to_string(i) + "\n";
  for (int i = 27; i <= 40; ++i) tall += "{ITEM}\n";
  tall += "END\n";
  Form("TALL", tall);
  OpenForm("TALL", 25);
  ASSERT_EQ(form_.tmpl.Lines(), 25);
  EXPECT_EQ(Print(Invoice(2)), 0);
  auto pages = Pages();
  ASSERT_EQ(pages.size(), 2u) << Dump(pages);
  EXPECT_EQ(pages[0][1].substr(0, 3), "P01");
  EXPECT_EQ(pages[0][25], "T26") << "the item's 25th line";
  EXPECT_EQ(pages[1][1].substr(0, 3), "P02");

  OpenForm("GOLDEN", 25);
  ScreenRecorder screens{kPkKeyEnter};
  EXPECT_EQ(Print(Invoice(1)), kFormPrintCancelled);
  EXPECT_TRUE(screens.Saw("The lines per item of the form GOLDEN.FMT")) << screens.All();
  EXPECT_EQ(pageAfter_, 2) << "one page ended";
  pages = Pages();
  ASSERT_EQ(pages.size(), 1u) << Dump(pages);
  EXPECT_EQ(pages[0].size(), 9u) << "the header part only";
}

TEST_F(DocForm, TheFootersPaymentLineSerialNumbersKitsAndWideDescriptions) {
  Form("FOOT", "{ITEM......} {DESC..........} {EXT_AMT...}\n\n\n\n\n\n{ITEM}\n\nPAID {ADVPAY.....} {ADVREF...}\n");
  entry_.wideDescription = 'Y';
  OpenForm("FOOT", 1);
  // Ten serial numbers of eight characters on the first line, a wide text
  // line, and an advance of 100.00 typed on the footer.
  std::vector<std::string> serials;
  for (int i = 0; i < 10; ++i) serials.push_back("SN00000" + std::to_string(i));
  const TagBiPoHeader h = Typed(kDocInvoice, "C1", SerialRow(serials) + TextRow("D", "Widget component        Qty 2"),
                                dockeys::Typed("0.00") + " Enter Enter " + dockeys::Typed("100.00") + " Enter \"Payment\" Enter");
  ASSERT_DOUBLE_EQ(h.advPayment, 100) << screens_;
  EXPECT_EQ(Print(h), 0);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u) << Dump(pages);
  const Page& p = pages[0];
  ASSERT_GE(p.size(), 6u) << Dump(pages);
  EXPECT_EQ(p[0].substr(0, 17), "SAW          Saw ");
  EXPECT_EQ(Trim(p[1]), "             S/N:SN000000,SN000001,SN000002,SN000003") << "the amount field overlapped is dropped";
  EXPECT_EQ(Trim(p[2]), "             S/N:SN000004,SN000005,SN000006,SN000007");
  EXPECT_EQ(Trim(p[3]), "             S/N:SN000008,SN000009");
  EXPECT_EQ(p[4].find("Widget component"), 1u) << p[4];
  EXPECT_EQ(p[4].find("Qty"), 25u) << p[4];
  EXPECT_NE(p[4].find("2"), std::string::npos);
  EXPECT_EQ(p[5], "") << "the rest of the detail area";
  EXPECT_EQ(p[8], "PAID      -100.00  Payment") << Dump(pages);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocForm, OnlyTheDocumentsOwnVisibleLinesPrint) {
  OpenForm("GOLDEN", 1);
  const TagBiPoHeader h = Invoice(2, TextRow("H", "HIDDEN") + TextRow("D", "SHOWN"));
  Invoice(1);
  EXPECT_EQ(Print(h), 0);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0][11].substr(0, 18), "             SHOWN");
  EXPECT_EQ(pages[0][12], "");
  EXPECT_EQ(Read(path_).find("HIDDEN"), std::string::npos);
  EXPECT_EQ(pages[0][30], "TOTAL         3.00");

  // An order and a purchase return of the same number share the order
  // lines' file: the order prints its own lines only. (The window writes
  // no other letter there.)
  const TagBiPoHeader po = Typed(kDocPurchaseOrder, "V1", TextRow("D", "ORDERED") + Items(1));
  const TagBiPoHeader ret = Typed(kDocPurchaseReturn, "V1", TextRow("D", "RETURNED") + Items(1));
  ASSERT_EQ(std::string(po.docNumber, sizeof po.docNumber), std::string(ret.docNumber, sizeof ret.docNumber));
  FileHandle orders = company::Opened(kDocOrderLineFile);
  ASSERT_EQ(NxSetDefaults(orders.get(), 0, 0), 0);
  EXPECT_EQ(Print(po, kDocPurchaseOrder, orders.get()), 0);
  const std::string text = Read(path_);
  EXPECT_NE(text.find("ORDERED"), std::string::npos) << text;
  EXPECT_EQ(text.find("RETURNED"), std::string::npos);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocForm, HeaderPartsAloneForDocumentsWithoutLinesAndFormsWithoutLineCodes) {
  OpenForm("GOLDEN", 1);
  const TagBiPoHeader none = Typed(kDocInvoice, "C1", "");
  EXPECT_EQ(Print(none), kFormPrintNoLines);
  auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u) << Dump(pages);
  EXPECT_EQ(pages[0].size(), 9u) << Dump(pages);
  EXPECT_EQ(pageAfter_, 2) << "a new page";

  Form("PLAIN", "DEAR {CV_NAME.........}\nNO LINES HERE\n");
  OpenForm("PLAIN", 1);
  EXPECT_EQ(state_.firstDetailLine, -1);
  EXPECT_EQ(Print(Invoice(3)), 0);
  pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (Page{"DEAR Acme Stores", "NO LINES HERE"}));
  EXPECT_EQ(pageAfter_, 2);
}

TEST_F(DocForm, PassOnePrintsTheFirstPartPassTwoTheRest) {
  OpenForm("GOLDEN", 1);
  const TagBiPoHeader h = Invoice(2);
  state_.printPass = 1;
  EXPECT_EQ(Print(h), 0);
  EXPECT_EQ(state_.printPass, 1);
  const std::string one = Read(path_);
  EXPECT_EQ(one.find('\f'), std::string::npos) << "no page end";
  EXPECT_EQ(Pages(), (std::vector<Page>{{"INVOICE 1001", "Acme Stores", "H3", "H4", "H5"}}));

  // Pass 2 on the preview: line 6 on row 5.
  state_.printPass = 2;
  const std::vector<std::string> texts = PrintPreview(h);
  ASSERT_FALSE(texts.empty());
  EXPECT_EQ(texts[0].substr(texts[0].find_first_not_of(' ')), "H6") << ::testing::PrintToString(texts);
  EXPECT_EQ(std::count(texts.begin(), texts.end(), "INVOICE"), 0);
}

TEST_F(DocForm, ACancelEndsTheCopyWithANewPage) {
  OpenForm("GOLDEN", 1);
  KeyAtPoll screens(12, {kPkKeyEnter});
  EXPECT_EQ(Print(Invoice(5)), kFormPrintCancelled);
  EXPECT_TRUE(screens.SawMessage(1057)) << screens.All();
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_LT(pages[0].size(), 14u) << Dump(pages);
  EXPECT_EQ(pageAfter_, 2);
}

TEST_F(DocForm, OpenFailuresAndUnknownCodes) {
  {
    ScreenRecorder screens{kPkKeyEnter};
    FormFileBlock f;
    EXPECT_FALSE(FormPrintOpen(kFormPrintLineWidth, kFormPrintReadBuffer, (dir_ + "/NOSUCH.FMT").c_str(), &f));
    EXPECT_TRUE(screens.SawMessage(kMsgFormFileMissing)) << screens.All();
    EXPECT_EQ(f.reader, -1);
  }
  Form("BAD", "HELLO {NOPE} WORLD\n{ITEM......}\n");
  OpenForm("BAD", 1);
  ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(Print(Invoice(1)), 0);
  EXPECT_TRUE(screens.Saw("The field code {NOPE} is not in")) << screens.All();
  EXPECT_TRUE(screens.Saw("on line 1 of the form")) << screens.All();
  EXPECT_EQ(Pages()[0][0], "HELLO {NOPE} WORLD");

  // A code that holds the message's own mark is named as it is written.
  Form("MARK", "HELLO {NO@1@2} WORLD\n{ITEM......}\n");
  OpenForm("MARK", 1);
  ScreenRecorder marked{kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(Print(Invoice(1)), 0);
  EXPECT_TRUE(marked.Saw("The field code {NO@1@2} is not in")) << marked.All();
}

TEST_F(DocForm, JustificationAndWideFieldBlanking) {
  struct Case {
    char justify;
    int16_t type;
    int want;
  };
  const Case cases[] = {{'C', kFormTypeString, kRepAlignCentreLine}, {'R', kFormTypeString, kRepAlignRight},
                        {'N', kFormTypeDouble, kRepAlignRight},      {'N', kFormTypeFraction, kRepAlignRight},
                        {'N', kFormTypeFloat, kRepAlignRight},       {'N', kFormTypeString, kRepAlignLeft},
                        {'L', kFormTypeDouble, kRepAlignLeft},       {' ', kFormTypeString, kRepAlignLeft}};
  for (const Case& c : cases) {
    TagColumnVar e{};
    e.justify = c.justify;
    e.type = c.type;
    EXPECT_EQ(FormJustifyCode(e), c.want) << c.justify << c.type;
  }
  const std::pair<const char*, const char*> blanks[] = {
      {"0123456789 {KEEP}", "0123456    {KEEP}"},
      {"0123456PRICE...} {KEEP}", "0123456          {KEEP}"},
      {"01234567 tail", "0123456      "}};
  for (const auto& [in, want] : blanks) {
    char line[64];
    std::strcpy(line, in);
    FormWideFieldBlank(line, 7);
    EXPECT_STREQ(line, want);
  }
}

// The same invoice on the preview and in a text file.
TEST_F(DocForm, ThePreviewAndATextFileHoldTheSameText) {
  OpenForm("GOLDEN", 3);
  const TagBiPoHeader h = Invoice(9);
  EXPECT_EQ(Print(h), 0);
  std::vector<std::string> fileWords, previewWords;
  for (const Page& p : Pages())
    for (const std::string& l : p) Words(l, &fileWords);
  for (const std::string& t : PrintPreview(h)) Words(t, &previewWords);
  std::sort(fileWords.begin(), fileWords.end());
  std::sort(previewWords.begin(), previewWords.end());
  EXPECT_EQ(previewWords, fileWords);
  EXPECT_EQ(fileWords.size(), 59u) << ::testing::PrintToString(fileWords);
  EXPECT_EQ(Rec().Count(rp::kRpNewPage), 2u);
}

// SLF prints the next line on its row, BLANK makes an empty row.
TEST_F(DocForm, ControlCodesOfALine) {
  Form("CTRL", "H\n{ITEM......}\n\n{ITEM}\n\nX{SLF}\n      Y\n{BLANK}HIDDEN\nEND\n");
  OpenForm("CTRL", 1);
  EXPECT_EQ(Print(Invoice(1)), 0);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0], (Page{"H", "P01", "", "", "", "X     Y", "", "END"})) << Dump(pages);
}

// On a three-line template a description line takes the merged line's one
// row and an empty row for each empty or {BLANK} template line.
TEST_F(DocForm, ADescriptionLinePrintsOnTheMergedLine) {
  std::string f = "H\n{ITEM......} {DESC..........} {EXT_AMT...}\n{BLANK}\n  {SHIPPED...}\n";
  for (int i = 0; i < 10; ++i) f += "\n";
  f += "{ITEM}\n\nEND\n";
  Form("MERGE", f);
  OpenForm("MERGE", 3);
  EXPECT_EQ(form_.tmpl.Merged(), "{ITEM......} {DESC..........} {EXT_AMT...}");
  const TagBiPoHeader h = Invoice(1, TextRow("D", "Note on the order"));
  EXPECT_EQ(Print(h), 0);
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  const Page want = {"H", "P01                                   1.00", "", "      1.0000", "             Note on the orde", ""};
  EXPECT_EQ(Page(pages[0].begin(), pages[0].begin() + 6), want) << Dump(pages);
}

// A failed first line read returns its status; a later one ends the copy
// with 27; a failed serial-number read ends that item's serial lines only.
TEST_F(DocForm, ReadFailuresAreReportedAndEndWhatTheyMust) {
  OpenForm("GOLDEN", 1);
  TagBiPoHeader h = Invoice(3);
  {
    corefiles::Reports().clear();
    ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultRead, 1, nx::kIoError), 0);
    EXPECT_EQ(Print(h), nx::kIoError);
    NxFaultClear();
    EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORINDT"));
  }
  {
    corefiles::Reports().clear();
    ASSERT_EQ(NxFaultSet("ZORINDT.DB", nx::kFaultRead, 2, nx::kIoError), 0);
    EXPECT_EQ(Print(h), kFormPrintCancelled);
    NxFaultClear();
    EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORINDT"));
    EXPECT_EQ(pageAfter_, 2);
    EXPECT_EQ(Read(path_).find("P02"), std::string::npos);
  }
  const TagBiPoHeader serial = Typed(kDocInvoice, "C1", SerialRow({"A1", "A2", "A3"}) + Items(2));
  entry_.wideDescription = 'Y';
  corefiles::Reports().clear();
  ASSERT_EQ(NxFaultSet("ZORSNDT.DB", nx::kFaultRead, 2, nx::kIoError), 0);
  EXPECT_EQ(Print(serial), 0);
  NxFaultClear();
  EXPECT_TRUE(ReportedOn(nx::kIoError, "ZORSNDT"));
  const auto pages = Pages();
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(Trim(pages[0][10]), "             S/N:A1") << Dump(pages);
  EXPECT_EQ(pages[0][11].substr(0, 3), "P01") << "printing goes on";
}

// A product line without a vendor code takes the product's first; the
// quantities follow the side's fraction.
TEST_F(DocForm, LinePreparationTakesTheVendorCodeAndTheSidesFraction) {
  mastertyped::Product("P01", {{kProdFieldVendor1, "V1"}, {kProdFieldVendorCode1, "V-777"}});
  // The line as the printer is handed it.
  TagBiPoDetail line{};
  line.LineKind = kLineProduct;
  ItemCodeForm(line.ItemCode, "P01");
  std::memset(line.VendorProductCode, ' ', sizeof line.VendorProductCode - 1);
  line.SellFraction = 4;
  line.BuyFraction = 8;
  TagBiPoDetail sale = line, purchase = line, service = line, text = line;
  FormDocLinePrepare(kDocInvoice, products_.get(), &sale);
  EXPECT_STREQ(sale.VendorProductCode, "V-777         ");
  EXPECT_EQ(sale.BuyFraction, 4);
  FormDocLinePrepare(kDocPurchaseOrder, products_.get(), &purchase);
  EXPECT_EQ(purchase.SellFraction, 8);
  service.LineKind = kLineService;
  FormDocLinePrepare(kDocQuote, products_.get(), &service);
  EXPECT_EQ(service.BuyFraction, 4);
  EXPECT_EQ(service.VendorProductCode[0], ' ') << "services keep their code";
  text.LineKind = kLineDescription;
  FormDocLinePrepare(kDocInvoice, products_.get(), &text);
  EXPECT_EQ(text.BuyFraction, 8) << "text lines are left alone";
}

// Every document form a new company gets prints an invoice without a code
// error: its detail area found, its values in place.
TEST_F(DocForm, TheShippedFormsPrintWithoutCodeErrors) {
  const TagBiPoHeader h = Invoice(3);
  for (const char* name : {"PACKLIST", "PO", "MERCHREC", "PURCHRET", "INVOICE", "SALESRET", "CHKLIST", "QUOTES",
                           "PLAINPL", "PLAINPO", "PLAINMR", "PLAINPR", "PLAININ", "PLAINSR", "PLAINCL"}) {
    SCOPED_TRACE(name);
    std::ifstream in(std::string(VANTREL_SOURCE_DIR) + "/resources/forms/" + name + ".FMT");
    std::stringstream text;
    text << in.rdbuf();
    ASSERT_FALSE(text.str().empty());
    Form(name, text.str());
    ScreenRecorder screens;
    OpenForm(name, 1);
    EXPECT_GT(state_.firstDetailLine, 10);
    EXPECT_GE(state_.lastDetailLine - state_.firstDetailLine, 15);
    EXPECT_EQ(Print(h), 0);
    EXPECT_EQ(screens.Waits(), 0u) << screens.All();
    const std::string out = Read(path_);
    EXPECT_NE(out.find("P03"), std::string::npos) << out;
    EXPECT_NE(out.find("Acme Stores"), std::string::npos) << out;
  }
}

}  // namespace docformtest
