// Check-register passes over whole files: the verification that builds the
// entries of every unposted transaction, the undo that removes them, and the
// purge of old cleared entries.
#include <cstring>
#include <vector>

#include "core/dberror.h"
#include "core/entrygroup.h"
#include "core/progress.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/util.h"
#include "posting/register/checkreg.h"
#include "posting/register/checkreg_steps.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"

using namespace checkreg;

namespace {

// Closes the register again when the pass opened it.
class PassScope {
 public:
  PassScope(CBaseCheckReg* reg, bool opened) : reg_(reg), opened_(opened) {}
  ~PassScope() {
    if (opened_) reg_->TableClose();
  }
  PassScope(const PassScope&) = delete;
  PassScope& operator=(const PassScope&) = delete;

 private:
  CBaseCheckReg* reg_;
  bool opened_;
};

bool Posted(char flag) { return flag == kCheckRegPosted; }

// A document without an advance payment moved no money through a bank, so verification gives it no
// entry.
bool AdvancePaid(const void* header) { return !PkIsZero(static_cast<const TagBiPoHeader*>(header)->advPayment); }

// Ledger transactions a source made have their entries through the source.
bool OwnLedgerTran(const void* header) {
  const auto* h = static_cast<const TagGLHeader*>(header);
  return h->deletedFlag != 'Y' && FieldBlank(h->sourceNumber, sizeof h->sourceNumber);
}

template <class Header>
const Header& As(const void* p) {
  return *static_cast<const Header*>(p);
}

}  // namespace

namespace checkreg {

// Verify and Undo run the rows from top to bottom, and RunPasses counts its progress steps on
// there being six. Cash headers are not looked up, so each unposted one gets an entry; the other
// rows write one only for an account found to be a bank account. Only cash lines make the undo
// stop at a missing entry.
const RegisterSource kRegisterSources[6] = {
    {TranKind::kCash, false, kCheckRegSourceCashHeader, 39, AccountCheck::kNone, false, kUnknownAccount, nullptr,
     [](CBaseCheckReg& r, const void* h, const void*) { r.Populate(As<TagCashHeader>(h)); }, false},
    {TranKind::kCash, true, kCheckRegSourceCashLine, 14, AccountCheck::kAll, true, kUnknownAccount, nullptr,
     [](CBaseCheckReg& r, const void* h, const void* l) { r.Populate(As<TagCashHeader>(h), As<TagCashDetail>(l)); },
     true},
    {TranKind::kInvoice, false, kCheckRegSourceDocument, 92, AccountCheck::kEntries, false, kUnknownAccount,
     AdvancePaid, [](CBaseCheckReg& r, const void* h, const void*) { r.Populate(As<TagBiPoHeader>(h), nullptr); },
     false},
    {TranKind::kGL, true, kCheckRegSourceLedger, 9, AccountCheck::kEntries, false, kUnknownAccountShort,
     OwnLedgerTran,
     [](CBaseCheckReg& r, const void* h, const void* l) {
       // A null text makes Reference take the number from the header's own field.
       r.Populate(As<TagGLHeader>(h), As<TagLedgerDetail>(l), nullptr);
     },
     false},
    {TranKind::kReceivables, true, kCheckRegSourceReceivables, 9, AccountCheck::kAll, false, kUnknownAccountShort,
     nullptr,
     [](CBaseCheckReg& r, const void* h, const void* l) {
       r.Populate(As<TagRecPayHeader>(h), As<TagLedgerDetail>(l), kRecLineFile, nullptr);
     },
     false},
    {TranKind::kPayables, true, kCheckRegSourcePayables, 9, AccountCheck::kAll, false, kUnknownAccountShort, nullptr,
     [](CBaseCheckReg& r, const void* h, const void* l) {
       r.Populate(As<TagRecPayHeader>(h), As<TagLedgerDetail>(l), kPayLineFile, nullptr);
     },
     false},
};

const RegisterSource* RegisterSourceByLetter(char letter) {
  for (const RegisterSource& s : kRegisterSources)
    if (s.letter == letter) return &s;
  return nullptr;
}

// A pair without a row, such as invoice lines, falls back to the cash headers, so callers must
// name a pair that is in the table. The wrappers below all do.
const RegisterSource& RegisterSourceOf(TranKind kind, bool lines) {
  for (const RegisterSource& s : kRegisterSources)
    if (s.kind == kind && s.lines == lines) return s;
  return kRegisterSources[0];
}

}  // namespace checkreg

// ---------------------------------------------------------------- verification and undo

// One pass over a source file: the verification gives every unposted
// transaction's records their entries, the undo takes them away.
bool CBaseCheckReg::SourcePass(const RegisterSource& s, bool verify) {
  const TranKindDesc& k = s.Kind();
  FileHandle hdr, dtl, acct;
  bool opened = false;
  // The register is opened last: if a source file or the accounts fail to open, it has not been
  // touched and needs no closing. The accounts are opened only for a verification that looks them
  // up.
  if (!OpenAgain(k.headerFile, &hdr) || (s.lines && !OpenAgain(k.lineFile, &dtl)) ||
      (verify && s.check != AccountCheck::kNone && !OpenAgain(kAcctFile, &acct)) || !RegisterForPass(&opened))
    return false;
  PassScope pass(this, opened);
  const int16_t walked = s.lines ? dtl.get() : hdr.get();
  const int16_t size = s.Size();
  const RecField entry = s.Key(), account = s.BankAccount();
  // Two buffers, because a line and its header are needed together.
  std::vector<char> record(static_cast<size_t>(size)), header(static_cast<size_t>(k.headerSize));
  char* rec = record.data();
  // The transaction of the record: the record itself, or its line's header.
  auto transaction = [&]() -> const char* {
    // The pointer leads into one of the two buffers and holds only until the next read into it.
    if (!s.lines) return rec;
    char key[nx::kMaxKeyLength + 1];
    TranKeyOfLine(k, rec, key, sizeof key);
    // Headers are read through their own handle, so the walk's place among the lines is not
    // disturbed. A line whose header cannot be read gives null, and both passes leave it as it is.
    return NxRead(nx::kOpGetEqual, hdr.get(), key, header.data(), k.headerSize) == nx::kOk ? header.data() : nullptr;
  };
  auto verifyOne = [&] {
    if (s.lines && IsComment(account.In(rec))) return true;
    const char* h = transaction();
    if (!h) return true;
    const bool wanted = !Posted(k.posted.Flag(h)) && (!s.wanted || s.wanted(h));
    Account kind = Account::kBank;
    // With kAll the account is looked up even where no entry will be written, so unknown accounts
    // of posted transactions are reported too; with kEntries only those of wanted ones are.
    if (s.check == AccountCheck::kAll || (s.check == AccountCheck::kEntries && wanted)) {
      kind = Lookup(acct.get(), account.In(rec));
      if (kind == Account::kMissing && !(s.blankSilent && FieldBlank(account.In(rec), account.size)))
        UnknownAccountBox(s.unknownFormat, account.In(rec), account.size);
    }
    // An unknown or ordinary account is no failure: the record is skipped and the pass goes on.
    if (!wanted || kind != Account::kBank) return true;
    s.populate(*this, h, s.lines ? rec : nullptr);
    // WriteEntry puts the key into rec, which is still the walked handle's current record, and the
    // update stores it there.
    return WriteEntry(entry.In(rec)) && UpdateAgain(walked, rec, size);
  };
  auto undoOne = [&] {
    const int32_t key = entry.Int(rec);
    // No key means no entry, so the header need not be read.
    if (key <= 0) return true;
    const char* h = transaction();
    // Posted transactions keep their entries and their keys.
    if (!h || Posted(k.posted.Flag(h))) return true;
    // An entry already gone leaves only the key to clear.
    if (!Delete(key) && s.entryMustExist) return false;
    // The key is cleared along with the entry, or the record would go on naming one that no longer
    // exists.
    entry.SetInt(rec, 0);
    return UpdateAgain(walked, rec, size);
  };
  // Records committed together, each with its entry whole; the first
  // failure ends the pass keeping the records before it.
  EntryGroup group(kCheckRegFile);
  char key[nx::kMaxKeyLength + 1] = {};
  result_ = NxRead(nx::kOpGetFirst, walked, key, rec, size);
  bool ok = true;
  while (ok && result_ == nx::kOk) {
    // Each step ends in order: the record's work, a commit if the group is full, then the next
    // read. A failure in any of them stops the loop with ok false.
    ok = group.Entry([&] { return (verify ? verifyOne() : undoOne()) ? 0 : -1; }) == 0 &&
         (!group.Full() || group.Commit()) && NextAgain(walked, key, rec, size);
  }
  const bool whole = ok && result_ == nx::kEndOfFile;
  // Commit stands first so that it runs after a failure too and keeps the records already done. If
  // record 8 fails, the 7 before it stay while the pass still returns false.
  return group.Commit() && whole;
}

namespace {

bool ValidLedgerFile(int detailFile) { return detailFile == kRecLineFile || detailFile == kPayLineFile; }
TranKind RecPayKind(int detailFile) { return detailFile == kPayLineFile ? TranKind::kPayables : TranKind::kReceivables; }

}  // namespace

bool CBaseCheckReg::VerifyWithCashHeader() { return SourcePass(RegisterSourceOf(TranKind::kCash, false), true); }
bool CBaseCheckReg::VerifyWithCashDetail() { return SourcePass(RegisterSourceOf(TranKind::kCash, true), true); }
bool CBaseCheckReg::VerifyWithBiHeader() { return SourcePass(RegisterSourceOf(TranKind::kInvoice, false), true); }
bool CBaseCheckReg::VerifyWithGLDetail() { return SourcePass(RegisterSourceOf(TranKind::kGL, true), true); }
bool CBaseCheckReg::VerifyWithRPDetail(int detailFile) {
  // RecPayKind would take a wrong file for receivables, so it is refused here before anything is
  // opened.
  if (!ValidLedgerFile(detailFile)) {
    result_ = nx::kInvalidOperation;
    return false;
  }
  return SourcePass(RegisterSourceOf(RecPayKind(detailFile), true), true);
}

bool CBaseCheckReg::UndoWithCashHeader() { return SourcePass(RegisterSourceOf(TranKind::kCash, false), false); }
bool CBaseCheckReg::UndoWithCashDetail() { return SourcePass(RegisterSourceOf(TranKind::kCash, true), false); }
bool CBaseCheckReg::UndoWithBiHeader() { return SourcePass(RegisterSourceOf(TranKind::kInvoice, false), false); }
bool CBaseCheckReg::UndoWithGLDetail() { return SourcePass(RegisterSourceOf(TranKind::kGL, true), false); }
bool CBaseCheckReg::UndoWithRPDetail(int detailFile) {
  if (!ValidLedgerFile(detailFile)) {
    result_ = nx::kInvalidOperation;
    return false;
  }
  return SourcePass(RegisterSourceOf(RecPayKind(detailFile), true), false);
}

// Walks the register itself and deletes what is not posted, whatever its source. In Undo it comes
// after the source passes, which have cleared the keys they could reach; this takes entries that
// no source record led to.
bool CBaseCheckReg::UndoAll() {
  bool opened = false;
  if (!RegisterForPass(&opened)) return false;
  PassScope pass(this, opened);
  const int16_t reg = regFile_.get();
  // Deletes committed together; the first failure ends the run keeping
  // those before it.
  EntryGroup group(kCheckRegFile);
  char key[nx::kMaxKeyLength + 1] = {};
  // Reads into reg_, so the object's current entry is overwritten.
  result_ = NxRead(nx::kOpGetFirst, reg, key, &reg_, sizeof reg_);
  while (result_ == nx::kOk) {
    if (!Posted(reg_.postedFlag)) {
      const int st = group.Entry([&] {
        const int16_t deleted = NxWrite(nx::kOpDelete, reg, nullptr, &reg_, sizeof reg_);
        if (deleted != nx::kOk) MsgDbError(deleted, 1, nx::kOpDelete, kCheckRegFile, 0);
        return int(deleted);
      });
      if (st != 0) {
        result_ = static_cast<int16_t>(st);
        // Keeps the deletes made before the failing one; result_ already holds the failing status.
        group.Commit();
        return false;
      }
      if (group.Full() && !group.Commit()) return false;
    }
    result_ = NxRead(nx::kOpGetNext, reg, key, &reg_, sizeof reg_);
  }
  return group.Commit() && result_ == nx::kEndOfFile;
}

// Verify and Undo under the progress dialog: the bar moves after each
// success, the first failure ends the run; the register is closed after.
bool CBaseCheckReg::RunPasses(bool verify) {
  // One step for opening the register and six for the sources make 7; the undo adds UndoAll as the
  // eighth.
  ProgDlg dialog(0, verify ? 7 : 8, 1, false, true, true, "Operation Status");
  dialog.SetTextRes(0, verify ? "RSMsgUpdatingRecon" : "RSMsgUndoingCheckReg");
  // Opened here for the whole run: each pass then finds the register open and leaves it so,
  // instead of opening and closing it six times.
  bool ok = TableOpen();
  if (ok) dialog.StepIt();
  for (const RegisterSource& s : kRegisterSources) {
    // After a failure the remaining sources are skipped, and the bar stays where it was.
    ok = ok && SourcePass(s, verify);
    if (ok) dialog.StepIt();
  }
  if (!verify && ok) {
    ok = UndoAll();
    if (ok) dialog.StepIt();
  }
  TableClose();
  dialog.Destroy();
  return ok;
}

bool CBaseCheckReg::Verify() { return RunPasses(true); }
bool CBaseCheckReg::Undo() { return RunPasses(false); }

// ---------------------------------------------------------------- purge

bool CBaseCheckReg::Purge(int32_t date, const char* bankAccount) {
  // Both settings stay in the object, so a later Purge without arguments uses them again.
  SetPurgeDate(date);
  SetPurgeAcct(bankAccount);
  return Purge();
}

bool CBaseCheckReg::Purge() {
  bool opened = false;
  if (!RegisterForPass(&opened)) return false;
  purgeCount_ = 0;
  const int16_t reg = regFile_.get();
  int16_t keyPath = 0, lock = 0;
  // The register may already be open with a place its user relies on, so key path and position are
  // noted here and put back at the end.
  NxGetDefaults(reg, &keyPath, &lock);
  uint32_t position = 0;
  const bool positioned = NxPosition(nx::kOpGetPosition, reg, &position) == nx::kOk;
  NxSetDefaults(reg, kCheckRegKeyBankStatus, -1);

  char key[nx::kMaxKeyLength + 1] = {};
  // The key is the account followed by the cleared status, so the first read lands on the
  // account's first cleared entry and the loop ends at the first entry of another account or
  // status.
  std::memcpy(key, purgeAcct_, sizeof purgeAcct_);
  key[sizeof purgeAcct_] = kCheckRegCleared;
  TagCheckRegister entry{};
  result_ = NxRead(nx::kOpGetGreaterOrEqual, reg, key, &entry, sizeof entry);
  while (result_ == nx::kOk && std::strncmp(entry.bankAccount, purgeAcct_, sizeof purgeAcct_) == 0 &&
         entry.status == kCheckRegCleared) {
    char check[sizeof entry.checkNumber + 1] = {};
    FieldCopy(check, sizeof check, entry.checkNumber, sizeof entry.checkNumber);
    StatusWindowWriteAt(2, 0, 0, check);
    PkMessagePump();
    // An entry dated on the purge date itself goes too. Cleared entries that are later or not yet
    // posted are passed over without ending the loop.
    if (entry.date <= purgeDate_ && Posted(entry.postedFlag)) {
      // Purge opens no transaction of its own, so a failure leaves the earlier deletes to stand,
      // and purgeCount_ tells how many there were.
      int16_t st = NxWrite(nx::kOpDelete, reg, nullptr, &entry, sizeof entry);
      if (st != nx::kOk) {
        result_ = st;
        MsgDbError(st, 1, nx::kOpDelete, kCheckRegFile, 0);
        break;
      }
      ++purgeCount_;
    }
    result_ = NxRead(nx::kOpGetNext, reg, key, &entry, sizeof entry);
  }
  // The key path goes back before the position, and both before the register may be closed, since
  // they need its handle.
  NxSetDefaults(reg, keyPath, -1);
  if (positioned) NxPosition(nx::kOpRestorePosition, reg, &position);
  if (opened) TableClose();
  StatusWindowClose();
  // kOk means the loop met an entry outside the account's cleared ones, kEndOfFile that the
  // register ended first; both are a complete purge.
  return result_ == nx::kOk || result_ == nx::kEndOfFile;
}
