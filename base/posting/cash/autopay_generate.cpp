// Grouping the chosen lines into checks, checking them and writing them as
// cash payment transactions.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/keypossaver.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "core/txnscope.h"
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

// The text of a cash line: the invoice's second reference, or that of its
// main detail when that is on file.
void LineDescription(const AutoPaySession* s, const AutoPayLine& line, char* out) {
  std::memset(out, 0, kCashLineDescription + 1);
  const int16_t hdr = s->handles[kAutoPayOIHeader], dtl = s->handles[kAutoPayOpenItem];
  NxSetDefaults(hdr, kOIHdrKeyInvoice, -1);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, line.vendorCode, kOICodeSize);
  std::memcpy(key + kOICodeSize, line.invoiceNumber, kOICodeSize);
  TagOpenInvoiceHdr h;
  if (NxRead(nx::kOpGetEqual, hdr, key, &h, sizeof h) != nx::kOk) return;
  CopyText(out, kCashLineDescription + 1, h.reference2, sizeof h.reference2);
  NxSetDefaults(dtl, kOIKeyRecordId, -1);
  std::memset(key, 0, sizeof key);
  std::memcpy(key, &h.mainRecordId, sizeof h.mainRecordId);
  TagOpenInvoice main;
  if (NxRead(nx::kOpGetEqual, dtl, key, &main, sizeof main) == nx::kOk)
    CopyText(out, kCashLineDescription + 1, main.reference2, sizeof main.reference2);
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

int AutoPayGeneratePayment(AutoPaySession* s, AutoPayPayment* p, AuditLog* log) {
  HistoryScope history;
  TagCustVend v;
  {
    const int16_t vend = s->handles[kAutoPayVendor];
    NxSetDefaults(vend, 0, -1);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, p->vendorCode, sizeof p->vendorCode);
    int st = NxRead(nx::kOpGetEqual, vend, key, &v, sizeof v);
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetEqual, kVendorFile, 0);
      return 0;
    }
  }
  char number[kTransNumberTextSize] = {};
  if (!TransNumberNext(kCashNumberKind, s->handles[kAutoPayGnrl], 1, number)) {
    MsgShow(kMsgAutoPayNoNumber, kMsgOwnHelp);
    return 0;
  }
  TagCashHeader header;
  BuildHeader(s, *p, v, number, &header);

  // The check lands whole or not at all: its lines, their applications and
  // history, the header, register and GL entries and its posting.
  TxnScope txn(kCashHeaderFile);
  if (txn.Begin() != nx::kOk) return 0;
  const LineList* list = LineListOf(p->lineList);
  double amount = 0, discount = 0;
  int written = 0;
  if (list) {
    for (const AutoPayLine& line : *list) {
      if (!line.selected) continue;
      char description[kCashLineDescription + 1];
      LineDescription(s, line, description);
      TagCashDetail d;
      BuildCashLine(header, line, description, &d);
      TagOpenInvoice item;
      BuildApplication(s, header, line, description, &item);
      // An invoice that refuses the payment stays out of the check.
      if (OpenInvInsert(nx::kOpInsert, s->handles[kAutoPayGnrl], s->handles[kAutoPayOpenItem], kOIFilePayables,
                        &item, nullptr) != 0)
        continue;
      d.openItemId = item.recordId;
      int st = NxWrite(nx::kOpInsert, s->handles[kAutoPayCashLine], nullptr, &d, sizeof d);
      if (st != nx::kOk) {
        // Its application is on file already: the check cannot land whole.
        MsgDbError(st, 1, nx::kOpInsert, kCashLineFile, 0);
        return 0;
      }
      PostResult result{};
      if (HistWrite(nx::kOpInsert, 0, &item, &v, &d, &result) != 0) {
        PostResultReport(0, 0, nullptr, &result);
        return 0;
      }
      amount += line.payment;
      discount += line.discount;
      ++written;
    }
  }
  if (written == 0) return 0;
  header.amount = PkRound(amount);
  header.discount = PkRound(discount);
  int st = NxWrite(nx::kOpInsert, s->handles[kAutoPayCashHeader], nullptr, &header, sizeof header);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kCashHeaderFile, 0);
    return 0;
  }
  CBaseCheckReg reg;
  reg.SetOnLine();
  if (!reg.UpdateFromCashTran(header)) {
    MsgShow(kMsgAutoPayRegisterFailed, kMsgOwnHelp);
    return 0;
  }
  CBaseGL gl;
  if (!gl.UpdateFromCashTran(header)) {
    MsgShow(kMsgAutoPayLedgerFailed, kMsgOwnHelp);
    return 0;
  }
  NxSetDefaults(s->handles[kAutoPayOpenItem], kOIKeyRecordId, -1);
  if (SysPrefGetChar(kSysOptCashPostAtOnce) == 'Y' && p->checkKind == kAutoPayManual && !PostCheck(s, header))
    return 0;
  if (txn.Commit() != nx::kOk) return 0;

  p->paymentTotal = header.amount;
  p->discountTotal = header.discount;
  p->count = written;
  if (!log) return 0;
  return log->RegTransactionLog(kEntityAutopayGenerate, nx::kOpInsert, header.transNumber);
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
  HookProgress progress(hook);
  progress.Open(AutoPayCountInvoices(s));
  progress.Text(kAutoPayTextGenerating);
  while (st == nx::kOk) {
    const int32_t count = payment.count;
    AutoPayGeneratePayment(s, &payment, log);
    progress.Step(count);
    st = AutoPayGetNextPayment(s, &payment);
  }
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}
