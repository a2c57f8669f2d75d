/*
 * Edits the list of alternate products kept for one product. The list is held in memory: the
 * form's routines add, change and remove entries there, and the file is written when F10 or F6
 * reaches Rewrite, which deletes the product's rows and, for F10, inserts the list again. Grid
 * rows carry an id that ties them to list entries, so grid and list must change together.
 * EditAltProduct locks the product record before the form runs, then writes it back and unlocks
 * it. AltProductsDelete offers the row deletion to callers without the screen.
 */
#include "maint/altproduct/altproduct_screen.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "core/txnscope.h"
#include "lookups/flymaster.h"
#include "maint/product/product_screen.h"
#include "nexdb/nexdb.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/altproduct_record.h"

namespace {

enum Field { kCode = 1, kDescription = 2 };
constexpr int kHeaderProduct = 1;
constexpr int kMsgAltIsProduct = 1832;  // texts of their own: the bill of materials has 183, 565, 1079
constexpr int kMsgAltNonInventory = 5652;
constexpr int kMsgAltTwice = 1759;
constexpr int kMsgAltDeleteAll = 10792;
constexpr int kHelp = 1194;

// A buffer-length status still counts as a read that brought a row. The writes here compare with
// kOk instead, so the same status fails a write.
bool Ok(int16_t st) { return st == nx::kOk || st == nx::kDataBufferLength; }
bool Missing(int16_t st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

std::string CodeOf(const char* text, size_t size) { return FieldTextOf(text, size); }

// The whole buffer is zeroed before the code goes in, so bytes left by an earlier, longer key
// cannot become part of the search key.
void KeyOf(char* key, const std::string& code) {
  std::memset(key, 0, nx::kMaxKeyLength);
  ItemCodeForm(key, code);
}

// Declared ahead because Bindings takes its address.
int32_t CodeCheck(TagForm* form);

FieldBindings Bindings() {
  using K = FieldKind;
  using R = TagAltProduct;
  return {
      FieldBind(kCode, K::kCode, FIELD_AT(R, altCode), "%-14sC", kHelp, 0x80).At(0, 3).OnExit(&CodeCheck),
      FieldBind(kDescription, K::kText, FIELD_AT(R, description), "%-30s", kHelp).At(0, 18).Display(),
  };
}

// The form's routines reach this object through form.controller, so it must live until PkFormRun
// returns. Both file handles belong to the caller; nothing here opens or closes them.
struct AltScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> header =
      FieldTableOf({FieldUnbound(kHeaderProduct, "%-14s").Display()});
  std::vector<FieldTableEntry> lines = FieldTableOf(AltProductFieldTable());
  int16_t products = 0, alts = 0;
  TagProduct* product = nullptr;
  std::string code;  // the product's own
  // The id is the number the grid row was created with. Entries are found by it and not by their
  // index, which shifts when an earlier entry is erased.
  struct Line {
    uint32_t id;
    TagAltProduct data;
  };
  std::vector<Line> list;
  // The last id given out. It only grows, so the id of a removed line does not come back while the
  // screen is open.
  uint32_t nextId = 0;
};

AltScreen* Of(TagForm* form) { return PkController<AltScreen>(form); }

// Gives null for a row that has no list entry yet, such as a new one being typed. The pointer
// leads into the vector, so it holds only until the next push_back or erase.
AltScreen::Line* Stored(AltScreen* s) {
  if (!PkGridRowStored(s->lines.data())) return nullptr;
  const uint32_t id = PkGridRowPosition(s->lines.data());
  for (AltScreen::Line& l : s->list)
    if (l.id == id) return &l;
  return nullptr;
}

void Append(AltScreen* s, const TagAltProduct& line) { s->list.push_back({++s->nextId, line}); }

// Seeks the first row at or after the product's code and reads on until another product's row
// turns up; a product without rows ends the loop at once. Reaching the end of the file is a normal
// finish and shows no message.
int16_t Load(AltScreen* s) {
  char key[nx::kMaxKeyLength];
  KeyOf(key, s->code);
  TagAltProduct row{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, s->alts, key, &row, sizeof row);
  while (Ok(st) && CodeOf(row.productCode, sizeof row.productCode) == s->code) {
    Append(s, row);
    st = NxRead(nx::kOpGetNext, s->alts, key, &row, sizeof row);
  }
  if (!Ok(st) && !Missing(st)) MsgDbError(st, 1, nx::kOpGetNext, kProductAltFile, 0);
  return st;
}

// A row without a list entry is shown from a zeroed record, so a new row starts blank.
int32_t LineShow(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s) return kPkGoOn;
  TagAltProduct line{};
  if (const AltScreen::Line* l = Stored(s)) line = l->data;
  ShowFields(s->lines.data(), AltProductFieldTable(), &line);
  return kPkGoOn;
}

int32_t Refuse(AltScreen* s, int message) {
  MsgShow(message, kMsgOwnHelp);
  PkFieldSet(s->lines.data(), kCode, "");
  PkFieldRedisplay(s->lines.data(), kCode);
  return kPkStay;
}

// An edited code passes when it names an inventory product on file, differs from the screen's own
// product and is not in the list already. Passing also fills the description field, which Typed
// later copies into the line.
int32_t CodeCheck(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s) return kPkGoOn;
  FieldTableEntry* f = s->lines.data();
  const std::string code = PkFieldText(f, kCode);
  if (code.empty()) {
    const int32_t key = form->lastKey;
    // A blank code may be left only by these keys; LineSave then drops the line instead of storing
    // it.
    const bool away = key == kPkKeyUp || key == kPkKeyPgUp || key == kPkKeyCtrlHome || key == kPkKeyF10 ||
                      key == kPkKeyF6;
    if (away) return kPkGoOn;
    MsgShow(kMsgProdCodeMissing, kMsgOwnHelp);
    return kPkStay;
  }
  // An unedited code passes without another read of the product file, so code that fills the field
  // itself must set this flag, as Lookup does.
  if (!form->sections[form->currentSlot].fieldChanged) return kPkGoOn;
  if (code == s->code) return Refuse(s, kMsgAltIsProduct);
  char key[nx::kMaxKeyLength];
  KeyOf(key, code);
  TagProduct other{};
  // The product file keeps its place: the screen reads its product back by it.
  uint32_t at = 0;
  const bool kept = NxPosition(nx::kOpGetPosition, s->products, &at) == nx::kOk;
  const int16_t st = NxRead(nx::kOpGetEqual, s->products, key, &other, sizeof other);
  // Restored before the status is judged, so a refused code leaves the file's place as it was too.
  if (kept) NxPosition(nx::kOpRestorePosition, s->products, &at);
  if (!Ok(st)) {
    if (Missing(st)) return Refuse(s, kMsgProdAltNotOnFile);
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }
  if (other.productType == kProdTypeNonInventory) return Refuse(s, kMsgAltNonInventory);
  // The entry being edited is left out of the duplicate test, otherwise retyping its own code
  // would be refused. For a new row this is null and the whole list is compared.
  const AltScreen::Line* self = Stored(s);
  for (const AltScreen::Line& l : s->list)
    if (&l != self && CodeOf(l.data.altCode, sizeof l.data.altCode) == code) return Refuse(s, kMsgAltTwice);
  PkFieldSet(f, kDescription, CodeOf(other.description, sizeof other.description).c_str());
  PkFieldRedisplay(f, kDescription);
  return kPkGoOn;
}

TagAltProduct Typed(AltScreen* s) {
  TagAltProduct line{};
  CollectFields(s->lines.data(), AltProductFieldTable(), &line);
  PkTextCopy(line.description, sizeof line.description, PkFieldText(s->lines.data(), kDescription).c_str());
  return line;
}

int32_t LineSave(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s || !form->sections[1].sectionChanged) return kPkStartOver;
  const TagAltProduct line = Typed(s);
  // A code blanked on its way out (Up, F10) is not a line.
  if (line.altCode[0] == 0) return kPkStartOver;
  if (AltScreen::Line* l = Stored(s)) {
    l->data = line;
    return kPkStartOver;
  }
  // The row is created first, so a failure leaves the list unchanged. Its number is the id Append
  // is about to give: after three loaded lines nextId is 3, the row gets 4 and Append stores the
  // entry as 4.
  PkGridRow* row = PkGridRowCreate(s->nextId + 1);
  if (!row) return kPkStay;
  Append(s, line);
  PkGridRowAttach(s->lines.data(), row, kPkAttachHere);
  return kPkStartOver;
}

int32_t Lookup(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s) return kPkStay;
  TagProduct chosen{};
  const std::string typed = PkFieldText(s->lines.data(), kCode);
  if (!FlyProducts(typed.c_str(), 1, s->products, &chosen, 4, 5, 13, 'D', nullptr, 1)) return kPkStay;
  PkFieldSet(s->lines.data(), kCode, CodeOf(chosen.code, sizeof chosen.code).c_str());
  // CodeCheck passes over an unchanged field and LineSave an unchanged section, so a picked code
  // needs both flags set as if it had been typed.
  form->sections[form->currentSlot].fieldChanged = 1;
  form->sections[form->currentSlot].sectionChanged = 1;
  if (CodeCheck(form) != kPkGoOn) return kPkStay;
  return kPkAccepted;
}

int32_t LineRemove(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s || !PkGridRowStored(s->lines.data())) return kPkStay;
  // Taken while the grid row still exists. The row on file stays until Save rewrites the list.
  const uint32_t id = PkGridRowPosition(s->lines.data());
  s->list.erase(std::remove_if(s->list.begin(), s->list.end(), [id](const AltScreen::Line& l) { return l.id == id; }),
                s->list.end());
  PkGridRowRemove(s->lines.data());
  return kPkGridRedraw;
}

// Each delete is followed by a fresh search from the rebuilt key, so the loop does not rely on the
// place of a deleted record. Finding no rows is success and returns 0. A failed delete returns at
// once with the earlier deletes already done; undoing them is up to the caller's transaction.
int16_t DeleteRows(int16_t handle, const std::string& code, StatusCounter* notice) {
  char key[nx::kMaxKeyLength];
  KeyOf(key, code);
  TagAltProduct row{};
  int16_t st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &row, sizeof row);
  while (Ok(st) && CodeOf(row.productCode, sizeof row.productCode) == code) {
    st = NxWrite(nx::kOpDelete, handle, nullptr, &row, sizeof row);
    if (st != nx::kOk) return st;
    if (notice) notice->Advance();
    KeyOf(key, code);
    st = NxRead(nx::kOpGetGreaterOrEqual, handle, key, &row, sizeof row);
  }
  return Ok(st) || Missing(st) ? int16_t(0) : st;
}

// The old rows go and the list's lines come in one transaction: a failure
// keeps the rows as they were.
bool Rewrite(AltScreen* s, bool withLines, const char* notice) {
  // The notice is the name of a text resource; when no text is found for it, the name itself
  // becomes the title.
  char title[kPkTextMaxChars + 1] = {};
  if (PkResourceTextGet(notice, title, sizeof title) != 0) PkTextCopy(title, sizeof title, notice);
  StatusCounter counter(title);
  TxnScope txn(kProductAltFile);
  if (txn.Begin() != 0) return false;
  int16_t st = DeleteRows(s->alts, s->code, &counter);
  // Follows the phase, so that the message below names the operation that failed.
  int op = nx::kOpDelete;
  if (st == 0 && withLines) {
    op = nx::kOpInsert;
    int16_t number = 0;
    for (const AltScreen::Line& l : s->list) {
      TagAltProduct row = l.data;
      std::memset(row.productCode, 0, sizeof row.productCode);
      ItemCodeForm(row.productCode, s->code);
      // Lines are numbered afresh from 0 in list order: after the second of three is removed, the
      // remaining two are written as 0 and 1.
      row.line = number++;
      st = NxWrite(nx::kOpInsert, s->alts, nullptr, &row, sizeof row);
      if (st != nx::kOk) break;
      counter.Advance();
    }
  }
  if (st != 0) {
    // Undone before the message, so the transaction is not open while the user reads it.
    txn.Abort();
    MsgDbError(st, 1, op, kProductAltFile, 0);
    return false;
  }
  return txn.Commit() == 0;
}

int32_t Save(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s) return kPkStay;
  return Rewrite(s, true, "RSWritingAltProd") ? kPkEnd : kPkStay;
}

int32_t DeleteAll(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s) return kPkStay;
  int choice = 1;
  // A prompt that fails counts as No. The list is cleared only after the rows are gone from the
  // file, so a failed deletion leaves the screen's lines in place.
  if (MsgAsk(kMsgAltDeleteAll, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  if (!Rewrite(s, false, "RSDeletingAltProd")) return kPkStay;
  s->list.clear();
  return kPkGridEmptyEnd;
}

int32_t Start(TagForm* form) {
  AltScreen* s = Of(form);
  if (!s) return kPkGoOn;
  PkFieldSet(s->header.data(), kHeaderProduct, s->code.c_str());
  PkFieldRedisplay(s->header.data(), kHeaderProduct);
  // The stored lines were attached before the form ran: draw them.
  PkGridRedraw(s->lines.data());
  PkGridCursorMove(s->lines.data(), PkGridRowCount(s->lines.data()), kCode);
  return kPkGoOn;
}

void Unlock(int16_t handle) {
  const int16_t st = NxUnlock(nx::kOpUnlockAll, handle, 0);
  if (st != nx::kOk) MsgDbError(st, 1, nx::kOpUnlockAll, kProductFile, 0);
}

}  // namespace

const FieldBindings& AltProductFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// Shows neither progress nor a message and begins no transaction: the status goes back to the
// caller, 0 also when the product had no rows.
int16_t AltProductsDelete(int16_t altHandle, const char* code) {
  return DeleteRows(altHandle, CodeOf(code, kItemCodeSize - 1), nullptr);
}

int32_t EditAltProduct(int16_t productHandle, int16_t altHandle, TagProduct* product) {
  if (!product) return kPkStay;
  AltScreen screen;
  screen.products = productHandle;
  screen.alts = altHandle;
  screen.product = product;
  screen.code = CodeOf(product->code, sizeof product->code);
  uint32_t position = 0;
  int16_t st = NxPosition(nx::kOpGetPosition, productHandle, &position);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetPosition, kProductFile, 0);
    return kPkStay;
  }
  char key[nx::kMaxKeyLength];
  KeyOf(key, screen.code);
  TagProduct scratch{};
  // The lock does not wait: if it cannot be had, the status is shown and the screen does not open.
  // The read goes into scratch so that the caller's record is not overwritten.
  st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, productHandle, key, &scratch, sizeof scratch);
  if (!Ok(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return kPkStay;
  }

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.header.data(), kHeaderProduct) ||
      PkGridDefine(&form, 1, screen.lines.data(), 3, 1, 10, 48, 1) != 0) {
    PkSessionEnd(&form);
    Unlock(productHandle);
    return kPkStay;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 7, 9, 20, 58, kPkFrameSingle, 0, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    Unlock(productHandle);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditAltProduct");
  PkWindowPrepare(&form.window);

  // The list must be filled before the rows are attached, since each row takes the id of its line.
  Load(&screen);
  for (const AltScreen::Line& l : screen.list)
    PkGridRowAttach(screen.lines.data(), PkGridRowCreate(l.id), kPkAttachEnd);

  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysAdd, 0);
  ScreenKeyBind(&form.keys, kPkKeyF5, &Lookup);
  // Deleting every row needs no check of the line being typed.
  if (const int f6 = ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteAll); f6 >= 0)
    form.keys.entries[f6].flags[1] = form.keys.entries[f6].flags[2] = 0;
  ScreenKeyBind(&form.keys, kPkKeyShiftF6, &LineRemove);
  ScreenKeyBind(&form.keys, kPkKeyF10, &Save);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  PkKeyUnbind(&form.keys, kPkKeyF9);
  PkKeyFinish(&form.keys);
  form.sections[1].rowShow = &LineShow;
  form.sections[1].rowLeave = &LineSave;
  form.sections[1].leaveCheck = &ScreenLeaveRoutine;
  form.sections[0].leaveCheck = &ScreenLeaveRoutine;
  form.startRoutine = &Start;
  PkFormRun(&form);

  int32_t result = kPkStay;
  uint32_t at = position;
  // Reading by the saved position makes the product the current record again, which the update
  // then replaces with the caller's copy. This runs however the form was left. If the read fails,
  // nothing is updated and the caller gets kPkStartOver.
  st = NxRead(nx::kOpGetDirect, productHandle, &at, &scratch, sizeof scratch);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetDirect, kProductFile, 0);
    result = kPkStartOver;
  } else if ((st = NxWrite(nx::kOpUpdate, productHandle, nullptr, product, sizeof *product)) != nx::kOk) {
    MsgDbError(st, 1, nx::kOpUpdate, kProductFile, 0);
  }
  PkSessionEnd(&form);
  PkWindowClose(&form.window);
  Unlock(productHandle);
  return result;
}
