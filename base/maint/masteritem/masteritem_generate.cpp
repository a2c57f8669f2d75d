/*
 * Works out, for one master item, the product code that goes with each warehouse, and inserts the
 * products not yet on file. SubItemsMissing is the dry run that asks whether there is anything to
 * insert; GenerateSubItems does the work, writing through the audit log and printing on the
 * report. Both hand a visitor to EachWarehouse, which walks on while the visitor returns true.
 * Both form codes inside the CMasterItem, so GetProductCode there answers for the warehouse
 * visited last.
 */
#include "maint/masteritem/masteritem_generate.h"

#include <cstdio>
#include <cstring>

#include "core/auditlog.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "maint/product/product_init.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"
#include "records/warehouse_record.h"

namespace {

constexpr int kEntityProduct = 4;
constexpr int kHelpServiceCode = 1;

void WarnService(const char* code) {
  char text[400];
  std::snprintf(text, sizeof text,
                "The %s code is already in use in the Service file, and cannot be used for a new product.", code);
  char* lines[1] = {text};
  MsgBoxShow(lines, 1, static_cast<int>(std::strlen(text)), kHelpServiceCode, kMsgBoxPlain);
}

// Warehouse codes in key order; stops on a read error other than the end
// (reported) and returns its status.
template <class Visit>
int EachWarehouse(int16_t handle, Visit visit) {
  TagWarehouse wh{};
  char key[nx::kMaxKeyLength + 1] = {};
  int st = NxRead(nx::kOpGetFirst, handle, key, &wh, sizeof wh);
  for (; st == 0; st = NxRead(nx::kOpGetNext, handle, key, &wh, sizeof wh)) {
    // A visitor that stops the walk yields 0 here, so one that stops on a failure has to record
    // its own status.
    if (!visit(wh)) return 0;
  }
  if (st != 9) {
    MsgDbError(st, 0, nx::kOpGetNext, kWarehouseFile, 0);
    return st;
  }
  return 0;
}

}  // namespace

bool SubItemsMissing(CMasterItem& item, const SubItemFiles& files) {
  // One byte longer than the code and zeroed, so the copy is terminated even when the code fills
  // its field.
  char master[kMasterCodeSize + 1] = {};
  std::memcpy(master, item.pItem()->code, kMasterCodeSize);
  if (PkTextTrim(master)[0] == '\0') return false;
  bool missing = false;
  EachWarehouse(files.warehouse, [&](const TagWarehouse& wh) {
    const int length = item.FormProductCode(wh.code);
    if (length == 0 || length > kMasterItemProductCodeMax) return true;
    char key[kItemCodeSize];
    ItemCodeKey(key, item.GetProductCode());
    TagProduct found{};
    // Status 4 is key not found. One missing product answers the question, so the walk ends there.
    missing = NxRead(nx::kOpGetEqual, files.product, key, &found, sizeof found) == 4;
    return !missing;
  });
  return missing;
}

SubItemsMade GenerateSubItems(CMasterItem& item, const SubItemFiles& files, AuditLog& audit, TagRepInfo* report,
                              const SubItemListing& listing) {
  SubItemsMade made;
  bool headed = false;
  const int walk = EachWarehouse(files.warehouse, [&](const TagWarehouse& wh) {
    uint8_t keyRecord[32] = {};
    if (ReportCheckAbort(keyRecord)) return false;
    const int length = item.FormProductCode(wh.code);
    if (length == 0) return true;
    if (length > kMasterItemProductCodeMax) {
      char line[300];
      std::snprintf(line, sizeof line, listing.tooLongFormat, item.GetProductCode());
      ReportWriteText(report, line, 1, 2);
      ++made.tooLong;
      return true;
    }
    char key[kItemCodeSize];
    ItemCodeKey(key, item.GetProductCode());
    ServiceRec service{};
    char serviceKey[kItemCodeSize];
    // The two reads get copies of the key, because a read may write to its key buffer and the
    // insert below needs the code as formed.
    std::memcpy(serviceKey, key, sizeof key);
    if (NxRead(nx::kOpGetEqual, files.service, serviceKey, &service, sizeof service) == 0) {
      WarnService(item.GetProductCode());
      ++made.services;
      return true;
    }
    TagProduct product{};
    char readKey[kItemCodeSize];
    std::memcpy(readKey, key, sizeof key);
    int st = NxRead(nx::kOpGetEqual, files.product, readKey, &product, sizeof product);
    if (st == 0) return true;
    if (st != 4) {
      MsgDbError(st, 0, nx::kOpGetEqual, kProductFile, 0);
      made.status = st;
      return false;
    }
    item.MakeProduct(&product);
    // Set after MakeProduct, so code and warehouse are those of this visit whatever the item
    // filled in.
    std::memcpy(product.code, key, sizeof product.code);
    std::memcpy(product.warehouseCode, wh.code, sizeof product.warehouseCode);
    item.SubItemDescription(wh.code, product.description);
    const std::string code = FieldTextOf(product.code, sizeof product.code);
    st = audit.ADbModify(kEntityProduct, code.c_str(), nx::kOpInsert, files.product, key, &product,
                         sizeof product, -1);
    if (st != 0) {
      if (!audit.EntryFailureShown()) MsgDbError(st, 0, nx::kOpInsert, kProductFile, 0);
      made.status = st;
      return false;
    }
    if (!headed) {
      ReportWriteText(report, listing.heading, 1, 2);
      headed = true;
    }
    // A 14-character code from column 5 ends in column 18, clear of the description at column 21.
    char line[64];
    std::snprintf(line, sizeof line, "%-14s", product.code);
    ReportWriteText(report, line, 5, 0);
    std::snprintf(line, sizeof line, "%-30.30s", product.description);
    ReportWriteText(report, line, 21, 1);
    if (made.created++ == 0) std::memcpy(made.first, product.code, sizeof made.first);
    return true;
  });
  // A visitor that failed made the walk return 0, so the walk's status is taken when the visitor
  // recorded none.
  if (made.status == 0) made.status = walk;
  return made;
}
