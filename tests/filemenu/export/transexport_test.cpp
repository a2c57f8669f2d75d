// The transaction export: the records written (read back through the
// importer's tokenizer), the marks and batches of repeated runs, F7's
// clearing, a run that fails half way, and the screen's refusals.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "builders.h"
#include "company.h"
#include "core/datafiles.h"
#include "core/sessiondates.h"
#include "core/statuswin.h"
#include "export/transexport.h"
#include "export/transexport_screen.h"
#include "import/import_parse.h"
#include "records/hostdefaultspref_record.h"
#include "panelkit/util.h"
#include "screens.h"

namespace transexport_test {

namespace fs = std::filesystem;

constexpr int32_t kToday = 20240401;

class TransExport : public company::CompanyFolder {
 protected:
  void SetUp() override {
    CompanyFolder::SetUp();
    if (HasFatalFailure()) return;
    Create({kDocInvoiceHeaderFile, kDocInvoiceLineFile, kProductFile, kServiceFile, kSerialDetailFile, kTermsFile});
    SessionDatesSet(PkDayNumber(kToday), PkDayNumber(kToday));
    ExportWriteFaultSet(0);
  }
  void TearDown() override {
    ExportWriteFaultSet(0);
    NxFaultClear();
    CompanyFolder::TearDown();
  }

  std::string Path(const char* name = "out.txt") const { return dir_ + "/" + name; }
  std::string Held(const char* name = "out.txt") const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  ExportSettings Settings(int32_t batch, int mode = 1) const {
    ExportSettings s;
    s.mode = mode;
    s.path = Path();
    s.batch = batch;
    s.fromDate = 20240301;
    s.toDate = 20240331;
    return s;
  }
  static void Put(const build::Document& d) {
    Insert(kDocInvoiceHeaderFile, d.header);
    for (const TagBiPoDetail& l : d.lines) Insert(kDocInvoiceLineFile, l);
  }
  static build::Document Plain(const char* number, int32_t date, int kind = kDocInvoice) {
    build::Doc d;
    d.kind = kind;
    d.number = number;
    d.date = date;
    d.lines = {{"P1", 2, 10}};
    return build::DocumentRecords(d);
  }
  static int32_t Mark(const char* number, char type = kDocTypeInvoice) {
    char stored[sizeof TagBiPoHeader::docNumber];
    DocNumberPut(stored, number);
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) {
      if (h.docType == type && std::memcmp(h.docNumber, stored, sizeof stored) == 0) {
        int32_t mark;
        std::memcpy(&mark, h.reserved1249, sizeof mark);
        return mark;
      }
    }
    return -1;
  }
  // The records of the file, each split into its fields as the import reads them.
  std::vector<std::vector<std::string>> Records(const char* name = "out.txt") const {
    std::vector<std::vector<std::string>> out;
    std::string text = Held(name);
    size_t start = 0;
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      std::vector<std::string> fields;
      int position = 0;
      for (char delimiter = ','; delimiter != 0;) {
        char field[512], quote;
        ImportTokenize(field, line.c_str(), ",", "\"", 0, &delimiter, &quote, &position);
        fields.push_back(field);
      }
      out.push_back(fields);
    }
    EXPECT_EQ(start, text.size()) << "every record ends with CR LF";
    return out;
  }
};

TEST_F(TransExport, TheFileHoldsTheInvoicesTheirLinesAndSerialsAsTheImportReadsThem) {
  TermsRec terms{};
  std::memcpy(terms.code, "N30  ", 6);
  terms.kind = 'D';
  terms.nextMonth = 'N';
  terms.discountPercent = 2;
  terms.discountDays = 10;
  terms.netDays = 30;
  Insert(kTermsFile, terms);
  build::PutProduct({"P1", 4.5, 3, 0, "", 1, 1, kProdTypeNormal});

  build::Doc doc;
  doc.number = "1001";
  doc.date = 20240310;
  doc.lines = {{"P1", 2, 10}, {"", 0, 0, kLineCode}, {"P1", 1, 7}, {"HIDDEN", 1, 1, kLineHidden}};
  build::Document d = build::DocumentRecords(doc);
  std::memcpy(d.header.termsCode, "N30  ", 6);
  std::snprintf(d.header.billTo.name, sizeof d.header.billTo.name, "%s", "6\" pipe works");
  std::snprintf(d.lines[1].ItemCode, sizeof d.lines[1].ItemCode, "C   THANKS");
  d.lines[1].ExtendedAmount = 0;
  d.lines[2].SerialLink = 77;
  Put(d);
  for (const char* serial : {"SN-1", "SN-2"}) {
    SerialNumMove m{};
    std::snprintf(m.itemCode, sizeof m.itemCode, "P1");
    std::snprintf(m.serialNumber, sizeof m.serialNumber, "%s", serial);
    m.source = 'B';
    m.docType = 'I';
    std::snprintf(m.docNumber, sizeof m.docNumber, "1001");
    m.movement = 'R';
    m.date = 20240310;
    m.link = 77;
    Insert(kSerialDetailFile, m);
  }
  build::Document ret = Plain("R1", 20240312, kDocSalesReturn);
  Put(ret);
  build::Document gone = Plain("1002", 20240315);
  gone.header.deleted = 'Y';
  Put(gone);
  Put(Plain("1003", 20240405));  // after the range

  ASSERT_EQ(ExportRun(Settings(500)), 1);
  const std::string text = Held();
  EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), "@,\"VantrelHOST\",\"Vantrel Accounting\",500,20240401\r\n");
  const auto records = Records();
  std::string kinds;
  for (const auto& r : records) kinds += r[0];
  EXPECT_EQ(kinds, "@HDDDSSHDHD") << "the hidden line left out, serials after their line";

  const auto& h = records[1];
  ASSERT_EQ(h.size(), 56u);
  EXPECT_EQ(h[1], "      1001");
  EXPECT_EQ(h[2], "1");
  EXPECT_EQ(h[6], "6\" pipe works") << "the doubled quote reads back as one";
  EXPECT_NE(text.find("\"6\"\" pipe works\""), std::string::npos);
  EXPECT_EQ(h[14], "20240310");
  EXPECT_EQ(h[18], "N30");
  EXPECT_EQ(h[19] + h[20] + "|" + h[21] + "|" + h[22] + "|" + h[23] + "|" + h[24], "DN|2|10|30|0");
  EXPECT_EQ(h[28], "") << "a blank text is two quotes";
  EXPECT_EQ(h[31], "28.00") << "subtotal";
  EXPECT_EQ(h[45], "500");

  const auto& product = records[2];
  ASSERT_EQ(product.size(), 25u);
  EXPECT_EQ(product[4] + product[5], "PP1");
  EXPECT_EQ(product[9] + "|" + product[14] + "|" + product[17] + "|" + product[22] + "|" + product[24],
            "2.0000|20.00|4.50|N|1");
  const auto& comment = records[3];
  EXPECT_EQ(comment[4] + comment[5], "CTHANKS");
  EXPECT_EQ(comment[9] + "|" + comment[19] + "|" + comment[20], "1.0000|1|1");
  EXPECT_EQ(records[4][4] + records[4][22], "PY");
  EXPECT_EQ(records[5][0] + records[5][1] + records[5][2] + records[5][3] + records[5][4] + records[5][8],
            "SP1SN-1BI20240310");
  EXPECT_EQ(records[6][2], "SN-2");

  const auto& back = records[7];
  EXPECT_EQ(back[1], "        R1");
  EXPECT_EQ(back[31], "-20.00") << "a return's amounts are negated";
  EXPECT_EQ(back[18] + back[19], "") << "no terms code: an empty terms record";
  EXPECT_EQ(records[8][9] + "|" + records[8][14], "-2.0000|-20.00");
  EXPECT_EQ(records[9][2], "V") << "a deleted invoice";

  for (const char* n : {"1001", "1002"}) EXPECT_EQ(Mark(n), 500) << n;
  EXPECT_EQ(Mark("R1", kDocTypeReturn), 500);
  EXPECT_EQ(Mark("1003"), 0);
}

TEST_F(TransExport, RepeatedRunsExportOnceABatchAgainAndAfterClearingUnderTheNewBatch) {
  Put(Plain("1001", 20240310));
  Put(Plain("1002", 20240320));
  ASSERT_EQ(ExportRun(Settings(7)), 1);
  const std::string first = Held();

  ExportSettings again = Settings(8);
  again.path = Path("second.txt");
  EXPECT_EQ(ExportRun(again), 0) << "nothing left to export";
  EXPECT_FALSE(fs::exists(Path("second.txt")));
  EXPECT_EQ(Mark("1001"), 7);

  ExportSettings batch = Settings(7, 2);
  batch.path = Path("batch.txt");
  ASSERT_EQ(ExportRun(batch), 1);
  EXPECT_EQ(Held("batch.txt"), first) << "the batch written again, as it was";
  EXPECT_EQ(Mark("1002"), 7);

  ASSERT_EQ(ExportPurgeMarks(20240315, 20240331), 1);
  EXPECT_EQ(Mark("1001"), 7);
  EXPECT_EQ(Mark("1002"), 0);
  ASSERT_EQ(ExportRun(again), 1);
  const auto records = Records("second.txt");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1][1], "      1002");
  EXPECT_EQ(Mark("1002"), 8);
}

TEST_F(TransExport, AFailedRunMarksNothingAndLeavesThePreviousFile) {
  Put(Plain("1001", 20240310));
  Put(Plain("1002", 20240320));
  std::ofstream(Path(), std::ios::binary) << "previous export";
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    if (step == 0) ExportWriteFaultSet(4);                       // the second invoice's header
    if (step == 1) NxFaultSet("ZORINHD.DB", nx::kFaultWrite, 2, 80);  // its mark
    EXPECT_EQ(ExportRun(Settings(9)), 0);
    ExportWriteFaultSet(0);
    NxFaultClear();
    EXPECT_EQ(Held(), "previous export");
    EXPECT_EQ(Mark("1001"), 0);
    EXPECT_EQ(Mark("1002"), 0);
    EXPECT_FALSE(fs::exists(Path("out.txt.wrk")));
  }
  ASSERT_EQ(ExportRun(Settings(9)), 1);
  EXPECT_EQ(Mark("1002"), 9);
}

TEST_F(TransExport, TheScreenRefusesWhatCannotBeExportedAndKeepsTheSettings) {
  Put(Plain("1001", 20240310));
  std::ofstream(Path("old.txt"), std::ios::binary) << "old";
  const std::string dates = " \"03/01/24\" Enter \"03/31/24\"";
  struct Case {
    std::string keys;
    const char* seen;
  };
  const Case cases[] = {
      {"Enter \" \" F10", "Enter the import file."},
      {"Enter \"" + dir_ + "\" F10", "names a folder"},
      {"Enter \"" + Path("old.txt") + "\" F10 Enter Esc", "exists already"},
      {"Enter \"" + Path() + "\" Enter \"0\" F10", "batch number other than 0"},
      {"Enter \"" + Path() + "\" Enter Enter Enter \" \" F10", "Enter a quote character."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder screens(c.keys + " Esc");
    EXPECT_EQ(ExportTransactions(), 0);
    EXPECT_TRUE(screens.Saw(c.seen)) << screens.All();
  }
  EXPECT_EQ(Held("old.txt"), "old") << "No keeps the file";
  EXPECT_EQ(Mark("1001"), 0);

  ScreenRecorder screens("Enter \"" + Path() + "\" Enter \"44\" Enter Enter Enter" + dates + " F10 Enter");
  EXPECT_EQ(ExportTransactions(), 1) << screens.All();
  EXPECT_EQ(Mark("1001"), 44);
  HostDefaultsPref saved{};
  ASSERT_EQ(HostDefaultsRead(&saved), 1);
  EXPECT_EQ(saved.batchNumber, 44);
  EXPECT_EQ(std::string(saved.exportPath), Path());
}

}  // namespace transexport_test

namespace transexport_test {

TEST_F(TransExport, F5TakesADateFromTheInvoiceListAndF7ClearsTheMarksOfItsDates) {
  Put(Plain("1001", 20240310));
  Put(Plain("1002", 20240320));
  ASSERT_EQ(ExportRun(Settings(5)), 1);
  {
    // F5 on the from date: invoices, the first row; then Esc leaves.
    ScreenRecorder screens("Enter \"" + Path("f5.txt") + "\" Enter Enter Enter Enter F5 Enter Enter F10 Esc");
    EXPECT_EQ(ExportTransactions(), 0);
    EXPECT_TRUE(screens.Saw("List the invoices or the sales returns?")) << screens.All();
    HostDefaultsPref saved{};
    ASSERT_EQ(HostDefaultsRead(&saved), 1);
    EXPECT_EQ(saved.fromDate, 20240310) << "the date of the invoice chosen";
  }
  {
    ScreenRecorder screens("F7 \"03/15/24\" Enter \"03/31/24\" F10 Enter Esc");
    EXPECT_EQ(ExportTransactions(), 0);
    EXPECT_TRUE(screens.Saw("Clear the exported marks")) << screens.All();
  }
  EXPECT_EQ(Mark("1001"), 5);
  EXPECT_EQ(Mark("1002"), 0);
  {
    ScreenRecorder screens("F7 \"03/31/24\" Enter \"03/01/24\" F10 Esc Esc");
    EXPECT_EQ(ExportTransactions(), 0);
    EXPECT_TRUE(screens.Saw("The to date comes before the from date.")) << screens.All();
  }
  EXPECT_EQ(Mark("1001"), 5) << "a reversed range clears nothing";
}

}  // namespace transexport_test

namespace transexport_test {

TEST_F(TransExport, ABatchAgainStartsFromTheLastRunsSettingsWithItsDatesShownOnly) {
  Put(Plain("1001", 20240310));
  HostDefaultsPref last{};
  std::memcpy(last.key, kPrefKeyHostDefaults, sizeof last.key);
  last.batchNumber = 12;
  last.fromDate = 20240301;
  last.toDate = 20240331;
  std::snprintf(last.exportPath, sizeof last.exportPath, "%s", Path("last.txt").c_str());
  last.separator = ';';
  last.quote = '\'';
  ASSERT_EQ(HostDefaultsWrite(&last), 1);
  ASSERT_EQ(ExportRun(Settings(12)), 1);
  // Mode 2 and F10 straight away: the batch of the last run goes to its file.
  ScreenRecorder screens("Space Enter F10 Enter");
  EXPECT_EQ(ExportTransactions(), 1) << screens.All();
  const std::string text = Held("last.txt");
  EXPECT_EQ(text.rfind("@;'VantrelHOST';'Vantrel Accounting';12;", 0), 0u) << text;
  EXPECT_NE(text.find("H;'      1001';'1';0;"), std::string::npos) << text;
  EXPECT_EQ(Mark("1001"), 12);
}

// The texts written into status windows, with the screen each was on.
std::vector<std::pair<std::string, std::string>> g_shown;
void ShownHook(int, const char* text) {
  const StatusWindowRec* w = StatusWindowTop();
  g_shown.emplace_back(w ? w->window.resource : "", text);
}
bool Shown(const std::string& screen, const std::string& text) {
  for (const auto& [s, t] : g_shown)
    if (s == screen && t.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(TransExport, TheRunAndTheClearingShowTheirProgressOnTheirScreens) {
  Put(Plain("1001", 20240310));
  Put(Plain("1002", 20240320));
  g_shown.clear();
  StatusWindowSetHook(ShownHook);
  ASSERT_EQ(ExportRun(Settings(7)), 1);
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "Reading the invoices")) << "list 582 entry 1";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "Marked when the file is whole.")) << "entry 8";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "Writing invoice 1002 and its lines")) << "entries 3 and 4";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "1002 (lines)")) << "entry 7 after the number";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "2")) << "the invoices counted";

  g_shown.clear();
  ASSERT_EQ(ExportPurgeMarks(20240315, 0), 1);
  StatusWindowSetHook(nullptr);
  EXPECT_TRUE(Shown("RSExtHdrPurgeStatus", "1002"));
  EXPECT_TRUE(Shown("RSExtHdrPurgeStatus", "2")) << "the headers read";
  EXPECT_FALSE(Shown("RSEIExpTrnProcess", "")) << "the run's screen is gone";
}

TEST_F(TransExport, F5OnTheBatchNumberTakesTheBatchOfTheInvoiceChosen) {
  Put(Plain("1001", 20240310));
  Put(Plain("1002", 20240320));
  ASSERT_EQ(ExportRun(Settings(5)), 1);
  ASSERT_EQ(ExportPurgeMarks(20240315, 0), 1);
  ExportSettings next = Settings(6);
  next.path = Path("next.txt");
  ASSERT_EQ(ExportRun(next), 1);
  struct Case {
    const char* keys;  // on the batch number
    int32_t batch;
  };
  // Esc leaves the list and the number the screen started with.
  for (const Case& c : {Case{"F5 Enter", 5}, Case{"F5 Down Enter", 6}, Case{"F5 Esc", SessionWorkingDate()}}) {
    SCOPED_TRACE(c.keys);
    ScreenRecorder screens("Enter \"" + Path("f5batch.txt") + "\" Enter " + c.keys + " F10 Esc Esc");
    ExportTransactions();
    EXPECT_TRUE(screens.Saw("1002")) << screens.All();
    HostDefaultsPref saved{};
    ASSERT_EQ(HostDefaultsRead(&saved), 1);
    EXPECT_EQ(saved.batchNumber, c.batch);
  }
}

}  // namespace transexport_test
