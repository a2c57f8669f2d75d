// GL transactions of billing and purchasing documents: the document is read
// again under lock, its kind and journal chosen, and the header, the lines of
// its lines, its tax lines and its summary lines built in that order.
#include <cstddef>
#include <cstring>

#include "core/dberror.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/ledger/basegl.h"
#include "posting/ledger/docaccts.h"
#include "posting/ledger/interfaceaccts.h"
#include "posting/postresult.h"
#include "records/doc_record.h"
#include "records/taxcode_record.h"

namespace {

constexpr int kMsgBilling = 0;
constexpr int kMsgPurchasing = 1;
constexpr char kBillingJournal[] = "BI";
constexpr char kPurchasingJournal[] = "PO";

int DocKindOf(int msg, const TagBiPoHeader& h) {
  if (msg == kMsgBilling) return h.docType == kDocTypeInvoice ? kDocInvoice : kDocSalesReturn;
  if (h.docType == kDocTypeInvoice) return kDocReceiving;
  if (h.docType == kDocTypeReturn) return kDocPurchaseReturn;
  return kDocPurchaseOrder;
}

// Copies at most n characters of a fixed field that need not end in a NUL.
void CopyText(char* dst, size_t dstSize, const char* src, size_t n) {
  std::memset(dst, 0, dstSize);
  size_t len = 0;
  while (len < n && len < dstSize - 1 && src[len]) ++len;
  std::memcpy(dst, src, len);
}

}  // namespace

bool CBaseGL::UpdateFromBiTran(TagBiPoHeader& h) {
  if (!onLine_) return true;
  biPo_.SetMsg(kMsgBilling);
  return UpdateFromBiPoTran(h, kMsgBilling, kDocInvoiceHeaderFile, kDocInvoiceLineFile);
}

bool CBaseGL::UpdateFromPoTran(TagBiPoHeader& h) {
  if (!onLine_) return true;
  biPo_.SetMsg(kMsgPurchasing);
  return UpdateFromBiPoTran(h, kMsgPurchasing, kDocReceivingHeaderFile, kDocReceivingLineFile);
}

bool CBaseGL::UpdateFromBiPoTran(TagBiPoHeader& h, int msg, int hdrFile, int dtlFile) {
  if (!onLine_) return true;
  biPo_.SetMsg(msg);
  // A purchase order moves nothing in the ledger: it gets no GL transaction
  // (its lines would carry no side).
  if (DocKindOf(msg, h) == kDocPurchaseOrder) return true;

  TagBiPoHeader copy{};
  GLUpdateSource src;
  src.hdrFile = hdrFile;
  src.dtlFile = dtlFile;
  src.detailKeyPath0 = true;
  src.copy = &copy;
  src.copySize = sizeof copy;
  src.key = &h;
  src.keySize = kBiPoHeaderKeySize;
  src.glKeyOffset = offsetof(TagBiPoHeader, glTranKey);
  src.afterRead = [&] { biPo_.SetHeader(&copy); };
  // A replaced transaction keeps its journal.
  src.onReplace = [&](const TagGLHeader& existing) {
    char code[kJournalCodeSize] = {};
    CopyText(code, sizeof code, existing.journalCode, kJournalCodeChars);
    biPo_.SetJrnl(code);
  };
  src.build = [&] { return BiPoTransaction(copy); };
  src.journal = [&] { return static_cast<const char*>(biPo_.GetJrnlCode()); };
  src.afterBuild = [&] { biPo_.SetJrnl(nullptr); };
  // A document that comes to nothing (every line back-ordered) keeps no
  // transaction: a header without lines is what the verification removes.
  src.emptyBooksNothing = true;
  src.what = "Document";
  src.number.assign(h.docNumber, strnlen(h.docNumber, sizeof h.docNumber));
  return UpdateFrame(src);
}

bool CBaseGL::BiPoInitGLHeader(const char* number, int32_t date) {
  InitHeader();
  PkTextPadCopy(header_.journalCode, DocKindIsBilling(biPo_.GetType()) ? kBillingJournal : kPurchasingJournal,
                kJournalCodeChars);
  header_.postedFlag = kGLNotPosted;
  header_.deletedFlag = 'N';
  header_.reversingFlag = 'N';
  header_.transDate = date;
  header_.secondDate = date;
  CopyText(header_.reference, sizeof header_.reference, number, kTransNumberChars);
  CopyText(header_.sourceNumber, sizeof header_.sourceNumber, number, kTransNumberChars);
  InsertHeader();
  return true;
}

bool CBaseGL::BiPoTransaction(TagBiPoHeader& h) {
  if (biPo_.GetHdrPtr() != &h) biPo_.SetHeader(&h);
  const bool billingPart = biPo_.GetMsg() == kMsgBilling;
  DocTotalsInit(&docTotals_, &interface_, billingPart);

  InitHeader();
  int kind = DocKindOf(biPo_.GetMsg(), h);
  biPo_.SetType(kind);
  DocTotalsInit(&docTotals_, nullptr, billingPart);

  if (billingPart && interface_.departmentMode == 'C') {
    TagCustVend cv{};
    char key[nx::kMaxKeyLength] = {};
    CopyText(key, sizeof key, h.custVendCode, sizeof h.custVendCode - 1);
    PostResult result{};
    int st = PostReadRecord(CVHdl(), cvFile_, key, &cv, &result);
    result_ = static_cast<int16_t>(st);
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpGetEqual, cvFile_, 0);
      SetRecordError(cvFile_, "Customer", key, st);
      return false;
    }
    char code[sizeof cv.departmentCode] = {};
    CopyText(code, sizeof code, cv.departmentCode, sizeof code - 1);
    PkTextPad(code, 5);
    DeptAcctBuild(docTotals_.slot[kDocSlotSales].account, interface_.accounts[kIfaceSales], code);
    DeptAcctBuild(docTotals_.slot[kDocSlotReturns].account, interface_.accounts[kIfaceSalesReturns], code);
    DeptAcctBuild(docTotals_.slot[kDocSlotCostOfSales].account, interface_.accounts[kIfaceCostOfSales], code);
  }
  if (DocUsesOffset(kind, h))
    CopyText(docTotals_.slot[kDocSlotOffset].account, sizeof docTotals_.slot[kDocSlotOffset].account, h.payAccount,
             sizeof h.payAccount - 1);

  if (!BiPoInitGLHeader(h.docNumber, h.docDate)) return false;
  if (!BiPoDetail()) return false;

  // Both tax blocks are booked alike: the header total holds both.
  bool offset = DocUsesOffset(kind, h);
  for (TagBiPoHeaderTax* block : {&h.tax1, &h.tax2}) {
    TagTax tax{};
    char taxCode[sizeof block->code] = {};
    CopyText(taxCode, sizeof taxCode, block->code, sizeof taxCode - 1);
    // A block without a tax code and without tax has nothing to look up.
    if (!(PkTextIsBlank(taxCode) && PkIsZero(block->amount))) {
      char key[nx::kMaxKeyLength] = {};
      std::memcpy(key, taxCode, sizeof taxCode);
      int16_t st = NxRead(nx::kOpGetEqual, TaxHdl(), key, &tax, sizeof tax);
      result_ = st;
      if (st != 0) {
        MsgDbError(st, 1, nx::kOpGetEqual, kTaxFile, 0);
        SetRecordError(kTaxFile, "Tax code", taxCode, st);
        return false;
      }
    }
    DocTotalsTax(&docTotals_, kind, offset, block->amount);
    if (!InsertGLTaxDetail(h.docType, &tax, block)) return false;
  }
  DocTotalsPaid(&docTotals_, kind, offset, h.advPayment);
  if (DocKindIsBilling(kind) && !PkIsZero(h.freight)) DocTotalsFreight(&docTotals_, kind, h.freight);
  return InsertGLAccountTotals(&h);
}
