/*
 * Ties a cash transaction to the records that hang on it: its number, check register entry, ledger
 * transaction, time-billing slip and posting to the accounts. The register and ledger updaters
 * change the header on file, so the functions that call them read it back into the caller's copy
 * before they return 0. For posting, Prepare builds the context, Post uses it up, and Again
 * restores it for another posting of the same date.
 */
#include "posting/cash/cash_tran.h"

#include <algorithm>
#include <cstring>

#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/paramstring.h"
#include "core/periods.h"
#include "core/sharedstate.h"
#include "core/transnumber.h"
#include "links/chrolink.h"
#include "nexdb/nexdb.h"
#include "posting/cash/cash_post.h"
#include "posting/ledger/basegl.h"
#include "posting/openitems/oiheader.h"
#include "posting/register/checkreg.h"
#include "records/checkreg_record.h"

namespace {

// The header as the updaters left it on file, into *header.
int ReadBack(int16_t handle, TagCashHeader* header) {
  // *header is replaced only after a good read, so on a failure the caller keeps its former copy.
  CashTranKey key = CashTranKeyOf(*header);
  TagCashHeader onFile{};
  const int st = NxRead(nx::kOpGetEqual, handle, &key, &onFile, sizeof onFile);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kCashHeaderFile, 0);
    return st;
  }
  *header = onFile;
  return 0;
}

bool NeverPrintedComputerCheck(const TagCashHeader& h) {
  return h.kind == kCashKindCheck && h.checkMode == kCashModeComputer && h.printDate == 0;
}

}  // namespace

bool CashTranNumberNext(int16_t gnrl, bool reserve, char* text) {
  return TransNumberNext(kCashTranCounter, gnrl, reserve ? 1 : 0, text);
}

bool CashTranLaunchNumber(const char* params, char* out) {
  std::memset(out, 0, kCashTransNumberSize);
  if (!params || !*params) return false;
  char buffer[kParamStringSize + 1] = {};
  std::strncpy(buffer, params, kParamStringSize);
  ParamString reader(buffer, sizeof buffer);
  if (!reader.ParseInto(out, kCashTransNumberSize)) return false;
  for (int i = 0; i < kCashTransNumberSize - 1; ++i)
    if (out[i] != ' ' && out[i] != 0) return true;
  return false;
}

int32_t CashTranPeriodDate(int32_t date) { return PeriodDateOfDate(date, nullptr); }

// Returns 0 or the message number of the step that failed. A ledger failure does not take back the
// register step here; that is left to the caller.
int CashTranPostingsWrite(int16_t headerHandle, TagCashHeader* header) {
  CBaseCheckReg reg;
  reg.SetOnLine();
  if (!reg.UpdateFromCashTran(*header)) return kMsgCashRegisterFailed;
  CBaseGL gl;
  if (!gl.UpdateFromCashTran(*header)) {
    gl.DisplayError(*header);
    return kMsgCashLedgerFailed;
  }
  return ReadBack(headerHandle, header) == 0 ? 0 : kMsgCashLedgerFailed;
}

int CashTranPostingsRemove(int16_t headerHandle, TagCashHeader* header) {
  CBaseCheckReg reg;
  reg.SetOnLine();
  if (!reg.UpdateFromCashTran(*header)) return kMsgCashRegisterFailed;
  // The test below needs the register key as the update left it on file, not the caller's older
  // copy.
  if (ReadBack(headerHandle, header) != 0) return kMsgCashRegisterFailed;
  // A manual or printed check stays in the register as a void check.
  if (header->regTranKey != 0 && (header->kind == kCashKindDeposit || NeverPrintedComputerCheck(*header))) {
    if (!reg.Delete(header->regTranKey)) return kMsgCashRegisterFailed;
    // The entry is gone, so the link to it on file must go too. The header is read fresh and only
    // regTranKey changes; *header keeps the old key until the ReadBack at the end.
    CashTranKey key = CashTranKeyOf(*header);
    TagCashHeader onFile{};
    int st = NxRead(nx::kOpGetEqual, headerHandle, &key, &onFile, sizeof onFile);
    if (st == nx::kOk) {
      onFile.regTranKey = 0;
      st = NxWrite(nx::kOpUpdate, headerHandle, nullptr, &onFile, sizeof onFile);
    }
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpUpdate, kCashHeaderFile, 0);
      return kMsgCashRegisterFailed;
    }
  }
  CBaseGL gl;
  if (!gl.DeleteTran(*header)) {
    gl.DisplayError(*header);
    return kMsgCashLedgerFailed;
  }
  return ReadBack(headerHandle, header) == 0 ? 0 : kMsgCashLedgerFailed;
}

int CashTranRegisterKey(int16_t headerHandle, TagCashHeader* header) {
  CBaseCheckReg reg;
  reg.SetOnLine();
  if (!reg.UpdateFromCashTran(*header)) return kMsgCashRegisterFailed;
  return ReadBack(headerHandle, header) == 0 ? 0 : kMsgCashRegisterFailed;
}

// Turns the save or delete of a transaction into the matching slip operation: create says whether
// a slip is wanted, *slip whether there is one. An update with create set and no slip yet becomes
// an insert; an update with create off and a slip becomes a delete; an update with neither does
// nothing and returns 0.
int CashSlipHook(int operation, bool create, bool* slip, TagCashHeader* header) {
  if (!ChrolinkActive()) return 0;
  constexpr int kSlipKind = 2;
  int16_t call = 0;
  if (operation == nx::kOpInsert && create) call = nx::kOpInsert;
  else if (operation == nx::kOpUpdate && create) call = *slip ? nx::kOpUpdate : nx::kOpInsert;
  else if ((operation == nx::kOpUpdate || operation == nx::kOpDelete) && *slip) call = nx::kOpDelete;
  if (!call) return 0;
  const int st = CLDbModifySlip(kSlipKind, call, call == nx::kOpDelete ? nullptr : header);
  // *slip changes only on success, so after a failure a repeat picks the same operation again.
  if (st == 0) *slip = call != nx::kOpDelete;
  return st;
}

// True with *connected false means that no link is active, which is no failure. Only a true
// *connected leaves something for CashSlipLinkClose to undo.
bool CashSlipLinkOpen(bool checks, bool* connected) {
  *connected = false;
  ChrolinkReset();
  if (checks && ChrolinkInit() == 0) return false;
  if (ChrolinkActive() == 0) return true;
  const SharedState* shared = SharedStateGet();
  if (!shared || CLDbConnect(2, shared->companyFolder, shared->baseFolder, 1) != 0) {
    // A failed connect is undone here, because *connected stays false and CashSlipLinkClose would
    // then do nothing.
    CLDbDisconnect(2, 0);
    ChrolinkRelease();
    return false;
  }
  *connected = true;
  return true;
}

void CashSlipLinkClose(bool connected) {
  if (!connected) return;
  CLDbDisconnect(2, 0);
  ChrolinkRelease();
}

bool CashSlipExists(const TagCashHeader& header) {
  if (!ChrolinkActive()) return false;
  TagCashHeader buffer = header;
  return CLDbReadSlip(2, nx::kOpGetEqual, &header, &buffer) == 0;
}

int CashTranReprocessEntry(const TagCashHeader& h) {
  TagCheckRegister e{};
  std::memcpy(e.bankAccount, h.bankAccount, sizeof e.bankAccount);
  std::memcpy(e.checkNumber, h.checkNumber, sizeof e.checkNumber);
  std::memcpy(e.tranReference, h.transNumber, sizeof h.transNumber);
  std::memcpy(e.custVend, h.custVendCode, sizeof e.custVend);
  std::memcpy(e.payee, h.payee.name, sizeof e.payee);
  std::memcpy(e.reference, kCashReprocessReference, sizeof kCashReprocessReference);
  e.status = 'O';
  e.typeLetter = 'V';
  e.typeDigit = '5';
  e.date = h.transDate;
  e.amount = 0;
  e.sourceLetter = 'H';
  e.postedFlag = 'Y';
  CBaseCheckReg reg;
  if (reg.InsertReg(e)) return 0;
  // -1 stands in when the register gives no status, so a failed insert cannot come back as 0.
  const int st = reg.GetResult() ? reg.GetResult() : -1;
  MsgDbError(st, 1, nx::kOpUpdate, kCheckRegFile, 0);
  return st;
}

struct CashTranPosting::Parts {
  explicit Parts(const CashTranPostFiles& f)
      : files(f), payables(kOIHdrFilePayables, -1, f.apOpen), receivables(kOIHdrFileReceivables, -1, f.arOpen) {}
  CashTranPostFiles files;
  KyOIHeader payables;
  KyOIHeader receivables;
  bool headers = false;
  bool prepared = false;
  CashPostCtx ctx{};
  // What the last successful Prepare set up, and for which date.
  bool armed = false;
  int32_t armedDate = 0;
  CashPostCtx armedCtx{};
};

CashTranPosting::CashTranPosting(const CashTranPostFiles& files) : parts_(std::make_unique<Parts>(files)) {}

// The handles name KyOIHeader objects inside Parts, so they are released before Parts is
// destroyed. armedCtx holds only copies of them and needs no release of its own.
CashTranPosting::~CashTranPosting() {
  CashOIHeaderRelease(parts_->ctx.apOIHeader);
  CashOIHeaderRelease(parts_->ctx.arOIHeader);
}

bool CashTranPosting::HeadersReady() {
  if (!parts_->headers) parts_->headers = parts_->payables.Init() && parts_->receivables.Init();
  return parts_->headers;
}

// Call this before the record transaction begins, since CashPostPrepare may ask the user. Both
// flags drop first, so after a failure Post and Again return 0 instead of using an older set-up.
int CashTranPosting::Prepare(int32_t date) {
  Parts& p = *parts_;
  p.prepared = p.armed = false;
  if (!HeadersReady()) return 0;
  const CashTranPostFiles& f = p.files;
  // The order must match the CashPostHandle slots: journal is slot 0, accounts slot 10.
  const int16_t handles[kCashHandleCount] = {f.journal, f.arOpen,   f.apOpen,    f.header,  f.lines,   f.reg,
                                             f.glHeader, f.glLines, f.customers, f.vendors, f.accounts};
  CashOIHeaderRelease(p.ctx.apOIHeader);
  CashOIHeaderRelease(p.ctx.arOIHeader);
  if (CashPostPrepare(&p.ctx, handles, date, "") != 1) return 0;
  p.ctx.apOIHeader = CashOIHeaderRegister(&p.payables);
  p.ctx.arOIHeader = CashOIHeaderRegister(&p.receivables);
  p.prepared = p.armed = true;
  p.armedDate = date;
  p.armedCtx = p.ctx;
  return 1;
}

// Post changes ctx and clears prepared; this restores both without asking again, for instance to
// post a second transaction of the same date. Another date returns 0 and needs a new Prepare.
int CashTranPosting::Again(int32_t date) {
  Parts& p = *parts_;
  if (!p.armed || p.armedDate != date) return 0;
  p.ctx = p.armedCtx;
  p.prepared = true;
  return 1;
}

int CashTranPosting::Post(const TagCashHeader& h) {
  Parts& p = *parts_;
  if (!p.prepared) return 0;
  // Each posting starts from what Prepare set up.
  p.prepared = false;
  CashPostCtx& ctx = p.ctx;
  std::memset(ctx.description, 0, sizeof ctx.description);
  std::memcpy(ctx.description, h.reference, std::min(sizeof ctx.description, sizeof h.reference) - 1);
  char number[sizeof h.transNumber];
  std::memcpy(number, h.transNumber, sizeof number);
  if (CashPostHeaderRead(&ctx, number, 0) != 1) return 0;
  if (CashPostTransaction(&ctx, 0) == 0) return 0;
  // A nonzero return is not enough: a status left in result still counts as a failure here.
  if (ctx.result.status == 0) return 1;
  // A failure the posting left to report: once the transaction has ended.
  CashPostCtx failed = ctx;
  // The context is captured by value because this object may be gone when the transaction ends, as
  // the local one in CashTranPostNow can be.
  AfterTransaction([failed]() mutable { CashPostFinish(&failed, 0); });
  return 0;
}

int CashTranPostNow(const CashTranPostFiles& f, int32_t date, const TagCashHeader& h) {
  CashTranPosting posting(f);
  if (posting.Prepare(date) != 1) return 0;
  return posting.Post(h);
}
