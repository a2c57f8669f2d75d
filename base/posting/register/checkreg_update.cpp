// Check-register entries from source transactions: population, the updates
// the screens call after a save, and the steps the passes share.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/txnscope.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "posting/register/checkreg.h"
#include "posting/register/checkreg_steps.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"

namespace checkreg {

// Clears all of dst first, so a null src leaves it empty and the unused bytes stay zero. For the
// same reason dst and src must not overlap.
void FieldCopy(char* dst, size_t dstSize, const char* src, size_t srcSize) {
  std::memset(dst, 0, dstSize);
  if (!src || dstSize == 0) return;
  // A field filled to its full width has no ending zero, so srcSize bounds the length, and one
  // byte of dst is kept for the zero: 20 characters copied into a 15-byte field become 14 and a
  // zero.
  size_t n = std::min(strnlen(src, srcSize), dstSize - 1);
  std::memcpy(dst, src, n);
}

bool IsComment(const char* account) { return account[0] == kGLCommentLead; }

bool FieldBlank(const char* field, size_t size) {
  // A zero byte ends the text; what follows it in the field is not looked at.
  for (size_t i = 0; i < size && field[i]; ++i)
    if (field[i] != ' ') return false;
  return true;
}

void UnknownAccountBox(const char* format, const char* account, size_t size) {
  char number[32] = {};
  FieldCopy(number, sizeof number, account, size);
  PkTextTrimRight(number);
  char text[128];
  std::snprintf(text, sizeof text, format, number);
  // Met inside the update's transaction: shown once it has ended.
  AfterTransaction([shown = std::string(text)] { PkMessageBoxAnswer(nullptr, shown.c_str(), "ERROR", kPkFlagsOk, 0); });
}

// A false from AcctRead gives kMissing whatever its cause, and a flag other than 'N', blank
// included, makes a bank account.
Account Lookup(int16_t acctHandle, const char* account) {
  char number[kAccountNumberSize + 1] = {};
  FieldCopy(number, sizeof number, account, kAccountNumberSize);
  TagAccount a{};
  if (!AcctRead(acctHandle, number, &a)) return Account::kMissing;
  return a.bankFlag != 'N' ? Account::kBank : Account::kOther;
}

}  // namespace checkreg

using namespace checkreg;

namespace {

constexpr size_t kRefChars = 14;

// A text that is not null replaces the field, even when it is empty. Either is cut to 14
// characters, so out needs 15 bytes.
void Reference(char* out, const char* text, const char* field, size_t fieldSize) {
  if (text)
    FieldCopy(out, kRefChars + 1, text, kRefChars);
  else
    FieldCopy(out, kRefChars + 1, field, std::min(fieldSize, kRefChars));
}

// A ledger line's description, blank-padded to 40, stands for the payee.
void LinePayee(char* out, const TagLedgerDetail& line) {
  FieldCopy(out, 41, line.description, sizeof line.description);
  PkTextPad(out, 40);
}

char LineType(const TagLedgerDetail& line) {
  return line.side == kGLSideDebit ? kCheckRegTypeDeposit : kCheckRegTypeManual;
}

// The register entry of a ledger line on a bank account (journal or
// receivables and payables), before its status and source.
template <class Header>
void LedgerLineEntry(TagCheckRegister* reg, const Header& h, const TagLedgerDetail& line, const char* text) {
  // Clearing leaves the check number, customer or vendor code, status, source letter and posted
  // flag at zero; the callers fill in those their kind has.
  std::memset(reg, 0, sizeof *reg);
  FieldCopy(reg->bankAccount, sizeof reg->bankAccount, line.account, sizeof line.account);
  Reference(reg->tranReference, text, h.transNumber, sizeof h.transNumber);
  LinePayee(reg->payee, line);
  FieldCopy(reg->reference, sizeof reg->reference, h.reference, sizeof h.reference);
  reg->typeLetter = LineType(line);
  reg->typeDigit = reg->typeLetter == kCheckRegTypeDeposit ? '1' : '3';
  reg->date = line.date;
  reg->amount = line.amount;
}

}  // namespace

// ---------------------------------------------------------------- population

void CBaseCheckReg::TakeStatus() {
  // The cleared default serves one entry: it is dropped once taken, and later entries start
  // outstanding until it is set again.
  reg_.status = clearedDefault_ ? kCheckRegCleared : kCheckRegOutstanding;
  clearedDefault_ = false;
}

void CBaseCheckReg::Populate(const TagCashHeader& h) {
  std::memset(&reg_, 0, sizeof reg_);
  FieldCopy(reg_.bankAccount, sizeof reg_.bankAccount, h.bankAccount, sizeof h.bankAccount);
  FieldCopy(reg_.checkNumber, sizeof reg_.checkNumber, h.checkNumber, sizeof h.checkNumber);
  FieldCopy(reg_.tranReference, sizeof reg_.tranReference, h.transNumber, sizeof h.transNumber);
  FieldCopy(reg_.custVend, sizeof reg_.custVend, h.custVendCode, sizeof h.custVendCode);
  FieldCopy(reg_.payee, sizeof reg_.payee, h.payee.name, sizeof h.payee.name);
  FieldCopy(reg_.reference, sizeof reg_.reference, h.reference, sizeof h.reference);
  TakeStatus();
  reg_.appliesTo = h.source;
  // A deleted transaction is entered as a void whatever its check mode; otherwise the mode itself
  // is the type letter.
  reg_.typeLetter = h.deleted == 'Y' ? kCheckRegTypeVoid : h.checkMode;
  reg_.typeDigit = CheckRegTypeDigit(reg_.typeLetter);
  reg_.date = h.transDate;
  reg_.amount = h.amount;
  reg_.sourceLetter = kCheckRegSourceCashHeader;
  // A void counts as posted even if its transaction is not, so UndoAll passes over it and Purge
  // may take it once it is cleared and old enough.
  reg_.postedFlag = reg_.typeLetter == kCheckRegTypeVoid ? kCheckRegPosted : h.posted;
}

void CBaseCheckReg::Populate(const TagCashHeader& h, const TagCashDetail& line) {
  // Fills the whole entry from the header; the line then replaces what differs. This call also
  // uses up the cleared default, so TakeStatus must not be called again here.
  Populate(h);
  FieldCopy(reg_.bankAccount, sizeof reg_.bankAccount, line.account, sizeof line.account);
  // The line moves money the other way round from the header's account.
  if (h.checkMode == kCheckRegTypeVoid)
    reg_.typeLetter = kCheckRegTypeVoid;
  else
    reg_.typeLetter = h.checkMode == kCashModeDeposit ? kCheckRegTypeManual : kCheckRegTypeDeposit;
  reg_.typeDigit = CheckRegTypeDigit(reg_.typeLetter);
  // With a deposit of 100 whose line names a second bank account, that account gives the money:
  // its entry is a manual one for the line's amount, while the header's entry is the deposit.
  reg_.amount = line.amount;
  reg_.sourceLetter = kCheckRegSourceCashLine;
  // Taken from the header again, because the header's population marks a voided transaction
  // posted.
  reg_.postedFlag = h.posted;
}

// The entry stands for the document's advance payment, not for its total: account, check number,
// reference and amount come from the advance fields.
void CBaseCheckReg::Populate(const TagBiPoHeader& h, const char* text) {
  std::memset(&reg_, 0, sizeof reg_);
  FieldCopy(reg_.bankAccount, sizeof reg_.bankAccount, h.advBankAcct, sizeof h.advBankAcct);
  FieldCopy(reg_.checkNumber, sizeof reg_.checkNumber, h.advCheckNo, sizeof h.advCheckNo);
  Reference(reg_.tranReference, text, h.docNumber, sizeof h.docNumber);
  FieldCopy(reg_.custVend, sizeof reg_.custVend, h.custVendCode, sizeof h.custVendCode);
  FieldCopy(reg_.payee, sizeof reg_.payee, h.billTo.name, sizeof h.billTo.name);
  FieldCopy(reg_.reference, sizeof reg_.reference, h.advRef, sizeof h.advRef);
  TakeStatus();
  reg_.typeLetter = h.deleted == 'Y' ? kCheckRegTypeVoid : kCheckRegTypeDeposit;
  reg_.typeDigit = '1';
  reg_.date = h.docDate;
  reg_.amount = h.advPayment;
  reg_.sourceLetter = kCheckRegSourceDocument;
  reg_.postedFlag = h.posted;
}

void CBaseCheckReg::Populate(const TagGLHeader& h, const TagLedgerDetail& line, const char* text) {
  LedgerLineEntry(&reg_, h, line, text);
  // Has to follow LedgerLineEntry, whose clearing would wipe the status.
  TakeStatus();
  reg_.sourceLetter = kCheckRegSourceLedger;
  reg_.postedFlag = h.postedFlag;
}

void CBaseCheckReg::Populate(const TagRecPayHeader& h, const TagLedgerDetail& line, int detailFile,
                             const char* text) {
  LedgerLineEntry(&reg_, h, line, text);
  FieldCopy(reg_.custVend, sizeof reg_.custVend, h.custVendCode, sizeof h.custVendCode);
  TakeStatus();
  // A file other than the receivables lines is taken for payables, so callers must pass one of the
  // two.
  reg_.sourceLetter = detailFile == kRecLineFile ? kCheckRegSourceReceivables : kCheckRegSourcePayables;
  reg_.postedFlag = h.posted;
}

// ---------------------------------------------------------------- shared steps

bool CBaseCheckReg::OpenAgain(int fileNumber, FileHandle* file) {
  result_ = static_cast<int16_t>(file->Open(fileNumber));
  if (result_ != nx::kOk) result_ = static_cast<int16_t>(file->Open(fileNumber));
  return result_ == nx::kOk;
}

bool CBaseCheckReg::RegisterForPass(bool* opened) {
  *opened = !TablesOpen();
  // Whether the register was open is noted before this call, since afterwards it could not be told
  // who opened it. The pass closes the register only if it opened it.
  return TableOpen();
}

bool CBaseCheckReg::WriteEntry(void* key) {
  int32_t stored = 0;
  // The key lies somewhere inside a raw record, so it is copied bytewise rather than read through
  // a pointer that may be misaligned.
  std::memcpy(&stored, key, sizeof stored);
  if (!Update(stored, false)) return false;
  int32_t now = GetTranKey();
  // The key goes back into the record in memory only. Unless the caller then stores the record or
  // hands the key on, the source does not lead to its entry.
  std::memcpy(key, &now, sizeof now);
  return true;
}

bool CBaseCheckReg::UpdateAgain(int16_t handle, void* record, int size) {
  // No key is passed: the handle's current record is rewritten, so nothing may move the handle
  // between reading the record and this call.
  result_ = NxWrite(nx::kOpUpdate, handle, nullptr, record, size);
  if (result_ == nx::kOk) return true;
  result_ = NxWrite(nx::kOpUpdate, handle, nullptr, record, size);
  return result_ == nx::kOk || result_ == nx::kEndOfFile;
}

// True does not mean that a record was read. After the last record both tries give kEndOfFile and
// the result is still true, so loops must go on only while result_ is kOk.
bool CBaseCheckReg::NextAgain(int16_t handle, void* key, void* record, int size) {
  result_ = NxRead(nx::kOpGetNext, handle, key, record, size);
  if (result_ == nx::kOk) return true;
  result_ = NxRead(nx::kOpGetNext, handle, key, record, size);
  return result_ == nx::kOk || result_ == nx::kEndOfFile;
}

// ---------------------------------------------------------------- on-save updates

namespace {

// What every on-save update holds while it runs: the source files (through
// the object), the accounts, the saved positions, the lock on the re-read
// header and the record-manager transaction that makes the save whole.
class SaveScope {
 public:
  // keep: the source handles' positions are given back.
  SaveScope(CBaseCheckReg* reg, bool keep) : reg_(reg), keep_(keep) {}
  ~SaveScope() {
    // Unfinished work is taken back before the header's lock is released, so no other station gets
    // the header in between. The handles are still needed to restore positions and key paths, so
    // the tables close last. This also runs after a successful Commit, when Abort finds the
    // transaction already ended.
    txn_.Abort();
    if (locked_) NxUnlock(nx::kOpUnlockAll, reg_->HdrHdl(), 0);
    for (int i = 0; i < count_; ++i) {
      if (keep_)
        positions_[i].Restore();
      else
        NxSetDefaults(paths_[i].first, paths_[i].second, -1);
    }
    reg_->TableClose();
  }
  SaveScope(const SaveScope&) = delete;
  SaveScope& operator=(const SaveScope&) = delete;

  FileHandle& Accounts() { return acct_; }
  // Call it before the first read on the handle, since it notes where the handle stands now. There
  // is room for three handles, the most SaveUpdate keeps: headers, lines and accounts.
  void Keep(int16_t handle, int keyPath = -1) {
    if (!keep_) {
      // The key path alone comes back: reading a position again costs as
      // much as a read.
      int16_t path = -1;
      if (NxGetDefaults(handle, &path, nullptr) != nx::kOk) return;
      paths_[count_++] = {handle, path};
      if (keyPath >= 0) NxSetDefaults(handle, int16_t(keyPath), -1);
      return;
    }
    CBtrPos& p = positions_[count_++];
    p.SetHdl(handle);
    if (keyPath >= 0)
      p.Save(keyPath);
    else
      p.Save();
  }
  // Set once the locking read has succeeded, so that the destructor releases no lock that was not
  // taken.
  void Locked() { locked_ = true; }
  int Begin() { return txn_.Begin(); }
  int Commit() { return txn_.Commit(); }

 private:
  CBaseCheckReg* reg_;
  bool keep_;
  FileHandle acct_;
  CBtrPos positions_[3];
  std::pair<int16_t, int16_t> paths_[3];  // handle and key path, when positions are not kept
  int count_ = 0;
  bool locked_ = false;
  TxnScope txn_{kCheckRegFile};
};

}  // namespace

namespace checkreg {

// How one kind's on-save update goes.
struct SaveForm {
  const TranKindDesc& kind;
  int keepPath;          // the key path the positions are kept on; -1 the current one
  bool keepAccounts;     // the accounts' position is kept too
  bool blankSilent;      // a blank line account is no unknown account
  // The header's own entry into the current entry; null: the header has none.
  std::function<void(const void* header)> headerEntry;
  // A bank line's entry into the current entry; false leaves the line as it
  // is. Null: the lines have no entries.
  std::function<bool(const void* header, const void* line)> lineEntry;
};

}  // namespace checkreg

// Gives a saved transaction its entries in one transaction: it locks and re-reads the header,
// writes the header's entry, then one for each line the form accepts on a bank account. Returning
// false at any point after Begin lets the scope abort the whole. A posting may hand over its
// header and lines instead, and then neither is read from file.
bool CBaseCheckReg::SaveUpdate(const SaveForm& f, const void* given) {
  // With on-line updating off nothing is written and this counts as success.
  if (!onLine_) return true;
  const TranKindDesc& k = f.kind;
  const int16_t accounts = acctGiven_;
  const AcctPostBatch* posted = postedAccounts_;
  // A posting's GL header and lines as it wrote and read them.
  const bool fromPosting = posted && postedHeader_ && postedLines_ && (postedPositions_ || postedKeys_) &&
                           k.lineFile == kGLLineFile &&
                     k.headerSize == int16_t(sizeof(TagGLHeader)) && k.lineSize == int16_t(sizeof(TagLedgerDetail));
  const TagGLHeader* givenHeader = postedHeader_;
  const std::vector<TagLedgerDetail>* givenLines = postedLines_;
  const std::vector<uint32_t>* givenPositions = postedPositions_;
  // The lines are not on file yet: their new keys go back to the caller.
  std::vector<int32_t>* givenKeys = postedKeys_;
  if (!TableOpen(k.headerFile, k.lineFile)) return false;
  HeldNotices held;  // ends after the scope's transaction
  SaveScope scope(this, posted == nullptr);
  // An accounts handle lent by the caller is used as it is; otherwise the file is opened for this
  // update alone.
  if (accounts > 0)
    scope.Accounts() = FileHandle::Borrow(accounts);
  else if (!OpenAgain(kAcctFile, &scope.Accounts()))
    return false;
  scope.Keep(HdrHdl(), f.keepPath);
  scope.Keep(DtlHdl(), f.keepPath);
  // A lent handle is in use elsewhere, so it is put back even when the form does not ask for it.
  if (f.keepAccounts || accounts > 0) scope.Keep(scope.Accounts().get());

  char key[nx::kMaxKeyLength + 1];
  // The caller's header serves for its key; on the reading path the entries are made from the
  // record on file, not from what the caller holds.
  TranKeyOfHeader(k, given, key, sizeof key);
  std::vector<char> header(static_cast<size_t>(k.headerSize)), line(static_cast<size_t>(k.lineSize));
  void* copy = header.data();
  if (fromPosting) {
    // The posting's transaction has written the header: no station can
    // change it before that transaction ends.
    std::memcpy(copy, givenHeader, sizeof(TagGLHeader));
  } else {
    result_ = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, HdrHdl(), key, copy, k.headerSize);
    if (result_ != nx::kOk) {
      MsgDbError(result_, 1, nx::kOpGetEqual, k.headerFile, 0);
      return false;
    }
    scope.Locked();
  }
  if (int st = scope.Begin()) {
    result_ = static_cast<int16_t>(st);
    return false;
  }

  if (f.headerEntry) {
    // The entry goes first, because writing it yields the key that the header must then carry to
    // file.
    f.headerEntry(copy);
    if (!WriteEntry(k.regKey.In(copy)) || !UpdateAgain(HdrHdl(), copy, k.headerSize)) return false;
  }
  if (f.lineEntry && fromPosting) {
    // Lines without new keys are paired with their file positions by index, and the shorter list
    // sets the limit: 5 lines with 4 positions give 4 steps. With new keys all lines are taken.
    const size_t count = givenKeys ? givenLines->size() : std::min(givenLines->size(), givenPositions->size());
    // Checked before the first entry is written, since the loop stores into givenKeys by line
    // index.
    if (givenKeys && givenKeys->size() != count) {
      result_ = nx::kInvalidRecordAddress;
      return false;
    }
    for (size_t i = 0; i < count; ++i) {
      TagLedgerDetail l = (*givenLines)[i];
      if (IsComment(l.account)) continue;
      // Negative means the posting's batch does not know the account, and the file is asked; zero
      // is an ordinary account, a positive value a bank account.
      const int bank = posted->BankKnown(l.account);
      const Account kind =
          bank < 0 ? Lookup(scope.Accounts().get(), l.account) : bank ? Account::kBank : Account::kOther;
      if (kind == Account::kBank) {
        if (!f.lineEntry(copy, &l)) continue;
        if (givenKeys) {
          // The key lands in the copy l and is passed on from there. The list is filled line by
          // line, so after a false return it may be partly filled.
          if (!WriteEntry(k.lineRegKey.In(&l))) return false;
          (*givenKeys)[i] = l.registerKey;
          continue;
        }
        // The line becomes the handle's record again, for its update.
        uint32_t at = (*givenPositions)[i];
        result_ = NxPosition(nx::kOpRestorePosition, DtlHdl(), &at);
        if (result_ != nx::kOk) return false;
        if (!WriteEntry(k.lineRegKey.In(&l)) || !UpdateAgain(DtlHdl(), &l, k.lineSize)) return false;
      } else if (kind == Account::kMissing && !(f.blankSilent && FieldBlank(l.account, sizeof l.account))) {
        // An unknown account is reported but does not fail the update: the line stays without an
        // entry and the loop goes on.
        UnknownAccountBox(kUnknownAccount, l.account, sizeof l.account);
      }
    }
  } else if (f.lineEntry) {
    char lineKey[nx::kMaxKeyLength + 1];
    TranFirstLineKey(k, copy, lineKey, sizeof lineKey);
    void* l = line.data();
    // Points into the line buffer, so it shows the account of whichever line was read last.
    const char* account = k.lineAccount.In(l);
    const size_t accountSize = static_cast<size_t>(k.lineAccount.size);
    // Starts at the transaction's first line and follows the key order; the first line of another
    // transaction ends the walk. A transaction without lines passes through with no entries.
    int16_t st = NxRead(nx::kOpGetGreaterOrEqual, DtlHdl(), lineKey, l, k.lineSize);
    while (st == nx::kOk && TranLineOf(k, copy, l)) {
      if (!IsComment(account)) {
        const int bank = posted ? posted->BankKnown(account) : -1;
        Account kind = bank < 0 ? Lookup(scope.Accounts().get(), account) : bank ? Account::kBank : Account::kOther;
        if (kind == Account::kBank) {
          if (f.lineEntry(copy, l) &&
              (!WriteEntry(k.lineRegKey.In(l)) || !UpdateAgain(DtlHdl(), l, k.lineSize)))
            return false;
        } else if (kind == Account::kMissing && !(f.blankSilent && FieldBlank(account, accountSize))) {
          UnknownAccountBox(kUnknownAccount, account, accountSize);
        }
      }
      if (!NextAgain(DtlHdl(), lineKey, l, k.lineSize)) return false;
      st = result_;
    }
    // A line that could not be read is a line without its entry.
    if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
      result_ = st;
      return false;
    }
  }
  // Everything above counts only once this succeeds; after a failure its status is left in
  // result_.
  if (int cst = scope.Commit()) {
    result_ = static_cast<int16_t>(cst);
    return false;
  }
  return true;
}

namespace {

template <class Record>
const Record& As(const void* p) {
  // The cast is unchecked: the record type must be the one of the kind named in the same form.
  return *static_cast<const Record*>(p);
}

// The number of a transaction as the text of its entries' reference.
template <size_t N>
std::string NumberText(const char (&field)[N]) {
  char number[N + 1] = {};
  FieldCopy(number, sizeof number, field, N);
  return number;
}

}  // namespace

// Both the header and its bank lines get entries. The new keys go to the records on file and not
// into h, so a caller that keeps h must read it again to see them.
bool CBaseCheckReg::UpdateFromCashTran(TagCashHeader& h) {
  return SaveUpdate({TranKindOf(TranKind::kCash), -1, true, true,
                     [this](const void* c) { Populate(As<TagCashHeader>(c)); },
                     [this](const void* c, const void* l) {
                       Populate(As<TagCashHeader>(c), As<TagCashDetail>(l));
                       return true;
                     }},
                    &h);
}

bool CBaseCheckReg::UpdateFromBiTran(TagBiPoHeader& h) {
  return SaveUpdate({TranKindOf(TranKind::kInvoice), -1, false, false,
                     [this](const void* c) {
                       const auto& copy = As<TagBiPoHeader>(c);
                       // The temporary text lives until Populate returns, which is long enough
                       // because Reference copies it.
                       Populate(copy, NumberText(copy.docNumber).c_str());
                     },
                     nullptr},
                    &h);
}

bool CBaseCheckReg::UpdateFromGLTran(TagGLHeader& h) {
  // Decided by the caller's header rather than by the copy read again later.
  const bool posted = h.postedFlag == kGLPosted;
  return SaveUpdate({TranKindOf(TranKind::kGL), kGLHeaderKeyJournalNumber, false, false, nullptr,
                     [this, posted](const void* c, const void* l) {
                       const auto& line = As<TagLedgerDetail>(l);
                       // Posted and saved again: the lines with an entry keep it as it is.
                       if (posted && line.registerKey > 0) return false;
                       Populate(As<TagGLHeader>(c), line, nullptr);
                       return true;
                     }},
                    &h);
}

bool CBaseCheckReg::UpdateFromRPTran(TagRecPayHeader& h, int headerFile) {
  // Anything but the payables header file is treated as receivables.
  const bool payables = headerFile == kPayHeaderFile;
  const int detailFile = payables ? kPayLineFile : kRecLineFile;
  return SaveUpdate({TranKindOf(payables ? TranKind::kPayables : TranKind::kReceivables), -1, false, false, nullptr,
                     [this, detailFile](const void* c, const void* l) {
                       const auto& copy = As<TagRecPayHeader>(c);
                       Populate(copy, As<TagLedgerDetail>(l), detailFile, NumberText(copy.transNumber).c_str());
                       return true;
                     }},
                    &h);
}
