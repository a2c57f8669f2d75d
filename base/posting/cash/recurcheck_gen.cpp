#include "posting/cash/recurcheck_gen.h"

#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entrygroup.h"
#include "core/heldnotices.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/custvend_record.h"
#include "reports/msglog_report.h"
#include "records/acctnumber.h"

namespace {

constexpr int kMsgNumberUnavailable = 271;
// The posting's own failure, shown by the posting.
constexpr int kMsgPostFailed = -1;

std::string Trimmed(const char* field, size_t width) {
  std::string s(field, strnlen(field, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  const size_t lead = s.find_first_not_of(' ');
  return lead == std::string::npos ? std::string() : s.substr(lead);
}

// The Message Log of a run: what the run writes and the reports met on
// the way go to the preview and the log file, printed when the run ends,
// however it ends.
class RunLog {
 public:
  RunLog() : wasOpen_(MsgLogIsOpen()) {}
  RunLog(const RunLog&) = delete;
  RunLog& operator=(const RunLog&) = delete;
  ~RunLog() {
    if (!wasOpen_ && MsgLogIsOpen()) MsgLogClose();
  }
  void Write(const std::string& text) {
    if (!MsgLogIsOpen()) MsgLogOpen();
    MsgLogWrite(text.c_str(), 1, 1);
  }

 private:
  MsgLogReportScope report_;
  bool wasOpen_;
};

enum class Party { kFound, kMissing, kFailed };

// A blank code passes; otherwise a vendor, or else a customer, of the code.
Party PartyCheck(const CashTranPostFiles& f, const TagCashHeader& pattern) {
  if (Trimmed(pattern.custVendCode, sizeof pattern.custVendCode).empty()) return Party::kFound;
  for (auto [handle, file] : {std::pair{f.vendors, int(kVendorFile)}, std::pair{f.customers, int(kCustomerFile)}}) {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, pattern.custVendCode, sizeof pattern.custVendCode);
    TagCustVend party{};
    const int st = NxRead(nx::kOpGetEqual, handle, key, &party, sizeof party);
    if (st == nx::kOk) return Party::kFound;
    if (st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
      return Party::kFailed;
    }
  }
  return Party::kMissing;
}

// Each line of the pattern, in order, to each: 0, or the first failure
// each gives, or the read's (reported).
int PatternLinesEach(const RecurCheckFiles& f, const TagCashHeader& pattern,
                     const std::function<int(const TagCashDetail&)>& each) {
  CashDetailKey key = CashLinesStart(pattern);
  TagCashDetail l{};
  NxSetDefaults(f.patternLines, kCashLineKeyTran, -1);
  int st = NxRead(nx::kOpGetGreaterOrEqual, f.patternLines, &key, &l, sizeof l);
  for (; st == nx::kOk && CashLineOfHeader(l, pattern); st = NxRead(nx::kOpGetNext, f.patternLines, &key, &l, sizeof l))
    if (const int e = each(l)) return e;
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetNext, kRecurCashLineFile, 0);
    return st;
  }
  return 0;
}

// The check's number, header, lines and postings inside the open
// transaction: 0, or the failure (reported, or a message to show once the
// transaction has ended). *made receives the header as written.
int CheckWrite(const RecurCheckFiles& f, const TagCashHeader& pattern, const char* bank, const char* checkNumber,
               int32_t date, TagCashHeader* made) {
  char number[kCashTransNumberSize] = {};
  if (!CashTranNumberNext(f.gnrl, true, number)) return kMsgNumberUnavailable;
  TagCashHeader h = RecurCheckBuild(pattern, number, bank, checkNumber, date);
  int st = NxWrite(nx::kOpInsert, f.post.header, nullptr, &h, sizeof h);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kCashHeaderFile, 0);
    return st;
  }
  int16_t sequence = 0;
  st = PatternLinesEach(f, pattern, [&](const TagCashDetail& l) {
    TagCashDetail line = l;
    std::memcpy(&line, &h, kCashKeySize);
    line.lineNumber = sequence++;
    line.regTranKey = 0;
    const int ws = NxWrite(nx::kOpInsert, f.post.lines, nullptr, &line, sizeof line);
    if (ws != nx::kOk) MsgDbError(ws, 1, nx::kOpInsert, kCashLineFile, 0);
    return ws;
  });
  if (st != 0) return st;
  st = CashTranPostingsWrite(f.post.header, &h);
  if (st != 0) return st;
  *made = h;
  return 0;
}

// What the pattern's lines come to, into *total: 0, or the read's failure
// (reported).
int PatternLinesTotal(const RecurCheckFiles& f, const TagCashHeader& pattern, double* total) {
  *total = 0;
  return PatternLinesEach(f, pattern, [&](const TagCashDetail& l) {
    *total += l.amount;
    return 0;
  });
}

// The group's commit failed (reported).
constexpr int kGroupLost = -2;

// One check whole or nothing of it, posted in the same savepoint when
// posting is given; its counts go back when its group's commit fails. The
// posting is set up outside any transaction, unless one of the same date
// was set up already (nothing asks then). 0, or the failure (shown once the
// transaction has ended).
int CheckMake(EntryGroup* group, RecurCheckOutcome* out, const RecurCheckFiles& f, const TagCashHeader& pattern,
              const char* bank, const char* checkNumber, int32_t date, CashTranPosting* posting,
              TagCashHeader* made) {
  if (posting && posting->Again(date) != 1) {
    if (!group->Commit()) return kGroupLost;
    if (posting->Prepare(date) != 1) return kMsgPostFailed;
  }
  auto lost = [out, before = *out] {
    out->generated = before.generated;
    out->posted = before.posted;
  };
  const int st = group->Entry(
      [&] {
        int st = CheckWrite(f, pattern, bank, checkNumber, date, made);
        if (st == 0 && posting && posting->Post(*made) != 1) st = kMsgPostFailed;
        return st;
      },
      lost);
  if (st == kMsgNumberUnavailable || st == kMsgCashRegisterFailed || st == kMsgCashLedgerFailed)
    AfterTransaction([st] { MsgShow(st, kMsgOwnHelp); });
  return st;
}

// A computer check waits for its print before it posts.
bool PostedAtOnce(const RecurCheckRequest& request, const TagCashHeader& pattern) {
  return request.post && pattern.checkMode != kCashModeComputer;
}

}  // namespace

bool RecurCheckInRange(const char* from, const char* to, const char* code) {
  const std::string c = Trimmed(code, kCashRecurCodeSize);
  const std::string lo = Trimmed(from ? from : "", kCashRecurCodeSize);
  const std::string hi = Trimmed(to ? to : "", kCashRecurCodeSize);
  if (!lo.empty() && c < lo) return false;
  if (!hi.empty() && c > hi) return false;
  return true;
}

TagCashHeader RecurCheckBuild(const TagCashHeader& pattern, const char* number, const char* bankAccount,
                              const char* checkNumber, int32_t date) {
  TagCashHeader h = pattern;
  std::memset(h.recurCode, 0, sizeof h.recurCode);
  CashNumberAlign(h.transNumber, number);
  std::memset(h.bankAccount, 0, sizeof h.bankAccount);
  AcctNumberPut(h.bankAccount, bankAccount ? bankAccount : "");
  if (checkNumber && *checkNumber) {
    std::memset(h.checkNumber, 0, sizeof h.checkNumber);
    std::memcpy(h.checkNumber, checkNumber, strnlen(checkNumber, sizeof h.checkNumber - 1));
  }
  h.kind = kCashKindCheck;
  h.posted = 'N';
  h.transDate = date;
  h.reserved112 = 0;
  h.printDate = 0;
  h.periodDate = CashTranPeriodDate(date);
  // The keys belong to the register and the ledger of this check.
  h.glTranKey = 0;
  h.regTranKey = 0;
  return h;
}

RecurCheckEnd RecurCheckGenerate(const RecurCheckFiles& f, const RecurCheckRequest& request,
                                 RecurCheckOutcome* outcome) {
  RecurCheckOutcome local;
  RecurCheckOutcome* out = outcome ? outcome : &local;
  *out = RecurCheckOutcome{};
  RunLog log;
  bool passed = false;
  std::optional<CashTranPosting> posting;
  EntryGroup group(kCashHeaderFile);
  auto end = [&](RecurCheckEnd how) {
    if (!group.Commit()) how = RecurCheckEnd::kStopped;
    if (how == RecurCheckEnd::kDone && !passed) how = RecurCheckEnd::kNothingDue;
    return out->end = how;
  };
  if (request.post) {
    posting.emplace(f.post);
    if (!posting->HeadersReady()) return end(RecurCheckEnd::kStopped);
  }
  const std::string to = Trimmed(request.to ? request.to : "", kCashRecurCodeSize);
  CashTranKey key = CashTranKeyMake(request.from, "");
  std::memset(key.transNumber, 0, sizeof key.transNumber);
  TagCashHeader pattern{};
  NxSetDefaults(f.patterns, kCashHeaderKeyTran, -1);
  int op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, f.patterns, &key, &pattern, sizeof pattern);
  for (; st == nx::kOk; st = NxRead(op, f.patterns, &key, &pattern, sizeof pattern)) {
    op = nx::kOpGetNext;
    if (group.Full() && !group.Commit()) return end(RecurCheckEnd::kStopped);
    if (!RecurCheckInRange(request.from, "", pattern.recurCode)) continue;
    if (!RecurCheckInRange("", to.c_str(), pattern.recurCode)) break;
    const Party party = PartyCheck(f.post, pattern);
    if (party != Party::kFound) {
      if (party == Party::kMissing) {
        if (!group.Commit()) return end(RecurCheckEnd::kStopped);
        log.Write("Recurring check " + Trimmed(pattern.recurCode, sizeof pattern.recurCode) + " " +
                  Trimmed(pattern.transNumber, sizeof pattern.transNumber) + ": customer or vendor " +
                  Trimmed(pattern.custVendCode, sizeof pattern.custVendCode) + " is not on file; skipped.");
        MsgShow(kMsgRecurCheckPartyMissing, kMsgOwnHelp);
      }
      ++out->skipped;
      continue;
    }
    // A pattern left on its lines before they came to its amount (a session
    // ended there) would make a check whose ledger entry does not balance.
    double lines = 0;
    if (PatternLinesTotal(f, pattern, &lines) != 0) return end(RecurCheckEnd::kStopped);
    if (PkRound(lines - pattern.amount) != 0) {
      if (!group.Commit()) return end(RecurCheckEnd::kStopped);
      char text[160];
      std::snprintf(text, sizeof text, ": its lines come to %.2f, not to its amount %.2f; skipped.", lines,
                    pattern.amount);
      log.Write("Recurring check " + Trimmed(pattern.recurCode, sizeof pattern.recurCode) + " " +
                Trimmed(pattern.transNumber, sizeof pattern.transNumber) + text);
      ++out->skipped;
      continue;
    }
    passed = true;
    RecurCheckManual manual;
    std::snprintf(manual.bankAccount, sizeof manual.bankAccount, "%s", request.bankAccount ? request.bankAccount : "");
    manual.date = request.date;
    if (pattern.checkMode == kCashModeManual && request.ask) {
      if (!group.Commit()) return end(RecurCheckEnd::kStopped);
      if (!request.ask(request.context, pattern, &manual)) return end(RecurCheckEnd::kLeft);
    }
    TagCashHeader made{};
    const bool post = PostedAtOnce(request, pattern);
    if (CheckMake(&group, out, f, pattern, manual.bankAccount, manual.checkNumber, manual.date, post ? &*posting : nullptr,
                  &made) != 0)
      return end(RecurCheckEnd::kStopped);
    ++out->generated;
    if (post) ++out->posted;
    // The walk goes on from this pattern: the handle may have moved.
    key = CashTranKeyOf(pattern);
    st = NxRead(nx::kOpGetEqual, f.patterns, &key, &pattern, sizeof pattern);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kRecurCashHeaderFile, 0);
      return end(RecurCheckEnd::kStopped);
    }
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, op, kRecurCashHeaderFile, 0);
    return end(RecurCheckEnd::kStopped);
  }
  return end(RecurCheckEnd::kDone);
}
