// Printing documents of a range: which headers print, in what order, which
// are marked, and the invoice run's supplemental index, gone after every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "doc_company.h"
#include "docs/doc_printrun.h"
#include "nexdb/nexdb.h"
#include "peer.h"
#include "records/transinfopref_record.h"
#include "screens.h"

namespace docprintruntest {

// A printer that prints nothing and notes each copy's document.
class NotingEngine : public DocFormEngine {
 public:
  std::vector<std::string> printed;  // "type:number" per copy
  std::vector<int> answers;          // per copy; 0 when the list runs out
  int formType = -1, opened = 0, finished = 0, dropped = 0, closed = 0;
  bool putOut = true;  // what ending the job answers
  std::function<void()> onCopy;
  bool Open(int type, const char*, int16_t, const TransInfoEntry&, FormPrintState*) override {
    formType = type;
    ++opened;
    return true;
  }
  bool LayoutScan(FormPrintState*) override { return true; }
  bool TemplateLoad(FormPrintState*) override { return true; }
  int DocPrint(int, const FormDocFiles&, const TransInfoEntry&, const TagBiPoHeader& h, FormPrintState*) override {
    std::string number(h.docNumber, strnlen(h.docNumber, 10));
    number.erase(0, number.find_first_not_of(' '));
    printed.push_back(std::string(1, h.docType) + ":" + number);
    if (onCopy) onCopy();
    const size_t i = printed.size() - 1;
    return i < answers.size() ? answers[i] : 0;
  }
  bool Finish(bool) override {
    ++finished;
    return putOut;
  }
  void Drop() override { ++dropped; }
  void Close() override { ++closed; }
};

// Whether the handle reads through an index made for it.
bool IndexHeld(int16_t handle) {
  int16_t path = -1, lock = 0;
  NxGetDefaults(handle, &path, &lock);
  return path == nx::kTempKeyNumber;
}
// Whether the handle still holds such an index: dropping one succeeds.
bool IndexLeft(int16_t handle) { return NxTempIndexDrop(handle) == 0; }

class DocPrintRun : public DocCompany {
 protected:
  void SetUp() override {
    DocSetUp();
    std::memcpy(info_.key, kPrefKeyTransInfo, sizeof info_.key);
    Put(info_);
  }
  void TearDown() override {
    NxFaultClear();
    DocCompany::TearDown();
  }

  // A header of the file: number right-aligned as automatic numbering keeps it.
  TagBiPoHeader Header(int file, char type, const char* number, char printed = 'N', int32_t date = 20240301,
                       const char* customer = "ACME", const char* name = "Acme Stores", int32_t receipt = 0,
                       char deleted = 'N') {
    TagBiPoHeader h{};
    h.docType = type;
    DocNumberPut(h.docNumber, number);
    h.receiptNumber = receipt;
    h.printed = printed;
    h.deleted = deleted;
    h.posted = 'N';
    h.docDate = date;
    std::snprintf(h.custVendCode, sizeof h.custVendCode, "%-10s", customer);
    std::snprintf(h.billTo.name, sizeof h.billTo.name, "%s", name);
    Insert(file, h);
    return h;
  }
  char Printed(int file, char type, const char* number, int32_t receipt = 0) {
    const BiPoHeaderKey key = [&] {
      BiPoHeaderKey k{};
      k.docType = type;
      DocNumberPut(k.docNumber, number);
      k.receiptNumber = receipt;
      return k;
    }();
    return ReadBack<TagBiPoHeader>(file, &key, sizeof key).printed;
  }

  // One print documents run; the messages it showed go to screens_.
  std::vector<std::string> Documents(int kind, const char* from = "", const char* to = "", DocPrintChoice choice = {}) {
    DocRangeJob job;
    job.kind = kind;
    job.from = DocPrintNumberAlign(from);
    job.to = DocPrintNumberAlign(to);
    job.choice = choice;
    job.info = &info_;
    FileSet files;
    EXPECT_EQ(DocPrintFilesOpen(kind, &files), 0);
    screens_ = std::make_unique<ScreenRecorder>(std::vector<int32_t>(4, kPkKeyEnter));
    engine_ = NotingEngine{};
    EXPECT_EQ(DocFormsPrint(job, files, engine_), 1);
    return engine_.printed;
  }

  // One print invoices run over the ranges; the index count seen while
  // printing and after go to indexDuring_ and indexAfter_.
  std::vector<std::string> Invoices(const InvoiceRange& r1, const InvoiceRange& r2 = {}, DocPrintChoice choice = {}) {
    InvoicePrintJob job;
    EXPECT_EQ(job.FilesOpen(), 0);
    const int16_t headers = job.Files()[kPrintSlotHeader];
    job.ranges.range[0] = r1;
    job.ranges.range[1] = r2;
    job.choice = choice;
    job.info = &info_;
    screens_ = std::make_unique<ScreenRecorder>(std::vector<int32_t>(4, kPkKeyEnter));
    engine_ = NotingEngine{};
    indexDuring_ = false;
    engine_.onCopy = [&] { indexDuring_ = indexDuring_ || (IndexHeld(headers) && job.IndexMade()); };
    EXPECT_EQ(job.Run(engine_), 1);
    EXPECT_FALSE(job.IndexMade());
    indexAfter_ = IndexLeft(headers);
    return engine_.printed;
  }
  static InvoiceRange Texts(int32_t key, const char* from, const char* to) {
    InvoiceRange r;
    r.key = key;
    r.fromOpen = !*from;
    r.toOpen = !*to;
    r.from = key == kInvoiceKeyNumber ? DocPrintNumberAlign(from) : from;
    r.to = key == kInvoiceKeyNumber ? DocPrintNumberAlign(to) : to;
    return r;
  }
  static InvoiceRange Dates(int32_t from, int32_t to) {
    InvoiceRange r;
    r.key = kInvoiceKeyDate;
    r.fromOpen = from == 0;
    r.toOpen = to == 0;
    r.fromDate = from;
    r.toDate = to;
    return r;
  }

  TransInfoPref info_{};
  NotingEngine engine_;
  std::unique_ptr<ScreenRecorder> screens_;
  bool indexDuring_ = false, indexAfter_ = false;
};

using Copies = std::vector<std::string>;

// ---- Print documents -------------------------------------------------------------

TEST_F(DocPrintRun, ReprintChoosesByThePrintedMarkAndMarksWhatPrinted) {
  Header(kDocInvoiceHeaderFile, 'R', "1", 'N');
  Header(kDocInvoiceHeaderFile, 'R', "2", 'Y');
  Header(kDocInvoiceHeaderFile, 'R', "3", ' ');
  Header(kDocInvoiceHeaderFile, 'R', "4", 'X');
  Header(kDocInvoiceHeaderFile, 'R', "5", 'N', 20240301, "ACME", "Acme", 0, 'Y');
  DocPrintChoice reprint;
  reprint.reprint = true;
  EXPECT_EQ(Documents(kDocSalesReturn, "", "", reprint), (Copies{"R:2", "R:3", "R:4"})) << "all but 'N'";
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'N');
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "3"), 'Y');
  EXPECT_EQ(Documents(kDocSalesReturn), (Copies{"R:1"})) << "all but 'Y' (3 and 4 are marked by now); never deleted";
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'Y');
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "5"), 'N');
  EXPECT_EQ(engine_.formType, kDocSalesReturn);
}

TEST_F(DocPrintRun, TheListsLeaveEveryMarkAsItWas) {
  Header(kDocInvoiceHeaderFile, 'R', "1", 'N');
  Header(kDocOrderHeaderFile, 'O', "7", 'N');
  DocPrintChoice list;
  list.list = true;
  EXPECT_EQ(Documents(kDocSalesReturn, "", "", list), (Copies{"R:1"}));
  EXPECT_EQ(engine_.formType, kDocumentTypePackingList);
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'N');
  EXPECT_EQ(Documents(kDocPurchaseOrder, "", "", list), (Copies{"O:7"}));
  EXPECT_EQ(engine_.formType, kDocumentTypeCheckList);
  EXPECT_EQ(Printed(kDocOrderHeaderFile, 'O', "7"), 'N');
}

TEST_F(DocPrintRun, TheRangeTakesTheKindsLetterAndComparesNumbersAsStored) {
  for (const char* n : {"9", "12", "100"}) Header(kDocInvoiceHeaderFile, 'I', n);
  Header(kDocInvoiceHeaderFile, 'R', "50");
  Header(kDocInvoiceHeaderFile, 'R', "60");
  EXPECT_EQ(DocPrintNumberAlign("12"), "        12");
  EXPECT_EQ(DocPrintNumberAlign("  "), "");
  EXPECT_EQ(DocPrintNumberAlign("A1 "), "        A1");
  EXPECT_EQ(Documents(kDocSalesReturn), (Copies{"R:50", "R:60"})) << "blank bounds: every return, no invoice";
  Header(kDocQuoteHeaderFile, 'I', "12");
  Header(kDocQuoteHeaderFile, 'I', "9");
  Header(kDocQuoteHeaderFile, 'I', "100");
  EXPECT_EQ(Documents(kDocQuote, "12", ""), (Copies{"I:12", "I:100"})) << "12 compared as \"        12\"";
  Header(kDocQuoteHeaderFile, 'I', "13", 'N');
  EXPECT_EQ(Documents(kDocQuote, "", "12", {}), (Copies{"I:9"})) << "9 and 12 printed before; 13 above the to";
}

TEST_F(DocPrintRun, ReceivingsOfOneOrderPrintOneByOne) {
  Header(kDocReceivingHeaderFile, 'I', "40", 'N', 20240301, "V1", "Vendor", 1);
  Header(kDocReceivingHeaderFile, 'I', "40", 'N', 20240302, "V1", "Vendor", 2);
  Header(kDocReceivingHeaderFile, 'R', "41", 'N');
  EXPECT_EQ(Documents(kDocReceiving), (Copies{"I:40", "I:40"}));
  EXPECT_EQ(Printed(kDocReceivingHeaderFile, 'I', "40", 2), 'Y');
}

TEST_F(DocPrintRun, AFromAfterTheLastDocumentPrintsNothingAndSaysSo) {
  Header(kDocInvoiceHeaderFile, 'R', "5");
  EXPECT_TRUE(Documents(kDocSalesReturn, "6", "").empty());
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing)) << screens_->All();
  EXPECT_EQ(engine_.finished, 0) << "no job is started for nothing";
}

// Marked only when every copy printed: no copies print and mark nothing, a
// cancel stops the walk and leaves its document unmarked.
TEST_F(DocPrintRun, OnlyAWhollyPrintedDocumentIsMarked) {
  Header(kDocInvoiceHeaderFile, 'R', "1");
  Header(kDocInvoiceHeaderFile, 'R', "2");
  DocPrintChoice none;
  none.copies = 0;
  EXPECT_TRUE(Documents(kDocSalesReturn, "", "", none).empty());
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'N');
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing));

  DocRangeJob job;
  job.kind = kDocSalesReturn;
  job.choice.copies = 2;
  job.info = &info_;
  FileSet files;
  ASSERT_EQ(DocPrintFilesOpen(kDocSalesReturn, &files), 0);
  NotingEngine engine;
  engine.answers = {0, kFormPrintCancelled};
  ScreenRecorder screens{kPkKeyEnter};
  EXPECT_EQ(DocFormsPrint(job, files, engine), 1);
  EXPECT_EQ(engine.printed, (Copies{"R:1", "R:1"})) << "the walk stops at the cancel";
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'N');
}

// A range whose invoices are all printed already, or a template that
// cannot be loaded, ends without a job left to put out: no empty page or
// file.
TEST_F(DocPrintRun, AWalkThatPrintsNothingPutsNothingOut) {
  Header(kDocInvoiceHeaderFile, 'I', "1", 'Y');
  Header(kDocInvoiceHeaderFile, 'I', "2", 'Y');
  EXPECT_TRUE(Invoices(Texts(kInvoiceKeyNumber, "1", "2")).empty());
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing)) << screens_->All();
  EXPECT_EQ(engine_.opened, 0) << "the form job starts at the first invoice that prints";
  EXPECT_EQ(engine_.finished, 0);
  EXPECT_TRUE(Documents(kDocInvoice, "1", "2").empty());
  EXPECT_EQ(engine_.opened, 0);
}

// The engine could not put the job out (a PDF it could not write): the
// documents printed into it are not counted as printed.
TEST_F(DocPrintRun, AJobThatWasNotPutOutGivesTheMarksBack) {
  Header(kDocInvoiceHeaderFile, 'R', "1");
  Header(kDocInvoiceHeaderFile, 'R', "2");
  Header(kDocInvoiceHeaderFile, 'R', "3", 'Y');
  DocRangeJob job;
  job.kind = kDocSalesReturn;
  job.info = &info_;
  FileSet files;
  ASSERT_EQ(DocPrintFilesOpen(kDocSalesReturn, &files), 0);
  NotingEngine engine;
  engine.putOut = false;
  ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(DocFormsPrint(job, files, engine), 1);
  EXPECT_EQ(engine.printed, (Copies{"R:1", "R:2"}));
  EXPECT_TRUE(screens.Saw("were not printed")) << screens.All();
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'N');
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "2"), 'N');
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "3"), 'Y') << "a mark made before stays";
}

TEST_F(DocPrintRun, AHeaderLockedElsewherePrintsStaysUnmarkedAndIsToldAfter) {
  static TagBiPoHeader locked;
  locked = Header(kDocInvoiceHeaderFile, 'R', "1");
  Header(kDocInvoiceHeaderFile, 'R', "2");
  Peer other([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kDocInvoiceHeaderFile) == 0);
    TagBiPoHeader k = locked, rec{};
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &k, &rec, sizeof rec) == 0);
    self.Send('l');
    self.Recv();
    return 0;
  });
  ASSERT_EQ(other.Recv(), 'l');
  EXPECT_EQ(Documents(kDocSalesReturn), (Copies{"R:1", "R:2"}));
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintUnmarked)) << screens_->All();
  other.Send('q');
  EXPECT_EQ(other.Join(), 0);
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "1"), 'N');
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "2"), 'Y');
}

// ---- Print invoices --------------------------------------------------------------

TEST_F(DocPrintRun, BothKeysOnTheNumberWalkKeyZeroWithoutAnIndex) {
  for (const char* n : {"9", "12", "13", "100"}) Header(kDocInvoiceHeaderFile, 'I', n);
  Header(kDocInvoiceHeaderFile, 'R', "12");
  InvoicePrintJob job;
  job.ranges.range[0] = Texts(kInvoiceKeyNumber, "12", "13");
  char key[nx::kMaxKeyLength];
  EXPECT_EQ(job.StartKey(key), 12);
  EXPECT_EQ(std::string(key, 11), "I        12");
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyNumber, "12", "13")), (Copies{"I:12", "I:13"}));
  EXPECT_FALSE(indexDuring_) << "no index";
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'I', "12"), 'Y');
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyNumber, "", "")), (Copies{"I:9", "I:100"})) << "no return, none printed";
}

TEST_F(DocPrintRun, NameThenDatePrintInThatOrderSkippingDatesOutsideRangeTwo) {
  Header(kDocInvoiceHeaderFile, 'I', "1", 'N', 20240305, "C", "Carter");
  Header(kDocInvoiceHeaderFile, 'I', "2", 'N', 20240301, "B", "Baker");
  Header(kDocInvoiceHeaderFile, 'I', "3", 'N', 20240401, "B", "Baker");   // outside range 2
  Header(kDocInvoiceHeaderFile, 'I', "4", 'N', 20240302, "A", "Adams");
  Header(kDocInvoiceHeaderFile, 'I', "5", 'N', 20240303, "C", "Carter");
  Header(kDocInvoiceHeaderFile, 'R', "6", 'N', 20240303, "B", "Baker");   // a return
  Header(kDocInvoiceHeaderFile, 'I', "7", 'N', 20240303, "D", "Dunn");    // after range 1
  Header(kDocInvoiceHeaderFile, 'I', "8", 'N', 20240201, "B", "Baker");   // before range 2's from
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyName, "Baker", "Carter"), Dates(20240301, 20240331)),
            (Copies{"I:2", "I:5", "I:1"}));
  EXPECT_TRUE(indexDuring_) << "the walk reads through an index of its own";
  EXPECT_FALSE(indexAfter_);
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'I', "3"), 'N');
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'R', "6"), 'N') << "returns never print here";
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyCode, "", ""), Dates(20240302, 0)), (Copies{"I:4", "I:3", "I:7"}))
      << "by code, then date; an open to; 8 below the from";
}

TEST_F(DocPrintRun, AReversedRangeIsFound) {
  InvoiceRangePair pair;
  EXPECT_EQ(InvoiceRangesCheck(pair), -1);
  pair.range[1] = Dates(20240302, 20240301);
  EXPECT_EQ(InvoiceRangesCheck(pair), 1);
  pair.range[0] = Texts(kInvoiceKeyNumber, "12", "9");
  EXPECT_EQ(InvoiceRangesCheck(pair), 0) << "\"        12\" after \"         9\"";
  pair.range[0] = Texts(kInvoiceKeyName, "baker", "Adams");
  EXPECT_EQ(InvoiceRangesCheck(pair), 0);
  pair.range[0] = Texts(kInvoiceKeyName, "adams", "Baker");
  pair.range[1] = Dates(20240302, 0);
  EXPECT_EQ(InvoiceRangesCheck(pair), -1) << "names without regard to case; an open bound passes";
}

TEST_F(DocPrintRun, ThePackingListMarksNoInvoice) {
  Header(kDocInvoiceHeaderFile, 'I', "1");
  DocPrintChoice list;
  list.list = true;
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyNumber, "", ""), {}, list), (Copies{"I:1"}));
  EXPECT_EQ(engine_.formType, kDocumentTypePackingList);
  EXPECT_EQ(Printed(kDocInvoiceHeaderFile, 'I', "1"), 'N');
}

// The index goes with the run: after a cancel, after a read failure, and
// when nothing qualifies.
TEST_F(DocPrintRun, NoIndexOutlivesTheRun) {
  for (const char* n : {"1", "2", "3"}) Header(kDocInvoiceHeaderFile, 'I', n, 'N', 20240301);
  {
    InvoicePrintJob job;
    ASSERT_EQ(job.FilesOpen(), 0);
    job.ranges.range[0] = Dates(0, 0);
    job.info = &info_;
    NotingEngine engine;
    engine.answers = {kFormPrintCancelled};
    bool made = false;
    engine.onCopy = [&] { made = IndexHeld(job.Files()[kPrintSlotHeader]); };
    ScreenRecorder screens{kPkKeyEnter};
    job.Run(engine);
    EXPECT_TRUE(made);
    EXPECT_EQ(engine.printed.size(), 1u) << "the cancel ends the walk";
    EXPECT_FALSE(job.IndexMade());
    EXPECT_FALSE(IndexLeft(job.Files()[kPrintSlotHeader]));
  }
  {
    InvoicePrintJob job;
    ASSERT_EQ(job.FilesOpen(), 0);
    job.ranges.range[0] = Texts(kInvoiceKeyCode, "", "");
    job.info = &info_;
    NotingEngine engine;
    bool made = false;
    engine.onCopy = [&] { made = IndexHeld(job.Files()[kPrintSlotHeader]); };
    ScreenRecorder screens(std::vector<int32_t>(4, kPkKeyEnter));
    NxFaultSet("ZORINHD.DB", nx::kFaultRead, 2, 2);
    job.Run(engine);
    NxFaultClear();
    EXPECT_TRUE(made);
    EXPECT_TRUE(ReportedOn(2, "ZORINHD")) << "the failed read is reported";
    EXPECT_EQ(engine.printed.size(), 1u) << "the failed read ends the walk";
    EXPECT_FALSE(job.IndexMade());
    EXPECT_FALSE(IndexLeft(job.Files()[kPrintSlotHeader]));
  }
  EXPECT_TRUE(Invoices(Texts(kInvoiceKeyName, "Zed", "")).empty());
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing));
  EXPECT_FALSE(indexAfter_);
}

}  // namespace docprintruntest
