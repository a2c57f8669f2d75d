/*
 * Edits the bill of materials of one assembly product in a form with a header and a grid.
 * EditProdAssm checks the user's right, looks for open assembly transactions, locks the product
 * and loads the stored lines into a list in memory. The grid routines copy the current row into
 * `entry`, check it there and put it back into the list when the row is left. No bill line is
 * written until Save or DeleteAll calls BillWrite, which replaces the whole bill in one
 * transaction. Once the form has closed, the product's assembly flag is brought into line with the
 * stored lines.
 */
#include "maint/bom/bom_screen.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/dbtable.h"
#include "core/filehandle.h"
#include "core/keypath.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "lookups/autolookup.h"
#include "lookups/flymaster.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "records/assembly_record.h"
#include "records/bom_record.h"

namespace {

enum Column { kColCode = 1, kColDescription = 2, kColQuantity = 3 };

// One line of the list, in memory until F10.
struct BomRow {
  // Ties this entry to its grid row, which carries the same number. Ids count from 1, so 0 stands
  // for a row not yet stored.
  uint32_t id = 0;
  char code[15] = {};
  char description[31] = {};
  double quantity = 0;
  // Used both to show the quantity and to read it back, so the two must agree. ComponentRead puts
  // 1 in place of a zero or negative value from the file.
  int16_t factor = 1;
  bool product = false;
};

int32_t CodeExit(TagForm* form);
int32_t LookupKey(TagForm* form);

FieldBindings RowBindings() {
  return {
      FieldUnbound(kColCode, "%-14sC", 99).At(0, 2).OnExit(&CodeExit),
      FieldUnbound(kColDescription, "%-30s").At(0, 17).Display(),
      FieldUnbound(kColQuantity, "%11.4fF", 100).At(0, 48),
  };
}

// The three file handles belong to the caller and are neither opened nor closed here. `rows` must
// not be resized once the grid is defined, because the grid works on its elements.
struct BomScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header = FieldTableOf({FieldUnbound(1, "%-14s").Display()});
  std::vector<FieldTableEntry> rows;
  int16_t products = 0, services = 0, bills = 0;
  std::string assembly;
  std::vector<BomRow> list;
  BomRow entry;  // the row under the cursor while it is edited
  // The last id given out. It only grows, so a deleted line's id is not used again while the
  // screen is open.
  uint32_t nextId = 0;
  bool loadFailed = false;
};

BomScreen* Of(TagForm* form) { return PkController<BomScreen>(form); }
FieldTableEntry* Rows(BomScreen* s) { return s->rows.data(); }

// Record fields have a fixed width and may lack a terminator, so reading stops at a null or at the
// full size. Trailing spaces are dropped so that "AB   " compares equal to a typed "AB".
std::string Code(const char* text, size_t size) {
  std::string c(text, strnlen(text, size));
  while (!c.empty() && c.back() == ' ') c.pop_back();
  return c;
}

// Finds the list entry behind the current grid row, or null for a new row. The pointer does not
// survive an insert into or erase from the list, so callers that go on to change the list copy the
// id first.
BomRow* Stored(BomScreen* s) {
  if (!PkGridRowStored(Rows(s))) return nullptr;
  const uint32_t id = PkGridRowPosition(Rows(s));
  for (BomRow& r : s->list)
    if (r.id == id) return &r;
  return nullptr;
}

struct KeyBytes {
  char bytes[nx::kMaxKeyLength] = {};
  explicit KeyBytes(const std::string& code) { ItemCodeForm(bytes, code); }
};

// The component as an active product, else as an active service: 0 with the
// row filled, 4 on neither file, else the failing status.
int ComponentRead(BomScreen* s, const std::string& code, BomRow* row, uint8_t* type) {
  KeyBytes key(code);
  TagProduct p{};
  CDbTblActiveProd products(s->products);
  int st = products.Read(nx::kOpGetEqual, key.bytes, &p, sizeof p);
  if (st == nx::kOk) {
    std::memcpy(row->description, p.description, sizeof row->description);
    row->factor = p.buyFraction > 0 ? p.buyFraction : 1;
    row->product = true;
    if (type) *type = p.productType;
    return 0;
  }
  // Only a missing or inactive product leads on to the services. Any other status is a real
  // failure and must not be mistaken for a code that is not a product.
  if (st != nx::kKeyNotFound && st != nx::kEndOfFile && st != kStatusInactiveRecord) return st;
  ServiceRec v{};
  CDbTblActiveServ services(s->services);
  st = services.Read(nx::kOpGetEqual, key.bytes, &v, sizeof v);
  if (st == nx::kOk) {
    std::memcpy(row->description, v.description, sizeof row->description);
    row->factor = v.unitsCount > 0 ? v.unitsCount : 1;
    row->product = false;
    // Services have no product type. CodeCheck looks at the type only when row.product is set.
    if (type) *type = 0;
    return 0;
  }
  if (st == nx::kKeyNotFound || st == nx::kEndOfFile || st == kStatusInactiveRecord) return nx::kKeyNotFound;
  return st;
}

// Every line of the assembly, in key order.
int LinesRead(int16_t bills, const std::string& assembly, std::vector<BomComponentRec>* out) {
  // Starts at the first key at or after the assembly code and stops when another assembly's line
  // turns up. That leaves the status at kOk, which is why kOk counts as a normal end below, along
  // with end of file and key not found.
  KeyBytes key(assembly);
  BomComponentRec line{};
  NxSetDefaults(bills, kBomKeyAssembly, -1);
  int st = NxRead(nx::kOpGetGreaterOrEqual, bills, key.bytes, &line, sizeof line);
  while (st == nx::kOk && Code(line.assemblyCode, sizeof line.assemblyCode) == assembly) {
    out->push_back(line);
    st = NxRead(nx::kOpGetNext, bills, key.bytes, &line, sizeof line);
  }
  if (st == nx::kOk || st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
  MsgDbError(st, 1, nx::kOpGetNext, kAssemblyFile, 0);
  return st;
}

void Load(BomScreen* s) {
  std::vector<BomComponentRec> lines;
  if (LinesRead(s->bills, s->assembly, &lines) != 0) return;
  for (const BomComponentRec& line : lines) {
    BomRow row;
    std::memcpy(row.code, line.componentCode, sizeof row.code);
    row.quantity = line.quantity;
    const int st = ComponentRead(s, Code(line.componentCode, sizeof line.componentCode), &row, nullptr);
    // A component found on neither file still keeps its line, with an empty description and a
    // factor of 1. Any other error sets loadFailed, and EditProdAssm then does not run the form,
    // so a partly loaded list cannot be saved over the full bill.
    if (st != 0 && st != nx::kKeyNotFound) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
      s->loadFailed = true;
      return;
    }
    row.id = ++s->nextId;
    s->list.push_back(row);
    PkGridRowAttach(Rows(s), PkGridRowCreate(row.id), kPkAttachEnd);
  }
}

// ---- the list

int32_t RowShow(TagForm* form) {
  // Runs when a row becomes current and refills `entry` from the list, or empties it for a new
  // row. CodeCheck and RowLeave both build on this copy.
  BomScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const BomRow* r = Stored(s);
  s->entry = r ? *r : BomRow{};
  PkFieldSet(Rows(s), kColCode, Code(s->entry.code, sizeof s->entry.code).c_str());
  PkFieldSet(Rows(s), kColDescription, Code(s->entry.description, sizeof s->entry.description).c_str());
  // A new row shows a blank quantity instead of a zero, so the operator can see that it has not
  // been filled in.
  if (r) PkFieldSetQuantity(Rows(s), kColQuantity, r->quantity, r->factor);
  else PkFieldSet(Rows(s), kColQuantity, "");
  return kPkGoOn;
}

int32_t Refuse(BomScreen* s, int message) {
  MsgShow(message, 1);
  PkFieldSet(Rows(s), kColCode, "");
  PkFieldRedisplay(Rows(s), kColCode);
  return kPkStay;
}

// Checks a code that was typed or picked and fills the row from it. `entry` changes only after
// every test has passed, so a refusal keeps the earlier component there.
int32_t CodeCheck(TagForm* form, const std::string& code) {
  BomScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const BomRow* stored = Stored(s);
  if (code.empty()) {
    // A blank code is let through only on a new row, and only when the last key leads back up,
    // saves or deletes the bill. A stored line cannot be blanked; it has to be deleted.
    const int32_t key = form->lastKey;
    const bool away = key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyF10 ||
                      key == kPkKeyF6;
    if (stored || !away) {
      MsgShow(kMsgBomComponentBlank, 1);
      return kPkStay;
    }
    return kPkGoOn;
  }
  // An unchanged code skips everything below, which also keeps the quantity: passing through the
  // field must not clear it.
  if (code == Code(s->entry.code, sizeof s->entry.code)) return kPkGoOn;
  if (code == s->assembly) return Refuse(s, kMsgBomSelf);
  BomRow row;
  uint8_t type = 0;
  const int st = ComponentRead(s, code, &row, &type);
  if (st == nx::kKeyNotFound) return Refuse(s, kMsgBomItemNotFound);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  if (row.product && type == kProdTypeNonInventory) return Refuse(s, kMsgBomNonInventory);
  // A product may stand in the bill once, while services may repeat. The row being edited is left
  // out by its id; a new row compares against 0, which no list entry has.
  if (row.product)
    for (const BomRow& other : s->list)
      if (other.id != (stored ? stored->id : 0) && other.product && Code(other.code, sizeof other.code) == code)
        return Refuse(s, kMsgBomProductTwice);
  std::snprintf(s->entry.code, sizeof s->entry.code, "%s", code.c_str());
  std::memcpy(s->entry.description, row.description, sizeof row.description);
  s->entry.factor = row.factor;
  s->entry.product = row.product;
  PkFieldSet(Rows(s), kColCode, code.c_str());
  PkFieldSet(Rows(s), kColDescription, Code(row.description, sizeof row.description).c_str());
  // The old quantity was entered for another component, whose factor may differ, so it has to be
  // entered again.
  PkFieldSet(Rows(s), kColQuantity, "");
  PkFieldRedisplay(Rows(s), 0);
  return kPkGoOn;
}

int32_t CodeExit(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s) return kPkGoOn;
  return CodeCheck(form, PkFieldText(Rows(s), kColCode));
}

// The picked code goes through the same CodeCheck as a typed one. The cursor stays in the code
// column whatever the outcome, so the result of the check is not passed on.
int32_t LookupKey(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s || PkFieldCurrent(form) != kColCode) return kPkStay;
  int choice = 1;
  if (MsgAsk(kMsgBomWhichList, 1, &choice, "\x01Product,Service,Cancel") != 0 || choice < 1 || choice > 2)
    return kPkStay;
  const std::string typed = PkFieldText(Rows(s), kColCode);
  std::string chosen;
  if (choice == 1) {
    TagProduct p{};
    if (!FlyProducts(typed.c_str(), 0, s->products, &p, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    chosen = Code(p.code, sizeof p.code);
  } else {
    ServiceRec v{};
    if (!FlyServices(typed.c_str(), 0, s->services, &v, 4, 9, 13, 60, nullptr, 1)) return kPkStay;
    chosen = Code(v.code, sizeof v.code);
  }
  PkFieldSet(Rows(s), kColCode, chosen.c_str());
  PkFieldRedisplay(Rows(s), kColCode);
  CodeCheck(form, chosen);
  return kPkStay;
}

// Moves the edited row into the list. kPkStartOver lets the cursor leave; kPkStay holds it on the
// row, and Save relies on that to stop before writing.
int32_t RowLeave(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s) return kPkStartOver;
  BomRow* stored = Stored(s);
  if (!form->sections[1].sectionChanged) return kPkStartOver;
  const std::string code = PkFieldText(Rows(s), kColCode);
  // A new row without a code is simply dropped, whatever its quantity column holds.
  if (!stored && code.empty()) return kPkStartOver;
  double units = 0;
  if (PkFieldQuantity(Rows(s), kColQuantity, s->entry.factor, &units) != kPkQtyOk) {
    MsgShow(kMsgBomQuantityInvalid, 1);
    return kPkStay;
  }
  s->entry.quantity = units;
  if (stored) {
    // The whole entry is copied over the stored line, but the id must stay the same or the grid
    // row would no longer find it.
    const uint32_t id = stored->id;
    *stored = s->entry;
    stored->id = id;
    return kPkStartOver;
  }
  // The grid row is created before nextId and the list change, so a failure here leaves both
  // untouched.
  PkGridRow* row = PkGridRowCreate(s->nextId + 1);
  if (!row) return kPkStay;
  s->entry.id = ++s->nextId;
  s->list.push_back(s->entry);
  PkGridRowAttach(Rows(s), row, kPkAttachHere);
  return kPkStartOver;
}

// The line has to go from the list as well as the grid, since BillWrite saves the list. The grid
// row goes last because Stored finds the line through it.
int32_t LineDelete(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s) return kPkStay;
  const BomRow* stored = Stored(s);
  if (!stored) {
    MsgShow(kMsgBomLineNotStored, 1);
    return kPkStay;
  }
  const uint32_t id = stored->id;
  for (size_t i = 0; i < s->list.size(); ++i)
    if (s->list[i].id == id) {
      s->list.erase(s->list.begin() + long(i));
      break;
    }
  PkGridRowRemove(Rows(s));
  return kPkGridRedraw;
}

// The stored bill becomes `lines` and the product's flag follows, together:
// a failure leaves both as they were.
bool BillWrite(BomScreen* s, const std::vector<BomRow>& lines) {
  StatusWindowOpen(kColorsSubEntry, -1, -1, 3, 40, "Writing Assembly");
  StatusWindowShow(1);
  TxnScope txn(kAssemblyFile);
  bool ok = txn.Begin() == 0;
  KeyBytes key(s->assembly);
  BomComponentRec line{};
  NxSetDefaults(s->bills, kBomKeyAssembly, -1);
  // `ok` guards each step from here on: if the transaction did not begin, nothing is read, deleted
  // or inserted.
  int st = ok ? NxRead(nx::kOpGetGreaterOrEqual, s->bills, key.bytes, &line, sizeof line) : 0;
  while (ok && st == nx::kOk && Code(line.assemblyCode, sizeof line.assemblyCode) == s->assembly) {
    if ((st = NxWrite(nx::kOpDelete, s->bills, nullptr, &line, sizeof line)) != 0) {
      MsgDbError(st, 1, nx::kOpDelete, kAssemblyFile, 0);
      ok = false;
      break;
    }
    // The record just read is gone, so the next line is found by searching from the key again
    // instead of by a get-next.
    st = NxRead(nx::kOpGetGreaterOrEqual, s->bills, key.bytes, &line, sizeof line);
  }
  if (ok && st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetNext, kAssemblyFile, 0);
    ok = false;
  }
  // Lines are numbered afresh from 0 in list order: three lines become 0, 1 and 2, even if a line
  // between them was deleted on the screen.
  int16_t number = 0;
  for (const BomRow& r : lines) {
    if (!ok) break;
    BomComponentRec out{};
    ItemCodeForm(out.assemblyCode, s->assembly);
    out.lineNumber = number++;
    ItemCodeForm(out.componentCode, Code(r.code, sizeof r.code));
    out.quantity = r.quantity;
    if ((st = NxWrite(nx::kOpInsert, s->bills, nullptr, &out, sizeof out)) != 0) {
      MsgDbError(st, 1, nx::kOpInsert, kAssemblyFile, 0);
      ok = false;
    }
  }
  if (ok) {
    // By its code: reading the components has moved the handle off the assembly.
    TagProduct p{};
    KeyBytes assembly(s->assembly);
    {
      // The inner block limits the change of key to this one read; it ends before the product is
      // updated.
      KeyPath byCode(s->products, kProductKeyCode);
      st = NxRead(nx::kOpGetEqual, s->products, assembly.bytes, &p, sizeof p);
    }
    if (st == 0) {
      p.assemblyFlag = lines.empty() ? 'N' : 'Y';
      st = NxWrite(nx::kOpUpdate, s->products, nullptr, &p, sizeof p);
    }
    if (st != 0) {
      MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
      ok = false;
    }
  }
  // Commit runs only if every step worked, and a failed commit ends in Abort like any other
  // failure.
  ok = ok && txn.Commit() == 0;
  if (!ok) txn.Abort();
  StatusWindowClose();
  return ok;
}

// The row under the cursor may not be in the list yet, so it is taken in first. A bad quantity or
// a failed write keeps the screen open with the list intact.
int32_t Save(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s) return kPkEnd;
  if (RowLeave(form) == kPkStay) return kPkStay;
  return BillWrite(s, s->list) ? kPkEnd : kPkStay;
}

int32_t DeleteAll(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s) return kPkEnd;
  // The preset answer is 2, No, so the bill is deleted only after a deliberate Yes.
  int choice = 2;
  if (MsgAsk(kMsgBomDeleteAll, 1, &choice, "Yes,\x01No") != 0 || choice != 1) return kPkStay;
  if (!BillWrite(s, {})) return kPkStay;
  // Cleared only after the write has succeeded; otherwise the screen goes on with its lines.
  s->list.clear();
  return kPkGridEmptyEnd;
}

int32_t Start(TagForm* form) {
  BomScreen* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldSet(s->header.data(), 1, s->assembly.c_str());
  PkFieldRedisplay(s->header.data(), 1);
  // The stored lines were attached before the form ran: draw them.
  PkGridRedraw(Rows(s));
  PkGridCursorMove(Rows(s), PkGridRowCount(Rows(s)), kColCode);
  return kPkGoOn;
}

// An assembly transaction neither posted nor deleted holds the bill.
bool OpenTransaction(const std::string& assembly, bool* failed) {
  // False can mean either no open transaction or a failed read, so the caller has to look at
  // `failed` as well.
  FileHandle h;
  if (int st = h.Open(kAssemblyHeaderFile)) {
    MsgDbError(st, 1, 0, kAssemblyHeaderFile, 0);
    *failed = true;
    return false;
  }
  NxSetDefaults(h.get(), kAssmHeaderKeyProduct, -1);
  KeyBytes key(assembly);
  TagAssmHeader t{};
  int st = NxRead(nx::kOpGetEqual, h.get(), key.bytes, &t, sizeof t);
  while (st == nx::kOk && Code(t.AssemblyCode, sizeof t.AssemblyCode) == assembly) {
    // Deletion is recognised by how the reference begins; text after the marker makes no
    // difference.
    const bool deleted = std::strncmp(t.Reference, kAssmDeletedReference, std::strlen(kAssmDeletedReference)) == 0;
    if (!deleted && t.PostedFlag != 'Y') return true;
    st = NxRead(nx::kOpGetNext, h.get(), key.bytes, &t, sizeof t);
  }
  if (st != nx::kOk && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetNext, kAssemblyHeaderFile, 0);
    *failed = true;
  }
  return false;
}

}  // namespace

int32_t EditProdAssm(int16_t products, int16_t services, int16_t bills, TagProduct* product, void*) {
  if (!product) return kPkStay;
  if (!UserHasRight(kRightChangeProduct, 0, SignedOnUserId().c_str(), kRightMessageChange)) return kPkStay;
  BomScreen screen;
  screen.products = products;
  screen.services = services;
  screen.bills = bills;
  screen.assembly = Code(product->code, sizeof product->code);
  bool failed = false;
  if (OpenTransaction(screen.assembly, &failed)) {
    MsgShow(kMsgBomTransactionOpen, 1);
    return kPkStay;
  }
  if (failed) return kPkStay;
  // The position is kept because component lookups move this same handle to other products while
  // the form runs. The final read uses it to return to the assembly.
  uint32_t at = 0;
  if (int st = NxPosition(nx::kOpGetPosition, products, &at)) {
    MsgDbError(st, 1, nx::kOpGetPosition, kProductFile, 0);
    return kPkStay;
  }
  {
    TagProduct locked{};
    KeyBytes key(screen.assembly);
    // With the no-wait lock, a product held elsewhere gives an error at once instead of blocking
    // the screen.
    if (int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, products, key.bytes, &locked, sizeof locked)) {
      MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
      return kPkStay;
    }
  }
  // Must run on every way out from here on, or the product stays locked after the screen is gone.
  auto unlock = [&] {
    if (int st = NxUnlock(nx::kOpUnlockAll, products, 0)) MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
  };
  static const FieldBindings bindings = RowBindings();
  screen.rows = FieldTableOf(bindings);
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // The form keeps only a pointer to this object, so it has to live until PkFormRun has returned.
  AutoLookupActiveProd typeAhead(products);
  screen.rows[0].lookup = &typeAhead;
  int32_t result = kPkStay;
  bool opened = false;
  if (PkTemplateLoad(&form, screen.header.data(), 1) && PkGridDefine(&form, 1, Rows(&screen), 3, 1, 10, 60, 1) == 0) {
    ScreenColorsGet(form.window.colors, kColorsSubEntry);
    opened = PkWindowOpen(&form.window, 7, 9, 20, 71, kPkFrameSingle, 0, 32, "Bill of Materials") == 0;
  }
  if (!opened) {
    PkSessionEnd(&form);
    unlock();
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditProdAssm");
  PkWindowPrepare(&form.window);
  // Comes after PkGridDefine because Load attaches a grid row for each line, and before the form
  // runs because Start draws those rows.
  Load(&screen);
  if (!screen.loadFailed) {
    ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysLineDelete, 0);
    PkKeyBind(&form.keys, kPkKeyF5, &LookupKey);
    PkKeyBind(&form.keys, kPkKeyF6, &DeleteAll);
    PkKeyBind(&form.keys, kPkKeyShiftF6, &LineDelete);
    PkKeyBind(&form.keys, kPkKeyF10, &Save);
    PkKeyUnbind(&form.keys, kPkKeyF8);
    PkKeyFinish(&form.keys);
    form.sections[1].rowShow = &RowShow;
    form.sections[1].rowLeave = &RowLeave;
    form.sections[1].leaveCheck = &ScreenLeaveRoutine;
    form.sections[0].leaveCheck = &ScreenLeaveRoutine;
    form.startRoutine = &Start;
    PkFormRun(&form);
  }
  PkWindowClose(&form.window);
  PkSessionEnd(&form);

  // The flag follows what ZORASSM holds, whatever key ended the screen.
  TagProduct stored{};
  if (int st = NxRead(nx::kOpGetDirect, products, &at, &stored, sizeof stored)) {
    MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
    unlock();
    return 2;
  }
  std::vector<BomComponentRec> lines;
  LinesRead(bills, screen.assembly, &lines);
  const char flag = lines.empty() ? 'N' : 'Y';
  // The caller's own copy is set too, so that a later save of the product from there does not
  // bring back the old flag.
  product->assemblyFlag = flag;
  // The record is written only when the flag differs, and from the fresh copy read above, so other
  // fields keep their stored values.
  if (stored.assemblyFlag != flag) {
    stored.assemblyFlag = flag;
    if (int st = NxWrite(nx::kOpUpdate, products, nullptr, &stored, sizeof stored))
      MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
  }
  unlock();
  return result;
}
