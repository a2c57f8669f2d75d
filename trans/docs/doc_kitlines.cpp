/*
 * Turns a kit on a billing document into description lines after the kit's line, and removes them
 * again. Both insert functions pass KitInsert a way to gather components, one from the bill of
 * materials and one from an assembly transaction; it describes each component, builds the lines in
 * memory and hands them over in a single insertion. Deletion walks forward from the kit line
 * inside one transaction. Both directions remember where the caller's files stood and go back
 * there at the end, and the first failing status is the one returned.
 */
#include "docs/doc_kitlines.h"

#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/progress.h"
#include "core/txnscope.h"
#include "docs/doc_kinds.h"
#include "docs/doc_lineinsert.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "posting/assembly/assembly_lines.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"
#include "records/product_record.h"

namespace {

constexpr char kTextInsertingKit[] = "RSMsgInsertKit";
// The widths add up to the line: 23 for the description, 5 for " Qty " and 12 for the quantity
// make the 40 of kComponentTextWidth.
constexpr int kDescriptionShown = 23;
constexpr int kComponentTextWidth = 40;

// The two statuses with which a read says that no further record exists; the scans take them as a
// normal end.
bool Exhausted(int st) { return st == nx::kEndOfFile || st == nx::kKeyNotFound; }
// A remembered record that is gone leaves nothing to go back to.
bool RestoredOrGone(int st) { return st == 0 || st == nx::kKeyNotFound || st == nx::kInvalidRecordAddress; }

// Shows the error and hands the status back, so a caller can report and return in one expression.
int Reported(int st, int op, int file) {
  MsgDbError(st, 1, op, file, 0);
  return st;
}

// A code without the blanks and NULs after it.
std::string_view CodeOf(const char* text, size_t width) {
  // strnlen keeps to the member's width, since a code that fills it has no NUL.
  std::string_view s(text, strnlen(text, width));
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// An item code as its files key it.
struct KeyBytes {
  explicit KeyBytes(std::string_view code) { ItemCodeForm(bytes, code); }
  char bytes[nx::kMaxKeyLength] = {};
};

struct Component {
  std::string code;
  double quantity = 0;  // single units
};

// The description and units per measure of a component: the product's, else
// the service's; blank and 1 when neither can be read.
void ComponentDescribe(int16_t products, int16_t services, const std::string& code, std::string* description,
                       int* units) {
  description->clear();
  *units = 1;
  {
    KeyPath byCode(products, kProductKeyCode);
    KeyBytes key(code);
    TagProduct p{};
    const int st = NxRead(nx::kOpGetEqual, products, key.bytes, &p, sizeof p);
    if (st == 0) {
      description->assign(p.description, strnlen(p.description, sizeof p.description));
      *units = ProductFraction(p.sellFraction);
      return;
    }
    // Only a code that is not a product is looked up among the services. Another read failure
    // leaves the blank description and 1 unit set above, and the kit is still inserted.
    if (st != nx::kKeyNotFound) return;
  }
  if (services <= 0) return;
  KeyPath byCode(services, kServiceKeyCode);
  KeyBytes key(code);
  ServiceRec s{};
  if (NxRead(nx::kOpGetEqual, services, key.bytes, &s, sizeof s) != 0) return;
  description->assign(s.description, strnlen(s.description, sizeof s.description));
  *units = ProductFraction(s.unitsCount);
}

// The bill of materials of the kit.
int BillComponents(std::string_view kit, double shipped, std::vector<Component>* out) {
  FileHandle bills;
  int st = bills.Open(kAssemblyFile, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  KeyPath byAssembly(bills.get(), kBomKeyAssembly);
  // The key holds only the kit's code, so the first read lands on the kit's first component or, if
  // it has none, on whatever follows.
  KeyBytes key(kit);
  BomComponentRec rec{};
  int op = nx::kOpGetGreaterOrEqual;
  st = NxRead(op, bills.get(), key.bytes, &rec, sizeof rec);
  while (st == 0 && CodeOf(rec.assemblyCode, sizeof rec.assemblyCode) == kit) {
    // The bill's quantity is for one kit: 2 of a component with 3 kits shipped gives 6.
    out->push_back({std::string(CodeOf(rec.componentCode, sizeof rec.componentCode)), rec.quantity * shipped});
    op = nx::kOpGetNext;
    st = NxRead(op, bills.get(), key.bytes, &rec, sizeof rec);
  }
  // A status of 0 here means the scan reached another assembly's record, which ends it as normally
  // as the end of the file. op still names the read that failed, for the message.
  return st == 0 || Exhausted(st) ? 0 : Reported(st, op, kAssemblyFile);
}

#pragma pack(push, 1)
// Packed so that the sequence follows the number without padding, as the record manager compares
// the key byte by byte from this layout.
struct AssmLineKey {
  char number[kAssmTranNumberSize];
  int16_t sequence;
};
#pragma pack(pop)

// The lines of the assembly transaction, per assembly of the header's
// quantity.
int TranComponents(const char* tranNumber, double shipped, std::vector<Component>* out) {
  FileHandle headers;
  int st = headers.Open(kAssemblyHeaderFile, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  TagAssmHeader header{};
  st = AssmHeaderRead(headers.get(), tranNumber, &header);
  if (st != 0) return Reported(st, nx::kOpGetEqual, kAssemblyHeaderFile);
  // Example: Quantity 24 with a fraction of 12 is 2 assemblies. A line with Needed 6 is then 3 per
  // assembly, and 5 kits shipped need 15.
  const double perAssembly = header.Quantity / ProductFraction(header.BuyFraction);

  FileHandle lines;
  st = lines.Open(kAssemblyLineFile, nx::kModeNormal, OpenReport::kAll);
  if (st != 0) return st;
  KeyPath byNumber(lines.get(), kAssmLineKeyNumber);
  AssmLineKey key{};
  std::memcpy(key.number, header.TranNumber, sizeof key.number);
  // The lowest sequence there is, so the greater-or-equal read finds the transaction's first line
  // whatever number it starts at.
  key.sequence = INT16_MIN;
  TagAssmDetail line{};
  int op = nx::kOpGetGreaterOrEqual;
  st = NxRead(op, lines.get(), &key, &line, sizeof line);
  while (st == 0 && std::strncmp(line.TranNumber, header.TranNumber, kAssmTranNumberSize - 1) == 0) {
    out->push_back({std::string(CodeOf(line.ComponentCode, sizeof line.ComponentCode)),
                    PkDivide(line.Needed, perAssembly) * shipped});
    op = nx::kOpGetNext;
    st = NxRead(op, lines.get(), &key, &line, sizeof line);
  }
  return st == 0 || Exhausted(st) ? 0 : Reported(st, op, kAssemblyLineFile);
}

// The components of the kit line as description lines after it.
template <class Gather>
int KitInsert(int kind, int16_t products, int16_t services, int16_t detail, int32_t* count,
              const TagBiPoDetail* kitLine, const TagBiPoHeader* header, Gather gather) {
  *count = 0;
  if (!DocKindIsBilling(kind)) return 1;
  const DocKindInfo* info = DocKindInfoOf(kind);
  // Both places are remembered before gathering and describing move the files.
  FilePlace productPlace(products);
  FilePlace detailPlace(detail);
  ProgDlg progress(0, 100, 1, false, true, true, nullptr);
  progress.SetTextRes(0, kTextInsertingKit);

  std::vector<Component> components;
  // The whole list is gathered before any line is made. A failure here skips the loop and the
  // insertion, so the document is untouched.
  int st = gather(&components);
  progress.SetRange(0, static_cast<int>(components.size()));
  std::vector<TagBiPoDetail> lines;
  for (size_t i = 0; st == 0 && i < components.size(); ++i) {
    progress.StepIt();
    std::string description;
    int units = 1;
    ComponentDescribe(products, services, components[i].code, &description, &units);
    const std::string text = DocKitComponentText(description.c_str(), components[i].quantity, units);
    lines.push_back(DocTextLineMake(*kitLine, header->custVendCode, false, text.c_str()));
  }
  if (st == 0) st = DocLinesInsertAfter(kind, detail, *kitLine, &lines, count);

  // Both files are put back even when the insertion failed. The insertion's status is returned
  // ahead of the product file's, and that ahead of the detail file's.
  const int productBack = productPlace.Restore();
  if (!RestoredOrGone(productBack)) Reported(productBack, nx::kOpRestorePosition, kProductFile);
  const int detailBack = detailPlace.Restore();
  if (!RestoredOrGone(detailBack)) Reported(detailBack, nx::kOpRestorePosition, info->lineFile);
  progress.Destroy();
  if (st != 0) return st;
  if (!RestoredOrGone(productBack)) return productBack;
  return RestoredOrGone(detailBack) ? 0 : detailBack;
}

}  // namespace

std::string DocKitComponentText(const char* description, double quantity, int unitsPerMeasure) {
  char qty[32] = {};
  PkQtyFormat(quantity, unitsPerMeasure, "%11.4fF", qty, sizeof qty);
  char text[kComponentTextWidth + 16] = {};
  // The star pair gives 23 as both width and precision, so a short description is padded and a
  // long one cut, and the quantities line up. A quantity wider than 12 pushes the text past 40,
  // and the substr below cuts its end.
  std::snprintf(text, sizeof text, "%-*.*s Qty %12s", kDescriptionShown, kDescriptionShown,
                description != nullptr ? description : "", qty);
  return std::string(text).substr(0, kComponentTextWidth);
}

int DocInsertKitLines(int kind, int16_t products, int16_t services, int16_t detail, int32_t* count,
                      const TagBiPoDetail* kitLine, const TagBiPoHeader* header) {
  return KitInsert(kind, products, services, detail, count, kitLine, header, [&](std::vector<Component>* out) {
    return BillComponents(CodeOf(kitLine->ItemCode, sizeof kitLine->ItemCode), kitLine->QtyShipped, out);
  });
}

int DocInsertAssmTranLines(int kind, int16_t products, int16_t services, int16_t detail, int32_t* count,
                           const char* tranNumber, const TagBiPoDetail* kitLine, const TagBiPoHeader* header) {
  return KitInsert(kind, products, services, detail, count, kitLine, header, [&](std::vector<Component>* out) {
    return TranComponents(tranNumber, kitLine->QtyShipped, out);
  });
}

int DocDeleteKitLines(int kind, int16_t detail, const TagBiPoDetail* kitLine) {
  // With the kit on the highest line number nothing can follow it, and adding 1 below would no
  // longer fit the 16-bit number.
  if (!DocKindIsBilling(kind) || kitLine->LineNo >= INT16_MAX) return 0;
  const int lineFile = DocKindInfoOf(kind)->lineFile;
  FilePlace place(detail);
  int st = 0;
  {
    KeyPath byNumber(detail, 0);
    BiPoLineKey first{};
    // Takes the document part of the key from the first bytes of the detail record, so the record
    // must begin with the same members as the key.
    std::memcpy(&first.header, kitLine, sizeof first.header);
    first.lineNo = static_cast<int16_t>(kitLine->LineNo + 1);
    TxnScope txn(lineFile);
    st = txn.Begin();
    if (st != 0) return st;
    int op = nx::kOpGetGreaterOrEqual;
    TagBiPoDetail line{};
    BiPoLineKey key = first;
    st = NxRead(op, detail, &key, &line, sizeof line);
    // Stops at the first line of another document or of another kind, so description lines further
    // down, after an ordinary item, stay.
    while (st == 0 && DocLineBelongs(line, first) &&
           (line.LineKind == kLineDescription || line.LineKind == kLineHidden)) {
      op = nx::kOpDelete;
      st = NxWrite(op, detail, nullptr, &line, sizeof line);
      if (st != 0) break;
      // A deletion leaves no current record: start again from the key.
      op = nx::kOpGetGreaterOrEqual;
      key = first;
      st = NxRead(op, detail, &key, &line, sizeof line);
    }
    // Running out of lines is the normal end when the kit was the last item, and the deletions are
    // committed.
    if (Exhausted(st)) st = 0;
    if (st != 0) {
      Reported(st, op, lineFile);
      txn.Abort();
    } else {
      st = txn.Commit();
    }
  }
  // Done after the block, when the transaction is over. The remembered line may be among those
  // deleted, which RestoredOrGone accepts.
  const int back = place.Restore();
  if (RestoredOrGone(back)) return st;
  Reported(back, nx::kOpRestorePosition, lineFile);
  return st != 0 ? st : back;
}
