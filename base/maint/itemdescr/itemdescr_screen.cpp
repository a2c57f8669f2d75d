/*
 * Edits the description lines kept for one item, each line holding a kind, an optional message
 * code and a text. EditItemDescr opens the four files and runs the form; Start then reads and
 * locks the item's master record, and Load and Show bring its rows to the screen. While the form
 * runs, a line exists twice: in the form's fields, where the user types, and in the screen's line
 * array, which ReadBack must refresh before lines are shifted or written. Nothing reaches the row
 * file until Save or DeleteAll calls Rewrite, which replaces the item's whole set of rows inside
 * one transaction.
 */
#include "maint/itemdescr/itemdescr_screen.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/txnscope.h"
#include "core/users.h"
#include "lookups/flymaster.h"
#include "maint/msgcode/msgcode_screen.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/panelkit.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"

namespace {

// The values are positions counted from 1 in both kKindLetters and kKindChoices, so the three must
// keep the same order: kind 3 is the letter P and the choice Pop-up.
enum Kind { kKindDescription = 1, kKindHidden = 2, kKindPopup = 3 };
constexpr char kKindLetters[] = "DHP";
constexpr char kKindChoices[] =
    "\x01"
    "Desc.,Hidden,Pop-up";
constexpr int kHelpKind = 601, kHelpMsg = 602, kHelpText = 603;
constexpr int kMsgCodeWidth = int(sizeof(MessageCodeRec::code)) - 1;
// The row's item code ends where its line number (the last key byte) starts.
constexpr size_t kRowCodeSize = sizeof(ItemMsgRow::itemCode) - 1;

int32_t KindCheck(TagForm* form);
int32_t MsgCodeCheck(TagForm* form);

// The kind picture is as wide as the longest choice and one more.
const char* KindFormat() {
  // Built on the first call and kept in a static, so the pointer returned stays valid after the
  // function ends.
  static const std::string format = [] {
    size_t longest = 0, run = 0;
    // Starts past the leading byte, which is not part of a choice. The end of the string is tested
    // after the maximum is taken, so the last choice is measured too.
    for (const char* c = kKindChoices + 1;; ++c) {
      if (*c == ',' || *c == 0) {
        longest = std::max(longest, run);
        run = 0;
        if (*c == 0) break;
      } else {
        ++run;
      }
    }
    char text[16];
    // The doubled percent sign leaves a single one in the result: the longest choice has 6
    // characters, which gives "%-7sm".
    std::snprintf(text, sizeof text, "%%-%dsm", int(longest) + 1);
    return std::string(text);
  }();
  return format.c_str();
}

// After the two display fields, each line adds its kind, message code and text in that order.
// CurrentLine divides by 3 on the strength of this, so a new field per line means changing it
// there as well.
FieldBindings Bindings() {
  FieldBindings t = {
      FieldUnbound(kItemDescrFieldCode, "%-14sC").Display(),
      FieldUnbound(kItemDescrFieldName, "%-30s").Display(),
  };
  for (int i = 0; i < kItemDescrLines; ++i) {
    t.push_back(FieldUnbound(ItemDescrKindField(i), KindFormat(), kHelpKind, kPkOptNoLookup)
                    .Choices(kKindChoices)
                    .OnExit(&KindCheck));
    t.push_back(FieldUnbound(ItemDescrMsgField(i), "%-5sC", kHelpMsg).OnExit(&MsgCodeCheck));
    t.push_back(FieldUnbound(ItemDescrTextField(i), "%-40s", kHelpText, kPkOptNoLookup));
  }
  return t;
}

struct Line {
  int kind = kKindDescription;
  std::string code;
  std::string text;
  // The kind does not count: a line where only the kind was changed is still blank, and WriteRows
  // skips it.
  bool Used() const { return !code.empty() || !text.empty(); }
};

struct ItemDescrScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(ItemDescrFieldTable());
  std::string code;
  // The master file the caller expects the item in; Start refuses the item when ItemRead finds it
  // elsewhere.
  int masterFile = 0;
  FileHandle rows, products, services, msgs;
  // Can lag behind the fields: between calls of ReadBack only KindCheck updates it, and only the
  // kind.
  std::array<Line, kItemDescrLines> lines;
};

ItemDescrScreen* Of(TagForm* form) { return PkController<ItemDescrScreen>(form); }
// An exact read reports an absent record as key not found, while a read that runs off the end of
// the index reports end of file; both mean there is no such record.
bool Missing(int st) { return st == nx::kKeyNotFound || st == nx::kEndOfFile; }

// The line whose field the cursor is on; -1 on the item's own fields.
int CurrentLine(TagForm* form) {
  // Works from the distance to the first kind field: a cursor 7 fields past it gives 7 / 3 = 2,
  // the third line, on its message code.
  const int n = PkFieldCurrent(form);
  return n >= ItemDescrKindField(0) ? (n - ItemDescrKindField(0)) / 3 : -1;
}

// Overwrites whatever is in the fields, so text typed since the last ReadBack is lost unless that
// is called first.
void Show(ItemDescrScreen* s) {
  FieldTableEntry* f = s->fields.data();
  for (int i = 0; i < kItemDescrLines; ++i) {
    PkChoiceSet(f, ItemDescrKindField(i), s->lines[i].kind);
    PkFieldSet(f, ItemDescrMsgField(i), s->lines[i].code.c_str());
    PkFieldSet(f, ItemDescrTextField(i), s->lines[i].text.c_str());
  }
  PkFieldRedisplay(f, 0);
}

void ReadBack(ItemDescrScreen* s) {
  const FieldTableEntry* f = s->fields.data();
  for (int i = 0; i < kItemDescrLines; ++i) {
    const int kind = PkChoiceGet(f, ItemDescrKindField(i));
    // A choice outside 1 to 3 becomes a description, which keeps the index kind - 1 in WriteRows
    // inside kKindLetters.
    s->lines[i].kind = kind >= kKindDescription && kind <= kKindPopup ? kind : kKindDescription;
    s->lines[i].code = PkFieldText(f, ItemDescrMsgField(i));
    s->lines[i].text = PkFieldText(f, ItemDescrTextField(i));
  }
}

// The message of the code: 0 with *first its first line, else the status.
int MsgRead(ItemDescrScreen* s, const std::string& code, std::string* first) {
  char key[nx::kMaxKeyLength] = {};
  CodeKeyForm(key, code, kMsgCodeWidth);
  MessageCodeRec rec{};
  const int st = NxRead(nx::kOpGetEqual, s->msgs.get(), key, &rec, sizeof rec);
  if (st == nx::kOk) *first = FieldTextOf(rec.lines[0], sizeof rec.lines[0]);
  return st;
}

// Clearing the whole buffer leaves the line number byte at 0, the lowest there is, so a
// greater-or-equal read lands on the item's first row.
void RowKey(char* key, const std::string& code) {
  std::memset(key, 0, nx::kMaxKeyLength);
  ItemCodeForm(key, code);
}

// Leaves the line number out of the comparison, so it holds for all rows of the item and fails on
// the first row of the next one.
bool RowOfItem(const ItemMsgRow& row, const std::string& code) {
  return FieldTextOf(row.itemCode, kRowCodeSize) == code;
}

// The item from either master file, locked against other stations: the file
// it was found in (0 in neither), or -1 after a failure already shown.
int ItemRead(ItemDescrScreen* s, std::string* description) {
  char key[nx::kMaxKeyLength];
  RowKey(key, s->code);
  TagProduct p{};
  // The lock outlives this function: it is kept while the form runs and released at the end of
  // EditItemDescr. With the no-wait form, a record held elsewhere comes back as a status instead
  // of stalling the screen.
  int st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, s->products.get(), key, &p, sizeof p);
  if (st == nx::kOk) {
    *description = FieldTextOf(p.description, sizeof p.description);
    return kProductFile;
  }
  // A product another station holds is not looked for among the services.
  if (!Missing(st)) {
    MsgDbError(st, 1, nx::kOpGetEqual, kProductFile, 0);
    return -1;
  }
  // The key is formed again so that the second read does not depend on what the first one left in
  // the buffer.
  RowKey(key, s->code);
  ServiceRec v{};
  st = NxRead(nx::kOpGetEqual + nx::kLockMultipleNoWait, s->services.get(), key, &v, sizeof v);
  if (st == nx::kOk) {
    *description = FieldTextOf(v.description, sizeof v.description);
    return kServiceFile;
  }
  if (Missing(st)) return 0;
  MsgDbError(st, 1, nx::kOpGetEqual, kServiceFile, 0);
  return -1;
}

// At most ten rows of the item into the lines; false when the rows could
// not be read (shown).
bool Load(ItemDescrScreen* s) {
  s->lines = {};
  char key[nx::kMaxKeyLength];
  RowKey(key, s->code);
  ItemMsgRow row{};
  int st = NxRead(nx::kOpGetGreaterOrEqual, s->rows.get(), key, &row, sizeof row);
  // Remembers which operation gave st, so that the error after the loop names the right one.
  int op = nx::kOpGetGreaterOrEqual;
  for (int i = 0; i < kItemDescrLines && st == nx::kOk && RowOfItem(row, s->code); ++i) {
    Line& l = s->lines[i];
    // A letter other than H or P, blank included, is taken as a description.
    l.kind = row.kind == 'H' ? kKindHidden : row.kind == 'P' ? kKindPopup : kKindDescription;
    l.code = FieldTextOf(row.messageCode, sizeof row.messageCode);
    l.text = FieldTextOf(row.text, sizeof row.text);
    // With a code, the message's present first line replaces the text stored in the row. If the
    // message is no longer on file, the stored text stays.
    if (!l.code.empty()) {
      std::string first;
      const int ms = MsgRead(s, l.code, &first);
      if (ms == nx::kOk) {
        l.text = first;
      } else if (!Missing(ms)) {
        MsgDbError(ms, 1, nx::kOpGetEqual, kMessageCodeFile, 0);
        return true;
      }
    }
    op = nx::kOpGetNext;
    // Continues from the position of the previous read, reusing the same key buffer; reading past
    // the last row ends the loop with a status that Missing accepts.
    st = NxRead(op, s->rows.get(), key, &row, sizeof row);
  }
  if (st != nx::kOk && !Missing(st)) {
    MsgDbError(st, 1, op, kFileItemDetail, 0);
    return false;
  }
  return true;
}

int32_t Start(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  if (!s) return kPkEnd;
  if (s->code.empty()) {
    MsgShow(kMsgItemDescrNoCode, kMsgOwnHelp);
    return kPkEnd;
  }
  std::string description;
  const int file = ItemRead(s, &description);
  if (file < 0) return kPkEnd;
  // Also catches 0, an item in neither file, so both cases get the same message.
  if (file != s->masterFile) {
    MsgShow(kMsgItemDescrNotInFile, kMsgOwnHelp);
    return kPkEnd;
  }
  FieldTableEntry* f = s->fields.data();
  PkFieldSet(f, kItemDescrFieldCode, s->code.c_str());
  PkFieldSet(f, kItemDescrFieldName, description.c_str());
  if (!Load(s)) return kPkEnd;
  Show(s);
  PkFieldCursor(f, ItemDescrKindField(0));
  return kPkCursorPlaced;
}

int32_t KindCheck(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  const int line = CurrentLine(form);
  if (!s || line < 0) return kPkGoOn;
  FieldTableEntry* f = s->fields.data();
  const int kind = PkChoiceGet(f, ItemDescrKindField(line));
  if (kind >= kKindDescription && kind <= kKindPopup) s->lines[line].kind = kind;
  int to = -1;
  // Up on the first line and Down on the last leave the target at -1, and the form's normal
  // movement applies.
  if (form->lastKey == kPkKeyUp && line > 0) to = line - 1;
  if (form->lastKey == kPkKeyDown && line < kItemDescrLines - 1) to = line + 1;
  if (to < 0) return kPkGoOn;
  PkFieldCursor(f, ItemDescrKindField(to));
  return kPkCursorPlaced;
}

// A line's message code: an empty one passes; one on file puts its first
// line in the line's text; else the cursor goes back to the code.
int32_t CodeCheckLine(ItemDescrScreen* s, int line) {
  FieldTableEntry* f = s->fields.data();
  const std::string code = PkFieldText(f, ItemDescrMsgField(line));
  if (code.empty()) return kPkGoOn;
  std::string first;
  const int st = MsgRead(s, code, &first);
  if (st == nx::kOk) {
    // A code on file wins over typed text: whatever stood in the line's text is replaced by the
    // message's first line.
    PkFieldSet(f, ItemDescrTextField(line), first.c_str());
    PkFieldRedisplay(f, ItemDescrTextField(line));
    return kPkGoOn;
  }
  if (Missing(st))
    MsgShow(kMsgItemDescrMsgNotFound, kMsgOwnHelp);
  else
    MsgDbError(st, 1, nx::kOpGetEqual, kMessageCodeFile, 0);
  PkFieldCursor(f, ItemDescrMsgField(line));
  return kPkCursorPlaced;
}

int32_t MsgCodeCheck(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  const int line = CurrentLine(form);
  // F10 is let through because Save runs the same check over all the lines; checking here too
  // could show the same message twice.
  if (!s || line < 0 || form->lastKey == kPkKeyF10) return kPkGoOn;
  return CodeCheckLine(s, line);
}

int32_t Lookup(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  const int line = CurrentLine(form);
  // The lookup works only from a message code field; on a kind or text field the key does nothing.
  if (!s || line < 0 || PkFieldCurrent(form) != ItemDescrMsgField(line)) return kPkStay;
  FieldTableEntry* f = s->fields.data();
  MessageCodeRec rec{};
  const std::string typed = PkFieldText(f, ItemDescrMsgField(line));
  if (!FlyMessages(typed.c_str(), 0, s->msgs.get(), &rec, 5, 6, 13, 67, &EditMsgCode)) return kPkStay;
  PkFieldSet(f, ItemDescrMsgField(line), FieldTextOf(rec.code, sizeof rec.code).c_str());
  PkFieldSet(f, ItemDescrTextField(line), FieldTextOf(rec.lines[0], sizeof rec.lines[0]).c_str());
  PkFieldRedisplay(f, 0);
  return kPkAccepted;
}

int32_t LineDelete(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  const int line = CurrentLine(form);
  if (!s || line < 0) return kPkStay;
  // Brings in what was typed, since the shift works on the array and Show then writes the array
  // over the fields. Deleting index 3 moves 4 to 3, 5 to 4 and so on, and blanks the last line.
  ReadBack(s);
  for (int i = line; i < kItemDescrLines - 1; ++i) s->lines[i] = s->lines[i + 1];
  s->lines[kItemDescrLines - 1] = Line{};
  Show(s);
  PkFieldCursor(s->fields.data(), ItemDescrKindField(line));
  return kPkCursorPlaced;
}

int32_t LineInsert(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  const int line = CurrentLine(form);
  if (!s || line < 0) return kPkStay;
  ReadBack(s);
  // The shift would push the last line off the end, so a used one blocks the insert.
  if (s->lines[kItemDescrLines - 1].Used()) {
    MsgShow(kMsgItemDescrNoRoom, kMsgOwnHelp);
    return kPkStay;
  }
  // Runs from the bottom up so that each line is copied before it is overwritten; from the top
  // down, one line would be repeated to the end.
  for (int i = kItemDescrLines - 1; i > line; --i) s->lines[i] = s->lines[i - 1];
  s->lines[line] = Line{};
  Show(s);
  PkFieldCursor(s->fields.data(), ItemDescrKindField(line));
  return kPkCursorPlaced;
}

// Deletes every row of the item: 0, or the failing status with its
// operation in *op.
int DeleteRows(ItemDescrScreen* s, int* op) {
  char key[nx::kMaxKeyLength];
  ItemMsgRow row{};
  for (;;) {
    // The search starts again from line number 0 on each pass, since the row found before is now
    // deleted; the item's lowest remaining row comes up next.
    RowKey(key, s->code);
    *op = nx::kOpGetGreaterOrEqual;
    int st = NxRead(*op, s->rows.get(), key, &row, sizeof row);
    if (Missing(st) || (st == nx::kOk && !RowOfItem(row, s->code))) return 0;
    if (st != nx::kOk) return st;
    *op = nx::kOpDelete;
    // No key is passed: the delete applies to the row just read, so no other read on this handle
    // may come between the two.
    if ((st = NxWrite(*op, s->rows.get(), nullptr, &row, sizeof row)) != nx::kOk) return st;
  }
}

// Relies on DeleteRows having cleared the item's old rows first, because the numbering starts from
// 0 again.
int WriteRows(ItemDescrScreen* s, int* op) {
  *op = nx::kOpInsert;
  uint8_t number = 0;
  for (const Line& l : s->lines) {
    if (!l.Used()) continue;
    ItemMsgRow row{};
    ItemCodeForm(static_cast<char*>(row.itemCode), s->code);
    row.itemCode[kRowCodeSize] = static_cast<char>(number++);
    row.kind = kKindLetters[l.kind - 1];
    if (!l.code.empty()) CodeKeyForm(row.messageCode, l.code);
    // Cuts a text too long for the record field and still ends it with a zero byte.
    std::snprintf(row.text, sizeof row.text, "%s", l.text.c_str());
    if (int st = NxWrite(nx::kOpInsert, s->rows.get(), nullptr, &row, sizeof row)) return st;
  }
  return 0;
}

// The item's rows become the lines (none when withLines is false), as one
// change: a failure leaves the rows as they were.
bool Rewrite(ItemDescrScreen* s, bool withLines) {
  TxnScope txn(kFileItemDetail);
  if (txn.Begin() != 0) return false;
  int op = 0;
  int st = DeleteRows(s, &op);
  if (st == 0 && withLines) st = WriteRows(s, &op);
  if (st != 0) {
    // The transaction is ended before the error is shown, so it is not left open while the message
    // waits for the user.
    txn.Abort();
    MsgDbError(st, 1, op, kFileItemDetail, 0);
    return false;
  }
  return txn.Commit() == 0;
}

int32_t DeleteAll(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  if (!s) return kPkStay;
  if (s->code.empty()) {
    MsgShow(kMsgItemDescrDeleteNoCode, kMsgOwnHelp);
    return kPkStay;
  }
  int choice = 1;
  // A failed question or an answer other than the first button leaves the rows alone.
  if (MsgAsk(kMsgItemDescrDeleteAll, kMsgOwnHelp, &choice, kButtonsYesNo) != 0 || choice != 1) return kPkStay;
  if (!Rewrite(s, false)) return kPkStay;
  s->lines = {};
  return kPkStartOver;
}

int32_t Save(TagForm* form) {
  ItemDescrScreen* s = Of(form);
  if (!s) return kPkStay;
  // Stops at the first line whose code fails, with the cursor already placed on it by
  // CodeCheckLine.
  for (int i = 0; i < kItemDescrLines; ++i)
    if (const int32_t r = CodeCheckLine(s, i); r != kPkGoOn) return r;
  // Must follow the checks, because they put message texts into the fields and those are what
  // should be stored.
  ReadBack(s);
  // When the rewrite fails the form stays open with the typed lines still in it, so the user can
  // try again.
  return Rewrite(s, true) ? kPkEnd : kPkStay;
}

void Unlock(const FileHandle& file, int number) {
  if (!file.IsOpen()) return;
  if (int st = NxUnlock(nx::kOpUnlockAll, file.get(), 0)) MsgDbError(st, 1, nx::kOpUnlockAll, number, 0);
}

}  // namespace

const FieldBindings& ItemDescrFieldTable() {
  static const FieldBindings table = Bindings();
  return table;
}

// Returns 0 when the form could not be run and 1 once it has, whether or not anything was saved.
int32_t EditItemDescr(const char* code, int masterFile) {
  if (!UserCanRunCommand(kItemDescrRightCommand, 1)) return 0;
  ItemDescrScreen screen;
  // A null code becomes an empty one, which Start turns away with a message.
  screen.code = FieldTextOf(code ? code : "", kRowCodeSize - 1);
  screen.masterFile = masterFile;
  if (screen.rows.Open(kFileItemDetail, nx::kModeNormal, OpenReport::kAll) ||
      screen.products.Open(kProductFile, nx::kModeNormal, OpenReport::kAll) ||
      screen.services.Open(kServiceFile, nx::kModeNormal, OpenReport::kAll) ||
      screen.msgs.Open(kMessageCodeFile, nx::kModeNormal, OpenReport::kAll))
    return 0;

  TagForm& form = screen.form;
  // Must be set before the form runs: the key and exit routines receive only the form and reach
  // the screen's data through this pointer.
  form.controller = &screen;
  PkSessionStart(&form);
  // From PkSessionStart on, each early return has to end the session itself.
  if (!PkTemplateLoad(&form, screen.fields.data(), ItemDescrKindField(0))) {
    PkSessionEnd(&form);
    return 0;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  if (PkWindowOpen(&form.window, 4, 9, 20, 68, kPkFrameSingle, 0, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditItemDescr");
  PkWindowPrepare(&form.window);

  for (int i = 0; i < kItemDescrLines; ++i)
    PkFieldChoiceKeys(screen.fields.data(), ItemDescrKindField(i), kKindLetters);
  ScreenKeysInit(&form.keys, kKeysLookup | kKeysDelete | kKeysAdd, kMsgItemDescrKeys);
  PkKeyUnbind(&form.keys, kPkKeyF8);
  ScreenKeyBind(&form.keys, kPkKeyF5, &Lookup);
  // Deleting every line needs no check of the line under the cursor.
  if (const int f6 = ScreenKeyBind(&form.keys, kPkKeyF6, &DeleteAll); f6 >= 0)
    form.keys.entries[f6].flags[1] = form.keys.entries[f6].flags[2] = 0;
  ScreenKeyBind(&form.keys, kPkKeyShiftF6, &LineDelete);
  ScreenKeyBind(&form.keys, kPkKeyShiftF7, &LineInsert);
  ScreenKeyBind(&form.keys, kPkKeyF10, &Save);
  PkKeyFinish(&form.keys);
  form.startRoutine = &Start;
  form.sections[0].leaveCheck = &ScreenLeaveRoutine;
  PkFormRun(&form);

  // ItemRead may have locked a record in either master file, so both are released.
  Unlock(screen.products, kProductFile);
  Unlock(screen.services, kServiceFile);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return 1;
}
