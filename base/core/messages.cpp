/*
 * Loads numbered messages and shows them in boxes, some with filled-in values, amounts or buttons,
 * and builds the pop-ups of customers, vendors and items. MsgReadLines is the main loader: it
 * fills a null-ended list of allocated lines, which its caller shows and then releases with
 * MsgLinesFree. MsgShowAmounts instead uses the run-time's loader and must release its list with
 * the matching run-time routine. Customer and item pop-ups both turn a message code into text
 * through CustVendMsgRead.
 */
#include "core/messages.h"
#include "core/msgnamed.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/codekeys.h"
#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/screenkeys.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"
#include "panelkit/messages.h"
#include "panelkit/panelkit.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"
#include "records/itemmsg_record.h"
#include "records/msgcode_record.h"
#include "records/product_record.h"

namespace {


#pragma pack(push, 1)
struct MessageKey {
  int16_t number;
  int16_t line;
};
#pragma pack(pop)

// One slot is kept back for the closing null: an array of 21 pointers has room for 20 lines.
int ListRoom(int listBytes) { return listBytes / static_cast<int>(sizeof(char*)) - 1; }

char* LineCopy(const char* text) {
  // Each line gets a full kMsgLineBlock whatever its length, which lets MsgShowNamed write a
  // longer filled-in line back in place.
  char* block = static_cast<char*>(PkMemGet(1, kMsgLineBlock));
  if (block && text) std::snprintf(block, kMsgLineBlock, "%s", text);
  return block;
}

// Text of a fixed field up to its NUL or width, trailing blanks dropped.
std::string FieldText(const char* p, size_t width) {
  std::string s(p, strnlen(p, width));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

int MsgHelpContext(int number) { return number + kMsgHelpBase; }

void MsgLinesFree(char** list) {
  if (!list) return;
  // Stops at the first null, so the list must be null-ended. Clearing each slot makes a second
  // call on the same list harmless.
  for (int i = 0; list[i]; ++i) {
    PkMemFree(list[i]);
    list[i] = nullptr;
  }
}

int MsgReadLines(int number, int16_t handle, char** list, int* width, int* count, int listBytes) {
  int room = ListRoom(listBytes);
  if (!list || room < 0) return 1;
  // Ended before anything can fail, so the list is valid to free on every later return.
  list[0] = nullptr;
  int n = 0, w = 0;
  if (count) *count = 0;
  if (width) *width = 0;
  MessageKey key{static_cast<int16_t>(number), 0};
  PkMessageRecord rec{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, &key, &rec, sizeof rec);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileMessages, 0);
    return 1;
  }
  for (;;) {
    // Cleared before each read so that a short record cannot keep text from the line before it.
    std::memset(&rec, 0, sizeof rec);
    st = NxRead(nx::kOpGetNext, handle, &key, &rec, sizeof rec);
    // The end of the file ends the last message as another message's record
    // ends any other.
    if (st == nx::kEndOfFile || (st == nx::kOk && rec.number != number)) break;
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetNext, kFileMessages, 0);
      MsgLinesFree(list);
      return 1;
    }
    // A message with too many lines fails as a whole instead of being shown cut off.
    if (n >= room) {
      MsgLinesFree(list);
      return 1;
    }
    rec.text[sizeof rec.text - 1] = 0;
    char* copy = LineCopy(rec.text);
    if (!copy) {
      MsgLinesFree(list);
      return 1;
    }
    list[n++] = copy;
    // The list is closed after every line, because MsgLinesFree relies on it when a later read or
    // allocation fails.
    list[n] = nullptr;
    // The width comes from the records, not from measuring the text, and the widest record wins.
    w = std::max<int>(w, rec.width);
  }
  if (count) *count = n;
  if (width) *width = w;
  return 0;
}

int MsgBoxShow(const char* const* lines, int count, int width, int help, int kind, int unused, int screenArg1,
               const void* screenArg2) {
  PkKeyTable keys{};
  ScreenKeysInit(&keys, 0, 0);
  PkKeyUnbind(&keys, kPkKeyF10);
  // MsgShow and MsgShowNamed replace kMsgOwnHelp with a message's help context before calling
  // here, so F1 is removed only for callers that pass it through, as MsgShowAmounts can.
  if (help == kMsgOwnHelp) PkKeyUnbind(&keys, kPkKeyF1);
  PkKeyPush(&keys);
  PkMessageScreen(lines, count, help, kind, help > 1, nullptr);
  PkKeyPop();
  return 0;
}

// Only a failed open is returned; a message that cannot be read shows no box and still gives 0.
int MsgShow(int number, int help) {
  if (help == kMsgOwnHelp) help = MsgHelpContext(number);
  FileHandle file;
  if (int st = file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return st;
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  if (MsgReadLines(number, file.get(), list, &width, &count, sizeof list) == 0) {
    MsgBoxShow(list, count, width, help, kMsgBoxPlain);
    MsgLinesFree(list);
  }
  return 0;
}

// Replaces @1, @2 and so on with the matching value: "Delete @1?" with the value A100 becomes
// "Delete A100?".
std::string MsgMarksFilled(std::string line, const std::vector<std::string>& values) {
  for (size_t at = 0; (at = line.find('@', at)) != std::string::npos;) {
    // A mark at the end of the line gets an index that is out of range on purpose. A character
    // below 1 wraps round to a huge index, so @0 also stays as written.
    const size_t n = at + 1 < line.size() ? size_t(line[at + 1] - '1') : values.size();
    if (n >= values.size()) {
      ++at;
      continue;
    }
    line.replace(at, 2, values[n]);
    // Moves past the inserted value, so an @ inside it is not taken for another mark.
    at += values[n].size();
  }
  return line;
}

int MsgShowNamed(int number, int help, const std::vector<std::string>& values) {
  if (help == kMsgOwnHelp) help = MsgHelpContext(number);
  FileHandle file;
  if (int st = file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return st;
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  if (MsgReadLines(number, file.get(), list, &width, &count, sizeof list) != 0) return 0;
  for (int i = 0; i < count && list[i]; ++i) {
    const std::string line = MsgMarksFilled(list[i], values);
    PkTextCopy(list[i], kMsgLineBlock, line.c_str());
    // Filling can only widen the box, and the width is capped at what the line block can hold.
    width = std::max(width, static_cast<int>(std::min<size_t>(line.size(), kMsgLineBlock - 1)));
  }
  MsgBoxShow(list, count, width, help, kMsgBoxPlain);
  MsgLinesFree(list);
  return 0;
}

int MsgAsk(int number, int help, int* choice, const char* buttons, const void* unused1, int unused2, int unused3,
           int unused4, int screenArg1, const void* screenArg2) {
  FileHandle file;
  if (int st = file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return st;
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  // Nothing was asked, and choice still holds the caller's default, so the caller must test the
  // return value before using it.
  if (MsgReadLines(number, file.get(), list, &width, &count, sizeof list) != 0) return 1;
  // Without buttons from the caller, the last line of the message is the button list; it is taken
  // out of the text so that it does not appear twice.
  std::string named;
  if (buttons) {
    named = buttons;
  } else if (count > 0) {
    named = list[count - 1];
    PkMemFree(list[count - 1]);
    list[--count] = nullptr;
  }
  // The caller's default goes into a copy: callers hand in constant lists.
  const std::string list0 = PkButtonsWithDefault(named.c_str(), choice && *choice > 0 ? *choice : 1);
  if (help == kMsgOwnHelp) help = MsgHelpContext(number);

  PkKeyTable keys{};
  ScreenKeysInit(&keys, 0, 0);
  PkKeyUnbind(&keys, kPkKeyF10);
  PkKeyPush(&keys);
  int chosen = PkMessageScreen(list, count, help, kMsgBoxQuestion, help > 1, list0.empty() ? nullptr : list0.c_str());
  PkKeyPop();
  // The caller's default is replaced by the button chosen, so the same variable carries both.
  if (choice) *choice = static_cast<uint8_t>(chosen);
  MsgLinesFree(list);
  return 0;
}

int MsgShowAmounts(int number, int help, double amount1, double amount2) {
  char* list[kMsgListLines + 1] = {};
  int count = 0, width = 0;
  if (PkMessageLinesLoad(number, list, sizeof list, &count, &width) != 0) return 0;
  // The amounts belong to the last two lines: with five lines, amount1 goes on the fourth and
  // amount2 on the fifth. A shorter message is shown without them.
  if (count >= 2) {
    const double amounts[2] = {amount1, amount2};
    for (int k = 0; k < 2; ++k) {
      char* line = list[count - 2 + k];
      char num[40];
      PkNumberFormat(amounts[k], 2, 0, num, sizeof num);
      char text[kMsgLineBlock + 48];
      std::snprintf(text, sizeof text, " %s $ %-12s", line, num);
      // The run-time's loader owns its copies; put the amount line in its place.
      text[kMsgLineBlock - 1] = 0;
      // Writes up to kMsgLineBlock bytes over the loaded line, so the run-time's loader must give
      // blocks at least that large.
      std::memcpy(line, text, std::strlen(text) + 1);
    }
  }
  MsgBoxShow(list, count, width, help, kMsgBoxQuestion);
  PkMessageLinesFree(list);
  return 0;
}

int DbStatusMessageNo(int status) {
  // Tested before the formulas, which would turn 10000 into message 20611.
  if (status == 10000) return 1871;
  if (status == nx::kFileDamaged) return 1309;
  if (status == nx::kNewerFormat) return 1321;
  // Messages are two numbers apart: status 4 gives 651 + 8 = 659.
  if (status >= 1 && status <= 59) return 651 + 2 * status;
  if (status >= 0) return 611 + 2 * status;
  switch (status) {
    case -2: return 811;
    case -3: return 809;
    case -4: return 807;
    case -5: return 805;
    case -6: return 1307;
    default: return 813;
  }
}

// ---- Message codes of customers, vendors and items ---------------------------------

int CustVendMsgRead(const char* code, int16_t msgsHandle, void* record) {
  FileHandle file;
  if (int st = file.Use(msgsHandle, kMessageCodeFile, nx::kModeNormal, OpenReport::kAll)) return st;
  const int16_t handle = file.get();
  // The code is padded with blanks to one less than the field, which leaves the last byte as NUL.
  char key[sizeof(MessageCodeRec::code)] = {};
  if (code) PkTextPadCopy(key, code, sizeof key - 1);
  MessageCodeRec rec{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, key, &rec, sizeof rec);
  // A code that is not on file is left to the caller and not reported; record is filled only when
  // the read succeeds.
  if (st != nx::kOk && st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, kMessageCodeFile, 0);
  if (st == nx::kOk && record) std::memcpy(record, &rec, sizeof rec);
  return st;
}

int CustVendMsgShow(const TagCustVend* record, int16_t msgsHandle) {
  if (!record) return 0;
  char code[sizeof record->messageCode + 1] = {};
  std::memcpy(code, record->messageCode, sizeof record->messageCode);
  code[sizeof record->messageCode] = 0;
  // A customer or vendor with no message code has nothing to show, which counts as success.
  if (PkTextIsBlank(code)) return 0;
  MessageCodeRec rec{};
  if (CustVendMsgRead(code, msgsHandle, &rec) != 0) return 0;
  std::vector<std::string> m;
  if (PkMessageLines(91, &m) != 0) return 1;
  if (!m.empty()) {
    std::string last = m.back();
    char buf[kMsgLineBlock];
    std::snprintf(buf, sizeof buf, "%s", last.c_str());
    // The closing button label is part of the message text but not of this box, so it is removed;
    // the trim works on a copy.
    if (std::strcmp(PkTextTrim(buf), "Continue") == 0) m.pop_back();
  }
  // At least a title line and one label are needed, since m[0] goes into the title and the labels
  // start at m[1].
  if (m.size() < 2) return 1;
  std::string title = std::string(PkAppTitle() ? PkAppTitle() : "") + " - " + m[0];

  std::vector<std::string> box;
  for (const auto& l : rec.lines) box.push_back(FieldText(l, sizeof l));
  // The label lines: "$" at the end is where the amount goes; dots lead the
  // eye to it. The amounts line up after the longest label.
  std::vector<std::string> labels;
  std::vector<bool> hasAmount;
  for (size_t i = 1; i < m.size(); ++i) {
    std::string l = m[i];
    bool dollar = !l.empty() && l.back() == '$';
    if (dollar) l.pop_back();
    std::replace(l.begin(), l.end(), '.', ' ');
    while (!l.empty() && l.back() == ' ') l.pop_back();
    labels.push_back(l);
    hasAmount.push_back(dollar);
  }
  // Only labels with an amount mark set the column, so a long plain line does not push the amounts
  // to the right.
  size_t labelWidth = 0;
  for (size_t i = 0; i < labels.size(); ++i)
    if (hasAmount[i]) labelWidth = std::max(labelWidth, labels[i].size());
  // In the order of the label lines. A limit of 5000 and a balance of 1200 leave 3800 as the third
  // amount.
  const double amounts[3] = {record->creditLimit, record->balance, record->creditLimit - record->balance};
  for (size_t i = 0; i < labels.size(); ++i) {
    std::string l = labels[i];
    // Pads to two past the longest marked label: with a longest of 12 characters, the dollar sign
    // stands after 14.
    if (hasAmount[i]) l.resize(labelWidth + 2, ' ');
    if (i < 3) {
      char num[40];
      PkNumberFormat(amounts[i], 2, 12, num, sizeof num);
      if (!hasAmount[i]) l += "  ";
      l += "$";
      l += num;
    }
    box.push_back(l);
  }
  PkMessageBox(box, nullptr, 0, kMsgBoxPlain, title.c_str());
  return 0;
}

namespace {

// Pop-up lines of one item's message rows, in order.
int ItemPopupLines(int16_t itemHandle, int16_t msgsHandle, const char* itemCode, std::vector<std::string>* out) {
  // The item's code in its stored form, then line 0.
  char key[sizeof(ItemMsgRow::itemCode)] = {};
  ItemCodeForm(key, CodeView(itemCode, kItemCodeChars));
  ItemMsgRow row{};
  // k is the working key handed to each read, while key keeps the item's code for the comparison
  // that ends the scan.
  char k[sizeof(ItemMsgRow) + 8] = {};
  std::memcpy(k, key, sizeof key);
  int16_t op = nx::kOpGetGreaterOrEqual;
  for (;; op = nx::kOpGetNext) {
    std::memset(&row, 0, sizeof row);
    int16_t st = NxRead(op, itemHandle, k, &row, sizeof row);
    if (st == nx::kEndOfFile || st == nx::kKeyNotFound) return 0;
    if (st != nx::kOk) {
      MsgDbError(st, 1, op, kFileItemDetail, 0);
      return st;
    }
    // Rows are read in key order, so the first row of another item ends the search.
    if (std::memcmp(row.itemCode, key, kItemCodeSize) != 0) return 0;
    if (row.kind != kItemMsgPopup) continue;
    std::string code = FieldText(row.messageCode, sizeof row.messageCode);
    // A row without a message code carries its own text; otherwise the text comes from the code's
    // record.
    if (code.empty() || code.find_first_not_of(' ') == std::string::npos) {
      std::string t = FieldText(row.text, sizeof row.text);
      if (!PkTextIsBlank(t.c_str())) out->push_back(t);
      continue;
    }
    MessageCodeRec rec{};
    // A code that cannot be read adds no lines, and the item's remaining rows are still shown.
    if (CustVendMsgRead(code.c_str(), msgsHandle, &rec) != 0) std::memset(&rec, 0, sizeof rec);
    for (const auto& l : rec.lines) {
      std::string t = FieldText(l, sizeof l);
      if (!PkTextIsBlank(t.c_str())) out->push_back(t);
    }
  }
}

// Waits for Enter (or the end of the keys) with the cursor on a field.
void WaitEnter() {
  for (;;) {
    PkScreenFlush();
    int32_t k = PkKeyRead();
    // Esc also goes on, and the end of the keys must be accepted or the loop would never finish.
    if (k == kPkKeyEnter || k == kPkKeyNone || k == kPkKeyEsc) return;
  }
}

}  // namespace

// Only document kind 4 shows the pop-up. The result is 0 only when one of the two files cannot be
// opened; a blank code, no lines, a failed read or a completed display all give 1.
int ProdServMsgShow(int16_t itemDetailHandle, int16_t msgsHandle, int documentKind, const TagProduct* item) {
  if (!item || documentKind != 4) return 1;
  std::string code = FieldText(item->code, sizeof item->code);
  if (PkTextIsBlank(code.c_str())) return 1;
  std::vector<std::string> lines;
  {
    // Scoped so that the file handles are gone before the window waits for the user.
    FileHandle items, msgs;
    if (items.Use(itemDetailHandle, kFileItemDetail, nx::kModeNormal, OpenReport::kAll)) return 0;
    if (msgs.Use(msgsHandle, kMessageCodeFile, nx::kModeNormal, OpenReport::kAll)) return 0;
    if (ItemPopupLines(items.get(), msgs.get(), code.c_str(), &lines) != 0) return 1;
  }
  if (lines.empty()) return 1;

  PkWindowBlock win{};
  ScreenColorsGet(win.colors, kColorsSubEntry);
  std::snprintf(win.resource, sizeof win.resource, "%s", "RSProdServMessage");
  // Ten message lines and the Enter prompt under them, however few lines there are.
  const int rows = 17;
  // The corners are inclusive: rows 4 to 20 and columns 5 to 77.
  if (PkWindowOpen(&win, 4, 5, 4 + rows - 1, 5 + 73 - 1, kPkFrameDouble, 1, 32, nullptr) != 0) return 1;
  PkWindowPrepare(&win);
  PkLayout layout;
  PkLayoutGet("RSProdServMessage", &layout);
  // A field the layout lacks falls back to the row of its own number and column 2, so its text
  // still has a place.
  auto place = [&](int field, int* r, int* c) {
    *r = field;
    *c = 2;
    for (const auto& f : layout.fields)
      if (f.number == field) {
        *r = f.row;
        *c = f.col;
      }
  };
  auto set = [&](int field, const std::string& text, int width) {
    int r, c;
    place(field, &r, &c);
    std::string t = text;
    // Pads or cuts to the field's width, so a shorter text covers the old one and an empty text
    // clears the field.
    t.resize(width, ' ');
    PkWindowWrite(&win, r, c, -1, t.c_str());
  };
  set(1, code, 14);
  set(2, FieldText(item->description, sizeof item->description), 30);
  std::string qty = "N/A";
  // Product type 2 and services show N/A in place of a quantity.
  if (item->productType != 2 && item->productType != kProdTypeService) {
    char out[40];
    // The quantity shown is what is still free: 12 on hand with 5 committed gives 7.
    PkQtyFormat(item->quantityOnHand - item->quantityCommitted, ProductFraction(item->sellFraction), "%11.4fF", out,
                sizeof out, 0);
    char* t = PkTextTrim(out);
    qty = t;
  }
  set(3, qty, 15);
  int index = 0;
  for (const auto& l : lines) {
    set(4 + index, l, 40);
    // Fields 4 to 13 hold one page of ten lines. With 23 lines the user confirms pages of 10, 10
    // and 3.
    if (++index == 10) {
      WaitEnter();
      for (int f = 4; f <= 13; ++f) set(f, "", 40);
      index = 0;
    }
  }
  // Waits for a last partly filled page only; after exactly ten lines index is 0 and no empty page
  // is shown.
  if (index > 0) {
    WaitEnter();
    for (int f = 4; f <= 13; ++f) set(f, "", 40);
  }
  PkWindowClose(&win);
  return 1;
}
