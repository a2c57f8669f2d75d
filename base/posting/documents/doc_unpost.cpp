#include "posting/documents/doc_unpost.h"

#include <cstring>

#include <nexdb/nexdb.h>
#include <nexdb/status.h>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/prefread.h"
#include "posting/documents/salesterms.h"
#include "posting/ledger/basegl.h"
#include "posting/postresult.h"
#include "posting/register/checkreg.h"
#include "posting/runs/tran_remove.h"
#include "records/openinvoice_record.h"
#include "records/periodspref_record.h"

namespace {

bool PaidAtOnce(int kind, const TagBiPoHeader& h) {
  return (kind == kDocReceiving || kind == kDocPurchaseReturn) && (h.onAccount == 'N' || h.onAccount == 'n');
}

// Takes the document item out of its salesperson's period totals.
int SalesPersonTakeOut(const TagOpenInvoice& item, const TagBiPoHeader& header) {
  FileHandle gnrl, people;
  int st = gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll);
  if (st == 0) st = people.Open(kSalesPersonFile, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  PeriodsPref periods{};
  st = PrefRead(gnrl.get(), &periods);
  // Without periods set up no document was ever added to a period's totals.
  if (st == nx::kKeyNotFound) return 0;
  if (st != 0) return st;
  st = SalesPersonPeriodUpdate(people.get(), kSalesPersonTakeOut, &periods, &item, &header);
  // A date in no period was never added to any.
  return st == kSalesPersonNoPeriod ? 0 : st;
}

}  // namespace

int DocOpenItemsUnpost(int kind, int16_t openItems, const TagBiPoHeader* header) {
  if (kind == kDocPurchaseOrder || PaidAtOnce(kind, *header)) return 0;
  if (header->openItemId == 0 && header->advOpenItemId == 0) return 0;
  const int oiFile = DocKindIsPurchase(kind) ? kOIFilePayables : kOIFileReceivables;

  // The document item is read before it goes: its salesperson totals follow it.
  TagOpenInvoice item{};
  bool haveItem = false;
  if (header->openItemId != 0 && SalesPersonApplies(kind)) {
    KeyPath byId(openItems, kOIKeyRecordId);
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, &header->openItemId, sizeof header->openItemId);
    haveItem = NxRead(nx::kOpGetEqual, openItems, key, &item, sizeof item) == 0;
  }
  PostResult r{};
  int st = DocOpenInvRemove(openItems, static_cast<int16_t>(oiFile), header, &r, nullptr);
  if (st != 0) {
    PostResultFailReported(r);
    return st;
  }
  return haveItem ? SalesPersonTakeOut(item, *header) : 0;
}

int DocRegisterLedgerUnpost(TagBiPoHeader* header) {
  if (header->regTranKey > 0) {
    CBaseCheckReg reg;
    if (!reg.Delete(header->regTranKey)) {
      const int st = reg.GetResult() != 0 ? reg.GetResult() : nx::kInvalidOperation;
      MsgDbError(st, 1, nx::kOpDelete, kCheckRegFile, 0);
      return st;
    }
  }
  if (header->glTranKey > 0) {
    CBaseGL gl;
    if (!gl.DeleteTran(header->glTranKey)) {
      const int st = gl.GetResult() != 0 ? gl.GetResult() : nx::kInvalidOperation;
      // A failed read of the GL header was shown where it happened.
      if (gl.GetLastOp() != nx::kOpGetEqual)
        MsgDbError(st, 1, gl.GetLastOp(), gl.GetLastFile() != 0 ? gl.GetLastFile() : kGLHeaderFile, 0);
      return st;
    }
  }
  header->regTranKey = 0;
  header->glTranKey = 0;
  return 0;
}
