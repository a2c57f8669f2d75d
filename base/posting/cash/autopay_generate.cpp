// Grouping the chosen lines into checks, checking them and writing them as
// cash payment transactions.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entrygroup.h"
#include "core/heldnotices.h"
#include "core/keypossaver.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "core/periods.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/cash/autopay.h"
#include "posting/cash/autopay_internal.h"
#include "posting/ledger/basegl.h"
#include "posting/cash/cash_post.h"
#include "posting/register/checkreg.h"
#include "posting/openitems/history_post.h"
#include "posting/openitems/oiheader.h"
#include "posting/openitems/oihelpers.h"
#include "posting/postresult.h"
#include "records/cash_record.h"
#include "records/custvend_record.h"
#include "records/openinvoice_record.h"
#include "records/systempref_record.h"
#include "reports/msglog_report.h"

using namespace autopay;

namespace {

inline constexpr int16_t kCashNumberKind = 11;
inline constexpr int kCashLineDescription = 24;

inline constexpr char kVerifyText[] =
    "The following payment contains credits and does not result in positive check amount.\n"
    "The payment includes transaction number %s to %s.\n\n"
    "\tVendor Code:\t\t%s\n"
    "\tVendor Name:\t\t%s\n"
    "\tCheck Amount:\t\t%.2f\n\n"
    "Please change the amount of the payment to a positive amount before continuing.\n"
    "Select Help for more information.\n";

void EmptyPayment(AutoPayPayment* p) {
  LineListFree(p->lineList);
  std::memset(p, 0, sizeof *p);
}

std::string Trimmed(const char* text, int width) {
  char out[64];
  CopyText(out, sizeof out, text, width);
  PkTextNormalize(out, kPkTrimTrailing);
  return out;
}

struct HistoryScope {
  HistoryScope() { HistOpen(kHistKindCash); }
  ~HistoryScope() { HistClose(); }
};

// The invoice's header as it stands. Read once the check's write
// transaction holds the company's files, it shows every payment made
// meanwhile, at this station or another, and nobody can pay it before the
// check lands. 4 when the invoice has gone.
int CurrentHeader(const AutoPaySession* s, const AutoPayLine& line, TagOpenInvoiceHdr* h) {
  const int16_t hdr = s->handles[kAutoPayOIHeader];
  NxSetDefaults(hdr, kOIHdrKeyInvoice, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, line.vendorCode, kOICodeSize);
  std::memcpy(key + kOICodeSize, line.invoiceNumber, kOICodeSize);
  return NxRead(nx::kOpGetEqual, hdr, key, h, sizeof *h);
}

// The text of a cash line: the invoice's second reference, or that of its
// main detail when that is on file.
void LineDescription(const AutoPaySession* s, const TagOpenInvoiceHdr& h, char* out) {
  std::memset(out, 0, kCashLineDescription + 1);
  const int16_t dtl = s->handles[kAutoPayOpenItem];
  CopyText(out, kCashLineDescription + 1, h.reference2, sizeof h.reference2);
  NxSetDefaults(dtl, kOIKeyRecordId, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &h.mainRecordId, sizeof h.mainRecordId);
  TagOpenInvoice main;
  if (NxRead(nx::kOpGetEqual, dtl, key, &main, sizeof main) == nx::kOk)
    CopyText(out, kCashLineDescription + 1, main.reference2, sizeof main.reference2);
}

enum class Owed { kAsSelected, kLowered, kNothing };

// Holds the line's payment and discount to what the invoice still owes
// (balance less discounts taken; negative for a credit), the discount
// first.
Owed CapToBalance(AutoPayLine* line, const TagOpenInvoiceHdr& h) {
  const double owed = h.balance - h.discountsTaken;
  const double sign = PkIsNegative(line->balance) ? -1.0 : 1.0;
  const double left = PkRound(sign * owed);
  line->balance = owed;
  if (!PkIsPositive(left)) return Owed::kNothing;
  double discount = sign * line->discount, payment = sign * line->payment;
  if (!PkIsPositive(PkRound(discount + payment - left))) return Owed::kAsSelected;
  discount = std::min(discount, left);
  payment = PkRound(left - discount);
  line->discount = sign * discount;
  line->payment = sign * payment;
  return Owed::kLowered;
}

// Takes an application back out of the files after its insertion failed
// part way (its header or the counters were not written back, or the
// header is held at another station): the item goes if it was written, and
// the header is put back as it was read. 0, or the status of a take-back
// that failed: the check cannot land then.
int TakeBack(const AutoPaySession* s, const TagOpenInvoice& item, const TagOpenInvoiceHdr& before) {
  const int16_t dtl = s->handles[kAutoPayOpenItem], hdr = s->handles[kAutoPayOIHeader];
  NxSetDefaults(dtl, kOIKeyRecordId, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, &item.recordId, sizeof item.recordId);
  TagOpenInvoice written;
  int st = item.recordId == 0 ? nx::kKeyNotFound : NxRead(nx::kOpGetEqual, dtl, key, &written, sizeof written);
  if (st == nx::kOk) st = NxWrite(nx::kOpDelete, dtl, nullptr, &written, sizeof written);
  if (st != nx::kOk && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpDelete, kOIFilePayables, 0);
    return st;
  }
  AutoPayLine line{};
  std::memcpy(line.vendorCode, before.code, sizeof line.vendorCode);
  std::memcpy(line.invoiceNumber, before.invoiceNumber, sizeof line.invoiceNumber);
  TagOpenInvoiceHdr now;
  st = CurrentHeader(s, line, &now);
  if (st == nx::kOk && std::memcmp(&now, &before, sizeof now) == 0) return 0;
  TagOpenInvoiceHdr back = before;
  if (st == nx::kOk) {
    st = NxWrite(nx::kOpUpdate, hdr, nullptr, &back, sizeof back);
  } else if (st == nx::kKeyNotFound) {
    st = NxWrite(nx::kOpInsert, hdr, nullptr, &back, sizeof back);
  }
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, kOIHdrFilePayables, 0);
  return st;
}

// The Message Log of a generation, opened at its first line.
class JobLog {
 public:
  JobLog() = default;
  JobLog(const JobLog&) = delete;
  JobLog& operator=(const JobLog&) = delete;
  ~JobLog() {
    if (opened_) MsgLogClose();
  }
  void Write(const std::string& text) {
    if (!MsgLogIsOpen()) {
      if (!report_) report_.emplace();
      opened_ = MsgLogOpen() == 0;
    }
    MsgLogWrite(text.c_str(), 1, 1);
  }

 private:
  std::optional<MsgLogReportScope> report_;
  bool opened_ = false;
};

// What a check has to tell. Boxes wait for the end of its group's
// transaction, as do the record-manager reports of the routines it calls:
// a box shown inside it would hold every other station's saves. Log lines
// wait for the group's commit and go with it.
class Afterwards {
 public:
  Afterwards(EntryGroup* group, JobLog* log) : group_(group), log_(log) {}
  Afterwards(const Afterwards&) = delete;
  Afterwards& operator=(const Afterwards&) = delete;
  ~Afterwards() {
    if (!lines_.empty())
      group_->Then([log = log_, lines = std::move(lines_)] {
        for (const std::string& line : lines) log->Write(line);
      });
  }
  void Message(int number) {
    AfterTransaction([number] { MsgShow(number, kMsgOwnHelp); });
  }
  void Report(const PostResult& result) {
    AfterTransaction([r = result]() mutable { PostResultReport(0, 0, nullptr, &r); });
  }
  void Log(std::string line) { lines_.push_back(std::move(line)); }

 private:
  EntryGroup* group_;
  JobLog* log_;
  std::vector<std::string> lines_;
};

std::string InvoiceText(const AutoPayLine& line) {
  return "Vendor " + Trimmed(line.vendorCode, sizeof line.vendorCode) + ", invoice " +
         Trimmed(line.invoiceNumber, sizeof line.invoiceNumber);
}

void BuildHeader(const AutoPaySession* s, const AutoPayPayment& p, const TagCustVend& v, const char* number,
                 TagCashHeader* h) {
  std::memset(h, 0, sizeof *h);
  CopyText(h->transNumber, sizeof h->transNumber, number, kTransNumberTextSize);
  PkTextRightJustify(h->transNumber, kCashTransNumberSize - 1);
  h->kind = kCashKindCheck;
  h->checkMode = p.checkKind == kAutoPayPrinted ? kCashModeComputer : kCashModeManual;
  h->payeeType = kCashPayeeVendor;
  h->source = kCashSourcePayables;
  h->posted = 'N';
  h->deleted = 'N';
  CopyText(h->bankAccount, sizeof h->bankAccount, s->bankAccount, sizeof s->bankAccount);
  h->transDate = s->paymentDate;
  h->periodDate = PeriodDateOfDate(s->paymentDate, nullptr);
  CopyText(h->checkNumber, sizeof h->checkNumber, p.checkNumber, sizeof p.checkNumber);
  std::memcpy(h->custVendCode, v.code, sizeof h->custVendCode);
  // The vendor's 11-character field after the code, as the cash screens take it.
  CopyText(h->memo, kOICodeSize, v.checkName, kOICodeSize);
  h->payee = v.address;
}

void BuildApplication(const AutoPaySession* s, const TagCashHeader& h, const AutoPayLine& line,
                      const char* description, TagOpenInvoice* item) {
  std::memset(item, 0, sizeof *item);
  std::memcpy(item->code, line.vendorCode, sizeof item->code);
  std::memcpy(item->invoiceNumber, line.invoiceNumber, sizeof item->invoiceNumber);
  CopyText(item->reference2, sizeof item->reference2, description, kCashLineDescription);
  item->type = kOITypePayment;
  item->source = kOISourceCash;
  item->kind = kOIKindPayment;
  item->dueDate = line.dueDate;
  item->discountDate = line.discountDate;
  item->documentDate = s->paymentDate;
  item->amount = line.payment;
  item->discountTaken = line.discount;
  std::memcpy(item->reference, h.transNumber, sizeof item->reference);
  item->origin = kOIOriginCash;
}

void BuildCashLine(const TagCashHeader& h, const AutoPayLine& line, const char* description, TagCashDetail* d) {
  std::memset(d, 0, sizeof *d);
  std::memcpy(d, &h, kCashKeySize);
  CopyText(d->description, sizeof d->description, description, kCashLineDescription);
  std::memcpy(d->invoiceNumber, line.invoiceNumber, sizeof d->invoiceNumber);
  std::memcpy(d->custVendCode, line.vendorCode, sizeof d->custVendCode);
  d->kind = h.kind;
  d->source = h.source;
  d->amount = line.payment;
  d->discount = line.discount;
  d->grossAmount = line.balance;
}

// Posts the check just written, inside its transaction: false when the
// posting failed (shown by the posting).
bool PostCheck(const AutoPaySession* s, const TagCashHeader& h) {
  const int16_t* f = s->handles;
  const int16_t handles[kCashHandleCount] = {
      f[kAutoPayJournal],    0, f[kAutoPayOpenItem], f[kAutoPayCashHeader], f[kAutoPayCashLine], f[kAutoPayRegister],
      f[kAutoPayGLHeader], f[kAutoPayGLLine], 0, f[kAutoPayVendor], f[kAutoPayAccount]};
  CashPostCtx ctx{};
  char description[sizeof h.reference];
  CopyText(description, sizeof description, h.reference, sizeof h.reference);
  char number[sizeof h.transNumber];
  std::memcpy(number, h.transNumber, sizeof number);
  if (CashPostInit(&ctx, handles, s->paymentDate, description, number, 0) != 1) return true;
  KyOIHeader oih(kOIHdrFilePayables, f[kAutoPayOIHeader], f[kAutoPayOpenItem]);
  if (!oih.Init()) return false;
  ctx.apOIHeader = CashOIHeaderRegister(&oih);
  const bool posted = CashPostTransaction(&ctx, 0) != 0;
  const bool clean = CashPostFinish(&ctx, 0) != 0;
  CashOIHeaderRelease(ctx.apOIHeader);
  return posted && clean;
}

}  // namespace

// ---- Payments ---------------------------------------------------------------------

int AutoPayGetFirstPayment(AutoPaySession* s, AutoPayPayment* p) {
  p->firstPosition = 0;
  p->lastPosition = 0;
  return AutoPayGetNextPayment(s, p);
}

int AutoPayGetNextPayment(AutoPaySession* s, AutoPayPayment* p) {
  const int16_t work = s->workHandle;
  // Groups without a selected line are passed over.
  for (;;) {
    AutoPayLine line;
    char key[nx::kMaxKeyLength] = {};
    int st = nx::kEndOfFile;
    int16_t op = nx::kOpGetFirst;
    if (work) {
      AutoPaySortInvoices(s, kAutoPaySortVendor);
      if (p->lastPosition == 0) {
        st = NxRead(op, work, key, &line, sizeof line);
      } else {
        uint32_t position = p->lastPosition;
        op = nx::kOpGetNext;
        st = NxPosition(nx::kOpRestorePosition, work, &position);
        if (st == nx::kOk) st = NxRead(op, work, key, &line, sizeof line);
      }
    }
    if (st != nx::kOk) {
      EmptyPayment(p);
      if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return nx::kEndOfFile;
      return ReportWork(st, op);
    }

    EmptyPayment(p);
    CopyText(p->vendorCode, sizeof p->vendorCode, line.vendorCode, sizeof line.vendorCode);
    CopyText(p->vendorName, sizeof p->vendorName, line.vendorName, sizeof line.vendorName);
    p->checkKind = s->checkKind;
    p->lineList = LineListCreate();
    LineList* list = LineListOf(p->lineList);
    uint32_t position = 0;
    st = NxPosition(nx::kOpGetPosition, work, &position);
    if (st != nx::kOk) {
      EmptyPayment(p);
      return ReportWork(st, nx::kOpGetPosition);
    }
    p->firstPosition = position;
    bool more;
    do {
      if (line.selected) {
        p->discountTotal += line.discount;
        p->paymentTotal += line.payment;
        ++p->count;
        if (list) list->push_back(line);
      }
      st = NxPosition(nx::kOpGetPosition, work, &position);
      if (st != nx::kOk) {
        EmptyPayment(p);
        return ReportWork(st, nx::kOpGetPosition);
      }
      p->lastPosition = position;
      st = NxRead(nx::kOpGetNext, work, key, &line, sizeof line);
      const bool full = p->checkKind == kAutoPayPrinted && p->count >= kAutoPayPrintedLines;
      more = st == nx::kOk && CodeEqual(line.vendorCode, p->vendorCode, sizeof line.vendorCode) && !full &&
             line.payment + p->paymentTotal < kAutoPayUnlimited;
    } while (more);
    if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
      EmptyPayment(p);
      return ReportWork(st, nx::kOpGetNext);
    }
    if (p->count == 0) continue;
    if (CheckMap* map = CheckMapOf(s->checkMap)) {
      auto it = map->find(PaymentKey(*p));
      if (it != map->end()) CopyText(p->checkNumber, sizeof p->checkNumber, it->second.c_str(), sizeof p->checkNumber);
    }
    return 0;
  }
}

int AutoPayUpdatePayment(AutoPaySession* s, AutoPayPayment* p) {
  if (CheckMap* map = CheckMapOf(s->checkMap)) {
    char number[sizeof p->checkNumber];
    CopyText(number, sizeof number, p->checkNumber, sizeof p->checkNumber);
    (*map)[PaymentKey(*p)] = number;
  }
  return 0;
}

void AutoPayReleasePayment(AutoPayPayment* p) {
  if (p) EmptyPayment(p);
}

int AutoPayVerifyPayment(AutoPaySession*, AutoPayPayment* p) {
  if (PkIsPositive(p->paymentTotal)) return 0;
  std::string first, last;
  if (const LineList* list = LineListOf(p->lineList); list && !list->empty()) {
    first = Trimmed(list->front().invoiceNumber, sizeof list->front().invoiceNumber);
    if (list->size() > 1) last = Trimmed(list->back().invoiceNumber, sizeof list->back().invoiceNumber);
  }
  char text[1024];
  std::snprintf(text, sizeof text, kVerifyText, first.c_str(), last.c_str(),
                Trimmed(p->vendorCode, sizeof p->vendorCode).c_str(),
                Trimmed(p->vendorName, sizeof p->vendorName).c_str(), p->paymentTotal);
  PkMessageBoxAnswer(nullptr, text, "ERROR", kPkFlagsOk, kAutoPayVerifyHelp);
  return -1;
}

int AutoPayVerifyPayments(AutoPaySession* s, AutoPayPayment* work, const ProgressHook* hook) {
  KeyPosSaver saver(s->workHandle);
  int st = AutoPayGetFirstPayment(s, work);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) return st;
  HookProgress progress(hook);
  progress.Open(AutoPayCountInvoices(s));
  progress.Text(kAutoPayTextChecking);
  while (st == nx::kOk) {
    if (AutoPayVerifyPayment(s, work) != 0) return -1;
    progress.Step(work->count);
    st = AutoPayGetNextPayment(s, work);
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}

// ---- Writing the checks ----------------------------------------------------------------

namespace {

// The check was not written: nothing of it stays.
constexpr int kCheckNotWritten = -2;

// The check's number, lines with their applications and history, header,
// register and GL entries and, when asked, its posting, inside the group's
// open transaction: 0, or kCheckNotWritten.
int CheckWrite(AutoPaySession* s, const AutoPayPayment* p, const TagCustVend& v, Afterwards* after,
               TagCashHeader* header, int* count) {
  // The number is the check's first write: from here on the company's
  // files are this station's until the group lands, so the balances read
  // below stay true.
  char number[kTransNumberTextSize] = {};
  if (!TransNumberNext(kCashNumberKind, s->handles[kAutoPayGnrl], 1, number)) {
    after->Message(kMsgAutoPayNoNumber);
    return kCheckNotWritten;
  }
  BuildHeader(s, *p, v, number, header);
  const std::string check = Trimmed(header->transNumber, sizeof header->transNumber);

  const LineList* list = LineListOf(p->lineList);
  double amount = 0, discount = 0;
  int written = 0;
  for (AutoPayLine line : list ? *list : LineList{}) {
    if (!line.selected) continue;
    TagOpenInvoiceHdr before;
    int st = CurrentHeader(s, line, &before);
    if (st != nx::kOk && st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetEqual, kOIHdrFilePayables, 0);
      return kCheckNotWritten;
    }
    const Owed owed = st == nx::kOk ? CapToBalance(&line, before) : Owed::kNothing;
    if (owed == Owed::kNothing) {
      after->Log(InvoiceText(line) + ": paid meanwhile, left out of check " + check + ".");
      continue;
    }
    if (owed == Owed::kLowered) {
      char text[96];
      std::snprintf(text, sizeof text, ": %.2f paid by check %s, all that was still owed.", line.payment,
                    check.c_str());
      after->Log(InvoiceText(line) + text);
    }
    char description[kCashLineDescription + 1];
    LineDescription(s, before, description);
    TagCashDetail d;
    BuildCashLine(*header, line, description, &d);
    TagOpenInvoice item;
    BuildApplication(s, *header, line, description, &item);
    // An invoice that refuses the payment stays out of the check, and so
    // does whatever of its application was written.
    if (OpenInvInsert(nx::kOpInsert, s->handles[kAutoPayGnrl], s->handles[kAutoPayOpenItem], kOIFilePayables,
                      &item, nullptr) != 0) {
      if (TakeBack(s, item, before) != 0) return kCheckNotWritten;
      after->Log(InvoiceText(line) + ": its payment could not be applied, left out of check " + check + ".");
      continue;
    }
    d.openItemId = item.recordId;
    st = NxWrite(nx::kOpInsert, s->handles[kAutoPayCashLine], nullptr, &d, sizeof d);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpInsert, kCashLineFile, 0);
      return kCheckNotWritten;
    }
    PostResult result{};
    if (HistWrite(nx::kOpInsert, 0, &item, &v, &d, &result) != 0) {
      after->Report(result);
      return kCheckNotWritten;
    }
    amount += line.payment;
    discount += line.discount;
    ++written;
  }
  if (written == 0) return kCheckNotWritten;
  header->amount = PkRound(amount);
  header->discount = PkRound(discount);
  if (!PkIsPositive(header->amount)) {
    after->Log("Vendor " + Trimmed(p->vendorCode, sizeof p->vendorCode) +
               ": the invoices paid meanwhile leave nothing to pay, check " + check + " not written.");
    return kCheckNotWritten;
  }
  int st = NxWrite(nx::kOpInsert, s->handles[kAutoPayCashHeader], nullptr, header, sizeof *header);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kCashHeaderFile, 0);
    return kCheckNotWritten;
  }
  CBaseCheckReg reg;
  reg.SetOnLine();
  if (!reg.UpdateFromCashTran(*header)) {
    after->Message(kMsgAutoPayRegisterFailed);
    return kCheckNotWritten;
  }
  CBaseGL gl;
  if (!gl.UpdateFromCashTran(*header)) {
    after->Message(kMsgAutoPayLedgerFailed);
    return kCheckNotWritten;
  }
  NxSetDefaults(s->handles[kAutoPayOpenItem], kOIKeyRecordId, -1);
  if (SysPrefGetChar(kSysOptCashPostAtOnce) == 'Y' && p->checkKind == kAutoPayManual && !PostCheck(s, *header))
    return kCheckNotWritten;
  *count = written;
  return 0;
}

// One check, whole or nothing of it, an entry of group: what it logs and
// its audit line wait for the group's commit. false when the group could
// not begin (reported).
bool GenerateCheck(AutoPaySession* s, AutoPayPayment* p, AuditLog* log, JobLog* job, EntryGroup* group) {
  // Everything the check reads and reports comes inside the group, so that
  // its reports wait for the group's end.
  if (group->Open() != 0) return false;
  TagCustVend v;
  {
    const int16_t vend = s->handles[kAutoPayVendor];
    NxSetDefaults(vend, 0, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, p->vendorCode, sizeof p->vendorCode);
    int st = NxRead(nx::kOpGetEqual, vend, key, &v, sizeof v);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
      return true;
    }
  }
  TagCashHeader header;
  int written = 0;
  {
    Afterwards after(group, job);
    if (group->Entry([&] { return CheckWrite(s, p, v, &after, &header, &written); }) != 0) return true;
  }
  p->paymentTotal = header.amount;
  p->discountTotal = header.discount;
  p->count = written;
  if (log)
    group->Then([log, number = std::string(header.transNumber, sizeof header.transNumber)] {
      log->RegTransactionLog(kEntityAutopayGenerate, nx::kOpInsert, number.c_str());
    });
  return true;
}

}  // namespace

int AutoPayGeneratePayment(AutoPaySession* s, AutoPayPayment* p, AuditLog* log) {
  HistoryScope history;
  JobLog job;
  EntryGroup group(kCashHeaderFile);
  if (!GenerateCheck(s, p, log, &job, &group)) return -1;
  return group.Commit() ? 0 : -1;
}

int AutoPayGeneratePayments(AutoPaySession* s, const ProgressHook* hook, AuditLog* log) {
  KeyPosSaver saver(s->workHandle);
  AutoPayPayment payment{};
  struct Release {
    AutoPayPayment* p;
    ~Release() { AutoPayReleasePayment(p); }
  } release{&payment};
  int st = AutoPayGetFirstPayment(s, &payment);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) return st;
  HistoryScope history;
  JobLog job;
  HookProgress progress(hook);
  progress.Open(AutoPayCountInvoices(s));
  progress.Text(kAutoPayTextGenerating);
  // Checks committed together; a failed commit keeps none of its group and
  // ends the run.
  EntryGroup group(kCashHeaderFile);
  while (st == nx::kOk) {
    const int32_t count = payment.count;
    if (!GenerateCheck(s, &payment, log, &job, &group)) return -1;
    progress.Step(count);
    if (group.Full() && !group.Commit()) return -1;
    st = AutoPayGetNextPayment(s, &payment);
  }
  if (!group.Commit()) return -1;
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}
