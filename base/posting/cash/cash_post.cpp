/*
 * Posts cash transactions to the open items, the check register, the ledger accounts and the
 * customer or vendor totals. A run first collects the numbers of the unposted headers up to its
 * date and then hands them one by one to PostUnit, which checks the header, opens a transaction,
 * reads the header again under lock and lets UnitBody do the work. With the ledger on line a
 * transaction posts through its own ledger entry; otherwise its lines go into one ledger
 * transaction that the run shares. CashPostCtx and RunGL carry the line counters, totals and
 * ledger header from unit to unit, and a unit that fails puts them back. For a single transaction
 * the order is prepare, header read, post, finish.
 */
#include "posting/cash/cash_post.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "core/msgscreens.h"
#include "core/prefread.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/syspref.h"
#include "core/txnscope.h"
#include "links/chrolink.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/acctutil.h"
#include "posting/ledger/basegl.h"
#include "posting/register/checkreg.h"
#include "posting/ledger/glpost.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "posting/runs/tran_remove.h"
#include "posting/cash/vendpmt_post.h"
#include "records/account_record.h"
#include "records/cash_record.h"
#include "reports/msglog_report.h"
#include "records/acctnumber.h"

namespace {

constexpr int kCashGroup = 3;          // the Cash journal group of "0System"
constexpr int kScreenContinued = 2;    // MsgErrorScreen: the user went on
constexpr int kFieldTableCheck = 286;  // the layouts come with the messages' screens

// ---- KyOIHeader handles ------------------------------------------------------------------

std::mutex g_oiMutex;
// Holds borrowed pointers: releasing a handle forgets the header object but does not delete it.
// The mutex guards both the map and the next handle.
std::map<int32_t, KyOIHeader*> g_oi;
int32_t g_oiNext = 1;

// A zero byte, as in a header that was never filled in, counts as unposted. Anything but N, n or
// zero counts as posted.
bool Unposted(char flag) { return flag == 'N' || flag == 'n' || flag == 0; }
bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }
bool MoneyIn(const TagCashHeader& h) { return h.checkMode == kCashModeDeposit; }
// Two marks count as deleted: the flag itself, or a reference whose first seven characters are
// those of the deleted text.
bool Deleted(const TagCashHeader& h) {
  return IsYes(h.deleted) || std::strncmp(h.reference, kCashDeletedReference, 7) == 0;
}

// A fixed field may be full and have no terminator, so the length is bounded by the array's size.
template <size_t N>
std::string Text(const char (&field)[N]) {
  return std::string(field, strnlen(field, N));
}
std::string Trim(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t i = 0;
  while (i < s.size() && s[i] == ' ') ++i;
  return s.substr(i);
}

const char* KindText(const TagCashHeader& h) {
  switch (h.kind) {
    case kCashKindDeposit: return "Receipt";
    case kCashKindAdjustment: return "Adjustment";
    default: return "Payment";
  }
}

// The recurring code in front of the number stays zero, so the key finds ordinary transactions.
// The number must have all kCashTransNumberSize bytes readable.
void HeaderKey(char* key, const char* number) {
  std::memset(key, 0, nx::kMaxKeyLength);
  std::memcpy(key + kCashRecurCodeSize, number, kCashTransNumberSize);
}

int ShowDbErrorNow(const PostResult& r) {
  return MsgDbErrorScreen(kButtonContinue | kButtonHelp, kLogCopy, r.status, r.operation, r.fileId, nullptr);
}

// The argument list ends at the first null pointer, so an empty third text is left out rather than
// passed on.
bool ShownNow(int message, int table, const std::string& a, const std::string& b, const std::string& c) {
  int answer = c.empty() ? MsgErrorScreen(message, table, kButtonContinue, kLogCopy, a.c_str(), b.c_str(), nullptr)
                         : MsgErrorScreen(message, table, kButtonContinue, kLogCopy, a.c_str(), b.c_str(),
                                          c.c_str(), nullptr);
  return answer == kScreenContinued;
}

// The first message or report a unit meets inside its transaction waits for
// the end; the user's answer to a held message then decides whether the run
// skips the unit or stops.
struct UnitQuestion {
  // Set by the first message held in the unit's transaction. Later ones are dropped, so the user
  // sees the first cause and not what followed from it.
  bool held = false;
  // Set only when the held message is shown after the transaction. Until then the unit behaves as
  // if the user had refused.
  bool wentOn = false;
  bool answerSkips = true;  // going on past the message skips the unit
};

// One question serves the whole process. PostUnit clears it before each try and takes the answer
// out at the end, so units must not be nested.
UnitQuestion& Question() {
  static UnitQuestion q;
  return q;
}

// The result is copied into the held call, because the context's own result may be cleared or
// overwritten before the message is shown.
int ShowDbError(const PostResult& r) {
  if (NxInWriteTransaction() == 0) return ShowDbErrorNow(r);
  if (!std::exchange(Question().held, true)) AfterTransaction([r] { ShowDbErrorNow(r); });
  return 0;
}

// A message of the error screens: true when the user went on. Inside a
// transaction it waits for the end, and the unit stops until then.
bool Shown(int message, int table, const std::string& a, const std::string& b, const std::string& c = {}) {
  // Callers can treat false as a stop in both cases. Inside a transaction false means only that no
  // answer exists yet, and PostUnit may later turn that stop into a skip.
  if (NxInWriteTransaction() == 0) return ShownNow(message, table, a, b, c);
  if (!std::exchange(Question().held, true))
    AfterTransaction([=] { Question().wentOn = ShownNow(message, table, a, b, c); });
  return false;
}

// The stored lines of one account in the run's GL transaction, by side.
struct SideSums {
  double debit = 0, credit = 0;
};

// Adds up the lines of one account by walking the key from its first match until the journal,
// number or account changes. The account must have kAccountNumberSize bytes. The handle's key path
// is saved and put back, because the line writers share the handle.
SideSums StoredSums(int16_t glLines, const TagGLHeader& gl, const char* account) {
  SideSums sums;
  int16_t path = 0;
  NxGetDefaults(glLines, &path, nullptr);
  NxSetDefaults(glLines, 1, -1);  // journal code, number, account
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, gl.journalCode, kGLTranKeySize);
  std::memcpy(key + kGLTranKeySize, account, kAccountNumberSize);
  TagLedgerDetail l{};
  for (int st = NxRead(nx::kOpGetEqual, glLines, key, &l, sizeof l);
       st == 0 && std::memcmp(l.journalCode, gl.journalCode, kGLTranKeySize) == 0 &&
       std::memcmp(l.account, account, kAccountNumberSize) == 0;
       st = NxRead(nx::kOpGetNext, glLines, key, &l, sizeof l))
    (l.side == kGLSideDebit ? sums.debit : sums.credit) += l.amount;
  NxSetDefaults(glLines, path, -1);
  return sums;
}

// The unit's own generated lines, and what the run's GL transaction held on
// each of their accounts before the unit's first line went there: merged
// lines are rewritten, and the accounts take what is stored, not the unit's
// lines one by one.
struct UnitLines {
  const CashPostCtx* ctx = nullptr;
  std::vector<TagLedgerDetail> lines;
  std::map<std::string, SideSums> before;
  // Must run before the line is written. The sums are taken only when an account first appears, so
  // they show what was stored before the unit touched it; a second line on the same account must
  // not replace them.
  void Note(const TagLedgerDetail& l) {
    lines.push_back(l);
    std::string account(l.account, kAccountNumberSize);
    if (l.account[0] != kGLCommentLead && !before.count(account))
      before[account] = StoredSums(ctx->handles[kCashHdlGLLines], ctx->glHeader, account.c_str());
  }
  // Lets CashGLDistribute, which takes a plain function and a pointer, report its lines to this
  // object.
  static void Keep(const TagLedgerDetail* l, void* self) { static_cast<UnitLines*>(self)->Note(*l); }
};

// The line is noted before it is posted, or the sums taken as the state before would already
// contain it.
int WriteLine(CashPostCtx* ctx, bool merge, int32_t* debitCounter, UnitLines* kept) {
  if (kept) kept->Note(ctx->line);
  return PostGLSummaryLine(merge ? 1 : 0, ctx->handles[kCashHdlGLLines], debitCounter, &ctx->nextCreditLine,
                           &ctx->line, &ctx->result);
}

int OIFileOf(const TagCashHeader& h) {
  return h.source == kCashSourceReceivables ? kOIFileReceivables : kOIFilePayables;
}

}  // namespace

// Registering the same header again gives its existing handle, so one release ends it for every
// holder of that handle. A null header gives 0, which finds nothing.
int32_t CashOIHeaderRegister(KyOIHeader* header) {
  if (!header) return 0;
  std::lock_guard<std::mutex> lock(g_oiMutex);
  for (auto& [h, p] : g_oi)
    if (p == header) return h;
  int32_t h = g_oiNext++;
  // When the counter runs past the largest positive value it starts again at 1, so no handle is 0
  // or negative.
  if (g_oiNext <= 0) g_oiNext = 1;
  g_oi[h] = header;
  return h;
}

void CashOIHeaderRelease(int32_t handle) {
  std::lock_guard<std::mutex> lock(g_oiMutex);
  g_oi.erase(handle);
}

KyOIHeader* CashOIHeaderOf(int32_t handle) {
  std::lock_guard<std::mutex> lock(g_oiMutex);
  auto it = g_oi.find(handle);
  return it == g_oi.end() ? nullptr : it->second;
}

// ---- Steps --------------------------------------------------------------------------------

void CashLineText(const TagCashHeader* header, int32_t detailMode, char* out, size_t size) {
  // In detail mode the text is 24 characters: the payee in the first 15, a dash, then up to 8 of
  // the check number. Payee ACME with check 1042 gives ACME, 11 blanks, the dash, 1042 and 4
  // blanks. Callers need 25 bytes to keep it whole.
  if (!out || size == 0) return;
  std::memset(out, 0, size);
  if (!detailMode) {
    std::snprintf(out, size, "%s", kCashSummaryText);
    return;
  }
  char text[41] = {};
  std::memset(text, ' ', 24);
  std::string payee = Text(header->payee.name).substr(0, 15);
  std::memcpy(text, payee.data(), payee.size());
  text[15] = '-';
  std::string check = Text(header->checkNumber);
  std::memcpy(text + 16, check.data(), std::min<size_t>(check.size(), 8));
  std::snprintf(out, size, "%s", text);
}

// Makes a register entry for the header, or for one line when line is given. The result is set up
// as a register insert beforehand, so a failure only has to add its status.
int CashCheckRegInsert(CashPostCtx* ctx, const char* account, const TagCashDetail* line, bool deleted) {
  PostResult& r = ctx->result;
  std::memset(&r, 0, sizeof r);
  r.fileId = kCheckRegFile;
  r.operation = nx::kOpInsert;
  const TagCashHeader& h = ctx->header;
  // A deleted receipt wrote no check, so there is nothing to void and it counts as done.
  if (deleted && h.kind == kCashKindDeposit) return 0;
  TagCheckRegister reg{};
  AcctNumberPut(reg.bankAccount, Trim(account).c_str());
  std::memcpy(reg.checkNumber, h.checkNumber, std::min(sizeof reg.checkNumber, sizeof h.checkNumber));
  reg.checkNumber[sizeof reg.checkNumber - 1] = 0;
  std::snprintf(reg.tranReference, sizeof reg.tranReference, "%s", Text(h.transNumber).c_str());
  std::memcpy(reg.custVend, h.custVendCode, std::min(sizeof reg.custVend, sizeof h.custVendCode));
  std::snprintf(reg.payee, sizeof reg.payee, "%s", Text(h.payee.name).c_str());
  std::snprintf(reg.reference, sizeof reg.reference, "%s", Text(h.reference).c_str());
  reg.status = 'O';
  reg.appliesTo = h.source;
  if (deleted) {
    // A void entry moves no money.
    reg.typeLetter = 'V';
    reg.amount = 0;
  } else if (line) {
    // A line's entry stands for the other bank of a transfer, so its letter comes from the
    // direction of the money; a header's entry takes its letter from the check mode.
    reg.typeLetter = MoneyIn(h) ? 'M' : 'D';
    reg.amount = line->amount;
  } else {
    reg.typeLetter = h.checkMode;
    reg.amount = h.amount;
  }
  reg.typeDigit = CheckRegTypeDigit(reg.typeLetter);
  reg.date = h.transDate;
  reg.sourceLetter = line ? 'D' : 'H';
  reg.postedFlag = 'Y';
  CBaseCheckReg cr;
  if (!cr.InsertReg(reg)) {
    // A failed insert that left no status gives 1, so the caller cannot take it for success.
    r.status = cr.GetResult() ? cr.GetResult() : 1;
    return r.status;
  }
  return 0;
}

// An existing entry, named by the register key of the line or header, is posted in place. Off
// line, a missing key or a failed post leads to a new entry. On line the entry must exist already,
// so the same cases are errors and nothing is inserted.
int CashCheckRegUpdate(CashPostCtx* ctx, const TagCashDetail* line, bool deleted) {
  CBaseCheckReg reg;
  reg.SetOnLine();  // reloads "0System"
  const int32_t id = line ? line->regTranKey : ctx->header.regTranKey;
  const char* account = line ? line->account : ctx->header.bankAccount;
  if (!reg.IsOnLine() && id <= 0) return CashCheckRegInsert(ctx, account, line, deleted);
  if (id > 0 && reg.TableOpen() && reg.Post(id, nullptr)) return 0;
  if (reg.IsOnLine()) {
    ctx->result.fileId = kCheckRegFile;
    ctx->result.operation = nx::kOpUpdate;
    ctx->result.status = reg.GetResult() ? reg.GetResult() : nx::kKeyNotFound;
    return ctx->result.status;
  }
  return CashCheckRegInsert(ctx, account, line, deleted);
}

// Marks the open items of the transaction's lines posted, together with their history details. A
// nonzero return has already raised its message, which reportState records so that callers do not
// report it twice.
int CashOpenInvApply(CashPostCtx* ctx, int16_t oiHandle, int32_t oiFile, KyOIHeader* oi) {
  PostResult& r = ctx->result;
  const TagCashHeader& h = ctx->header;
  int16_t lines = ctx->handles[kCashHdlLines];
  NxSetDefaults(lines, kCashLineKeyTran, -1);
  char key[nx::kMaxKeyLength] = {};
  // Header and line begin with the same kCashKeySize bytes. They serve as the search key here and
  // as the test for the end of the transaction's lines below.
  std::memcpy(key, &h, kCashKeySize);
  TagCashDetail d{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &d, sizeof d);
  while (st == 0 && std::memcmp(&d, &h, kCashKeySize) == 0) {
    if (d.openItemId > 0) {
      TagOpenInvoice item{};
      int rs = PostOpenInvRead(oiHandle, oiFile, d.openItemId, &item, &r, oi, true);
      if (rs != 0) {
        // A missing item gets a message naming the customer or vendor and the transaction, which
        // tells the user more than the bare status would.
        if (rs == nx::kKeyNotFound)
          Shown(oiFile == kOIFileReceivables ? kMsgCashAROpenMissing : kMsgCashAPOpenMissing, 289,
                Text(d.custVendCode), KindText(h), Text(h.transNumber));
        else
          ShowDbError(r);
        r.reportState = kPostReportShown;
        return rs;
      }
      rs = PostOpenInvUpdate(oiHandle, oiFile, &item, &r, oi, false, false);
      // The item's history detail is posted with it.
      if (rs == 0)
        rs = HistMarkCashPosted(&item, &d, ctx->handles[kCashHdlCustomer], ctx->handles[kCashHdlVendor], &r);
      if (rs != 0) {
        ShowDbError(r);
        r.reportState = kPostReportShown;
        return rs;
      }
    }
    st = NxRead(nx::kOpGetNext, lines, key, &d, sizeof d);
  }
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    r.fileId = kCashLineFile;
    r.operation = nx::kOpGetNext;
    r.status = st;
    ShowDbError(r);
    r.reportState = kPostReportShown;
  }
  // Running off the end of the file is the normal finish for the last transaction in it, so it
  // counts as success.
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}

namespace {

// Walks the transaction's lines that name an account (comments passed
// over). each(line, account) answers false to stop the walk: kLinesStopped
// then, the caller's result already set. A read failing other than at the
// end puts its status into the result and is returned.
constexpr int kLinesStopped = -1;
template <class Each>
int EachAccountLine(CashPostCtx* ctx, Each each) {
  PostResult& r = ctx->result;
  const TagCashHeader& h = ctx->header;
  int16_t lines = ctx->handles[kCashHdlLines];
  NxSetDefaults(lines, kCashLineKeyTran, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &h, kCashKeySize);
  TagCashDetail d{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &d, sizeof d);
  while (st == 0 && std::memcmp(&d, &h, kCashKeySize) == 0) {
    if (d.account[0] != kGLCommentLead) {
      // The field is copied into a zeroed buffer, so each gets an account of full key length
      // whatever the size of the line's own field.
      char account[kAccountNumberSize] = {};
      std::memcpy(account, d.account, sizeof d.account);
      if (!each(d, account)) return kLinesStopped;
    }
    st = NxRead(nx::kOpGetNext, lines, key, &d, sizeof d);
  }
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    r.fileId = kCashLineFile;
    r.operation = nx::kOpGetNext;
    r.status = st;
    return st;
  }
  return 0;
}

}  // namespace

// Writes the ledger lines of a cash transaction from its own account lines. The written callback,
// when given, is called for each line built, and it is called before that line is stored.
int CashGLDistribute(CashPostCtx* ctx, void (*written)(const TagLedgerDetail*, void*), void* arg) {
  PostResult& r = ctx->result;
  const TagCashHeader& h = ctx->header;
  char text[25] = {};
  CashLineText(&h, ctx->detailMode, text, sizeof text);
  // The lines take the side opposite the bank. A receipt of 100.00 credits its lines with 100.00
  // in all, and UnitBody debits the bank with the same amount.
  const char side = MoneyIn(h) ? kGLSideCredit : kGLSideDebit;
  const int st = EachAccountLine(ctx, [&](const TagCashDetail& d, char* account) {
    TagAccount acct{};
    if (PostReadAcct(0, ctx->handles[kCashHdlAccount], account, &acct, &r) != 0) {
      // Either status is taken as a missing account and gets the message with the account and
      // transaction; other failures show the database error.
      if (r.status == nx::kKeyNotFound || r.status == 10000)
        Shown(kMsgCashAcctMissing, 288, Trim(account), Text(h.transNumber));
      else
        ShowDbError(r);
      r.reportState = kPostReportShown;
      return false;
    }
    // A line on a bank account moves money between banks, so that bank's register needs an entry
    // as well as the header's bank.
    if (IsYes(static_cast<char>(acct.bankFlag)) && CashCheckRegUpdate(ctx, &d, false) != 0) {
      ShowDbError(r);
      r.reportState = kPostReportShown;
      return false;
    }
    // When no line is built there is nothing to note or store, and the walk goes on.
    if (GLLineBuild(side, account, text, d.amount, &ctx->line, &ctx->glHeader)) {
      if (written) written(&ctx->line, arg);
      // In detail mode each line is kept apart; otherwise lines may be merged in the shared ledger
      // transaction.
      if (PostGLSummaryLine(ctx->detailMode ? 0 : 1, ctx->handles[kCashHdlGLLines], &ctx->nextCashLine,
                            &ctx->nextCreditLine, &ctx->line, &r) != 0) {
        ShowDbError(r);
        r.reportState = kPostReportShown;
        return false;
      }
    }
    return true;
  });
  // The walk was stopped from inside, where the message was raised and the result set, so only the
  // status is passed on.
  if (st == kLinesStopped) return r.status;
  if (st != 0) {
    ShowDbError(r);
    r.reportState = kPostReportShown;
  }
  return st;
}

// Looks through a transaction without changing it and lets the user go on past each problem, so
// one pass can show several. The answer is kPostReportShown for stop, kPostReportWentOn for a
// transaction to be skipped and kPostReportNone for one that can be posted.
int CashPostCheck(CashPostCtx* ctx, int16_t oiHandle, int32_t oiFile, KyOIHeader* oi) {
  PostResult& r = ctx->result;
  const TagCashHeader& h = ctx->header;
  bool problem = false;
  auto stop = [&] {
    r.reportState = kPostReportShown;
    return r.reportState;
  };
  const std::string number = Text(h.transNumber);
  const std::string code = Trim(Text(h.custVendCode));
  if (!code.empty()) {
    TagCustVend party{};
    // These reads use a result of their own, so a party that is missing from the first file leaves
    // no status in the context.
    PostResult read{};
    // Receipts look among customers first and payments among vendors, but the other file is tried
    // too, since a refund can go either way.
    int first = MoneyIn(h) ? ctx->handles[kCashHdlCustomer] : ctx->handles[kCashHdlVendor];
    int second = MoneyIn(h) ? ctx->handles[kCashHdlVendor] : ctx->handles[kCashHdlCustomer];
    int st = PostReadRecord(first, MoneyIn(h) ? kCustomerFile : kVendorFile, h.custVendCode, &party, &read);
    if (st != 0) st = PostReadRecord(second, MoneyIn(h) ? kVendorFile : kCustomerFile, h.custVendCode, &party, &read);
    if (st != 0) {
      problem = true;
      if (!Shown(kMsgCashPartyMissing, 310, code, number)) return stop();
    }
  }
  double total = 0;
  int count = 0;
  int16_t lines = ctx->handles[kCashHdlLines];
  NxSetDefaults(lines, kCashLineKeyTran, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &h, kCashKeySize);
  TagCashDetail d{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, lines, key, &d, sizeof d);
  while (st == 0 && std::memcmp(&d, &h, kCashKeySize) == 0) {
    ++count;
    total += d.amount;
    // Ledger transactions are checked by the accounts on their lines, the others by the open items
    // the lines point to.
    if (h.source == kCashSourceGL) {
      if (d.account[0] != kGLCommentLead) {
        TagAccount acct{};
        char account[kAccountNumberSize] = {};
        std::memcpy(account, d.account, sizeof d.account);
        PostResult read{};
        if (PostReadAcct(1, ctx->handles[kCashHdlAccount], account, &acct, &read) != 0) {
          problem = true;
          if (!Shown(kMsgCashAcctMissing, 288, Trim(account), number)) return stop();
        }
      }
    } else if (d.openItemId > 0) {
      TagOpenInvoice item{};
      PostResult read{};
      if (PostOpenInvRead(oiHandle, oiFile, d.openItemId, &item, &read, oi, false) != 0) {
        problem = true;
        if (!Shown(oiFile == kOIFileReceivables ? kMsgCashAROpenMissing : kMsgCashAPOpenMissing, 289,
                   Text(d.custVendCode), KindText(h), number))
          return stop();
      }
    }
    st = NxRead(nx::kOpGetNext, lines, key, &d, sizeof d);
  }
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    r.fileId = kCashLineFile;
    r.operation = nx::kOpGetNext;
    r.status = st;
    ShowDbError(r);
    return stop();
  }
  // A transaction without lines has no sum to compare. Otherwise lines of 60.00 and 30.00 under a
  // header of 100.00 bring up the message 90.00 / 100.00.
  if (count > 0 && PkCompare(total, h.amount) != 0) {
    problem = true;
    char amounts[64];
    std::snprintf(amounts, sizeof amounts, "%.2f / %.2f", total, h.amount);
    if (!Shown(kMsgCashUnbalanced, 308, amounts, number)) return stop();
  }
  // A transaction without lines is skipped even though no message was shown for it.
  r.reportState = (count == 0 || problem) ? kPostReportWentOn : kPostReportNone;
  return r.reportState;
}

// Brings the party's balance, period and history totals to the payment. The new values are worked
// out in a copy, and nothing is stored until the 1099 totals have succeeded.
int CashCustVendUpdate(CashPostCtx* ctx) {
  PostResult& r = ctx->result;
  const TagCashHeader& h = ctx->header;
  const std::string code = Trim(Text(h.custVendCode));
  if (h.payeeType == kCashPayeeGL && code.empty()) return 0;
  TagCustVend p{};
  int16_t handle = 0;
  int file = 0;
  bool customer = false;
  int st = 0;
  if (h.payeeType == kCashPayeeCustomer) {
    handle = ctx->handles[kCashHdlCustomer], file = kCustomerFile, customer = true;
    st = PostReadRecord(handle, file, h.custVendCode, &p, &r);
  } else {
    handle = ctx->handles[kCashHdlVendor], file = kVendorFile;
    st = PostReadRecord(handle, file, h.custVendCode, &p, &r);
    // A ledger payee's code may belong to a vendor, a customer or nobody. Vendors are tried first,
    // and a code found in neither file is no error.
    if (st == nx::kKeyNotFound && h.payeeType == kCashPayeeGL) {
      handle = ctx->handles[kCashHdlCustomer], file = kCustomerFile, customer = true;
      st = PostReadRecord(handle, file, h.custVendCode, &p, &r);
    }
  }
  if (st == nx::kKeyNotFound && h.payeeType == kCashPayeeGL) return 0;
  if (st != 0) {
    if (st == nx::kKeyNotFound)
      Shown(customer ? kMsgCashCustMissing : kMsgCashVendMissing, 287, code, KindText(h), Text(h.transNumber));
    else
      ShowDbError(r);
    r.reportState = kPostReportShown;
    return st;
  }
  const double a = h.amount;
  // The balance moves by the payment plus its discount, the history by the payment alone. A
  // customer owing 500.00 who pays 98.00 with 2.00 discount then owes 400.00 and has 98.00 more in
  // payments.
  const double x = h.amount + h.discount;
  const int i = ctx->yearSlot;
  const bool in = MoneyIn(h);
  const bool balanceForward = p.balanceMethod == 'C';
  auto lastPayment = [&] {
    // An older payment posted late does not replace a newer one. On equal dates the one posted
    // last is kept.
    if (p.lastPaymentDate <= h.transDate) {
      p.lastPaymentDate = h.transDate;
      p.lastPaymentAmount = a;
    }
  };
  auto lastInvoice = [&] {
    if (p.lastInvoiceDate <= h.transDate) {
      p.lastInvoiceDate = h.transDate;
      p.lastInvoiceAmount = a;
    }
  };
  if (customer) {
    if (in) {
      lastPayment();
      p.historyPayments[i] += a;
      // A receipt straight to the ledger has no invoice to count the sale, so it counts as sale
      // and payment at once: 50.00 adds 50.00 to both histories.
      if (h.source == kCashSourceGL) {
        lastInvoice();
        p.historySales[i] += a;
      }
    } else {
      p.historyPayments[i] -= a;
      if (h.source == kCashSourceGL || balanceForward) p.historySales[i] -= a;
    }
    // Only a party that is the payee proper has its balance moved. A ledger payee found by its
    // code gets history alone, and a party with balance method C keeps its balance here.
    if (!balanceForward && h.payeeType == kCashPayeeCustomer) {
      if (in) {
        p.balance -= x;
        p.periodCredits += x;
      } else {
        p.balance += x;
        p.periodDebits += x;
      }
    }
  } else {
    if (h.source != kCashSourceGL) {
      if (in) {
        p.historyPayments[i] -= a;
        if (balanceForward) p.historySales[i] -= a;
      } else {
        lastPayment();
        p.historyPayments[i] += a;
      }
      // The status is kept rather than tested at once; the shared check further down returns
      // before the party is stored.
      st = VendPmt1099Post(&h, &p, handle, -1);
    } else if (in) {
      p.historyPayments[i] -= a;
      p.historySales[i] -= a;
    } else {
      lastPayment();
      p.historyPayments[i] += a;
      st = VendPmt1099Post(&h, &p, handle, -1);
      lastInvoice();
      p.historySales[i] += a;
    }
    if (!balanceForward && h.payeeType == kCashPayeeVendor) {
      if (in) {
        p.balance += x;
        p.periodCredits += x;
      } else {
        p.balance -= x;
        p.periodDebits += x;
      }
    }
  }
  if (st != 0) {
    // The 1099 totals reported their own failure; the payment posts with them or not at all.
    r.fileId = kVendPaymentFile;
    r.operation = nx::kOpUpdate;
    r.status = st;
    r.reportState = kPostReportShown;
    return st;
  }
  // Rounding after the sums keeps the small errors of binary fractions from building up over many
  // postings.
  for (double* v : {&p.balance, &p.periodCredits, &p.periodDebits, &p.historyPayments[i], &p.historySales[i]})
    *v = PkRound(*v);
  // VendPmt1099Post may have moved the handle: read the party again before the update.
  TagCustVend stored{};
  st = PostReadRecord(handle, file, h.custVendCode, &stored, &r);
  if (st == 0) st = PostUpdateRecord(handle, file, &p, &r);
  if (st != 0) {
    ShowDbError(r);
    r.reportState = kPostReportShown;
  }
  return st;
}

// The whole text goes to the error stream, while the message box gets only its first line. No text
// from the library means no message at all.
void CashTimeBillingError() {
  char text[1024] = {};
  ChrolinkGetErrorMsg(text, sizeof text);
  text[sizeof text - 1] = 0;  // the library's text may fill the buffer
  std::string t = Trim(text);
  if (t.empty()) return;
  char shown[1100];
  std::snprintf(shown, sizeof shown, " Chronotab Database Error : %s", t.c_str());
  std::fprintf(stderr, "%s\n", shown);
  if (char* nl = std::strchr(shown, '\n')) *nl = 0;
  char* lines[1] = {shown};
  MsgBoxShow(lines, 1, static_cast<int>(std::strlen(shown)), 1040, kMsgBoxPlain);
}

// Turns the details of the transaction's slip into entries and then deletes the slip. Run calls it
// after the unit has been committed and does not use the status, so a failure here leaves the cash
// posted. A slip that cannot be read returns its status without a message.
int CashTimeBillingPost(const TagCashHeader* header) {
  int st = CLDbReadSlip(2, nx::kOpGetEqual, header, nullptr);
  if (st != 0) return st;
  void* slip = CLDbGetSlipHeader();
  char detail[512] = {};
  st = CLDbReadSlipDetail(nx::kOpGetFirst, slip, detail);
  while (st == 0) {
    const char* d = static_cast<const char*>(CLDbGetSlipDetail());
    // The library's own record is preferred; the local buffer stands in when it gives none.
    if (!d) d = detail;
    void* rec = const_cast<char*>(d);
    int made = d[kSlipDetailKindAt] == kSlipDetailExpense ? CTDbCreateSlip(rec) : CTDbCreateWithdrawal(rec);
    if (made != 0) {
      CashTimeBillingError();
      return made;
    }
    st = CLDbReadSlipDetail(nx::kOpGetNext, slip, detail);
  }
  if (st != nx::kEndOfFile) {
    CashTimeBillingError();
    return st;
  }
  // The slip is deleted only after the walk reached its end, details first and header second, so a
  // failure while making entries leaves the slip in place.
  st = CLDbDeleteSlipDetail(slip);
  if (st == 0) st = CLDbModifySlip(2, nx::kOpDelete, nullptr);
  if (st != 0) CashTimeBillingError();
  return st;
}

// ---- One cash transaction -------------------------------------------------------------------

namespace {

// Posted means committed. Skipped means the user went on past a message, passed means the header
// was gone or already posted, and stop ends the run.
enum UnitResult { kUnitPosted, kUnitSkipped, kUnitPassed, kUnitStop };

// Tries of a unit that met another station's change or lock.
constexpr int kContendedTries = 50;

struct RunGL {
  bool offLineRun = false;  // lines go into the run's GL transaction
  // Points at the owner's flag, as debit and credit point at its totals, so PostUnit can put all
  // three back when a unit is rolled back.
  bool* made = nullptr;     // the run's GL header exists
  double* debit = nullptr;
  double* credit = nullptr;
  bool online = false;
  bool purge = false;
  bool checkFirst = false;  // journal flag 6
  bool needRef = false;     // journal flag 2
  KyOIHeader* apOI = nullptr;
  KyOIHeader* arOI = nullptr;
};

// Takes the next journal number and inserts the run's header. It runs inside the first unit that
// needs it, so if that unit is rolled back both go with it and the next unit makes the header
// anew.
int MakeGLHeader(CashPostCtx* ctx) {
  PostResult& r = ctx->result;
  CashGLHeaderInit(ctx->description, ctx->date, &ctx->glHeader);
  char code[kJournalCodeSize];
  std::memcpy(code, ctx->glHeader.journalCode, sizeof code);
  int st = PostJournalNextNumber(ctx->handles[kCashHdlJournal], code, ctx->glHeader.transNumber, &r);
  if (st == 0) st = PostGLHeaderInsert(ctx->handles[kCashHdlGLHeader], &ctx->glHeader, &r);
  if (st != 0) {
    ShowDbError(r);
    r.reportState = kPostReportShown;
  }
  return st;
}

// Brings the accounts to the run's stored lines after a unit wrote its own:
// each side of an account moves by what its stored lines moved.
int PostUnitLines(CashPostCtx* ctx, const UnitLines& kept, double* debit, double* credit) {
  PostResult& r = ctx->result;
  double d = 0, c = 0;
  // The generated lines must balance among themselves before any account is touched. An unbalanced
  // unit ends the run, whatever the user answers.
  for (const TagLedgerDetail& l : kept.lines) (l.side == kGLSideDebit ? d : c) += l.amount;
  if (PkCompare(d, c) != 0) {
    char amounts[64];
    std::snprintf(amounts, sizeof amounts, "%.2f / %.2f", d, c);
    Shown(kMsgCashUnbalanced, 308, amounts, Text(ctx->header.transNumber));
    Question().answerSkips = false;  // the run stops whatever the answer
    r.reportState = kPostReportShown;
    return kPostErrUnbalanced;
  }
  std::memset(&r, 0, sizeof r);
  r.fileId = kAcctFile;
  r.operation = nx::kOpUpdate;
  AcctPostBatch batch(ctx->handles[kCashHdlAccount]);
  const bool nextYear = IsYes(ctx->period.nextYear);
  double moved[2] = {0, 0};  // what the unit added to the stored debits and credits
  int st = 0;
  for (const auto& [account, was] : kept.before) {
    // The movement is what is stored now less what was stored before. Debits of 300.00 that became
    // 350.00 add 50.00 to the account; had merging brought them down to 250.00, 50.00 would be
    // taken back.
    const SideSums now = StoredSums(ctx->handles[kCashHdlGLLines], ctx->glHeader, account.c_str());
    const struct {
      char side;
      double moved;
    } moves[] = {{kGLSideDebit, PkRound(now.debit - was.debit)}, {kGLSideCredit, PkRound(now.credit - was.credit)}};
    for (const auto& m : moves) {
      // After a failure the rest of the moves are passed over, so the first status survives to be
      // reported.
      if (PkIsZero(m.moved) || st != 0) continue;
      moved[m.side == kGLSideCredit] += m.moved;
      st = m.moved > 0 ? batch.Add(account.c_str(), m.side, nextYear, ctx->period.index, m.moved)
                       : batch.TakeBack(account.c_str(), m.side, nextYear, ctx->period.index, -m.moved);
    }
  }
  // The batch gathers the moves of all accounts and writes them only when each was accepted. It is
  // released in either case.
  if (st == 0) st = batch.Write();
  batch.Release();
  if (st != 0) {
    r.status = st;
    PostResultReport(d, c, &ctx->glHeader, &r);
    r.reportState = kPostReportShown;
    return st;
  }
  // The run's totals follow the stored movement, which can differ from the generated amounts when
  // lines were merged.
  d = moved[0];
  c = moved[1];
  // The header keeps the debit total of its lines and counts as posted.
  int16_t gh = ctx->handles[kCashHdlGLHeader];
  NxSetDefaults(gh, kGLHeaderKeyJournalNumber, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, ctx->glHeader.journalCode, kGLTranKeySize);
  TagGLHeader stored{};
  st = NxRead(nx::kOpGetEqual, gh, key, &stored, sizeof stored);
  if (st == 0) {
    double total = 0;
    int16_t lh = ctx->handles[kCashHdlGLLines];
    NxSetDefaults(lh, kGLLineKeyJournalNumber, -1);
    // Summing the stored debit lines keeps the total right when merged lines change side.
    TagLedgerDetail line{};
    char lk[nx::kMaxKeyLength] = {};
    std::memcpy(lk, ctx->glHeader.journalCode, kGLTranKeySize);
    int ls = NxRead(nx::kOpGetGreaterOrEqual, lh, lk, &line, sizeof line);
    while (ls == 0 && std::memcmp(line.journalCode, ctx->glHeader.journalCode, kGLTranKeySize) == 0) {
      if (line.side == kGLSideDebit) total += line.amount;
      ls = NxRead(nx::kOpGetNext, lh, lk, &line, sizeof line);
    }
    stored.total = PkRound(total);
    stored.postedFlag = kGLPosted;
    st = NxWrite(nx::kOpUpdate, gh, nullptr, &stored, sizeof stored);
    // The context takes the stored header, so later units and the job's result see the current
    // total and posted flag.
    if (st == 0) ctx->glHeader = stored;
  }
  if (st != 0) {
    r.fileId = kGLHeaderFile;
    r.operation = nx::kOpUpdate;
    r.status = st;
    ShowDbError(r);
    r.reportState = kPostReportShown;
    return st;
  }
  *debit += d;
  *credit += c;
  return 0;
}

// A transfer's receiving bank gets its register entry on every path, as the
// off-line distribution gives it: the void looks for it there.
int CashBankLinesRegister(CashPostCtx* ctx) {
  // The walk stops only when the register entry of a bank account fails. An account that cannot be
  // read, or is no bank, is passed over here.
  const int st = EachAccountLine(ctx, [&](const TagCashDetail& d, char* account) {
    TagAccount acct{};
    PostResult read{};
    return !(PostReadAcct(0, ctx->handles[kCashHdlAccount], account, &acct, &read) == 0 &&
             IsYes(static_cast<char>(acct.bankFlag)) && CashCheckRegUpdate(ctx, &d, false) != 0);
  });
  return st == kLinesStopped ? ctx->result.status : st;
}

// The header marked posted, or removed in purge mode.
int MarkHeader(CashPostCtx* ctx, bool purge, KyOIHeader* apOI, KyOIHeader* arOI) {
  PostResult& r = ctx->result;
  int16_t hh = ctx->handles[kCashHdlHeader];
  NxSetDefaults(hh, kCashHeaderKeyTran, -1);
  char key[nx::kMaxKeyLength];
  HeaderKey(key, ctx->header.transNumber);
  TagCashHeader stored{};
  // Read again: the ledger and register updaters store their keys in it.
  int st = NxRead(nx::kOpGetEqual, hh, key, &stored, sizeof stored);
  if (st == 0) {
    // Set before the purge as well, so CashTranRemove is given a header that counts as posted.
    stored.posted = 'Y';
    ctx->header = stored;
    if (purge) {
      st = CashTranRemove(nx::kOpDelete, hh, ctx->handles[kCashHdlLines], ctx->handles[kCashHdlAROpen],
                          ctx->handles[kCashHdlAPOpen], &stored, &r, apOI, arOI);
    } else {
      st = NxWrite(nx::kOpUpdate, hh, nullptr, &stored, sizeof stored);
    }
  }
  if (st != 0) {
    // Whatever the failing call left in the result is replaced, so the message names the cash
    // header and the operation that was wanted.
    std::memset(&r, 0, sizeof r);
    r.fileId = kCashHeaderFile;
    r.operation = purge ? nx::kOpDelete : nx::kOpUpdate;
    r.status = st;
    ShowDbError(r);
    r.reportState = kPostReportShown;
  }
  return st;
}

// The unit's work after its header was read again and found unposted.
UnitResult UnitBody(CashPostCtx* ctx, RunGL& run) {
  // Takes one of four paths: deleted, adjustment, on line or off line. Each ends by marking the
  // header, so a unit that fails earlier stays unposted. All of it relies on the transaction
  // PostUnit opened; a stop leaves earlier writes to be rolled back there.
  PostResult& r = ctx->result;
  TagCashHeader& h = ctx->header;
  const std::string number = Text(h.transNumber);
  if (Deleted(h)) {
    // A deleted manual check was written: its register gets the void entry.
    if (h.kind == kCashKindCheck && h.checkMode == kCashModeManual && CashCheckRegUpdate(ctx, nullptr, true) != 0) {
      ShowDbError(r);
      return kUnitStop;
    }
    return MarkHeader(ctx, run.purge, run.apOI, run.arOI) == 0 ? kUnitPosted : kUnitStop;
  }
  const bool arap = h.source == kCashSourceReceivables || h.source == kCashSourcePayables;
  const int oiFile = OIFileOf(h);
  const int16_t oiHandle = ctx->handles[oiFile == kOIFileReceivables ? kCashHdlAROpen : kCashHdlAPOpen];
  KyOIHeader* oi = oiFile == kOIFileReceivables ? run.arOI : run.apOI;
  // The open items are read by record id later on, so the handle must be on that key path before
  // any of the calls below.
  if (oiHandle) NxSetDefaults(oiHandle, kCashOpenItemKeyPath, -1);

  // On line the updater makes the GL entry first. A transaction with nothing
  // to book (a 0.00 payment that applies an invoice against a credit memo)
  // gets none, and still posts its applications.
  TagGLHeader own{};
  bool booked = false;
  if (run.online && h.kind != kCashKindAdjustment) {
    CBaseGL gl;
    gl.SetOnLine();
    gl.SetPostRef(ctx->description);
    // The updater gets a copy, so whatever it stores in the header does not change the one this
    // unit works from. MarkHeader reads the stored header again at the end.
    TagCashHeader copy = h;
    bool ok = gl.UpdateFromCashTran(copy);
    int32_t glKey = gl.GetTranKey();
    if (!ok) gl.DisplayError(h);
    // Success with no key means there was nothing to book; a failed update is a different case and
    // ends the unit below.
    booked = ok && glKey > 0;
    if (!ok || (booked && !gl.ReadGLHeader(glKey, own)))
      return Shown(kMsgCashGLReadFailed, 298, "Cash", number) ? kUnitSkipped : kUnitStop;
  }
  // An adjustment changes open items and their history only: no ledger lines, register entry or
  // party totals are made for it here.
  if (h.kind == kCashKindAdjustment) {
    if (CashOpenInvApply(ctx, oiHandle, oiFile, oi) != 0 || r.reportState == kPostReportShown) return kUnitStop;
    return MarkHeader(ctx, run.purge, run.apOI, run.arOI) == 0 ? kUnitPosted : kUnitStop;
  }

  if (run.online) {
    if (CashCheckRegUpdate(ctx, nullptr, false) != 0 ||
        (h.source == kCashSourceGL && CashBankLinesRegister(ctx) != 0)) {
      ShowDbError(r);
      return kUnitStop;
    }
    double d = 0, c = 0;
    // On line the unit posts its own ledger entry to the accounts. Without an entry there is
    // nothing to post and the status is 0.
    int st = booked ? PostGLToAccounts(ctx->handles[kCashHdlGLHeader], ctx->handles[kCashHdlGLLines],
                                       ctx->handles[kCashHdlAccount], &d, &c, &ctx->period, &own, &r, 1)
                    : 0;
    if (st != 0) {
      // Shown at once, also for the run's first transaction.
      PostResultReport(d, c, &own, &r);
      return kUnitStop;
    }
    *run.debit += d;
    *run.credit += c;
    if (arap && (CashOpenInvApply(ctx, oiHandle, oiFile, oi) != 0 || r.reportState == kPostReportShown))
      return kUnitStop;
    if (CashCustVendUpdate(ctx) != 0) return kUnitStop;
    return MarkHeader(ctx, run.purge, run.apOI, run.arOI) == 0 ? kUnitPosted : kUnitStop;
  }

  // The shared header waits for the first unit that needs it, so a run in which nothing is posted
  // leaves no empty ledger transaction.
  if (!*run.made) {
    if (MakeGLHeader(ctx) != 0) return kUnitStop;
    *run.made = true;
  }
  UnitLines kept;
  kept.ctx = ctx;
  if (CashCheckRegUpdate(ctx, nullptr, false) != 0) {
    ShowDbError(r);
    return kUnitStop;
  }
  // A ledger transaction takes its other side from its own lines. A receivables or payables one
  // takes it from the control and discount accounts, after its open items are posted.
  if (h.source == kCashSourceGL) {
    if (CashGLDistribute(ctx, &UnitLines::Keep, &kept) != 0) return kUnitStop;
  } else {
    if (CashOpenInvApply(ctx, oiHandle, oiFile, oi) != 0 || r.reportState == kPostReportShown) return kUnitStop;
    char text[25] = {};
    std::snprintf(text, sizeof text, "%s", kCashSummaryText);
    CashControlLine(text, &ctx->iface, &ctx->line, &ctx->glHeader, &h, ctx->handles[kCashHdlCustomer],
                    ctx->handles[kCashHdlVendor]);
    // The control and discount lines are built in the same context line, so this one must be
    // written before the discount is built over it. An amount of zero writes nothing.
    if (!PkIsZero(ctx->line.amount) && WriteLine(ctx, true, &ctx->nextControlLine, &kept) != 0) {
      ShowDbError(r);
      return kUnitStop;
    }
    CashDiscountLine(text, &ctx->iface, &ctx->line, &ctx->glHeader, &h);
    if (!PkIsZero(ctx->line.amount) && WriteLine(ctx, true, &ctx->nextControlLine, &kept) != 0) {
      ShowDbError(r);
      return kUnitStop;
    }
  }
  char text[25] = {};
  CashLineText(&h, ctx->detailMode, text, sizeof text);
  char bank[kAccountNumberSize] = {};
  std::memcpy(bank, h.bankAccount, sizeof h.bankAccount);
  // The bank's side of the entry, for the header's full amount. With this line the unit's debits
  // and credits have to agree, which PostUnitLines checks.
  if (GLLineBuild(MoneyIn(h) ? kGLSideDebit : kGLSideCredit, bank, text, h.amount, &ctx->line, &ctx->glHeader) &&
      WriteLine(ctx, !ctx->detailMode, &ctx->nextCashLine, &kept) != 0) {
    ShowDbError(r);
    return kUnitStop;
  }
  if (CashCustVendUpdate(ctx) != 0) return kUnitStop;
  // Comes after the last ledger line of the unit, because it compares the stored lines with what
  // was there before the first.
  if (PostUnitLines(ctx, kept, run.debit, run.credit) != 0) return kUnitStop;
  return MarkHeader(ctx, run.purge, run.apOI, run.arOI) == 0 ? kUnitPosted : kUnitStop;
}

// The checks of a unit that only read, made before its transaction so that
// their messages wait for a key outside it. kUnitPosted: go on.
UnitResult PreCheck(CashPostCtx* ctx, RunGL& run) {
  // A deleted header needs none of these checks, since it is only voided or removed.
  PostResult& r = ctx->result;
  const TagCashHeader& h = ctx->header;
  if (Deleted(h)) return kUnitPosted;
  const std::string number = Text(h.transNumber);
  if (run.needRef && h.reserved112 == 0)
    return Shown(kMsgCashNoReference, 285, KindText(h), number) ? kUnitSkipped : kUnitStop;
  // A computer check without a print date has not been printed, so it is not posted; the user
  // chooses between skipping it and ending the run.
  if (h.checkMode == kCashModeComputer && h.printDate == 0)
    return Shown(kMsgCashNotPrinted, kFieldTableCheck, Trim(Text(h.checkNumber)), number) ? kUnitSkipped
                                                                                           : kUnitStop;
  if (run.checkFirst) {
    const int oiFile = OIFileOf(h);
    const int16_t oiHandle = ctx->handles[oiFile == kOIFileReceivables ? kCashHdlAROpen : kCashHdlAPOpen];
    if (oiHandle) NxSetDefaults(oiHandle, kCashOpenItemKeyPath, -1);
    std::memset(&r, 0, sizeof r);
    CashPostCheck(ctx, oiHandle, oiFile, oiFile == kOIFileReceivables ? run.arOI : run.apOI);
    // Without an answer to go on, the run ends. Having gone on past a problem skips this
    // transaction and lets the run continue with the next.
    if (r.reportState == kPostReportShown) return kUnitStop;
    if (r.reportState == kPostReportWentOn) return kUnitSkipped;
  }
  return kUnitPosted;
}

// One cash transaction in one record-manager transaction: read again under
// lock, passed over when posted meanwhile, else posted whole or not at all.
UnitResult PostUnit(CashPostCtx* ctx, const char* number, RunGL& run) {
  PostResult& r = ctx->result;
  // These copies restore the context when the unit fails. Rolling back the files does not touch
  // memory, and the next unit must number its lines from where the stored ones end.
  const TagGLHeader glBefore = ctx->glHeader;
  const bool madeBefore = run.made ? *run.made : false;
  const int32_t counters[3] = {ctx->nextCashLine, ctx->nextCreditLine, ctx->nextControlLine};
  const double totals[2] = {*run.debit, *run.credit};
  int16_t hh = ctx->handles[kCashHdlHeader];
  char key[nx::kMaxKeyLength];
  HeaderKey(key, number);
  for (int attempt = 0;; ++attempt) {
    // Checked first, outside the transaction; the header read again under
    // lock inside must be the one checked, else the checks run again.
    NxSetDefaults(hh, kCashHeaderKeyTran, -1);
    int st = NxRead(nx::kOpGetEqual, hh, key, &ctx->header, sizeof ctx->header);
    // A number collected earlier may have been removed or posted by another station since. That is
    // no error, and the unit is passed over in silence.
    if (st == nx::kKeyNotFound || (st == 0 && !Unposted(ctx->header.posted))) return kUnitPassed;
    if (st == 0) {
      UnitResult checked = PreCheck(ctx, run);
      if (checked != kUnitPosted) return checked;
    }
    const TagCashHeader checkedHeader = ctx->header;
    // Each try starts without a question, so a message held in an abandoned try cannot answer for
    // this one.
    Question() = UnitQuestion{};
    HeldNotices held;  // made before the transaction's scope: lets go after the rollback
    TxnScope txn(kCashHeaderFile);
    if (txn.Begin() != 0) return kUnitStop;
    NxSetDefaults(hh, kCashHeaderKeyTran, -1);
    st = NxRead(nx::kOpGetEqual + nx::kLockSingleNoWait, hh, key, &ctx->header, sizeof ctx->header);
    // The whole header is compared byte by byte, so any change since the checks counts, not just a
    // change of the amount or the posted flag.
    bool changed = st == 0 && std::memcmp(&checkedHeader, &ctx->header, sizeof checkedHeader) != 0;
    // The header written back unchanged claims the unit: another station's
    // post in between is met here and tried again.
    if (st == 0 && (!changed || attempt >= kContendedTries) && Unposted(ctx->header.posted))
      st = NxWrite(nx::kOpUpdate, hh, nullptr, &ctx->header, sizeof ctx->header);
    // Tries 0 to 49 start over when the record was locked or changed. At try 50 a changed header
    // is posted as it now stands, while a lock still held falls through to the error. A header
    // that was posted meanwhile is not retried.
    if ((nx::IsContended(st) || (changed && Unposted(ctx->header.posted))) && attempt < kContendedTries) {
      // The locks and the transaction are given up before the wait, so the other station can
      // finish.
      NxUnlock(nx::kOpUnlockAll, hh, 0);
      txn.Abort();
      NxRetryWait(1);
      continue;
    }
    UnitResult result;
    if (st == nx::kKeyNotFound) {
      result = kUnitPassed;
    } else if (st != 0) {
      std::memset(&r, 0, sizeof r);
      r.fileId = kCashHeaderFile;
      r.operation = nx::kOpGetEqual;
      r.status = st;
      ShowDbError(r);
      result = kUnitStop;
    } else if (!Unposted(ctx->header.posted)) {
      result = kUnitPassed;
    } else {
      std::memset(&r, 0, sizeof r);
      result = UnitBody(ctx, run);
    }
    NxUnlock(nx::kOpUnlockAll, hh, 0);
    // A failed commit means that nothing was posted, so it is handled like any other stop and the
    // context is put back below.
    if (result == kUnitPosted && txn.Commit() != 0) result = kUnitStop;
    if (result != kUnitPosted) {
      txn.Abort();
      // Nothing of the unit stays: neither its lines nor a GL header it made.
      ctx->glHeader = glBefore;
      if (run.made) *run.made = madeBefore;
      ctx->nextCashLine = counters[0];
      ctx->nextCreditLine = counters[1];
      ctx->nextControlLine = counters[2];
      *run.debit = totals[0];
      *run.credit = totals[1];
    }
    // Shown now the transaction has ended; inside a caller's the answer
    // comes too late and the unit stops.
    if (NxInWriteTransaction() == 0) held.Show();
    const UnitQuestion q = std::exchange(Question(), UnitQuestion{});
    // The held message was answered after the rollback. A missing account, for example, stopped
    // the unit; if the user went on, the stop becomes a skip and the run takes the next number.
    if (q.wentOn && q.answerSkips && result == kUnitStop) result = kUnitSkipped;
    return result;
  }
}

// Fills in what all units of a run share: period, interface accounts and line counters. It returns
// false when the date's period is refused or the settings cannot be read.
bool CtxSetUp(CashPostCtx* ctx, int32_t date, const char* description) {
  ctx->date = date;
  std::snprintf(ctx->description, sizeof ctx->description, "%s", description ? description : "");
  if (PeriodInfoGet(kPeriodShowOutside | kPeriodRefuseClosed, date, &ctx->period) != 0) return false;
  // Picks the slot of the party's history arrays that CashCustVendUpdate adds to: 4 for a date in
  // the next year, otherwise 2.
  ctx->yearSlot = ctx->period.nextYear ? 4 : 2;
  if (!InterfaceAcctsSet(1, kIfaceReceivables, kIfacePayables, kIfaceReceiptDiscounts, kIfacePaymentDiscounts, 0))
    return false;
  if (PrefRead(0, &ctx->iface) != 0) return false;
  ctx->detailMode = SysPrefJrnlFlag0(kCashGroup) ? 1 : 0;
  // Cash, credit and control lines each count from a start of their own, so the three groups keep
  // apart in the ledger transaction.
  ctx->nextCashLine = kCashFirstCashLine;
  ctx->nextCreditLine = kCashFirstCreditLine;
  ctx->nextControlLine = kCashFirstControlLine;
  return true;
}

}  // namespace

// Clears the whole context, including the two open-item header handles, so the caller must set
// those after this call and before posting.
int CashPostPrepare(CashPostCtx* ctx, const int16_t* handles, int32_t date, const char* description) {
  std::memset(ctx, 0, sizeof *ctx);
  std::memcpy(ctx->handles, handles, sizeof ctx->handles);
  return CtxSetUp(ctx, date, description) ? 1 : 0;
}

int CashPostHeaderRead(CashPostCtx* ctx, const char* number, int box) {
  int16_t hh = ctx->handles[kCashHdlHeader];
  NxSetDefaults(hh, kCashHeaderKeyTran, -1);
  char key[nx::kMaxKeyLength] = {};
  char padded[kCashTransNumberSize] = {};
  // The caller's number may be shorter than the field; the rest is filled with zeros to match the
  // stored key. A longer one is cut.
  std::memcpy(padded, number, strnlen(number, kCashTransNumberSize - 1));
  HeaderKey(key, padded);
  int st = PostGetNextUnpostedCash('N', nx::kOpGetEqual, hh, kCashHeaderFile, key, &ctx->header, &ctx->period,
                                   &ctx->result, box);
  // Only the number asked for: the walk goes on past a posted one.
  if (st == 0 && (std::memcmp(ctx->header.transNumber, padded, kCashTransNumberSize) != 0 ||
                  ctx->header.transDate > ctx->date))
    st = nx::kKeyNotFound;
  if (st != 0) {
    if (ctx->result.reportState != kPostReportShown)
      AfterTransaction([] { MsgShow(kMsgCashNothingPosted, kMsgOwnHelp); });
    // The empty number left by this is what CashPostTransaction recognizes, so posting after a
    // failed read does nothing.
    std::memset(&ctx->header, 0, sizeof ctx->header);
    return 0;
  }
  return 1;
}

int CashPostInit(CashPostCtx* ctx, const int16_t* handles, int32_t date, const char* description,
                 const char* number, int box) {
  if (CashPostPrepare(ctx, handles, date, description) != 1) return 0;
  return CashPostHeaderRead(ctx, number, box);
}

int16_t CashPostTransaction(CashPostCtx* ctx, int box) {
  (void)box;
  // A header already marked posted counts as success, so a second call does not post it twice.
  if (!Unposted(ctx->header.posted)) return 1;
  if (ctx->header.transNumber[0] == 0 && ctx->header.transNumber[kCashTransNumberSize - 2] == 0) return 0;
  // The totals and the made flag belong to this call alone. Off line, each transaction posted this
  // way therefore gets a ledger header of its own.
  double debit = 0, credit = 0;
  bool made = false;
  CBaseGL probe;
  probe.SetOnLine();
  RunGL run;
  run.online = false;
  run.made = &made;
  run.debit = &debit;
  run.credit = &credit;
  // A handle that is 0 or was released gives a null header object, and the unit then works without
  // one.
  run.apOI = CashOIHeaderOf(ctx->apOIHeader);
  run.arOI = CashOIHeaderOf(ctx->arOIHeader);
  run.checkFirst = false;
  // With the ledger on line the updater's entry is used: the one the header
  // has, or the one the updater makes now (none when there is nothing to book).
  run.online = probe.IsOnLine();
  // PostUnit reads into the context's header again, so it must not be given a pointer into that
  // same header.
  char number[kCashTransNumberSize];
  std::memcpy(number, ctx->header.transNumber, sizeof number);
  HistKindScope history(kHistKindCash);
  UnitResult u = PostUnit(ctx, number, run);
  // Passed means that another station had posted or removed the transaction, so to the caller the
  // work is done.
  if (u == kUnitPosted || u == kUnitPassed) {
    ctx->header.posted = 'Y';
    return 1;
  }
  ctx->result.reportState = kPostReportShown;
  return 0;
}

int CashPostFinish(CashPostCtx* ctx, int box) {
  (void)box;
  // The message has been shown already, so only the failure is returned. A status nobody has
  // reported is shown below.
  if (ctx->result.reportState == kPostReportShown) return 0;
  if (ctx->result.status != 0) {
    PostResultReport(0, 0, &ctx->glHeader, &ctx->result);
    return 0;
  }
  return 1;
}

// ---- The run ----------------------------------------------------------------------------------

namespace {

// Returns 0 only when the run reached its end and met at least one transaction that was not
// deleted. Units committed before a stop stay posted, and the job's counts and totals cover them.
int Run(CashPostJob* job, bool online) {
  CashPostCtx ctx{};
  const int16_t* hd = job->handles;
  std::memcpy(ctx.handles, hd, sizeof ctx.handles);
  job->met = job->posted = job->handled = 0;
  job->debitTotal = job->creditTotal = 0;
  job->stopped = false;
  job->glMade = false;
  job->glHeader = TagGLHeader{};
  if (!CtxSetUp(&ctx, job->date, job->description)) return 1;
  const bool checkFirst = SysPrefJrnlFlag6(kCashGroup);
  const bool needRef = SysPrefJrnlFlag2(kCashGroup);

  // The unposted headers of the period up to the date; deleted ones the walk disposes of.
  NxSetDefaults(hd[kCashHdlHeader], kCashHeaderKeyDate, -1);
  NxSetDefaults(hd[kCashHdlGLLines], 1, -1);
  // All numbers are gathered before anything is posted, because posting changes the headers and
  // moves the handle that this walk depends on.
  std::vector<std::string> numbers;
  char key[nx::kMaxKeyLength] = {};
  TagCashHeader h{};
  int st = PostGetNextUnpostedCash(job->purge ? 'Y' : 'N', nx::kOpGetGreaterOrEqual, hd[kCashHdlHeader],
                                   kCashHeaderFile, key, &h, &ctx.period, &ctx.result, 0);
  // The headers come in date order on this key path, so the first one past the job's date ends the
  // walk.
  while (st == 0 && h.transDate <= job->date) {
    numbers.emplace_back(h.transNumber, kCashTransNumberSize);
    st = PostGetNextUnpostedCash(job->purge ? 'Y' : 'N', nx::kOpGetNext, hd[kCashHdlHeader], kCashHeaderFile, key,
                                 &h, &ctx.period, &ctx.result, 0);
  }
  if (ctx.result.reportState == kPostReportShown) return st;
  if (numbers.empty()) {
    MsgShow(kMsgCashNothingPosted, kMsgOwnHelp);
    return 1;
  }
  {
    TagAccount acct{};
    // The interface accounts are verified once before the first unit, so a bad setting ends the
    // run with nothing posted.
    if (InterfaceAcctsVerify(1, hd[kCashHdlAccount], &acct, &ctx.iface, &ctx.result, 0, 1, 2, 8, 9, -1) != 0)
      return 1;
  }
  MsgLogReportScope reportLog;
  MsgLogOpen();
  // The window only shows progress; when it cannot be opened the run goes on without it.
  const bool window = StatusWindowOpen(kColorsSubEntry, -1, -1, 6, 52, nullptr) == 0;
  if (window) {
    StatusWindowTop()->statusId = kCashStatusWindow;
    StatusWindowShow(1);
  }

  RunGL run;
  run.online = online;
  run.made = &job->glMade;
  run.debit = &job->debitTotal;
  run.credit = &job->creditTotal;
  run.purge = job->purge;
  run.checkFirst = checkFirst;
  run.needRef = needRef;
  run.apOI = job->apOI;
  run.arOI = job->arOI;
  HistKindScope history(kHistKindCash);
  for (const std::string& n : numbers) {
    if (window) StatusWindowWriteAt(2, 2, 0, ("Posting " + Trim(n)).c_str());
    UnitResult u = PostUnit(&ctx, n.c_str(), run);
    if (u == kUnitPassed) continue;
    // Skipped and stopped transactions count as met too. Three receipts, one adjustment and one
    // deleted header, all posted, give met 4, handled 5 and posted 3.
    if (!Deleted(ctx.header)) ++job->met;
    if (u == kUnitStop) {
      job->stopped = true;
      break;
    }
    if (u == kUnitPosted) {
      ++job->handled;
      if (!Deleted(ctx.header) || ctx.header.checkMode != kCashModeManual) {
        if (ctx.header.kind != kCashKindAdjustment && !Deleted(ctx.header)) ++job->posted;
      }
      if (ChrolinkActive() && CLDbIsEmptyCID() == 0 && !Deleted(ctx.header)) CashTimeBillingPost(&ctx.header);
    }
  }
  job->glHeader = ctx.glHeader;
  if (window) StatusWindowClose();
  // After a stop no summary is shown, although the job still holds what was posted up to then.
  if (job->stopped) {
    MsgLogClose();
    return 1;
  }
  if (job->met == 0) {
    MsgLogClose();
    MsgShow(kMsgCashNothingPosted, kMsgOwnHelp);
    return 1;
  }
  char line[96];
  std::snprintf(line, sizeof line, "Cash transactions posted: %d", job->posted);
  MsgLogWrite(line, 0, 1);
  std::snprintf(line, sizeof line, "Debit total: %.2f   Credit total: %.2f", job->debitTotal, job->creditTotal);
  MsgLogWrite(line, 0, 1);
  PostSummaryShow(kCashSummaryStatus, 0, job->posted, job->debitTotal, job->creditTotal);
  MsgLogClose();
  return 0;
}

}  // namespace

int CashPostProcess(CashPostJob* job) { return Run(job, false); }
int CashPostProcessOnline(CashPostJob* job) { return Run(job, true); }

// The ledger's setting is read afresh for each run and then holds for all of its units.
int CashPostRun(CashPostJob* job) {
  CBaseGL gl;
  gl.SetOnLine();
  return gl.IsOnLine() ? CashPostProcessOnline(job) : CashPostProcess(job);
}
