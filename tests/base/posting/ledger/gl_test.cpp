// The on-line GL updater: golden line lists of receivables/payables
// transactions typed on their screen, the cash transactions no check or
// deposit typed on its screen leaves (the typed ones are booked in the
// Transactions tests), whole-or-nothing writes, the off switch, replacing,
// posted transactions, and what a failure tells.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/filehandle.h"
#include "core/sharedstate.h"
#include "core/users.h"
#include "bookscheck.h"
#include "glcompany.h"
#include "memberbytes.h"
#include "panelkit/util.h"
#include "posting/ledger/journal.h"
#include "cash_keys.h"
#include "recpay_keys.h"

using namespace gltest;

namespace {

class GL : public GLCompany {
 protected:
  void TearDown() override {
    NxFaultClear();
    GLCompany::TearDown();
  }
  // The one GL header on file.
  TagGLHeader OnlyHeader() {
    auto headers = All<TagGLHeader>(kGLHeaderFile);
    EXPECT_EQ(headers.size(), 1u);
    return headers.empty() ? TagGLHeader{} : headers[0];
  }
  // A general-journal entry begun in a batch of its own.
  void StartJournalEntry(CBaseGL& gl) {
    ASSERT_TRUE(gl.OpenTables());
    ASSERT_TRUE(gl.BeginTran());
    TagGLHeader h{};
    CodeFormPut(h.journalCode, "GJ", kJournalCodeChars);
    h.transDate = 20240102;
    gl.InsertHeader(&h);
  }
  TagCashHeader CashOnFile(const TagCashHeader& h) {
    return ReadBack<TagCashHeader>(kCashHeaderFile, &h, kCashKeySize);
  }
  // Checks written by hand to a ledger payee, one 40.00 line to 6000 each,
  // typed on Checks and saved with their GL transactions. The headers as
  // stored.
  std::vector<TagCashHeader> TypedChecks(int count) {
    const int32_t level = SharedStateGet()->accessLevel, today = PkProgramDate();
    SharedStateGet()->accessLevel = kAccessSupervisor;
    PkProgramDateSet(20240315);
    for (int i = 0; i < count; ++i) {
      ScreenRecorder keys(cashkeys::Distributed(kCashKindCheck, kCashModeManual));
      SharedStateGet()->command = kCmdChecks;
      EXPECT_EQ(TransMenuDispatch(""), 0);
      EXPECT_EQ(All<TagCashHeader>(kCashHeaderFile).size(), size_t(i + 1)) << keys.All();
    }
    SharedStateGet()->accessLevel = level;
    PkProgramDateSet(today);
    return All<TagCashHeader>(kCashHeaderFile);
  }
};

// Checks to a vendor are typed only to one on file, and a ledger payee's are
// distributed: these two are the updater's own fallback.
TEST_F(GL, PaymentsWithoutAPartyOnFileTakeThePayablesSlot) {
  struct Case {
    char payee;
    const char* vendor;
    std::string control;
  } cases[] = {
      {'G', "", Acct("2000")},    // no party
      {'V', "V9", Acct("2000")},  // not on file
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.vendor);
    TagCashHeader h = Cash(std::to_string(++n).c_str(), 'C', c.payee, 'P', c.vendor, 50.00, 0);
    Insert(kCashHeaderFile, &h, sizeof h);  // another caller's check: no screen saves it
    CBaseGL gl;
    ASSERT_TRUE(gl.UpdateFromCashTran(h));
    TagGLHeader g{};
    ASSERT_TRUE(gl.ReadGLHeader(CashOnFile(h).glTranKey, g));
    EXPECT_EQ(GLLines(g), (std::vector<Line>{{c.control, 'D', 50.00}, {Acct("1000"), 'C', 50.00}}));
    EXPECT_NEAR(g.total, 50.00, 0.001);
  }
}

TEST_F(GL, LineDescriptionCutsThePayeeAt13) {
  char out[25];
  GLLineDescription(out, sizeof out, "Twenty-one characters", "1044");
  EXPECT_STREQ(out, "Twenty-one ch-1044");
  GLLineDescription(out, sizeof out, "Acme   ", "         5");
  EXPECT_STREQ(out, "Acme-         5");
}

// The screens save only totals above zero and lines on detail accounts; the
// updater guards the rest for the other callers.
TEST_F(GL, CashWithNothingToBookWritesNoGLTransaction) {
  skipBooks_ = true;  // zero checks no screen saves: nothing is booked for them
  for (char payee : {'G', 'V'}) {
    SCOPED_TRACE(payee);
    TagCashHeader h = Cash(payee == 'G' ? "9" : "10", 'C', payee, 'P', payee == 'G' ? "" : "V2", 0, 0);
    Insert(kCashHeaderFile, &h, sizeof h);  // a total of zero: no screen saves it
    CBaseGL gl;
    EXPECT_TRUE(gl.UpdateFromCashTran(h));
    EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
    EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
    EXPECT_EQ(CashOnFile(h).glTranKey, 0);
  }
}

TEST_F(GL, ReceiptOfNothingWithADiscountBooksTheDiscount) {
  // A receipt of a discount alone, as another caller of the updater hands one.
  TagCashHeader h = Cash("11", 'D', 'C', 'R', "C1", 0, 5.00);
  Insert(kCashHeaderFile, &h, sizeof h);  // a discount alone: another caller's
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromCashTran(h)) << gl.GetErrorStr();
  TagGLHeader g = OnlyHeader();
  EXPECT_EQ(GLLines(g), (std::vector<Line>{{Acct("1210"), 'C', 5.00}, {Acct("4900"), 'D', 5.00}}));
  EXPECT_EQ(CashOnFile(h).glTranKey, g.tranKey);
}

// The screens save no total of zero: the check and its change are another
// caller's.
TEST_F(GL, ResavedWithNothingToBookTakesTheOldTransactionAway) {
  skipBooks_ = true;  // another caller's check changed to zero: nothing is booked for it
  TagCashHeader h = Cash("12", 'C', 'V', 'P', "V2", 40.00, 0);
  Insert(kCashHeaderFile, &h, sizeof h);  // another caller's check, then its change
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromCashTran(h));
  ASSERT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 1u);

  TagCashHeader now = CashOnFile(h);
  now.amount = 0;
  FileHandle hh;
  ASSERT_EQ(hh.Open(kCashHeaderFile), 0);
  char kb[256] = {};
  std::memcpy(kb, &h, kCashKeySize);
  TagCashHeader cur{};
  ASSERT_EQ(NxRead(nx::kOpGetEqual, hh.get(), kb, &cur, sizeof cur), 0);
  ASSERT_EQ(NxWrite(nx::kOpUpdate, hh.get(), nullptr, &now, sizeof now), 0);  // the other caller's change to zero
  hh.Close();

  ASSERT_TRUE(gl.UpdateFromCashTran(h));
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_EQ(CashOnFile(h).glTranKey, 0);
}

// A party on file whose own account is blank is refused by a receipt of a
// discount alone and by documents alike, naming the party.
TEST_F(GL, PartyWithABlankAccountIsRefusedEverywhere) {
  skipBooks_ = true;  // sources of an older file's party without a control account: refused
  TagCashHeader discountOnly = Cash("21", 'D', 'C', 'R', "C2", 0, 5.00);
  Insert(kCashHeaderFile, &discountOnly, sizeof discountOnly);  // a discount alone: another caller's
  TagBiPoHeader invoice = OlderFileInvoice("900", "C2", 100.00);
  const struct {
    const char* name;
    std::function<bool(CBaseGL&)> update;
    const char* text;
  } cases[] = {
      {"discount only", [&](CBaseGL& gl) { return gl.UpdateFromCashTran(discountOnly); },
       "Customer C2 has a blank account"},
      {"invoice", [&](CBaseGL& gl) { return gl.UpdateFromBiTran(invoice); }, "Customer C2 has a blank account"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CBaseGL gl;
    EXPECT_FALSE(c.update(gl));
    EXPECT_EQ(gl.GetError(), kGLErrAccount);
    EXPECT_STREQ(gl.GetErrorStr(), c.text);
    char text[kGLDisplayErrorSize];
    gl.DisplayError("20", text, false);
    EXPECT_NE(std::string(text).find(c.text), std::string::npos) << text;
    EXPECT_EQ(std::string(text).find("Account not found"), std::string::npos) << text;
  }
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_EQ(CashOnFile(discountOnly).glTranKey, 0);
  EXPECT_EQ(ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &invoice, kBiPoHeaderKeySize).glTranKey, 0);
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(GL, OffLineEveryUpdateSucceedsAndWritesNothing) {
  SetOnLineOption('N');
  // A receivables invoice typed while the ledger is off.
  const int32_t level = SharedStateGet()->accessLevel;
  SharedStateGet()->accessLevel = kAccessSupervisor;
  recpaykeys::Enter({.party = "C1", .amount = 30.00, .date = "040124", .due = "043024", .discountDate = "043024"});
  SharedStateGet()->accessLevel = level;
  const std::vector<TagRecPayHeader> typed = All<TagRecPayHeader>(kRecHeaderFile);
  ASSERT_EQ(typed.size(), 1u);
  TagRecPayHeader rp = typed[0];
  CBaseGL gl;
  EXPECT_FALSE(gl.IsOnLine());
  EXPECT_TRUE(gl.UpdateFromArTran(rp));
  EXPECT_TRUE(gl.UpdateFromApTran(rp));
  EXPECT_TRUE(gl.UpdateFromArApTran(rp, 0, kRecHeaderFile, kRecLineFile));
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_EQ(ReadBack<TagRecPayHeader>(kRecHeaderFile, rp.transNumber, sizeof rp.transNumber).glTranKey, 0);
  EXPECT_BOOKS_AGREE(dir_);
}

// A line on a heading account, which the screens refuse, as another caller
// may hand it.
TEST_F(GL, HeadingAccountFailsWith1000AndWritesNothing) {
  skipBooks_ = true;  // a heading-account line the screens refuse: nothing is booked
  TagCashHeader h = Cash("7", 'C', 'G', 'G', "", 80.00, 0);
  Insert(kCashHeaderFile, &h, sizeof h);  // a heading-account line: the screens refuse it
  TagCashDetail lines[] = {CashLine(h, 0, "6000", 30.00), CashLine(h, 1, "1900", 50.00)};
  for (auto& d : lines) Insert(kCashLineFile, &d, sizeof d);  // a heading-account line: the screens refuse it
  CBaseGL gl;
  EXPECT_FALSE(gl.UpdateFromCashTran(h));
  EXPECT_EQ(gl.GetError(), kGLErrAccount);
  EXPECT_EQ(std::string(gl.GetErrorStr()), Acct("1900"));
  EXPECT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  EXPECT_TRUE(All<TagLedgerDetail>(kGLLineFile).empty());
  EXPECT_EQ(CashOnFile(h).glTranKey, 0);

  char text[kGLDisplayErrorSize];
  gl.DisplayError("         7", text, false);
  EXPECT_STREQ(text,
               "An error occurred creating General Ledger transaction.\n\nAccount not found: 1900      \n\n"
               "Transaction: CH          7");
}

// What a failing update tells: the report names the file and the status,
// GetError the kind of failure, and nothing is left half written.
TEST_F(GL, FailuresNameTheirFileAndKind) {
  const struct {
    const char* name;
    std::function<void()> arrange;
    int error;
    int lastFile;
    int reportStatus;  // 0: no report expected
    const char* text;  // part of the error text ("" none)
  } cases[] = {
      {"source header not on file", [] {}, kGLErrRecord, kCashHeaderFile, nx::kKeyNotFound,
       "Cash transaction 40 is not on file in ZORCHTH.DB (status 4)"},
      // The first write takes an old line away: the report names the line
      // file, not the header's.
      {"an old line's removal", [] { ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0); },
       kGLErrRemove, kGLLineFile, 0, ""},
      // The fourth write: the old two lines go first.
      {"a line write", [] { ASSERT_EQ(NxFaultSet("ZORGLTD.DB", nx::kFaultWrite, 4, nx::kDiskFull), 0); },
       kGLErrLineWrite, kGLLineFile, 0, ""},
      {"the source header's rewrite",
       [] { ASSERT_EQ(NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0); }, kGLErrSourceWrite,
       kCashHeaderFile, nx::kDiskFull, "ZORCHTH.DB could not be updated (status 18)"},
      {"the commit", [] { ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0); },
       kGLErrHeaderWrite, kGLHeaderFile, nx::kDiskFull, ""},
      // Last: the file stays away.
      {"file of the set missing", [] { ASSERT_EQ(NxDelete(FilePath(43)), 0); }, kGLErrFileOpen, 43,
       nx::kFileNotFound, "ZORPROD.DB could not be opened (status 12)"},
  };
  const std::vector<TagCashHeader> typed = TypedChecks(5);
  ASSERT_EQ(typed.size(), 5u);
  size_t n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Number 40 was never saved: the updater is handed a header not on file.
    TagCashHeader h =
        std::string(c.name) == "source header not on file" ? Cash("40", 'M', 'G', 'G', "", 25.00, 0) : typed.at(n++);
    // Saved, each check has its GL transaction: a failed update (as a
    // second save runs) leaves it as it was.
    const std::string headers = RecordBytes<TagGLHeader>(kGLHeaderFile);
    const std::string lines = RecordBytes<TagLedgerDetail>(kGLLineFile);
    corefiles::Reports().clear();
    c.arrange();
    CBaseGL gl;
    EXPECT_FALSE(gl.UpdateFromCashTran(h));
    NxFaultClear();
    EXPECT_EQ(gl.GetError(), c.error);
    EXPECT_EQ(gl.GetLastFile(), c.lastFile);
    EXPECT_NE(std::string(gl.GetErrorStr()).find(c.text), std::string::npos) << gl.GetErrorStr();
    if (c.reportStatus) {
      ASSERT_FALSE(corefiles::Reports().empty());
      EXPECT_EQ(corefiles::Reports()[0].status, c.reportStatus);
    }
    if (c.error == kGLErrFileOpen || c.error == kGLErrRecord) {
      EXPECT_EQ(corefiles::Reports()[0].path, FilePath(c.lastFile));
    }
    EXPECT_EQ(RecordBytes<TagGLHeader>(kGLHeaderFile), headers);
    EXPECT_EQ(RecordBytes<TagLedgerDetail>(kGLLineFile), lines);
    if (c.error != kGLErrRecord) {
      EXPECT_EQ(CashOnFile(h).glTranKey, h.glTranKey);
    }
  }
}

// Receivables and payables transactions of C1 (control 1210) and V2 (2010)
// typed on their screens and saved with the ledger on line.
class ArAp : public GL {
 protected:
  // An invoice of the amount to the other account, dated 1 April 2024: the
  // header as stored.
  TagRecPayHeader Typed(bool receivables, const char* invoice, double amount, const char* account) {
    const int file = receivables ? kRecHeaderFile : kPayHeaderFile;
    recpaykeys::Enter({.receivables = receivables,
                       .party = receivables ? "C1" : "V2",
                       .invoice = invoice,
                       .amount = amount,
                       .date = "040124",
                       .due = "043024",
                       .discountDate = "043024",
                       .account = account});
    for (const TagRecPayHeader& h : All<TagRecPayHeader>(file))
      if (FieldTrimmedOf(h.invoiceNumber, sizeof h.invoiceNumber) == invoice) return h;
    ADD_FAILURE() << "no transaction " << invoice;
    return {};
  }
  TagRecPayHeader OnFile(int file, const TagRecPayHeader& h) {
    return ReadBack<TagRecPayHeader>(file, h.transNumber, sizeof h.transNumber);
  }
  // The GL transaction the stored transaction names.
  TagGLHeader GLOf(int file, const TagRecPayHeader& h) {
    TagGLHeader g{};
    CBaseGL gl;
    EXPECT_TRUE(gl.ReadGLHeader(OnFile(file, h).glTranKey, g));
    return g;
  }
};

// The save wrote the GL transaction; the updater run again (as a second
// save does) keeps its number.
TEST_F(ArAp, ReceivablesLinesAreCopiedUnderAnARHeader) {
  TagRecPayHeader h = Typed(true, "12", 100.00, "4000");
  Typed(true, "13", 7.00, "4000");
  const TagGLHeader saved = GLOf(kRecHeaderFile, h);
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromArTran(h));
  TagGLHeader g = GLOf(kRecHeaderFile, h);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u);
  EXPECT_EQ(FieldTextOf(g.journalCode, sizeof g.journalCode), "AR");
  EXPECT_EQ(std::string(g.transNumber), std::string(saved.transNumber));
  EXPECT_EQ(std::string(g.sourceNumber), std::string(h.transNumber));
  EXPECT_EQ(g.transDate, 20240401);
  EXPECT_NEAR(g.total, 100.00, 0.001);
  EXPECT_EQ(GLLines(g), (std::vector<Line>{{Acct("1210"), 'D', 100.00}, {Acct("4000"), 'C', 100.00}}));
  for (const auto& d : All<TagLedgerDetail>(kGLLineFile))
    if (std::memcmp(d.journalCode, g.journalCode, kGLTranKeySize) == 0) {
      EXPECT_EQ(d.date, 20240401);
    }
  EXPECT_BOOKS_AGREE(dir_);
}

// A payables invoice with a comment line typed on its screen; its 6000 line
// then made negative as an import leaves one (no screen saves a negative
// amount).
TEST_F(ArAp, PayablesNegativeAndCommentLines) {
  std::string script = recpaykeys::Script({.receivables = false, .party = "V2", .invoice = "3", .amount = 60.00,
                                           .date = "040124", .due = "043024", .discountDate = "043024",
                                           .account = "6000"});
  const std::string last = "\"6000\" Enter Enter \"60.00\" F10 Esc";
  ASSERT_NE(script.find(last), std::string::npos);
  script.replace(script.find(last), last.size(),
                 "\"6000\" Enter Enter \"25.00\" Enter \"COMMENT\" Enter \"Note\" Enter \"6100\" Enter Enter "
                 "\"35.00\" F10 Esc");
  {
    ScreenRecorder keys(script);
    SharedStateGet()->command = kCmdPayablesTransactions;
    EXPECT_EQ(TransMenuDispatch(""), 0);
    ASSERT_EQ(All<TagRecPayHeader>(kPayHeaderFile).size(), 1u) << keys.All();
    ASSERT_EQ(All<TagLedgerDetail>(kPayLineFile).size(), 4u) << keys.All();
  }
  TagRecPayHeader h = All<TagRecPayHeader>(kPayHeaderFile)[0];
  for (const TagLedgerDetail& l : All<TagLedgerDetail>(kPayLineFile)) {
    const std::string account = FieldTrimmedOf(l.account, sizeof l.account);
    if (account != "6000" && account != "6100") continue;
    TagLedgerDetail changed = l;
    changed.amount = account == "6000" ? -25.00 : 85.00;
    Rewrite(kPayLineFile, &l, sizeof(GLLineKey), changed);  // the import's lines
  }
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromApTran(h)) << gl.GetErrorStr();
  TagGLHeader g = OnlyHeader();
  EXPECT_EQ(FieldTextOf(g.journalCode, sizeof g.journalCode), "AP");
  // A negative amount is stored positive on the other side; a text-only line
  // needs no account.
  EXPECT_EQ(GLLines(g), (std::vector<Line>{{Acct("2010"), 'C', 60.00},
                                          {Acct("6000"), 'C', 25.00},
                                          {Acct("COMMENT"), 'D', 0},
                                          {Acct("6100"), 'D', 85.00}}));
  EXPECT_NEAR(g.total, 85.00, 0.001);
  EXPECT_BOOKS_AGREE(dir_);
}

// The updater handed a posted transaction writes nothing: its GL
// transaction stays as its save left it.
TEST_F(ArAp, PostedTransactionKeepsItsGLTransaction) {
  TagRecPayHeader h = Typed(true, "12", 100.00, "4000");
  const std::vector<TagGLHeader> before = All<TagGLHeader>(kGLHeaderFile);
  const std::vector<TagLedgerDetail> lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(before.size(), 1u);
  h.posted = 'Y';
  CBaseGL gl;
  EXPECT_TRUE(gl.UpdateFromArTran(h));
  EXPECT_TRUE(gl.UpdateFromApTran(h));
  const std::vector<TagGLHeader> after = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(after.size(), 1u);
  EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof after[0]), 0);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), lines.size());
  EXPECT_EQ(OnFile(kRecHeaderFile, h).glTranKey, before[0].tranKey);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(ArAp, SavingAgainReplacesTheGLTransactionUnderItsNumber) {
  const TagRecPayHeader h = Typed(true, "12", 100.00, "4000");
  const TagGLHeader first = GLOf(kRecHeaderFile, h);
  // Taken again by its number, both lines' amounts typed over and saved.
  ScreenRecorder keys("\"" + FieldTrimmedOf(h.transNumber, sizeof h.transNumber) +
                      "\" Enter F10 Enter Del*13 \"120\" Enter Enter Enter Enter Del*13 \"120\" F10 Esc");
  SharedStateGet()->command = kCmdReceivablesTransactions;
  EXPECT_EQ(TransMenuDispatch(""), 0);
  ASSERT_DOUBLE_EQ(OnFile(kRecHeaderFile, h).transTotal, 120.00) << keys.All();
  TagGLHeader second = OnlyHeader();
  EXPECT_STREQ(second.transNumber, first.transNumber);
  EXPECT_EQ(GLLines(second), (std::vector<Line>{{Acct("1210"), 'D', 120.00}, {Acct("4000"), 'C', 120.00}}));
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 2u);
  EXPECT_EQ(OnFile(kRecHeaderFile, h).glTranKey, second.tranKey);
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(ArAp, ReplacingTakesAwayOldLinesNumberedPast32767) {
  TagRecPayHeader h = Typed(true, "12", 100.00, "4000");
  // One updater object numbers lines on across a long run: past 32767 the
  // stored numbers are negative. Planted here on the saved lines.
  FileHandle hd;
  ASSERT_EQ(hd.Open(kGLLineFile), 0);
  char kb[256] = {};
  TagLedgerDetail d{};
  int16_t number = INT16_MIN;
  for (int16_t st = NxRead(nx::kOpGetFirst, hd.get(), kb, &d, sizeof d); st == 0;
       st = NxRead(nx::kOpGetNext, hd.get(), kb, &d, sizeof d)) {
    d.lineNumber = number++;
    ASSERT_EQ(NxWrite(nx::kOpUpdate, hd.get(), nullptr, &d, sizeof d), 0);
  }
  hd.Close();

  CBaseGL again;
  ASSERT_TRUE(again.UpdateFromArTran(h));
  TagGLHeader g = OnlyHeader();
  EXPECT_EQ(GLLines(g), (std::vector<Line>{{Acct("1210"), 'D', 100.00}, {Acct("4000"), 'C', 100.00}}));
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), 2u);
  EXPECT_BOOKS_AGREE(dir_);
}

// The saved transaction's GL transaction taken away under it (as a purge
// run elsewhere may): the updater writes a new one and the transaction
// names it.
TEST_F(ArAp, KeyOfAMissingGLTransactionGivesANewOne) {
  TagRecPayHeader h = Typed(true, "12", 10.00, "4000");
  const TagGLHeader saved = GLOf(kRecHeaderFile, h);
  {
    CBaseGL gone;
    ASSERT_TRUE(gone.DeleteTran(saved.journalCode, saved.transNumber, nx::kOpDelete));
  }
  ASSERT_TRUE(All<TagGLHeader>(kGLHeaderFile).empty());
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromArTran(h));
  TagGLHeader g = OnlyHeader();
  EXPECT_STRNE(g.transNumber, saved.transNumber) << "the journal's next number";
  EXPECT_EQ(OnFile(kRecHeaderFile, h).glTranKey, g.tranKey);
  EXPECT_EQ(GLLines(g), (std::vector<Line>{{Acct("1210"), 'D', 10.00}, {Acct("4000"), 'C', 10.00}}));
  EXPECT_BOOKS_AGREE(dir_);
}

TEST_F(GL, ALineHandedItsAccountAsTypedIsWrittenAsKeyed) {
  CBaseGL gl;
  StartJournalEntry(gl);
  if (HasFatalFailure()) return;
  for (const auto& [typed, side] : {std::pair{"6000", 'D'}, std::pair{" 1000", 'C'}}) {
    TagLedgerDetail d{};
    std::strcpy(d.account, typed);
    d.side = side;
    d.amount = 10.00;
    ASSERT_TRUE(gl.InsertDetail(&d)) << typed;
  }
  // A comment line too, as the journal screen keeps one.
  TagLedgerDetail note{};
  std::strcpy(note.account, "Cnote");
  note.side = 'D';
  ASSERT_TRUE(gl.InsertDetail(&note));
  ASSERT_TRUE(gl.Committ(true));
  gl.EndTran();
  std::vector<std::string> stored;
  for (const TagLedgerDetail& l : All<TagLedgerDetail>(kGLLineFile)) stored.push_back(MemberBytes(l.account));
  std::sort(stored.begin(), stored.end());
  EXPECT_EQ(stored, (std::vector<std::string>{std::string("1000      \0", 11), std::string("6000      \0", 11),
                                              std::string("Cnote     \0", 11)}));
}

TEST_F(GL, BatchRulesAndLineNumbersAcrossTransactions) {
  CBaseGL gl;
  StartJournalEntry(gl);
  if (HasFatalFailure()) return;
  TagLedgerDetail d{};
  PkTextPadCopy(d.account, "6000", 10);
  d.side = 'D';
  d.amount = -25.00;
  ASSERT_TRUE(gl.InsertDetail(&d));
  EXPECT_EQ(gl.GetLines().back().side, 'C');
  EXPECT_NEAR(gl.GetLines().back().amount, 25.00, 0.001);
  PkTextPadCopy(d.account, "1000", 10);
  d.side = 'C';
  ASSERT_TRUE(gl.InsertDetail(&d));
  EXPECT_NEAR(gl.GetHdrPtr()->total, 25.00, 0.001);
  PkTextPadCopy(d.account, "7777", 10);
  EXPECT_FALSE(gl.InsertDetail(&d));
  EXPECT_EQ(gl.GetError(), kGLErrAccount);
  ASSERT_TRUE(gl.Committ(true));
  gl.GetHdrPtr()->tranKey = 0;  // a second transaction from the same lines
  ASSERT_TRUE(gl.Committ(true));
  auto lines = All<TagLedgerDetail>(kGLLineFile);
  ASSERT_EQ(lines.size(), 4u);
  std::vector<int> numbers;
  for (auto& l : lines) numbers.push_back(l.lineNumber);
  std::sort(numbers.begin(), numbers.end());
  for (size_t i = 1; i < numbers.size(); ++i) EXPECT_EQ(numbers[i], numbers[i - 1] + 1);
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u);

  gl.SetVerify(true);
  EXPECT_TRUE(gl.Committ(true));
  EXPECT_EQ(All<TagGLHeader>(kGLHeaderFile).size(), 2u);
  gl.EndTran();
}

}  // namespace
