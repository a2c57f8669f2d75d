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

#include "../../trans/docs/doc_session_fixture.h"
#include "bookscheck.h"
#include "company.h"
#include "core/datafiles.h"
#include "core/sessiondates.h"
#include "core/statuswin.h"
#include "export/transexport.h"
#include "export/transexport_screen.h"
#include "import/import_parse.h"
#include "maint/bipocode/bipocode_screen.h"
#include "maint/terms/terms_screen.h"
#include "mastertyped.h"
#include "records/bipocode_record.h"
#include "records/hostdefaultspref_record.h"
#include "panelkit/util.h"
#include "screens.h"

namespace transexport_test {

namespace fs = std::filesystem;

// The working date lies one day behind the March range of Settings(), and it is the date in the
// heading of the exported file.
constexpr int32_t kToday = 20240401;

// Documents typed on their windows in a company whose period 3 (March
// 2024) is current: customer C1 (terms N30) and product P1, 100 of it in
// stock at 3.00.
class TransExport : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    if (HasFatalFailure()) return;
    // The stock goes in under a January date. The session moves to April only once period 3 and
    // the next invoice number are set.
    SessionDatesSet(PkDayNumber(20240115), PkDayNumber(20240115));
    ASSERT_DOUBLE_EQ(mastertyped::Stock("P1", "100", "3").quantityOnHand, 100);
    CurrentPeriod(3);
    // The tests count on this number: the first invoice typed is 1001 and the second 1002.
    NumberNext(kDocInvoice, 1001);
    SessionDatesSet(PkDayNumber(kToday), PkDayNumber(kToday));
    // The write fault is a global switch, cleared here and in TearDown so that a test that stopped
    // early cannot make the next one fail.
    ExportWriteFaultSet(0);
  }
  void TearDown() override {
    ExportWriteFaultSet(0);
    SessionDatesSet(0, 0);
    DocSessionFixture::TearDown();
  }

  std::string Path(const char* name = "out.txt") const { return dir_ + "/" + name; }
  // A file that does not exist reads as an empty string, so tests for a missing file ask the file
  // system instead.
  std::string Held(const char* name = "out.txt") const {
    std::ifstream in(Path(name), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Mode 1 exports the invoices not yet marked and stamps them with the batch number; mode 2
  // writes the invoices of that batch again. The separator and quote stay at the struct's
  // defaults.
  ExportSettings Settings(int32_t batch, int mode = 1) const {
    ExportSettings s;
    s.mode = mode;
    s.path = Path();
    s.batch = batch;
    s.fromDate = 20240301;
    s.toDate = 20240331;
    return s;
  }
  // An invoice (or sales return) of C1 for 2 of P1 at 10.00, dated as typed
  // (MMDDYY) in March. Its number.
  std::string Plain(const char* date, int kind = kDocInvoice) {
    return Number(Typed(kind, "C1", Row("P1", 2, 10), "", date));
  }
  // The batch number sits in the first four bytes of a reserved area of the header and is copied
  // out, since a byte array need not be aligned for an integer. 0 means not exported, and -1 that
  // no such document is on file.
  static int32_t Mark(const std::string& number, char type = kDocTypeInvoice) {
    char stored[sizeof TagBiPoHeader::docNumber];
    DocNumberPut(stored, number.c_str());
    for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocInvoiceHeaderFile)) {
      // Invoices and returns share one header file, so the type has to match as well as the
      // number.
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
    // Only text that ends in CR LF becomes a record. Anything behind the last one leaves start
    // short of the size, which the check after the loop reports.
    for (size_t end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
      const std::string line = text.substr(start, end - start);
      std::vector<std::string> fields;
      int position = 0;
      // The tokenizer hands back the delimiter that ended the field and moves position on; 0 means
      // the end of the line. The comma set at first only lets the loop begin. Comma and double
      // quote are fixed here, so a file written with others has to be compared as text.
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
  // Terms of 2 % in 10 days, net 30, for a customer whose name holds a
  // quote; a billing code; P2 kept by serial number, two of them received.
  {
    ScreenRecorder typed("\"2N30\" Enter \"2% 10, net 30\" Enter Enter \"2\" Enter \"10\" Enter \"30\" F10 Esc");
    TermsScreen screen;
    screen.Run(nullptr);
    // The two are the N30 of the fixture and the new 2N30.
    ASSERT_EQ(All<TermsRec>(kTermsFile).size(), 2u) << typed.All();
  }
  mastertyped::Customer("C2", {{kCVFieldName, "6\\\" pipe works"},
                               {kCFieldControlAcct, "1200"},
                               {kCFieldTax, "T5"},
                               {kCFieldTerms, "2N30"}});
  {
    ScreenRecorder typed("\"THANK\" Enter \"Thank you\" Enter \"4000\" Enter \"N\" Enter \"Y\" F10 Esc");
    EditBillCode(nullptr);
    ASSERT_EQ(All<BiPoCodeRec>(kBillingCodeFile).size(), 1u) << typed.All();
  }
  // P1's price, which the export gives as the line's cost.
  ASSERT_DOUBLE_EQ(mastertyped::Product("P1", {{kProdFieldPrice, "4.50"}}).salesPrice, 4.5);
  // The serial number file has to exist before the receipt below stores SN-1 and SN-2, which the
  // invoice then picks with F5.
  Create({kSerialNumberFile});
  mastertyped::Product("P2", {{kProdFieldDescription, "Item P2"}, {kProdFieldPrice, "7"}, {kProdFieldSerial, "Y"}});
  Typed(kDocReceiving, "V1", "\"P2\" Enter Enter \"2\" Enter \"SN-1\" Enter \"SN-2\" F10 Enter Enter Enter ", "",
        "030524");

  // Invoice 1001 of C2: 2 of P1 at 10.00, the code line, P2 with its two
  // serial numbers at 7.00, and a hidden line; a return of C1; invoice 1002
  // deleted; one in April, after the range.
  const TagBiPoHeader first =
      Typed(kDocInvoice, "C2",
            Row("P1", 2, 10) + "\"C THANK\" Enter End " + "\"P2\" Enter Enter \"2\" Enter F5 Enter F5 Enter F10 " +
                "End \"H\" Enter \"HIDDEN\" End",
            "", "031024");
  // The return's customer has terms N15, deleted on the terms screen once
  // the return is saved.
  mastertyped::Terms("N15", "Net 15", 15);
  // The customer keeps the code N15 after the terms themselves are gone, so the export meets a
  // code it cannot look up.
  mastertyped::Customer("C3", {{kCVFieldName, "C3"}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"},
                               {kCFieldTerms, "N15"}});
  const std::string ret = Number(Typed(kDocSalesReturn, "C3", Row("P1", 2, 10), "", "031224"));
  {
    ScreenRecorder typed("\"N15\" Enter F6 Enter Esc");
    TermsScreen screen;
    screen.Run(nullptr);
    ASSERT_EQ(All<TermsRec>(kTermsFile).size(), 2u) << typed.All();
  }
  const TagBiPoHeader gone = Typed(kDocInvoice, "C1", Row("P1", 2, 10), "", "031524");
  Changed(kDocInvoice, gone, "", "F6 Enter");
  // Deleting only sets a flag and the header stays on file, so the export still finds the invoice.
  ASSERT_EQ(OnFile(gone).deleted, 'Y');
  // Period 4 is made current before the April invoice is typed.
  CurrentPeriod(4);
  const std::string after = Plain("040524");
  // The return saved between the two invoices takes no number from the invoice series, which is
  // why the second one is 1002.
  ASSERT_EQ(Number(first), "1001");
  ASSERT_EQ(Number(gone), "1002");

  ASSERT_EQ(ExportRun(Settings(500)), 1);
  const std::string text = Held();
  EXPECT_EQ(text.substr(0, text.find("\r\n") + 2), "@,\"VantrelHOST\",\"Vantrel Accounting\",500,20240401\r\n");
  const auto records = Records();
  // The first letters show the order of the records. Invoice 1001 gives H, a D each for P1, the
  // billing code and P2, and S twice; the return gives H and D; the deleted invoice gives the last
  // H.
  std::string kinds;
  for (const auto& r : records) kinds += r[0];
  // A deleted invoice keeps its header alone.
  EXPECT_EQ(kinds, "@HDDDSSHDH") << "the hidden line left out, serials after their line";

  const auto& h = records[1];
  ASSERT_EQ(h.size(), 56u);
  // Document numbers are right-aligned in ten places, here six blanks and four digits.
  EXPECT_EQ(h[1], "      1001");
  EXPECT_EQ(h[2], "1");
  EXPECT_EQ(h[6], "6\" pipe works") << "the doubled quote reads back as one";
  EXPECT_NE(text.find("\"6\"\" pipe works\""), std::string::npos);
  EXPECT_EQ(h[14], "20240310");
  EXPECT_EQ(h[18], "2N30");
  // Several fields are joined so that one comparison covers them: 2 percent in 10 days, net 30.
  EXPECT_EQ(h[19] + h[20] + "|" + h[21] + "|" + h[22] + "|" + h[23] + "|" + h[24], "NN|2|10|30|0");
  EXPECT_EQ(h[28], "") << "a blank text is two quotes";
  // 2 at 10.00 and 2 at 7.00 make 34.00; the billing code and the hidden line add nothing.
  EXPECT_EQ(h[31], "34.00") << "subtotal";
  EXPECT_EQ(h[45], "500");

  const auto& product = records[2];
  ASSERT_EQ(product.size(), 25u);
  EXPECT_EQ(product[4] + product[5], "PP1");
  // Quantities have four decimals and amounts two. The 4.50 is P1's price on file, not the 10.00
  // typed on the line. The N says no serial numbers are kept, where P2 has Y.
  EXPECT_EQ(product[9] + "|" + product[14] + "|" + product[17] + "|" + product[22] + "|" + product[24],
            "2.0000|20.00|4.50|N|1");
  const auto& comment = records[3];
  EXPECT_EQ(comment[4] + comment[5], "CTHANK");
  EXPECT_EQ(comment[9] + "|" + comment[19] + "|" + comment[20], "1.0000|1|1");
  EXPECT_EQ(records[4][4] + records[4][22], "PY");
  // The date in a serial record is March 10, that of the invoice, although the numbers were
  // received on March 5.
  EXPECT_EQ(records[5][0] + records[5][1] + records[5][2] + records[5][3] + records[5][4] + records[5][8],
            "SP2SN-1BI20240310");
  EXPECT_EQ(records[6][2], "SN-2");

  const auto& back = records[7];
  EXPECT_EQ(back[1], std::string(10 - ret.size(), ' ') + ret);
  EXPECT_EQ(back[31], "-20.00") << "a return's amounts are negated";
  EXPECT_EQ(back[18] + "|" + back[19] + back[20], "N15|") << "terms no longer on file: an empty terms record";
  // The return's lines are negated in quantity as well as in amount.
  EXPECT_EQ(records[8][9] + "|" + records[8][14], "-2.0000|-20.00");
  EXPECT_EQ(records[9][2], "V") << "a deleted invoice";

  // The deleted invoice and the return are marked like the others, so a later run will not export
  // them again. The April invoice lies outside the range and stays at 0.
  for (const char* n : {"1001", "1002"}) EXPECT_EQ(Mark(n), 500) << n;
  EXPECT_EQ(Mark(ret, kDocTypeReturn), 500);
  EXPECT_EQ(Mark(after), 0);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(TransExport, RepeatedRunsExportOnceABatchAgainAndAfterClearingUnderTheNewBatch) {
  Plain("031024");
  Plain("032024");
  ASSERT_EQ(ExportRun(Settings(7)), 1);
  const std::string first = Held();

  ExportSettings again = Settings(8);
  again.path = Path("second.txt");
  // Both invoices carry batch 7 already. A run that finds nothing makes no file and does not
  // replace their mark with 8.
  EXPECT_EQ(ExportRun(again), 0) << "nothing left to export";
  EXPECT_FALSE(fs::exists(Path("second.txt")));
  EXPECT_EQ(Mark("1001"), 7);

  ExportSettings batch = Settings(7, 2);
  batch.path = Path("batch.txt");
  ASSERT_EQ(ExportRun(batch), 1);
  EXPECT_EQ(Held("batch.txt"), first) << "the batch written again, as it was";
  EXPECT_EQ(Mark("1002"), 7);

  // Of the two invoices only 1002, dated March 20, falls in this range; 1001 of March 10 keeps its
  // batch.
  ASSERT_EQ(ExportPurgeMarks(20240315, 20240331), 1);
  EXPECT_EQ(Mark("1001"), 7);
  EXPECT_EQ(Mark("1002"), 0);
  // The very settings that found nothing before now find one invoice: a heading, its header and
  // its line make three records.
  ASSERT_EQ(ExportRun(again), 1);
  const auto records = Records("second.txt");
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[1][1], "      1002");
  EXPECT_EQ(Mark("1002"), 8);
}

TEST_F(TransExport, AFailedRunMarksNothingAndLeavesThePreviousFile) {
  Plain("031024");
  Plain("032024");
  std::ofstream(Path(), std::ios::binary) << "previous export";
  // The run is broken at two points, once while the file is being written and once while the marks
  // are being stored. Both must leave the same state behind.
  for (int step = 0; step < 2; ++step) {
    SCOPED_TRACE(step);
    // Records one to three are the heading and the header and line of 1001, so the fourth is the
    // header of 1002.
    if (step == 0) ExportWriteFaultSet(4);                       // the second invoice's header
    if (step == 1) NxFaultSet("ZORINHD.DB", nx::kFaultWrite, 2, 80);  // its mark
    EXPECT_EQ(ExportRun(Settings(9)), 0);
    ExportWriteFaultSet(0);
    NxFaultClear();
    EXPECT_EQ(Held(), "previous export");
    // In the second step the mark of 1001 had been written when the next one failed, so it has to
    // be taken back with the rest.
    EXPECT_EQ(Mark("1001"), 0);
    EXPECT_EQ(Mark("1002"), 0);
    EXPECT_FALSE(fs::exists(Path("out.txt.wrk")));
  }
  // The same settings work once the faults are gone, so a failed run leaves nothing that blocks
  // the next.
  ASSERT_EQ(ExportRun(Settings(9)), 1);
  EXPECT_EQ(Mark("1002"), 9);
}

TEST_F(TransExport, TheScreenRefusesWhatCannotBeExportedAndKeepsTheSettings) {
  Plain("031024");
  std::ofstream(Path("old.txt"), std::ios::binary) << "old";
  const std::string dates = " \"03/01/24\" Enter \"03/31/24\"";
  struct Case {
    std::string keys;
    const char* seen;
  };
  // The first Enter accepts mode 1, and each case then goes wrong in one field. The texts are
  // parts of the messages, enough to tell them apart.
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
    // The existing file is offered for replacement and refused, and the other cases stop on bad
    // input, so none of them exports and the result is 0.
    EXPECT_EQ(ExportTransactions(), 0);
    EXPECT_TRUE(screens.Saw(c.seen)) << screens.All();
  }
  EXPECT_EQ(Held("old.txt"), "old") << "No keeps the file";
  EXPECT_EQ(Mark("1001"), 0);

  ScreenRecorder screens("Enter \"" + Path() + "\" Enter \"44\" Enter Enter Enter" + dates + " F10 Enter");
  EXPECT_EQ(ExportTransactions(), 1) << screens.All();
  EXPECT_EQ(Mark("1001"), 44);
  // The screen keeps its settings in the host defaults record, where the next export finds them.
  HostDefaultsPref saved{};
  ASSERT_EQ(HostDefaultsRead(&saved), 1);
  EXPECT_EQ(saved.batchNumber, 44);
  EXPECT_EQ(std::string(saved.exportPath), Path());
}

}  // namespace transexport_test

namespace transexport_test {

TEST_F(TransExport, F5TakesADateFromTheInvoiceListAndF7ClearsTheMarksOfItsDates) {
  Plain("031024");
  Plain("032024");
  // Both invoices start out marked, so what F7 clears can be told from what it leaves.
  ASSERT_EQ(ExportRun(Settings(5)), 1);
  {
    // F5 on the from date: invoices, the first row; then Esc leaves.
    ScreenRecorder screens("Enter \"" + Path("f5.txt") + "\" Enter Enter Enter Enter F5 Enter Enter F10 Esc");
    EXPECT_EQ(ExportTransactions(), 0);
    EXPECT_TRUE(screens.Saw("List the invoices or the sales returns?")) << screens.All();
    // The settings are stored although nothing was exported, so the date taken from the list can
    // be read back here.
    HostDefaultsPref saved{};
    ASSERT_EQ(HostDefaultsRead(&saved), 1);
    EXPECT_EQ(saved.fromDate, 20240310) << "the date of the invoice chosen";
  }
  {
    // The range from March 15 to 31 holds 1002 alone. The Enter after F10 answers the question
    // before any mark is cleared.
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
  Plain("031024");
  // The record starts zeroed, so fields not set below are empty. The key is copied at its full
  // width without a terminator of its own.
  HostDefaultsPref last{};
  std::memcpy(last.key, kPrefKeyHostDefaults, sizeof last.key);
  last.batchNumber = 12;
  last.fromDate = 20240301;
  last.toDate = 20240331;
  std::snprintf(last.exportPath, sizeof last.exportPath, "%s", Path("last.txt").c_str());
  last.separator = ';';
  last.quote = '\'';
  ASSERT_EQ(HostDefaultsWrite(&last), 1);
  // This run gives the invoice batch 12 and writes it to out.txt. The screen below then has a
  // batch to repeat, and writes it to last.txt.
  ASSERT_EQ(ExportRun(Settings(12)), 1);
  // Mode 2 and F10 straight away: the batch of the last run goes to its file.
  ScreenRecorder screens("Space Enter F10 Enter");
  EXPECT_EQ(ExportTransactions(), 1) << screens.All();
  const std::string text = Held("last.txt");
  EXPECT_EQ(text.rfind("@;'VantrelHOST';'Vantrel Accounting';12;", 0), 0u) << text;
  // Texts stand in the chosen quote character and numbers without one. The padding inside the
  // document number is the same as with the default separators.
  EXPECT_NE(text.find("H;'      1001';'1';0;"), std::string::npos) << text;
  EXPECT_EQ(Mark("1001"), 12);
}

// The texts written into status windows, with the screen each was on.
std::vector<std::pair<std::string, std::string>> g_shown;
// The hook is a plain function that can carry no state, so it collects into the global list, which
// is cleared before each use. With no window open the screen name is stored as empty.
void ShownHook(int, const char* text) {
  const StatusWindowRec* w = StatusWindowTop();
  g_shown.emplace_back(w ? w->window.resource : "", text);
}
// Part of a text is enough for a match. An empty text therefore matches whatever that screen
// showed, and the last check below uses this to say that it showed nothing.
bool Shown(const std::string& screen, const std::string& text) {
  for (const auto& [s, t] : g_shown)
    if (s == screen && t.find(text) != std::string::npos) return true;
  return false;
}

TEST_F(TransExport, TheRunAndTheClearingShowTheirProgressOnTheirScreens) {
  Plain("031024");
  Plain("032024");
  g_shown.clear();
  StatusWindowSetHook(ShownHook);
  ASSERT_EQ(ExportRun(Settings(7)), 1);
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "Reading the invoices")) << "list 582 entry 1";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "Marked when the file is whole.")) << "entry 8";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "Writing invoice 1002 and its lines")) << "entries 3 and 4";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "1002 (lines)")) << "entry 7 after the number";
  EXPECT_TRUE(Shown("RSEIExpTrnProcess", "2")) << "the invoices counted";

  g_shown.clear();
  // A to date of 0 leaves the range open at its end.
  ASSERT_EQ(ExportPurgeMarks(20240315, 0), 1);
  // The hook is taken off before the checks so that later tests do not go on filling the list.
  StatusWindowSetHook(nullptr);
  EXPECT_TRUE(Shown("RSExtHdrPurgeStatus", "1002"));
  // Both headers are read to find the ones in range, so the count is 2 although only 1002 is
  // cleared.
  EXPECT_TRUE(Shown("RSExtHdrPurgeStatus", "2")) << "the headers read";
  EXPECT_FALSE(Shown("RSEIExpTrnProcess", "")) << "the run's screen is gone";
}

TEST_F(TransExport, F5OnTheBatchNumberTakesTheBatchOfTheInvoiceChosen) {
  Plain("031024");
  Plain("032024");
  ASSERT_EQ(ExportRun(Settings(5)), 1);
  // Clearing 1002 and running again under 6 leaves 1001 in batch 5 and 1002 in batch 6, so each
  // row of the list gives a different number.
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
    // The result is not looked at, because the batch number shows in the settings the screen
    // stores.
    ExportTransactions();
    EXPECT_TRUE(screens.Saw("1002")) << screens.All();
    HostDefaultsPref saved{};
    ASSERT_EQ(HostDefaultsRead(&saved), 1);
    EXPECT_EQ(saved.batchNumber, c.batch);
  }
}

}  // namespace transexport_test
