// Writing the proposed orders as purchase-order documents.
#include <cstdio>
#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/entrygroup.h"
#include "core/dbtable.h"
#include "core/keypossaver.h"
#include "core/messages.h"
#include "core/periods.h"
#include "core/syspref.h"
#include "core/transnumber.h"
#include "nexdb/nexdb.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/documents/autopo.h"
#include "posting/documents/autopo_internal.h"
#include "posting/documents/billing_calc.h"
#include "posting/openitems/history_post.h"
#include "posting/documents/salesterms.h"
#include "records/systempref_record.h"
#include "records/taxcode_record.h"
#include "records/terms_record.h"

using namespace autopo;

namespace {

// A line taken out again could not be removed: the order cannot land whole.
constexpr int kOrderBroken = -2;

bool IsYes(char c) { return c == 'Y' || c == 'y' || c == 1; }

template <size_t N, size_t M>
void Copy(char (&dst)[N], const char (&src)[M]) {
  CopyText(dst, int(N), src, int(M));
}

// Reads a code's record by get-equal on key 0 of a session file: not found
// shows the message, other failures are reported. The status.
int ReadByCode(int16_t handle, int file, const char* code, int codeWidth, void* record, int length,
               int missingMessage) {
  char key[nx::kMaxKeyLength] = {};
  CopyText(key, codeWidth + 1, code, codeWidth);
  NxSetDefaults(handle, 0, -1);
  int st = NxRead(nx::kOpGetEqual, handle, key, record, length);
  if (st == nx::kKeyNotFound)
    MessageAfter(missingMessage);
  else if (st != nx::kOk)
    MsgDbError(st, 1, nx::kOpGetEqual, file, 0);
  return st;
}

// The order's header from its vendor, the vendor's tax code and terms and
// the default ship-to. A vendor, tax code or terms that cannot be read stops
// the order: the read's status.
int BuildHeader(const AutoPoSession* s, const AutoPoOrder* order, TagBiPoHeader* h) {
  std::memset(h, 0, sizeof *h);
  h->docType = kDocTypeOrder;
  {
    char typed[sizeof h->docNumber] = {};
    CopyText(typed, sizeof typed, order->orderNumber, sizeof typed - 1);
    DocNumberPut(h->docNumber, typed);
  }
  h->deleted = h->printed = h->flag386 = h->posted = h->flag388 = 'N';
  h->shipToMode = 'N';
  const int32_t date = s->selection.orderDate;
  h->period = PeriodDateOfDate(date, nullptr);
  h->docDate = date;
  h->openItemId = 0;
  h->onAccount = 'Y';

  TagCustVend vendor;
  int st = VendorRead(s, order->vendorCode, &vendor);
  if (st != nx::kOk) return st;
  Copy(h->custVendCode, vendor.code);
  Copy(h->termsCode, vendor.termsCode);
  Copy(h->shipVia, vendor.shipViaCode);
  Copy(h->salesPerson, vendor.vendorTypeCode);
  Copy(h->department, vendor.departmentCode);
  Copy(h->taxId, vendor.taxId);

  TagTax tax;
  st = ReadByCode(s->handles[kAutoPoTax], kTaxFile, vendor.taxCode, sizeof vendor.taxCode, &tax, sizeof tax,
                  kMsgAutoPoTaxMissing);
  if (st != nx::kOk) return st;
  Copy(h->tax1.code, vendor.taxCode);
  h->tax1.rate = tax.purchaseRate;

  TermsRec terms;
  st = ReadByCode(s->handles[kAutoPoTerms], kTermsFile, vendor.termsCode, sizeof vendor.termsCode, &terms,
                  sizeof terms, kMsgAutoPoTermsMissing);
  if (st != nx::kOk) return st;
  Copy(h->termsDesc, terms.description);
  double discount = 0;
  TermsDueDates(&terms, date, 0.0, &h->dueDate, &h->discountDate, &discount);

  h->billTo = vendor.address;
  char city[sizeof vendor.address.city], state[sizeof vendor.address.state], zip[sizeof vendor.address.zipCode];
  Copy(city, vendor.address.city);
  Copy(state, vendor.address.state);
  Copy(zip, vendor.address.zipCode);
  PkTextNormalize(city, kPkTrimTrailing);
  PkTextNormalize(state, kPkTrimTrailing);
  PkTextNormalize(zip, kPkTrimTrailing);
  // The vendor screen stores a zip code typed without its extension with the
  // '-' alone; the line shows none.
  if (const size_t n = std::strlen(zip); n > 0 && zip[n - 1] == '-') zip[n - 1] = 0;
  PkTextNormalize(zip, kPkTrimTrailing);
  std::memset(h->billTo.addressLine3, 0, sizeof h->billTo.addressLine3);
  std::snprintf(h->billTo.addressLine3, sizeof h->billTo.addressLine3, "%s %s %s", city, state, zip);

  const AltAddressRec& shipTo = s->defaultShipTo;
  if (shipTo.defaultFlag == kAltAddressDefault) {
    char via[sizeof h->shipVia];
    Copy(via, h->shipVia);
    if (PkTextIsBlank(via)) Copy(h->shipVia, shipTo.shipVia);
    Copy(h->fob, shipTo.fob);
    h->shipTo = shipTo.address;
    h->shipToMode = 'S';
  }
  return 0;
}

double UnitCost(const TagProduct& p) {
  double cost;
  switch (SysPrefGetChar(kSysOptCostingMethod)) {
    case 'L':
      cost = p.lastCost;
      break;
    case 'S':
      cost = p.standardCost;
      break;
    default:
      cost = p.averageCost;
      break;
  }
  return PkDivide(cost, p.buyFraction);
}

void BuildLine(const TagBiPoHeader& h, const TagProduct& p, const AutoPoLine& work, TagBiPoDetail* d) {
  std::memset(d, 0, sizeof *d);
  d->DocType = kDocTypeOrder;
  std::memcpy(d->DocNumber, h.docNumber, sizeof d->DocNumber);
  d->LineKind = p.productType;
  Copy(d->Measure, p.buyMeasure);
  Copy(d->ItemCode, p.code);
  Copy(d->Description, p.description);
  Copy(d->Department, p.departmentCode);
  std::memcpy(d->CustVendCode, h.custVendCode, sizeof d->CustVendCode);
  Copy(d->VendorProductCode, p.vendorProductCodes[0]);
  d->SellFraction = p.sellFraction;
  d->BuyFraction = p.buyFraction;
  d->DiscountableFlag = 'Y';
  d->TaxableTotalFlag = p.secondTotalFlag;
  d->DiscountFlag = 'Y';
  d->PeriodDate = h.period;
  const char taxable = IsYes(p.taxableFlag) ? 'Y' : 'N';
  std::memcpy(d->Tax1.code, h.tax1.code, sizeof d->Tax1.code);
  d->Tax1.taxable = taxable;
  d->Tax1.rate = h.tax1.rate;
  d->Tax2.taxable = taxable;
  d->QtyOrdered = work.orderQty;
  d->UnitPrice = p.lastCost;
  d->UnitCost = UnitCost(p);
}

// Writes one line of the order and raises its product's quantity on order;
// only a line that landed with its product adds to the header's totals. 0,
// the status that left the line out, or kOrderBroken.
int WriteLine(AutoPoSession* s, TagBiPoHeader* header, const AutoPoLine& work) {
  const int16_t prod = s->handles[kAutoPoProduct], lines = s->handles[kAutoPoOrderLine];
  CDbTblActiveProd products(prod);
  products.SelectIndex(0);
  char key[nx::kMaxKeyLength] = {};
  CopyText(key, sizeof work.productCode, work.productCode, sizeof work.productCode);
  TagProduct p;
  int st = products.Read(nx::kOpGetEqual, key, &p, sizeof p);
  if (st == nx::kKeyNotFound) {
    MessageAfter(kMsgAutoPoProductMissing);
    return st;
  }
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return st;
  }

  TagBiPoDetail d;
  BuildLine(*header, p, work, &d);
  BillingLineCompute(kDocPurchaseOrder, &d);
  BillingLineTaxCompute(&d, &d.Tax1, false);
  BillingLineTaxCompute(&d, &d.Tax2, false);
  d.LineNo = int16_t(s->lineCounter);
  int number = 0;
  // A line without its own record number could not be told from others.
  if (!TransNumberNextInt(kAutoPoLineCounter, 0, 1, &number)) return -1;
  d.OrderLineId = number;

  LockedRecordWriter product(kProductFile, prod);
  CopyText(key, sizeof work.productCode, work.productCode, sizeof work.productCode);
  TagProduct locked;
  st = product.Read(key, &locked, sizeof locked);
  if (st != nx::kOk) return st;
  st = NxWrite(nx::kOpInsert, lines, nullptr, &d, sizeof d);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kDocOrderLineFile, 0);
    return st;
  }
  locked.quantityOnOrder += work.orderQty;
  st = product.Update(&locked, sizeof locked);
  if (st != nx::kOk) {
    // The line goes with its product or not at all.
    int16_t out = NxWrite(nx::kOpDelete, lines, nullptr, nullptr, 0);
    if (out != nx::kOk) {
      MsgDbError(out, 1, nx::kOpDelete, kDocOrderLineFile, 0);
      return kOrderBroken;
    }
    return st;
  }
  TagBiPoDetail none{};
  BillingTotalsUpdate(header, &d, &none);
  return 0;
}

struct HistoryScope {
  HistoryScope() { HistOpen(kHistKindPurchasing); }
  ~HistoryScope() { HistClose(); }
};

}  // namespace

// ---- The writer ---------------------------------------------------------------------

int LockedRecordWriter::Read(void* key, void* record, int32_t length) {
  Unlock();
  int16_t st = nx::kOk;
  for (int i = 0; i < kTries; ++i) {
    if (i > 0) NxRetryWait(kRetryWait);
    st = NxRead(int16_t(nx::kOpGetEqual + nx::kLockMultipleNoWait), handle_, key, record, length);
    if (st != nx::kRecordLocked && st != nx::kFileLocked) break;
  }
  if (st == nx::kOk) {
    uint32_t position = 0;
    if (NxPosition(nx::kOpGetPosition, handle_, &position) == nx::kOk) position_ = position;
  } else if (st != nx::kRecordLocked && st != nx::kFileLocked) {
    MsgDbError(st, 1, nx::kOpGetEqual + nx::kLockMultipleNoWait, fileNumber_, 0);
  }
  return st;
}

int LockedRecordWriter::Update(void* record, int32_t length) {
  int16_t st = NxWrite(nx::kOpUpdate, handle_, nullptr, record, length);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUpdate, fileNumber_, 0);
  Unlock();
  return st;
}

void LockedRecordWriter::Unlock() {
  if (position_) NxUnlock(nx::kOpUnlockOne, handle_, position_);
  position_ = 0;
}

// ---- Orders -------------------------------------------------------------------------

namespace {

// The order's number, header, lines and its products' quantities on order,
// inside the group's open transaction. 0, or the status that leaves the
// order out; *walk receives the status of the walk of its lines.
int OrderWrite(AutoPoSession* s, const AutoPoOrder* order, TagBiPoHeader* header, int* walk) {
  if (!s->manualNumbers) {
    if (!DocNumberNext(kDocPurchaseOrder, s->handles[kAutoPoGnrl], 1, header->docNumber)) {
      MessageAfter(kMsgAutoPoNoNumber);
      return -1;
    }
  }
  const int16_t headers = s->handles[kAutoPoOrderHeader];
  NxSetDefaults(headers, kBiPoHeaderKeyNumber, -1);
  int st = NxWrite(nx::kOpInsert, headers, nullptr, header, sizeof *header);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpInsert, kDocOrderHeaderFile, 0);
    return st;
  }
  LockedRecordWriter headerWriter(kDocOrderHeaderFile, headers);
  char key[nx::kMaxKeyLength] = {};
  std::memcpy(key, header, kBiPoHeaderKeySize);
  TagBiPoHeader stored;
  headerWriter.Read(key, &stored, sizeof stored);

  s->lineCounter = 0;
  AutoPoLine line;
  *walk = AutoPoGetFirstOrderItem(s, order, &line);
  while (*walk == nx::kOk) {
    // A line deselected after an earlier walk may still carry the group.
    if (line.selected) {
      s->lineCounter += kAutoPoLineStep;
      if (WriteLine(s, header, line) == kOrderBroken) return kOrderBroken;
    }
    *walk = AutoPoGetNextOrderItem(s, order, &line);
  }
  return headerWriter.Update(header, sizeof *header);
}

// One order, whole or nothing of it, an entry of group. 0 (also for an
// order its check refused), or the status that left it out.
int OrderGenerate(AutoPoSession* s, AutoPoOrder* order, EntryGroup* group) {
  if (!AutoPoVerifyOrder(s, order)) return 0;
  KeyPosSaver saver(s->workHandle);
  TagBiPoHeader header;
  int st = BuildHeader(s, order, &header);
  if (st != nx::kOk) return st;
  int walk = nx::kEndOfFile;
  st = group->Entry([&] { return OrderWrite(s, order, &header, &walk); });
  if (st != nx::kOk) return st;
  CopyText(order->orderNumber, sizeof order->orderNumber, header.docNumber, sizeof order->orderNumber - 1);
  order->amount = header.subtotal;
  order->tax = header.tax1.amount;
  order->total = header.total;
  return walk == nx::kEndOfFile || walk == nx::kKeyNotFound ? 0 : walk;
}

}  // namespace

int AutoPoGenerateOrder(AutoPoSession* s, AutoPoOrder* order) {
  HistoryScope history;
  EntryGroup group(kDocOrderHeaderFile);
  const int st = OrderGenerate(s, order, &group);
  return group.Commit() ? st : -1;
}

int AutoPoGenerateOrders(AutoPoSession* s, const ProgressHook* hook) {
  KeyPosSaver saver(s->workHandle);
  AutoPoOrder order;
  int st = AutoPoGetFirstOrder(s, &order);
  if (st != nx::kOk && st != nx::kKeyNotFound && st != nx::kEndOfFile) return st;

  HistoryScope history;
  HookProgress progress(hook);
  AutoPoSession copy = *s;
  progress.Send(kHookOrdersBegin, reinterpret_cast<intptr_t>(&copy), 0);
  progress.Open(AutoPoCountProducts(s));
  char title[256] = {};
  PkTextGet(kTextAutoPoWriting, title, sizeof title);
  progress.Text(title);
  {
    // Orders committed together. Their lines of the report wait for the
    // group's commit; a failed commit keeps none of its group, reports none
    // of them and ends the run.
    EntryGroup group(kDocOrderHeaderFile);
    while (st == nx::kOk) {
      OrderGenerate(s, &order, &group);
      group.Then([&progress, session = *s, written = order]() mutable {
        progress.Send(kHookOrderDone, reinterpret_cast<intptr_t>(&session), reinterpret_cast<intptr_t>(&written));
        progress.Step(written.count);
      });
      if (group.Full() && !group.Commit()) {
        st = -1;
        break;
      }
      st = AutoPoGetNextOrder(s, &order);
    }
    if (!group.Commit()) st = -1;
  }
  progress.Close();
  copy = *s;
  progress.Send(kHookOrdersEnd, reinterpret_cast<intptr_t>(&copy), 0);
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 0 : st;
}
