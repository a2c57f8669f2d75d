// Printing documents of a range: which headers print, in what order, which
// are marked, and the invoice run's supplemental index, gone after every run.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <utility>
#include <string>
#include <vector>

#include "bookscheck.h"
#include "doc_session_fixture.h"
#include "gnrlfile.h"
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
  // A formType of -1 means that no form was opened. Documents and Invoices start each run with a
  // fresh engine, so the type and the counts describe the latest run alone.
  int formType = -1, opened = 0, finished = 0, dropped = 0, closed = 0;
  bool putOut = true;  // what ending the job answers
  // Called from DocPrint once the copy is noted and before its answer goes back, so a test can
  // look at the open file handles while the walk is still under way.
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
    // Stored numbers are right-aligned with blanks, so the leading ones are cut: "        12"
    // becomes "12". A number of blanks alone finds no character to stop at, and the erase then
    // empties it.
    number.erase(0, number.find_first_not_of(' '));
    printed.push_back(std::string(1, h.docType) + ":" + number);
    if (onCopy) onCopy();
    // The copy just noted has the index size - 1, so answers[0] belongs to the first copy. With
    // {0, kFormPrintCancelled} the second copy is the one that is cancelled.
    const size_t i = printed.size() - 1;
    return i < answers.size() ? answers[i] : 0;
  }
  // Counted even when it answers false, so a job that could not be put out is told from one that
  // was never ended.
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
  // The handle's current key path tells whether it reads through a temporary index. The lock is
  // asked for only because the call fills both.
  NxGetDefaults(handle, &path, &lock);
  return path == nx::kTempKeyNumber;
}
// Whether the handle still holds such an index: dropping one succeeds.
bool IndexLeft(int16_t handle) { return NxTempIndexDrop(handle) == 0; }

class DocPrintRun : public docsessiontest::DocSessionFixture {
 protected:
  void SetUp() override {
    DocSessionFixture::SetUp();
    // Every job points at this one copy of the form settings. A fatal failure here keeps the test
    // body from running without them.
    ASSERT_TRUE(gnrlfile::Stored(kPrefKeyTransInfo, &info_));
  }

  // A sales return of C1 typed on its window: the service SRV, once.
  TagBiPoHeader Return() { return Typed(kDocSalesReturn, "C1", Row("SRV", 1)); }
  // An invoice typed on its window, under the number given (the next one
  // when 0), for the customer on the date (MMDDYY).
  TagBiPoHeader Invoice(int32_t number = 0, const char* customer = "C1", const char* date = "011524") {
    // The counter is set before the window opens, so the invoice typed next takes that number:
    // Invoice(9) is saved as 9.
    if (number) NumberNext(kDocInvoice, number);
    return Typed(kDocInvoice, customer, Row("SRV", 1), "", date);
  }
  // The printed mark as a file of an older version carries it (' ' or 'X');
  // this system writes 'N' and 'Y' only.
  static void MarkedAsOlderFiles(int kind, const TagBiPoHeader& h, char mark) {
    FileHandle headers = company::Opened(DocKindInfoOf(kind)->headerFile);
    char key[nx::kMaxKeyLength] = {};
    // The key is the first kBiPoHeaderKeySize bytes of the header, so it is copied from the front
    // of the record instead of being built field by field.
    std::memcpy(key, &h, kBiPoHeaderKeySize);
    TagBiPoHeader stored{};
    // The read has to come first. The update names no key and goes to the record found here, and
    // it writes the whole record back, so everything but the mark must be what is on file.
    ASSERT_EQ(NxRead(nx::kOpGetEqual, headers.get(), key, &stored, sizeof stored), 0);
    stored.printed = mark;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, headers.get(), nullptr, &stored, sizeof stored), 0);
  }
  // Gives the same "type:number" text that the engine notes, so that expected and printed copies
  // compare as plain strings, such as "R:50".
  static std::string Copy(const TagBiPoHeader& h) { return std::string(1, h.docType) + ":" + Number(h); }
  // Reads the header from the file again, because h was taken when the document was saved and does
  // not follow later marks.
  char Printed(int kind, const TagBiPoHeader& h) { return OnFile(h, kind).printed; }

  // One print documents run; the messages it showed go to screens_.
  std::vector<std::string> Documents(int kind, const std::string& from = "", const std::string& to = "",
                                     DocPrintChoice choice = {}) {
    DocRangeJob job;
    job.kind = kind;
    // Bounds are brought to the form in which numbers are stored, since the walk compares them as
    // text. A blank bound comes back empty and leaves that end of the range open.
    job.from = DocPrintNumberAlign(from);
    job.to = DocPrintNumberAlign(to);
    job.choice = choice;
    job.info = &info_;
    FileSet files;
    EXPECT_EQ(DocPrintFilesOpen(kind, &files), 0);
    // The four Enters dismiss the messages a run may show. The recorder is a member so that a test
    // can search those messages once the run is over.
    screens_ = std::make_unique<ScreenRecorder>(std::vector<int32_t>(4, kPkKeyEnter));
    engine_ = NotingEngine{};
    // The run answers 1 even when no document printed, so tests judge it by the engine's notes and
    // the messages.
    EXPECT_EQ(DocFormsPrint(job, files, engine_), 1);
    return engine_.printed;
  }

  // One print invoices run over the ranges; the index count seen while
  // printing and after go to indexDuring_ and indexAfter_.
  std::vector<std::string> Invoices(const InvoiceRange& r1, const InvoiceRange& r2 = {}, DocPrintChoice choice = {}) {
    InvoicePrintJob job;
    EXPECT_EQ(job.FilesOpen(), 0);
    // The header handle is taken before the run, so that the same handle is looked at while copies
    // print and once more afterwards.
    const int16_t headers = job.Files()[kPrintSlotHeader];
    job.ranges.range[0] = r1;
    job.ranges.range[1] = r2;
    job.choice = choice;
    job.info = &info_;
    screens_ = std::make_unique<ScreenRecorder>(std::vector<int32_t>(4, kPkKeyEnter));
    engine_ = NotingEngine{};
    indexDuring_ = false;
    // True as soon as one copy sees both signs: the handle reads through a temporary index, and
    // the job says it made one. A run without copies leaves it false. The callback refers to this
    // call's job and handle, so engine_ may not print again until the next run replaces it.
    engine_.onCopy = [&] { indexDuring_ = indexDuring_ || (IndexHeld(headers) && job.IndexMade()); };
    EXPECT_EQ(job.Run(engine_), 1);
    EXPECT_FALSE(job.IndexMade());
    // IndexLeft finds an index by dropping it, so it is asked only after the run: during the walk
    // it would take away the index being read.
    indexAfter_ = IndexLeft(headers);
    return engine_.printed;
  }
  // An empty text leaves its end of the range open. Only number bounds are padded to the stored
  // form; names and codes go in as given.
  static InvoiceRange Texts(int32_t key, const std::string& from, const std::string& to) {
    InvoiceRange r;
    r.key = key;
    r.fromOpen = from.empty();
    r.toOpen = to.empty();
    r.from = key == kInvoiceKeyNumber ? DocPrintNumberAlign(from) : from;
    r.to = key == kInvoiceKeyNumber ? DocPrintNumberAlign(to) : to;
    return r;
  }
  // Dates are YYYYMMDD numbers here, unlike the MMDDYY typed on the windows, and 0 leaves an end
  // open: Dates(20240302, 0) takes March 2 and everything later.
  static InvoiceRange Dates(int32_t from, int32_t to) {
    InvoiceRange r;
    r.key = kInvoiceKeyDate;
    r.fromOpen = from == 0;
    r.toOpen = to == 0;
    r.fromDate = from;
    r.toDate = to;
    return r;
  }

  // The jobs hold a pointer to this, so it has to outlive each run.
  TransInfoPref info_{};
  NotingEngine engine_;
  std::unique_ptr<ScreenRecorder> screens_;
  bool indexDuring_ = false, indexAfter_ = false;
};

using Copies = std::vector<std::string>;

// ---- Print documents -------------------------------------------------------------

TEST_F(DocPrintRun, ReprintChoosesByThePrintedMarkAndMarksWhatPrinted) {
  std::vector<TagBiPoHeader> r;
  for (int i = 0; i < 5; ++i) r.push_back(Return());
  // The second printed once; the third and fourth marked by older files;
  // the fifth deleted with F6.
  EXPECT_EQ(Documents(kDocSalesReturn, Number(r[1]), Number(r[1])), (Copies{Copy(r[1])}));
  // Neither ' ' nor 'X' is 'N' or 'Y', so these two returns would qualify for a reprint and for an
  // ordinary run alike. The reprint goes first and turns both marks to 'Y', which leaves only r[0]
  // for the ordinary run.
  MarkedAsOlderFiles(kDocSalesReturn, r[2], ' ');
  MarkedAsOlderFiles(kDocSalesReturn, r[3], 'X');
  Window(kDocSalesReturn, "tranno='" + Number(r[4]) + "'", "F6 Enter Esc Esc");
  // F6 leaves the header on file with its deleted flag set, so both walks below do meet it and
  // have to pass it over by that flag.
  ASSERT_EQ(OnFile(r[4], kDocSalesReturn).deleted, 'Y');
  DocPrintChoice reprint;
  reprint.reprint = true;
  EXPECT_EQ(Documents(kDocSalesReturn, "", "", reprint), (Copies{Copy(r[1]), Copy(r[2]), Copy(r[3])})) << "all but 'N'";
  EXPECT_EQ(Printed(kDocSalesReturn, r[0]), 'N');
  EXPECT_EQ(Printed(kDocSalesReturn, r[2]), 'Y');
  EXPECT_EQ(Documents(kDocSalesReturn), (Copies{Copy(r[0])})) << "all but 'Y' (3 and 4 are marked by now); never deleted";
  EXPECT_EQ(Printed(kDocSalesReturn, r[0]), 'Y');
  EXPECT_EQ(Printed(kDocSalesReturn, r[4]), 'N');
  EXPECT_EQ(engine_.formType, kDocSalesReturn);
  EXPECT_BOOKS_AGREE(dir_);
}

// With list set, a run prints a list in place of the document's own form: the packing list for a
// sales return, the check list for a purchase order. The mark stays 'N', so a later ordinary run
// still takes the document.
TEST_F(DocPrintRun, TheListsLeaveEveryMarkAsItWas) {
  const TagBiPoHeader r = Return();
  const TagBiPoHeader order = Typed(kDocPurchaseOrder, "V1", Row("P1", 7));
  DocPrintChoice list;
  list.list = true;
  EXPECT_EQ(Documents(kDocSalesReturn, "", "", list), (Copies{Copy(r)}));
  EXPECT_EQ(engine_.formType, kDocumentTypePackingList);
  EXPECT_EQ(Printed(kDocSalesReturn, r), 'N');
  EXPECT_EQ(Documents(kDocPurchaseOrder, "", "", list), (Copies{Copy(order)}));
  EXPECT_EQ(engine_.formType, kDocumentTypeCheckList);
  EXPECT_EQ(Printed(kDocPurchaseOrder, order), 'N');
  EXPECT_BOOKS_AGREE(dir_);
}

// Invoices and sales returns lie in one header file and differ by the letter at the front of the
// key, so even a range with both ends blank has to stay within the letter of its kind.
TEST_F(DocPrintRun, TheRangeTakesTheKindsLetterAndComparesNumbersAsStored) {
  for (int32_t n : {9, 12, 100}) Invoice(n);
  for (int32_t n : {50, 60}) {
    NumberNext(kDocSalesReturn, n);
    Return();
  }
  // Blanks around the number are trimmed and the rest is right-aligned in ten characters; blanks
  // alone give an empty text. Without the padding "9" would sort after "12" and "100".
  EXPECT_EQ(DocPrintNumberAlign("12"), "        12");
  EXPECT_EQ(DocPrintNumberAlign("  "), "");
  EXPECT_EQ(DocPrintNumberAlign("A1 "), "        A1");
  EXPECT_EQ(Documents(kDocSalesReturn), (Copies{"R:50", "R:60"})) << "blank bounds: every return, no invoice";
  // Typed out of order, to show that the walk goes by key. With the from at 12, quote 9 falls
  // below it, and 12 and 100 come out in that order.
  for (int32_t n : {12, 9, 100}) {
    NumberNext(kDocQuote, n);
    Typed(kDocQuote, "C1", Row("SRV", 1));
  }
  EXPECT_EQ(Documents(kDocQuote, "12", ""), (Copies{"I:12", "I:100"})) << "12 compared as \"        12\"";
  // Quote 9 lay below the from of the run before, so it is still unmarked and prints now. Quote 12
  // was marked there, and 13 is past the to.
  NumberNext(kDocQuote, 13);
  Typed(kDocQuote, "C1", Row("SRV", 1));
  EXPECT_EQ(Documents(kDocQuote, "", "12", {}), (Copies{"I:9"})) << "9 and 12 printed before; 13 above the to";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocPrintRun, ReceivingsOfOneOrderPrintOneByOne) {
  ProgramDate("01202024");
  const std::string order = Number(Typed(kDocPurchaseOrder, "V1", Row("P1", 10)));
  // Receipt 1 made from the order, receipt 2 from its list ("Add New").
  Window(kDocReceiving, "", "\"" + order + "\" Enter Enter F10 " + Received(4) + "F10 F10 Esc Esc");
  // The order is for 10 pieces, and 4 + 3 are received, so the second receipt can still be taken
  // from the same order.
  Window(kDocReceiving, "", "\"" + order + "\" Enter Down Enter Enter F10 " + Received(3) + "F10 F10 Esc Esc");
  // This return is there to be passed over. The loop below expects 'Y' on the receipts and 'N' on
  // whatever else the receiving header file holds.
  const TagBiPoHeader back = Typed(kDocPurchaseReturn, "V1", Row("P1", 1));
  ASSERT_EQ(back.docType, kDocTypeReturn);
  // Two equal texts are right here. The engine notes letter and number only, and both receipts
  // carry the order's number; they differ in receiptNumber.
  EXPECT_EQ(Documents(kDocReceiving), (Copies{"I:" + order, "I:" + order}));
  for (const TagBiPoHeader& h : All<TagBiPoHeader>(kDocReceivingHeaderFile))
    EXPECT_EQ(h.printed, h.docType == kDocTypeInvoice ? 'Y' : 'N') << Copy(h) << " receipt " << h.receiptNumber;
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocPrintRun, AFromAfterTheLastDocumentPrintsNothingAndSaysSo) {
  const TagBiPoHeader r = Return();
  // One above the number of the only return on file, so the walk has no document to start from.
  EXPECT_TRUE(Documents(kDocSalesReturn, std::to_string(std::stoi(Number(r)) + 1), "").empty());
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing)) << screens_->All();
  EXPECT_EQ(engine_.finished, 0) << "no job is started for nothing";
  EXPECT_BOOKS_AGREE(dir_);
}

// Marked only when every copy printed: no copies print and mark nothing, a
// cancel stops the walk and leaves its document unmarked.
TEST_F(DocPrintRun, OnlyAWhollyPrintedDocumentIsMarked) {
  const TagBiPoHeader first = Return();
  Return();
  DocPrintChoice none;
  // With no copies asked for, no copy can fail either. The mark must therefore depend on copies
  // that did print, not merely on the absence of a failure.
  none.copies = 0;
  EXPECT_TRUE(Documents(kDocSalesReturn, "", "", none).empty());
  EXPECT_EQ(Printed(kDocSalesReturn, first), 'N');
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing));

  // The job is put together by hand because Documents begins with a fresh engine and would lose
  // the answers set below.
  DocRangeJob job;
  job.kind = kDocSalesReturn;
  job.choice.copies = 2;
  job.info = &info_;
  FileSet files;
  ASSERT_EQ(DocPrintFilesOpen(kDocSalesReturn, &files), 0);
  NotingEngine engine;
  // The first return gets two copies: the first answers 0, the second is cancelled. One good copy
  // of two does not earn the mark, and the second return is never reached.
  engine.answers = {0, kFormPrintCancelled};
  ScreenRecorder screens{kPkKeyEnter};
  EXPECT_EQ(DocFormsPrint(job, files, engine), 1);
  EXPECT_EQ(engine.printed, (Copies{Copy(first), Copy(first)})) << "the walk stops at the cancel";
  EXPECT_EQ(Printed(kDocSalesReturn, first), 'N');
  EXPECT_BOOKS_AGREE(dir_);
}

// A range whose invoices are all printed already, or a template that
// cannot be loaded, ends without a job left to put out: no empty page or
// file.
TEST_F(DocPrintRun, AWalkThatPrintsNothingPutsNothingOut) {
  // Each invoice takes the next number, so a range from the first to the second holds just these
  // two.
  const std::string first = Number(Invoice()), second = Number(Invoice());
  ASSERT_EQ(Invoices(Texts(kInvoiceKeyNumber, first, second)).size(), 2u) << "both printed once";
  EXPECT_TRUE(Invoices(Texts(kInvoiceKeyNumber, first, second)).empty());
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing)) << screens_->All();
  EXPECT_EQ(engine_.opened, 0) << "the form job starts at the first invoice that prints";
  EXPECT_EQ(engine_.finished, 0);
  // The documents run reads the same printed mark as the invoice run, so what one has printed the
  // other passes over.
  EXPECT_TRUE(Documents(kDocInvoice, first, second).empty());
  EXPECT_EQ(engine_.opened, 0);
  EXPECT_BOOKS_AGREE(dir_);
}

// The engine could not put the job out (a PDF it could not write): the
// documents printed into it are not counted as printed.
TEST_F(DocPrintRun, AJobThatWasNotPutOutGivesTheMarksBack) {
  const TagBiPoHeader r1 = Return(), r2 = Return(), r3 = Return();
  // Printed alone beforehand, so that its mark is older than the job that fails. That job passes
  // it over and has no mark of its own to take back from it.
  ASSERT_EQ(Documents(kDocSalesReturn, Number(r3), Number(r3)), (Copies{Copy(r3)}));
  DocRangeJob job;
  job.kind = kDocSalesReturn;
  job.info = &info_;
  FileSet files;
  ASSERT_EQ(DocPrintFilesOpen(kDocSalesReturn, &files), 0);
  NotingEngine engine;
  // Every copy still answers 0, so both returns print in full and only the end of the job fails.
  // The marks therefore cannot be settled by the copies alone.
  engine.putOut = false;
  ScreenRecorder screens{kPkKeyEnter, kPkKeyEnter};
  EXPECT_EQ(DocFormsPrint(job, files, engine), 1);
  EXPECT_EQ(engine.printed, (Copies{Copy(r1), Copy(r2)}));
  EXPECT_TRUE(screens.Saw("were not printed")) << screens.All();
  EXPECT_EQ(Printed(kDocSalesReturn, r1), 'N');
  EXPECT_EQ(Printed(kDocSalesReturn, r2), 'N');
  EXPECT_EQ(Printed(kDocSalesReturn, r3), 'Y') << "a mark made before stays";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocPrintRun, AHeaderLockedElsewherePrintsStaysUnmarkedAndIsToldAfter) {
  // Static because the station's function captures nothing and can reach the header only this way.
  // It is filled before the station starts, so the station finds the right key in it.
  static TagBiPoHeader locked;
  locked = Return();
  const TagBiPoHeader other = Return();
  Peer station([](Peer& self) {
    FileHandle h;
    PEER_CHECK(h.Open(kDocInvoiceHeaderFile) == 0);
    TagBiPoHeader k = locked, rec{};
    // The lock is added to the read operation: the station reads the header and keeps it locked,
    // and does not wait if it cannot have it.
    PEER_CHECK(NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, h.get(), &k, &rec, sizeof rec) == 0);
    // The letter tells the test that the lock is held. The Recv after it keeps the station, its
    // open file and the lock in place until the test sends 'q'.
    self.Send('l');
    self.Recv();
    return 0;
  });
  // Without this wait the run could reach the header before the lock is there, and would then mark
  // it.
  ASSERT_EQ(station.Recv(), 'l');
  EXPECT_EQ(Documents(kDocSalesReturn), (Copies{Copy(locked), Copy(other)}));
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintUnmarked)) << screens_->All();
  station.Send('q');
  EXPECT_EQ(station.Join(), 0);
  EXPECT_EQ(Printed(kDocSalesReturn, locked), 'N');
  EXPECT_EQ(Printed(kDocSalesReturn, other), 'Y');
  EXPECT_BOOKS_AGREE(dir_);
}

// ---- Print invoices --------------------------------------------------------------

TEST_F(DocPrintRun, BothKeysOnTheNumberWalkKeyZeroWithoutAnIndex) {
  std::map<int32_t, TagBiPoHeader> invoices;
  for (int32_t n : {9, 12, 13, 100}) invoices[n] = Invoice(n);
  // A return with the same number as an invoice: a walk that went by the number alone would print
  // it too.
  NumberNext(kDocSalesReturn, 12);
  Return();
  InvoicePrintJob job;
  job.ranges.range[0] = Texts(kInvoiceKeyNumber, "12", "13");
  char key[nx::kMaxKeyLength];
  EXPECT_EQ(job.StartKey(key), 12);
  // The walk starts at the letter followed by the from in ten characters, 1 + 10 = 11 in all.
  // Invoice 9 sorts before this key.
  EXPECT_EQ(std::string(key, 11), "I        12");
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyNumber, "12", "13")), (Copies{"I:12", "I:13"}));
  EXPECT_FALSE(indexDuring_) << "no index";
  EXPECT_EQ(Printed(kDocInvoice, invoices[12]), 'Y');
  // The run above marked 12 and 13, so the open range is left with 9 and 100.
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyNumber, "", "")), (Copies{"I:9", "I:100"})) << "no return, none printed";
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocPrintRun, NameThenDatePrintInThatOrderSkippingDatesOutsideRangeTwo) {
  for (const auto& [code, name] : {std::pair{"A", "Adams"}, std::pair{"B", "Baker"}, std::pair{"C", "Carter"},
                                   std::pair{"D", "Dunn"}})
    mastertyped::Customer(code, {{kCVFieldName, name}, {kCFieldControlAcct, "1200"}, {kCFieldTax, "T5"},
                                 {kCFieldTerms, "N30"}});
  // Each typed in the current period, which moves as a user moves it.
  CurrentPeriod(2);
  const TagBiPoHeader beforeFrom = Invoice(0, "B", "020124");
  CurrentPeriod(3);
  // Carter's invoice of March 5 is typed before the one of March 3, so a walk in the order of the
  // numbers would print the two the wrong way round.
  const TagBiPoHeader carter5 = Invoice(0, "C", "030524"), baker1 = Invoice(0, "B", "030124"),
                      adams2 = Invoice(0, "A", "030224"), carter3 = Invoice(0, "C", "030324"),
                      afterTo = Invoice(0, "D", "030324");
  const TagBiPoHeader bakersReturn = Typed(kDocSalesReturn, "B", Row("SRV", 1), "", "030324");
  CurrentPeriod(4);
  const TagBiPoHeader outside = Invoice(0, "B", "040124");
  // Range 1 leaves out Adams and Dunn. Range 2 leaves out Baker's invoices of February 1 and April
  // 1. That leaves Baker on March 1 and Carter on March 3 and 5.
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyName, "Baker", "Carter"), Dates(20240301, 20240331)),
            (Copies{Copy(baker1), Copy(carter3), Copy(carter5)}));
  EXPECT_TRUE(indexDuring_) << "the walk reads through an index of its own";
  EXPECT_FALSE(indexAfter_);
  EXPECT_EQ(Printed(kDocInvoice, outside), 'N');
  EXPECT_EQ(Printed(kDocSalesReturn, bakersReturn), 'N') << "returns never print here";
  // Baker's March invoice and both of Carter's are marked by now. Baker's of April 1 comes before
  // Dunn's of March 3, because the code decides first and the date only within one code.
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyCode, "", ""), Dates(20240302, 0)), (Copies{Copy(adams2), Copy(outside), Copy(afterTo)}))
      << "by code, then date; an open to; one below the from";
  EXPECT_EQ(Printed(kDocInvoice, beforeFrom), 'N');
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(DocPrintRun, AReversedRangeIsFound) {
  InvoiceRangePair pair;
  // The answer is the index of the reversed range, or -1 when both pass.
  EXPECT_EQ(InvoiceRangesCheck(pair), -1);
  pair.range[1] = Dates(20240302, 20240301);
  EXPECT_EQ(InvoiceRangesCheck(pair), 1);
  // The second range is still reversed from the step before, so the 0 also shows that the first
  // reversed range is the one named.
  pair.range[0] = Texts(kInvoiceKeyNumber, "12", "9");
  EXPECT_EQ(InvoiceRangesCheck(pair), 0) << "\"        12\" after \"         9\"";
  pair.range[0] = Texts(kInvoiceKeyName, "baker", "Adams");
  EXPECT_EQ(InvoiceRangesCheck(pair), 0);
  // Compared byte by byte, "adams" would come after "Baker", as small letters follow capitals.
  // This range passes only because case is ignored.
  pair.range[0] = Texts(kInvoiceKeyName, "adams", "Baker");
  pair.range[1] = Dates(20240302, 0);
  EXPECT_EQ(InvoiceRangesCheck(pair), -1) << "names without regard to case; an open bound passes";
}

TEST_F(DocPrintRun, ThePackingListMarksNoInvoice) {
  const TagBiPoHeader invoice = Invoice();
  DocPrintChoice list;
  list.list = true;
  EXPECT_EQ(Invoices(Texts(kInvoiceKeyNumber, "", ""), {}, list), (Copies{Copy(invoice)}));
  EXPECT_EQ(engine_.formType, kDocumentTypePackingList);
  EXPECT_EQ(Printed(kDocInvoice, invoice), 'N');
  EXPECT_BOOKS_AGREE(dir_);
}

// The index goes with the run: after a cancel, after a read failure, and
// when nothing qualifies.
TEST_F(DocPrintRun, NoIndexOutlivesTheRun) {
  // Three invoices, so that a walk stopped after one copy is told from one that simply ran out of
  // documents.
  for (int i = 0; i < 3; ++i) Invoice();
  {
    InvoicePrintJob job;
    ASSERT_EQ(job.FilesOpen(), 0);
    // A range on the date needs an index even with both ends open, since the number key does not
    // give that order.
    job.ranges.range[0] = Dates(0, 0);
    job.info = &info_;
    NotingEngine engine;
    engine.answers = {kFormPrintCancelled};
    bool made = false;
    // Notes that there was an index while the copy printed. Without this, the checks after the run
    // would also pass for a run that never made one.
    engine.onCopy = [&] { made = IndexHeld(job.Files()[kPrintSlotHeader]); };
    ScreenRecorder screens{kPkKeyEnter};
    job.Run(engine);
    EXPECT_TRUE(made);
    EXPECT_EQ(engine.printed.size(), 1u) << "the cancel ends the walk";
    EXPECT_FALSE(job.IndexMade());
    // The job and its files are still open at this point, so it is the run that dropped the index
    // and not the closing of the file.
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
    // Reads of the header file fail with status 2, but late enough that the index is made and one
    // invoice prints first.
    NxFaultSet("ZORINHD.DB", nx::kFaultRead, 2, 2);
    job.Run(engine);
    // Cleared straight after the run, because the checks and the run that follow read the same
    // file.
    NxFaultClear();
    EXPECT_TRUE(made);
    EXPECT_TRUE(ReportedOn(2, "ZORINHD")) << "the failed read is reported";
    EXPECT_EQ(engine.printed.size(), 1u) << "the failed read ends the walk";
    EXPECT_FALSE(job.IndexMade());
    EXPECT_FALSE(IndexLeft(job.Files()[kPrintSlotHeader]));
  }
  // No customer's name reaches "Zed", so nothing qualifies. No copy prints to look for the index,
  // so only its absence afterwards is checked.
  EXPECT_TRUE(Invoices(Texts(kInvoiceKeyName, "Zed", "")).empty());
  EXPECT_TRUE(screens_->SawMessage(kMsgDocPrintNothing));
  EXPECT_FALSE(indexAfter_);
  EXPECT_BOOKS_AGREE(dir_);
}

}  // namespace docprintruntest
