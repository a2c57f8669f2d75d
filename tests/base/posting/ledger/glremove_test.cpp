// Removing a source's GL transaction, and the passes that build every
// unposted source's GL transaction (Verify) or take them away (Undo).
#include <functional>
#include <map>
#include <string>

#include "core/dberror.h"
#include "core/filehandle.h"
#include "glcompany.h"
#include "nexdb/nexdb.h"
#include "posting/trankind.h"
#include "recpay_keys.h"

// A namespace of its own: test sources may be compiled together.
namespace glremovetest {

using namespace gltest;

class GLRemove : public GLCompany {
 protected:
  void SetUp() override {
    GLCompany::SetUp();
    Create({kDocReceivingLineFile});
  }
  void TearDown() override {
    NxFaultClear();
    GLCompany::TearDown();
  }
  TagCashHeader CashOnFile(const TagCashHeader& h) {
    return ReadBack<TagCashHeader>(kCashHeaderFile, &h, kCashKeySize);
  }
  TagBiPoHeader DocOnFile(const TagBiPoHeader& h) {
    return ReadBack<TagBiPoHeader>(kDocInvoiceHeaderFile, &h, kBiPoHeaderKeySize);
  }
  TagRecPayHeader RecOnFile(const TagRecPayHeader& h) {
    return ReadBack<TagRecPayHeader>(kRecHeaderFile, h.transNumber, sizeof h.transNumber);
  }
  // Changes a cash header on file.
  void EditCash(const TagCashHeader& h, const std::function<void(TagCashHeader&)>& edit) {
    FileHandle ch;
    ASSERT_EQ(ch.Open(kCashHeaderFile), 0);
    char kb[256] = {};
    std::memcpy(kb, &h, kCashKeySize);
    TagCashHeader cur{};
    ASSERT_EQ(NxRead(nx::kOpGetEqual, ch.get(), kb, &cur, sizeof cur), 0);
    edit(cur);
    ASSERT_EQ(NxWrite(nx::kOpUpdate, ch.get(), nullptr, &cur, sizeof cur), 0);  // another caller's change
  }
  // A receipt of C1 (100.00, 2.00 discount) put on file as it comes, with
  // no lines: the updater books a receipt from its header alone.
  TagCashHeader Receipt(const char* number, char posted = 'N', char deleted = 'N') {
    TagCashHeader h = Cash(number, 'D', 'C', 'R', "C1", 100.00, 2.00);
    h.posted = posted;
    h.deleted = deleted;
    Insert(kCashHeaderFile, &h, sizeof h);  // a receipt from its header alone: another caller's
    return h;
  }
  // A receivables invoice of C1 for 40.00 typed on its screen and saved
  // with the ledger off (no GL transaction yet); the option typed back on.
  TagRecPayHeader RecTran(const char* invoice) {
    SetOnLineOption('N');
    recpaykeys::Enter({.party = "C1", .invoice = invoice, .amount = 40.00, .date = "040124", .due = "043024",
                       .discountDate = "043024", .account = "4000"});
    SetOnLineOption('Y');
    for (const TagRecPayHeader& h : All<TagRecPayHeader>(kRecHeaderFile))
      if (FieldTrimmedOf(h.invoiceNumber, sizeof h.invoiceNumber) == invoice) return h;
    ADD_FAILURE() << "no transaction " << invoice;
    return {};
  }
  // GL headers by key.
  std::map<int32_t, TagGLHeader> GLByKey() {
    std::map<int32_t, TagGLHeader> out;
    for (const TagGLHeader& g : All<TagGLHeader>(kGLHeaderFile)) out[g.tranKey] = g;
    return out;
  }
  static std::string Ref(const TagGLHeader& g) { return std::string(g.reference, strnlen(g.reference, 11)); }
};

// A key of 0 names no GL transaction: on line that is a fault of the caller.
// A source with GL key 0 has none, so there is nothing to remove either way.
TEST_F(GLRemove, KeyZeroAnswersByTheOptionButASourceWithoutOneHasNothingToRemove) {
  ASSERT_EQ(NxDelete(FilePath(kGLHeaderFile)), 0);
  corefiles::Reports().clear();
  CBaseGL gl;
  ASSERT_TRUE(gl.IsOnLine());
  EXPECT_FALSE(gl.DeleteTran(0));
  TagCashHeader h{};
  EXPECT_TRUE(gl.DeleteTran(h));
  gl.SetOnLine(false);
  EXPECT_TRUE(gl.DeleteTran(0));
  EXPECT_TRUE(gl.DeleteTran(h));
  EXPECT_TRUE(corefiles::Reports().empty());
}

TEST_F(GLRemove, KeyWithoutAHeaderIsFalseWithoutAMessage) {
  corefiles::Reports().clear();
  CBaseGL gl;
  EXPECT_FALSE(gl.DeleteTran(int32_t{4711}));
  EXPECT_TRUE(corefiles::Reports().empty());
  EXPECT_TRUE(recorder_.Seen().empty());
}

TEST_F(GLRemove, SavingAgainReplacesAndDeletingLeavesAMarkedHeaderAndKeyZero) {
  skipBooks_ = true;  // the removal run alone: the receipt stays on file without its ledger transaction
  TagCashHeader h = Receipt("5");
  TagCashHeader other = Receipt("9");
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromCashTran(h));
  const TagGLHeader first = GLByKey().begin()->second;
  ASSERT_TRUE(gl.UpdateFromCashTran(other));
  // Saved again: the same journal and number under a new key.
  ASSERT_TRUE(gl.UpdateFromCashTran(h));
  auto all = GLByKey();
  ASSERT_EQ(all.size(), 2u);
  const TagGLHeader second = all.rbegin()->second;
  EXPECT_EQ(std::memcmp(second.journalCode, first.journalCode, kGLTranKeySize), 0);
  EXPECT_NE(second.tranKey, first.tranKey);
  h = CashOnFile(h);
  ASSERT_EQ(h.glTranKey, second.tranKey);

  CBaseGL remover;
  EXPECT_TRUE(remover.DeleteTran(h));
  all = GLByKey();
  ASSERT_EQ(all.size(), 2u);
  const TagGLHeader marked = all[second.tranKey];
  EXPECT_EQ(Ref(marked), "DELETED");
  EXPECT_EQ(marked.deletedFlag, 'Y');
  EXPECT_EQ(marked.tranKey, second.tranKey);
  EXPECT_TRUE(GLLines(marked).empty());
  EXPECT_EQ(GLLines(all.begin()->second).size(), 3u);  // the other receipt's
  EXPECT_EQ(CashOnFile(h).glTranKey, 0);
  EXPECT_EQ(h.glTranKey, 0);
}

// The source's key and its GL transaction change together: when the source
// cannot take key 0, the GL transaction is whole again.
TEST_F(GLRemove, ASourceThatCannotBeUpdatedKeepsItsGLTransaction) {
  TagCashHeader h = Receipt("5");
  CBaseGL gl;
  ASSERT_TRUE(gl.UpdateFromCashTran(h));
  h = CashOnFile(h);
  const auto before = All<TagGLHeader>(kGLHeaderFile);
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  corefiles::Reports().clear();
  ASSERT_EQ(NxFaultSet("ZORCHTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  EXPECT_FALSE(gl.DeleteTran(h));
  NxFaultClear();
  ASSERT_FALSE(corefiles::Reports().empty());
  EXPECT_EQ(corefiles::Reports()[0].status, nx::kDiskFull);
  EXPECT_EQ(corefiles::Reports()[0].operation, nx::kOpUpdate);
  EXPECT_EQ(corefiles::Reports()[0].path, FilePath(kCashHeaderFile));
  const auto after = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(after.size(), before.size());
  EXPECT_EQ(std::memcmp(&after[0], &before[0], sizeof after[0]), 0);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), lines.size());
  EXPECT_EQ(CashOnFile(h).glTranKey, before[0].tranKey);
  EXPECT_EQ(h.glTranKey, before[0].tranKey);
}

TEST_F(GLRemove, VerifyGivesEachOpenSourceOneTransactionAndUndoTakesThemAway) {
  skipBooks_ = true;  // the undo run alone, the on-line option left on
  // Typed first: the option typed back on builds what it finds then.
  TagRecPayHeader rec = RecTran("12");
  TagCashHeader receipt = Receipt("5");
  TagCashHeader posted = Receipt("6");
  TagCashHeader voided = Receipt("7");
  TagBiPoHeader invoice = Invoice("900", "C1", 100.00);
  // The posted and the void receipt got their GL transactions before.
  {
    CBaseGL gl;
    ASSERT_TRUE(gl.UpdateFromCashTran(posted));
    ASSERT_TRUE(gl.UpdateFromCashTran(voided));
  }
  EditCash(posted, [](TagCashHeader& c) { c.posted = 'Y'; });
  EditCash(voided, [](TagCashHeader& c) { c.deleted = 'Y'; });
  const TagGLHeader postedGL = GLByKey()[CashOnFile(posted).glTranKey];
  const TagGLHeader voidGL = GLByKey()[CashOnFile(voided).glTranKey];
  const auto postedLines = GLLines(postedGL);
  const auto voidLines = GLLines(voidGL);
  auto leftAlone = [&](const TagGLHeader& g) {
    const TagGLHeader& was = g.tranKey == postedGL.tranKey ? postedGL : voidGL;
    EXPECT_EQ(std::memcmp(&g, &was, sizeof g), 0);
    EXPECT_EQ(GLLines(g), g.tranKey == postedGL.tranKey ? postedLines : voidLines);
  };

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round == 0 ? "first Verify" : "Verify again");
    const auto before = GLByKey();
    CBaseGL gl;
    gl.SetOnLine(true);
    ASSERT_TRUE(gl.Verify()) << gl.GetErrorStr();
    auto all = GLByKey();
    EXPECT_EQ(all.size(), 5u);
    for (int32_t key : {CashOnFile(receipt).glTranKey, DocOnFile(invoice).glTranKey, RecOnFile(rec).glTranKey}) {
      ASSERT_EQ(all.count(key), 1u) << key;
      EXPECT_NE(Ref(all[key]), "DELETED");
      EXPECT_FALSE(GLLines(all[key]).empty());
      EXPECT_EQ(before.count(key), 0u);  // written now: a new key
    }
    EXPECT_EQ(CashOnFile(posted).glTranKey, postedGL.tranKey);
    EXPECT_EQ(CashOnFile(voided).glTranKey, voidGL.tranKey);
    leftAlone(all[postedGL.tranKey]);
    leftAlone(all[voidGL.tranKey]);
  }

  CBaseGL gl;
  gl.SetOnLine(true);
  ASSERT_TRUE(gl.Undo());
  for (const auto& [key, g] : GLByKey()) {
    if (key == postedGL.tranKey || key == voidGL.tranKey) {
      leftAlone(g);
      continue;
    }
    EXPECT_EQ(Ref(g), "DELETED");
    EXPECT_EQ(g.deletedFlag, 'Y');
    EXPECT_TRUE(GLLines(g).empty());
  }
  EXPECT_EQ(CashOnFile(receipt).glTranKey, 0);
  EXPECT_EQ(DocOnFile(invoice).glTranKey, 0);
  EXPECT_EQ(RecOnFile(rec).glTranKey, 0);
  EXPECT_EQ(CashOnFile(posted).glTranKey, postedGL.tranKey);
  EXPECT_EQ(CashOnFile(voided).glTranKey, voidGL.tranKey);
}

// The verification's walk reads each source, and the update reads it again
// under its lock: another station may remove or post it in between. Such a
// source gets no GL transaction: a removed deposit took a new one it then
// held, as removed, with nothing left to take it away.
TEST_F(GLRemove, AVerificationWalkBuildsNothingForASourceClosedSinceItWasRead) {
  skipBooks_ = true;  // the walk's update run alone, as the verification makes it
  for (const char* change : {"removed", "posted"}) {
    SCOPED_TRACE(change);
    const bool removed = std::string(change) == "removed";
    const TagCashHeader read = Receipt(removed ? "21" : "22");  // as the walk read it
    EditCash(read, [&](TagCashHeader& c) { (removed ? c.deleted : c.posted) = 'Y'; });
    const auto before = GLByKey();
    CBaseGL gl;
    gl.SetOnLine(true);
    gl.WalkKindSet(&TranKindOf(TranKind::kCash));
    TagCashHeader walked = read;
    EXPECT_TRUE(gl.UpdateFromCashTran(walked)) << gl.GetErrorStr();
    EXPECT_EQ(GLByKey().size(), before.size());
    EXPECT_EQ(CashOnFile(read).glTranKey, 0);
  }
  // Outside a walk the update is the saving station's own: it builds.
  const TagCashHeader open = Receipt("23");
  CBaseGL gl;
  gl.SetOnLine(true);
  TagCashHeader own = open;
  ASSERT_TRUE(gl.UpdateFromCashTran(own));
  EXPECT_GT(CashOnFile(open).glTranKey, 0);
}

// The verification commits its sources in groups, each whole with its GL
// transaction: a failed commit keeps none of the group, and a later
// verification writes them all.
TEST_F(GLRemove, AFailedCommitOfTheVerificationKeepsNoneOfItsGroup) {
  std::vector<TagCashHeader> receipts;
  for (const char* n : {"5", "8", "9"}) receipts.push_back(Receipt(n));
  {
    CBaseGL gl;
    gl.SetOnLine(true);
    ASSERT_EQ(NxFaultSet("ZORGLTH.DB", nx::kFaultCommit, 1, nx::kDiskFull), 0);
    EXPECT_FALSE(gl.Verify());
    NxFaultClear();
  }
  EXPECT_TRUE(GLByKey().empty());
  for (const TagCashHeader& r : receipts) EXPECT_EQ(CashOnFile(r).glTranKey, 0);
  CBaseGL gl;
  gl.SetOnLine(true);
  ASSERT_TRUE(gl.Verify()) << gl.GetErrorStr();
  EXPECT_EQ(GLByKey().size(), 3u);
  for (const TagCashHeader& r : receipts) EXPECT_NE(CashOnFile(r).glTranKey, 0);
}

// A source whose lines cannot be built stops the first round: nothing is
// written or removed, and the message names its journal and number.
TEST_F(GLRemove, VerifyStopsBeforeWritingAtASourceThatCannotBeBuilt) {
  skipBooks_ = true;  // receipts the stopped verification left without their ledger transactions
  TagCashHeader receipt = Receipt("5");
  {
    CBaseGL gl;
    ASSERT_TRUE(gl.UpdateFromCashTran(receipt));
  }
  Receipt("8");
  OlderFileInvoice("900", "C2", 100.00);  // C2 has no account of its own
  const auto headers = All<TagGLHeader>(kGLHeaderFile);
  const auto lines = All<TagLedgerDetail>(kGLLineFile);
  const auto cash = All<TagCashHeader>(kCashHeaderFile);

  CBaseGL gl;
  gl.SetOnLine(true);
  EXPECT_FALSE(gl.Verify());
  EXPECT_TRUE(recorder_.Saw("An error occurred creating General Ledger transaction.")) << recorder_.All();
  EXPECT_TRUE(recorder_.Saw("Transaction: BI")) << recorder_.All();
  EXPECT_TRUE(recorder_.Saw("900")) << recorder_.All();

  const auto headersAfter = All<TagGLHeader>(kGLHeaderFile);
  ASSERT_EQ(headersAfter.size(), headers.size());
  EXPECT_EQ(std::memcmp(headersAfter.data(), headers.data(), headers.size() * sizeof headers[0]), 0);
  EXPECT_EQ(All<TagLedgerDetail>(kGLLineFile).size(), lines.size());
  const auto cashAfter = All<TagCashHeader>(kCashHeaderFile);
  ASSERT_EQ(cashAfter.size(), cash.size());
  for (size_t i = 0; i < cash.size(); ++i) EXPECT_EQ(cashAfter[i].glTranKey, cash[i].glTranKey) << i;
}

// Sources without a GL transaction of their own (an unposted cash
// adjustment, a cash transaction with nothing to book) have nothing to take
// away: Undo removes the others' and answers true.
TEST_F(GLRemove, UndoPassesOverSourcesWithoutAGLTransaction) {
  skipBooks_ = true;  // the undo run alone, the on-line option left on
  TagRecPayHeader rec = RecTran("12");
  TagCashHeader receipt = Receipt("5");
  TagCashHeader adjustment = Cash("6", 'D', 'G', 'G', "", 25.00, 0);
  adjustment.kind = kCashKindAdjustment;
  Insert(kCashHeaderFile, &adjustment, sizeof adjustment);  // an adjustment as an older file holds it
  TagCashDetail adjLine = CashLine(adjustment, 1, "5000", 25.00);
  Insert(kCashLineFile, &adjLine, sizeof adjLine);  // an adjustment as an older file holds it
  TagCashHeader zero = Receipt("7");
  EditCash(zero, [](TagCashHeader& c) { c.amount = c.discount = 0; });
  TagBiPoHeader invoice = Invoice("900", "C1", 100.00);
  {
    CBaseGL gl;
    gl.SetOnLine(true);
    ASSERT_TRUE(gl.Verify()) << gl.GetErrorStr();
  }
  ASSERT_EQ(CashOnFile(adjustment).glTranKey, 0);
  ASSERT_EQ(CashOnFile(zero).glTranKey, 0) << "nothing to book";
  ASSERT_GT(CashOnFile(receipt).glTranKey, 0);
  ASSERT_EQ(GLByKey().size(), 3u);

  CBaseGL gl;
  gl.SetOnLine(true);
  EXPECT_TRUE(gl.Undo()) << gl.GetErrorStr();
  for (const auto& [key, g] : GLByKey()) {
    EXPECT_EQ(Ref(g), "DELETED") << key;
    EXPECT_TRUE(GLLines(g).empty()) << key;
  }
  for (const TagCashHeader& c : All<TagCashHeader>(kCashHeaderFile)) EXPECT_EQ(c.glTranKey, 0);
  EXPECT_EQ(DocOnFile(invoice).glTranKey, 0);
  EXPECT_EQ(RecOnFile(rec).glTranKey, 0);
  EXPECT_TRUE(recorder_.Seen().empty()) << recorder_.All();
}

// Undo takes every source's GL transaction away or none: a failure in its
// last pass leaves the ledger and every key as they were, says which source
// failed and why, and shows its reports only after the rollback.
class GLUndoFailure : public GLRemove {
 protected:
  void SetUp() override {
    GLRemove::SetUp();
    rec_ = RecTran("12");
    receipt_ = Receipt("5");
    later_ = Receipt("8");
    invoice_ = Invoice("900", "C1", 100.00);
    CBaseGL gl;
    gl.SetOnLine(true);
    ASSERT_TRUE(gl.Verify()) << gl.GetErrorStr();
    headers_ = All<TagGLHeader>(kGLHeaderFile);
    lines_ = All<TagLedgerDetail>(kGLLineFile);
    ASSERT_EQ(headers_.size(), 4u);
    keys_ = Keys();
  }
  std::vector<int32_t> Keys() {
    return {CashOnFile(receipt_).glTranKey, CashOnFile(later_).glTranKey, DocOnFile(invoice_).glTranKey,
            RecOnFile(rec_).glTranKey};
  }
  void ExpectNothingChanged() {
    const auto headers = All<TagGLHeader>(kGLHeaderFile);
    ASSERT_EQ(headers.size(), headers_.size());
    EXPECT_EQ(std::memcmp(headers.data(), headers_.data(), headers.size() * sizeof headers[0]), 0);
    const auto lines = All<TagLedgerDetail>(kGLLineFile);
    ASSERT_EQ(lines.size(), lines_.size());
    EXPECT_EQ(std::memcmp(lines.data(), lines_.data(), lines.size() * sizeof lines[0]), 0);
    EXPECT_EQ(Keys(), keys_);
  }
  // Each report with whether a write transaction was open when it came.
  static std::vector<std::pair<int, bool>>& Seen() {
    static std::vector<std::pair<int, bool>> seen;
    return seen;
  }
  static void Probe(const DbErrorReport& r) {
    const int16_t st = NxBegin();
    if (st == nx::kOk) NxAbort();
    Seen().push_back({r.status, st == nx::kTransactionActive});
  }
  TagCashHeader receipt_{}, later_{};
  TagBiPoHeader invoice_{};
  TagRecPayHeader rec_{};
  std::vector<TagGLHeader> headers_;
  std::vector<TagLedgerDetail> lines_;
  std::vector<int32_t> keys_;
};

TEST_F(GLUndoFailure, AFailedWriteInTheLastPassChangesNothing) {
  Seen().clear();
  DbErrorHook previous = DbErrorHookSet(&Probe);
  ASSERT_EQ(NxFaultSet("ZORARTH.DB", nx::kFaultWrite, 1, nx::kDiskFull), 0);
  CBaseGL gl;
  gl.SetOnLine(true);
  const bool undone = gl.Undo();
  NxFaultClear();
  DbErrorHookSet(previous);
  EXPECT_FALSE(undone);
  ExpectNothingChanged();
  EXPECT_EQ(gl.GetError(), kGLErrSourceWrite);
  EXPECT_NE(std::string(gl.GetErrorStr()).find("Receivables transaction " + FieldTrimmedOf(rec_.transNumber, sizeof rec_.transNumber) + ":"), std::string::npos)
      << gl.GetErrorStr();
  EXPECT_NE(std::string(gl.GetErrorStr()).find("status 18"), std::string::npos) << gl.GetErrorStr();
  ASSERT_EQ(Seen().size(), 1u);
  EXPECT_EQ(Seen()[0].first, nx::kDiskFull);
  EXPECT_FALSE(Seen()[0].second) << "reported inside the transaction";
}

TEST_F(GLUndoFailure, ASourceWhoseGLTransactionIsGoneChangesNothing) {
  skipBooks_ = true;  // a key whose ledger transaction is gone, as a damaged file holds one
  TagCashHeader dangling = Receipt("9");  // walked after 5 and 8
  // A key whose GL transaction is gone, as a damaged file holds one.
  EditCash(dangling, [](TagCashHeader& c) { c.glTranKey = 4711; });
  corefiles::Reports().clear();
  CBaseGL gl;
  gl.SetOnLine(true);
  EXPECT_FALSE(gl.Undo());
  ExpectNothingChanged();
  EXPECT_EQ(CashOnFile(dangling).glTranKey, 4711);
  EXPECT_STREQ(gl.GetErrorStr(), "Cash transaction 9: GL transaction with key 4711 is not on file (status 4)");
  EXPECT_TRUE(corefiles::Reports().empty());
  EXPECT_TRUE(recorder_.Seen().empty()) << recorder_.All();

  // Once the source is sound again, all of them go.
  EditCash(dangling, [](TagCashHeader& c) { c.glTranKey = 0; });
  EXPECT_TRUE(gl.Undo()) << gl.GetErrorStr();
  for (int32_t key : Keys()) EXPECT_EQ(key, 0);
}

}  // namespace glremovetest
