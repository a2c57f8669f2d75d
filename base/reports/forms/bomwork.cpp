/*
 * Builds the two temporary database files that a bill of materials prints from, one for the header
 * and one for the components. BomWorkCreate makes and opens them, one of the two explode functions
 * fills them, and BomWorkRemove closes and deletes them. A product is exploded from its bill with
 * needs, shortages and costs worked out on the way, while a stored transaction keeps the figures
 * of its own lines. Both routes insert the components first and the header last. The header and
 * component inside BomWorkFiles are the buffers from which the records are written.
 */
#include "reports/forms/bomwork.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/syspref.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/bom_record.h"

namespace {

constexpr int kCodeChars = 14;
constexpr int kCostingOption = 8;  // system option: 'A' average, 'S' standard, 'L' last
constexpr int kMsgNoBill = 87;
constexpr int kMsgComponentMissing = 293;
constexpr int kNameTries = 64;
constexpr int16_t kOpCreate = 0;
constexpr int16_t kWorkPageSize = 1024;

// Both statuses mean that no record is left or matches, which callers treat as an answer and not
// as a database failure.
bool Exhausted(int status) { return status == nx::kEndOfFile || status == nx::kKeyNotFound; }

// An item code as a key, in its stored form.
struct CodeKey {
  explicit CodeKey(const char* text, size_t width = kCodeChars) { ItemCodeForm(bytes, CodeView(text, width)); }
  char bytes[nx::kMaxKeyLength] = {};
};

// Trailing blanks are dropped, so a padded "AB12  " and a terminated "AB12" compare as equal.
std::string CodeOf(const char* text, size_t width = kCodeChars) {
  std::string c(text, strnlen(text, width));
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// One generator serves the whole process, so successive stems continue the same sequence;
// BomWorkNamesSeed makes that sequence repeatable.
std::mt19937& NameDraw() {
  static std::mt19937 draw(std::random_device{}() ^ unsigned(getpid()));
  return draw;
}

// A stem no one else draws: a clash with a file of another station or
// process is still caught by the exclusive create and retried.
std::string FreshStem() {
  static const char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
  std::string stem = "IF";
  for (int i = 0; i < 6; ++i) stem += kChars[NameDraw()() % (sizeof kChars - 1)];
  return stem;
}

// Creates one work file; 0, the clash status (not shown), or another failure
// (shown).
int CreateWork(const char* path, int recordLength) {
  nx::NxFileSpec spec{};
  spec.recordLength = int16_t(recordLength);
  spec.pageSize = kWorkPageSize;
  spec.keyCount = 1;
  nx::NxKeySpec key{};
  key.position = 1;
  key.length = kAssmTranNumberSize;
  // Duplicates must be allowed, because the components of one transaction share its number, and a
  // product explosion leaves the number unset on each component.
  key.flags = nx::kKeyDuplicates | nx::kKeyModifiable;
  key.type = nx::kTypeString;
  const int st = NxCreate(path, &spec, &key, int16_t(sizeof key), 0);
  if (st != 0 && st != nx::kFileExists) MsgDbErrorPath(st, 1, kOpCreate, path, 0);
  return st;
}

// Zero stands for a handle that is not open. Clearing both keeps a second call from closing them
// again.
void CloseWork(BomWorkFiles* w) {
  if (w->headerHandle) NxClose(w->headerHandle);
  if (w->componentHandle) NxClose(w->componentHandle);
  w->headerHandle = 0;
  w->componentHandle = 0;
}

// Callers close the files first; an empty path means there is no file to delete.
void DeleteWork(BomWorkFiles* w) {
  if (w->headerPath[0]) NxDelete(w->headerPath);
  if (w->componentPath[0]) NxDelete(w->componentPath);
}

// Reads a product by code into *p: 1 found, 0 not on file, -1 another
// failure (shown).
int ProductGet(int16_t products, const char* code, TagProduct* p) {
  CodeKey key(code);
  NxSetDefaults(products, 0, -1);
  const int st = NxRead(nx::kOpGetEqual, products, key.bytes, p, sizeof *p);
  if (st == 0) return 1;
  *p = TagProduct{};
  if (Exhausted(st)) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
  return -1;
}

// Returns the same codes as ProductGet, but does not clear *s when the service is not found.
int ServiceGet(int16_t services, const char* code, ServiceRec* s) {
  CodeKey key(code);
  NxSetDefaults(services, 0, -1);
  const int st = NxRead(nx::kOpGetEqual, services, key.bytes, s, sizeof *s);
  if (st == 0) return 1;
  if (Exhausted(st)) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kServiceFile, 0);
  return -1;
}

// The component's product record (a service in product form); false after
// message 293 when it is neither.
bool ComponentProduct(int16_t products, int16_t services, const char* code, TagProduct* p, ServiceRec* s,
                      bool* service) {
  *service = false;
  const int found = ProductGet(products, code, p);
  if (found == 1) return true;
  // Services are tried only when the product is not on file. A failed product read (-1) has
  // already shown its own message, so message 293 does not follow it.
  if (found == 0 && ServiceGet(services, code, s) == 1) {
    BomServiceAsProduct(*s, p);
    *service = true;
    return true;
  }
  if (found == 0) MsgShow(kMsgComponentMissing, kMsgOwnHelp);
  return false;
}

// The assembly's product record into the header; a failure leaves it clear.
void HeaderProduct(int16_t products, BomHeaderWork* h) {
  if (ProductGet(products, h->header.AssemblyCode, &h->product) == 0)
    MsgDbError(nx::kKeyNotFound, 1, nx::kOpGetEqual, kProductFile, 0);
  // Copied after a failed read too: the product is clear then, so the factor becomes the cleared
  // record's value.
  h->header.BuyFraction = h->product.buyFraction;
}

template <typename Record>
bool InsertWork(int16_t handle, const char* path, Record* record) {
  char key[nx::kMaxKeyLength] = {};
  const int st = NxWrite(nx::kOpInsert, handle, key, record, sizeof *record);
  if (st != 0) MsgDbErrorPath(st, 1, nx::kOpInsert, path, 0);
  return st == 0;
}

bool InsertComponent(BomWorkFiles* w) { return InsertWork(w->componentHandle, w->componentPath, &w->component); }

bool InsertHeader(BomWorkFiles* w) { return InsertWork(w->headerHandle, w->headerPath, &w->header); }

// How many assemblies the header's quantity makes, as the print shows it.
double Multiplier(const TagAssmHeader& h) {
  char text[64] = {};
  // The quantity goes through its printed text and back, so the needs agree with the figure on the
  // form. Text without a leading number would give 0.
  PkQtyFormat(h.Quantity, ProductFraction(h.BuyFraction), "%11.4fF", text, sizeof text, 1);
  return PkRound(std::atof(text), 4);
}

double CostOf(const TagProduct& p, char costing) {
  switch (costing) {
    case 'S': return p.standardCost;
    case 'L': return p.lastCost;
    // Any option other than 'S' or 'L' falls back to the average cost.
    default: return p.averageCost;
  }
}

}  // namespace

// Puts a service into product form, so the form's product codes work for both. Fields without a
// counterpart, such as quantities and costs, stay clear. The copies use the product's field sizes,
// so the service fields must be at least as wide.
void BomServiceAsProduct(const ServiceRec& s, TagProduct* p) {
  *p = TagProduct{};
  std::memcpy(p->code, s.code, sizeof p->code);
  std::memcpy(p->description, s.description, sizeof p->description);
  std::memcpy(p->sellMeasure, s.sellMeasure, sizeof p->sellMeasure);
  // A service has one measure and one units count, which fill both the buying and the selling
  // fields.
  std::memcpy(p->buyMeasure, s.sellMeasure, sizeof p->buyMeasure);
  std::memcpy(p->taxCode1, s.taxCode1, sizeof p->taxCode1);
  std::memcpy(p->taxCode2, s.taxCode2, sizeof p->taxCode2);
  p->taxableFlag = s.taxableFlag;
  p->secondTotalFlag = s.secondTotalFlag;
  p->spareFlag = s.spareFlag;
  p->serialFlag = s.serialFlag;
  p->buyFraction = s.unitsCount;
  p->sellFraction = s.unitsCount;
  p->lastSaleDate = s.lastSaleDate;
  p->salesPrice = s.retailPrice;
  p->wholesalePrice = s.wholesalePrice;
  std::memcpy(p->historySales, s.historyAmounts, sizeof p->historySales);
  std::memcpy(p->historyQtySold, s.historyQuantities, sizeof p->historyQtySold);
}

void BomWorkNamesSeed(unsigned seed) { NameDraw().seed(seed); }

bool BomWorkCreateHeader(BomWorkFiles* w) { return CreateWork(w->headerPath, kBomWorkHeaderSize) == 0; }

bool BomWorkCreateLines(BomWorkFiles* w) { return CreateWork(w->componentPath, kBomWorkComponentSize) == 0; }

// Returns 1 with both files open, or 0 with both paths empty. It resets the whole of *w, so the
// selection's code, quantity, date and reference must be set after this call.
int BomWorkCreate(BomWorkFiles* w, const char* folder) {
  *w = BomWorkFiles{};
  std::string dir = folder ? folder : "";
  while (!dir.empty() && dir.back() == ' ') dir.pop_back();
  while (!dir.empty() && dir.front() == ' ') dir.erase(0, 1);
  if (!dir.empty() && dir.back() != '/') dir += '/';
  // The longest name added is an eight-character stem with ".db", 11 characters and a terminator,
  // so 16 leaves room.
  if (dir.size() + 16 >= sizeof w->folder) return 0;
  PkTextCopy(w->folder, sizeof w->folder, dir.c_str());
  bool made = false;
  for (int i = 0; i < kNameTries && !made; ++i) {
    const std::string stem = dir + FreshStem();
    PkTextCopy(w->headerPath, sizeof w->headerPath, (stem + ".db").c_str());
    PkTextCopy(w->componentPath, sizeof w->componentPath, stem.c_str());
    const int hs = CreateWork(w->headerPath, kBomWorkHeaderSize);
    if (hs == nx::kFileExists) continue;
    if (hs != 0) break;
    const int cs = CreateWork(w->componentPath, kBomWorkComponentSize);
    if (cs == 0) {
      made = true;
    } else {
      // Both files share one stem, so a clash on the second gives up the first as well, and a new
      // stem is tried for the pair.
      NxDelete(w->headerPath);
      if (cs != nx::kFileExists) break;
    }
  }
  if (!made) {
    // The paths may name files that belong to another process; emptying them keeps BomWorkRemove
    // from deleting those.
    w->headerPath[0] = w->componentPath[0] = 0;
    return 0;
  }
  if (NxOpen(&w->headerHandle, w->headerPath, nx::kModeNormal) != 0 ||
      NxOpen(&w->componentHandle, w->componentPath, nx::kModeNormal) != 0) {
    MsgShow(kMsgBomWorkOpen, kMsgOwnHelp);
    CloseWork(w);
    DeleteWork(w);
    w->headerPath[0] = w->componentPath[0] = 0;
    return 0;
  }
  return 1;
}

int BomWorkRemove(BomWorkFiles* w) {
  CloseWork(w);
  DeleteWork(w);
  w->headerPath[0] = w->componentPath[0] = 0;
  return 1;
}

// Explodes the bill one level deep: a component that is itself an assembly is listed, not opened.
// It returns false once a message has been shown, and components inserted before the failure stay
// in the work file.
bool BomExplodeProduct(BomWorkFiles* w) {
  BomHeaderWork& h = w->header;
  h.header = TagAssmHeader{};
  h.header.Quantity = w->quantity;
  double total = 0;
  FileSet files;
  if (files.Open({kProductFile, kServiceFile, kAssemblyFile}) != 0) return false;
  const int16_t products = files[0], services = files[1], bills = files[2];

  const std::string wanted = CodeOf(w->assemblyCode);
  CodeKey key(w->assemblyCode);
  BomComponentRec bill{};
  NxSetDefaults(bills, kBomKeyAssembly, -1);
  // Finds the first bill record at or after the code. The comparison in the loop below ends the
  // walk where the records of another assembly begin.
  int st = NxRead(nx::kOpGetGreaterOrEqual, bills, key.bytes, &bill, sizeof bill);
  if (st != 0) {
    if (Exhausted(st)) MsgShow(kMsgNoBill, kMsgOwnHelp);
    else MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, kAssemblyFile, 0);
    return false;
  }
  ItemCodeForm(h.header.AssemblyCode, wanted);
  const int assembly = ProductGet(products, h.header.AssemblyCode, &h.product);
  if (assembly == 0) MsgDbError(nx::kKeyNotFound, 1, nx::kOpGetEqual, kProductFile, 0);
  h.header.BuyFraction = h.product.buyFraction;
  // The header's BuyFraction must be set before this, because the multiplier is formatted with it.
  const double multiplier = Multiplier(h.header);
  const char costing = SysPrefGetChar(kCostingOption);
  int16_t lineNumber = 0;
  while (assembly == 1 && st == 0 && CodeOf(bill.assemblyCode) == wanted) {
    BomComponentWork& c = w->component;
    c = BomComponentWork{};
    ServiceRec service{};
    bool isService = false;
    if (!ComponentProduct(products, services, bill.componentCode, &c.product, &service, &isService)) return false;
    TagAssmDetail& line = c.line;
    line.Sequence = lineNumber++;
    ItemCodeForm(line.ComponentCode, CodeOf(bill.componentCode));
    // Two per assembly with a multiplier of 5 makes a need of 10.
    line.Needed = bill.quantity * multiplier;
    double cost = 0;
    if (isService) {
      // A service has no stock, so it counts as fully available; NewOnHand stays 0 and the whole
      // need is costed.
      line.Available = line.Needed;
      line.BuyFraction = service.unitsCount;
      cost = service.retailPrice;
    } else {
      const TagProduct& p = c.product;
      // Stock already committed is not available, and an overcommitted product counts as 0, not as
      // a negative quantity.
      line.Available = std::max(0.0, p.quantityOnHand - p.quantityCommitted);
      line.BuyFraction = p.buyFraction;
      cost = CostOf(p, costing);
      // With 10 needed and 25 available, NewOnHand is 15 and the cost covers 10. With only 4
      // available, ShortQty is 6, NewOnHand stays 0 and the cost covers 4.
      if (line.Available >= line.Needed) {
        line.ShortOverride = 'N';
        line.NewOnHand = line.Available - line.Needed;
      } else {
        line.ShortOverride = 'Y';
        line.ShortQty = line.Needed - line.Available;
      }
    }
    // Only what is on hand is costed; a factor of 0 counts as 1.
    line.AmountShifted = (line.Available - line.NewOnHand) * (cost / ProductFraction(line.BuyFraction));
    total += line.AmountShifted;
    if (!InsertComponent(w)) return false;
    st = NxRead(nx::kOpGetNext, bills, key.bytes, &bill, sizeof bill);
  }
  if (st != 0 && !Exhausted(st)) {
    MsgDbError(st, 1, nx::kOpGetNext, kAssemblyFile, 0);
    return false;
  }
  PkTextCopy(h.header.Reference, sizeof h.header.Reference, w->reference);
  h.header.TranDate = w->date;
  // The total is known only after the last component, which is why the header is inserted last.
  h.header.Amount = total;
  if (assembly == 1) HeaderProduct(products, &h);
  return InsertHeader(w);
}

bool BomExplodeTransaction(BomWorkFiles* w) {
  FileSet files;
  if (files.Open({kAssemblyHeaderFile, kAssemblyLineFile, kProductFile, kServiceFile}) != 0) return false;
  const int16_t headers = files[0], lines = files[1], products = files[2], services = files[3];
  BomHeaderWork& h = w->header;
  char number[kAssmTranNumberSize] = {};
  // The number is saved first, because reading the header from file overwrites h.header, and the
  // line search still needs it.
  std::memcpy(number, h.header.TranNumber, kAssmTranNumberSize - 1);
  // A blank assembly code means the caller supplied no header, so the stored one is read by
  // number.
  if (CodeOf(h.header.AssemblyCode).empty()) {
    char key[nx::kMaxKeyLength] = {};
    std::memcpy(key, number, kAssmTranNumberSize - 1);
    NxSetDefaults(headers, kAssmHeaderKeyNumber, -1);
    const int st = NxRead(nx::kOpGetEqual, headers, key, &h.header, sizeof h.header);
    if (st != 0) {
      if (Exhausted(st)) MsgShow(kMsgNoBill, kMsgOwnHelp);
      else MsgDbError(st, 1, nx::kOpGetEqual, kAssemblyHeaderFile, 0);
      return false;
    }
  }
#pragma pack(push, 1)
  // Packed so that the sequence follows the number without padding, in the layout the line file's
  // key expects.
  struct {
    char number[kAssmTranNumberSize];
    int16_t sequence;
  } key{};
#pragma pack(pop)
  std::memcpy(key.number, number, kAssmTranNumberSize - 1);
  // The lowest possible sequence makes the greater-or-equal read land on the transaction's first
  // line, whatever its sequence is.
  key.sequence = INT16_MIN;
  NxSetDefaults(lines, kAssmLineKeyNumber, -1);
  TagAssmDetail line{};
  int16_t op = nx::kOpGetGreaterOrEqual;
  int st = NxRead(op, lines, &key, &line, sizeof line);
  // The reads run on into the next transaction, so a change of number ends the loop.
  while (st == 0 && std::strncmp(line.TranNumber, number, kAssmTranNumberSize - 1) == 0) {
    BomComponentWork& c = w->component;
    c = BomComponentWork{};
    c.line = line;
    ServiceRec service{};
    bool isService = false;
    if (!ComponentProduct(products, services, line.ComponentCode, &c.product, &service, &isService)) return false;
    if (!InsertComponent(w)) return false;
    // The operation is kept in a variable so that a failure message names the read that failed.
    op = nx::kOpGetNext;
    st = NxRead(op, lines, &key, &line, sizeof line);
  }
  if (st != 0 && !Exhausted(st)) {
    MsgDbError(st, 1, op, kAssemblyLineFile, 0);
    return false;
  }
  HeaderProduct(products, &h);
  // Must follow HeaderProduct, which sets BuyFraction: a quantity of 3 with a factor of 12 becomes
  // 36.
  h.header.Quantity *= ProductFraction(h.header.BuyFraction);
  return InsertHeader(w);
}
