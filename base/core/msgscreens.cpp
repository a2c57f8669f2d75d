/*
 * Shows error screens, database error boxes, a posting summary and a purge warning, and passes
 * help requests to a hook or to the help files. RunButtons turns an open window into a form with
 * its buttons as the last fields, and the key routines leave the chosen button in the form's
 * ButtonForm controller. The error functions and the posting summary return 2 to go on and 1
 * otherwise, a failure to show anything included. Log flags open the Message Log, and kLogCopy
 * also writes to it after the user has answered.
 */
#include "core/msgscreens.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/dberrorline.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/msglog.h"
#include "core/screenkeys.h"
#include "core/statuswin.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"
#include "panelkit/messages.h"
#include "panelkit/resources.h"
#include "panelkit/status.h"
#include "panelkit/text.h"

namespace {

// The mask must not be empty, since DefsSize takes an empty format as the end of a list.
FieldTableEntry Def(int row, int column, const char* mask) {
  FieldTableEntry e{};
  e.number = 1;
  e.row = static_cast<uint8_t>(row);
  e.column = static_cast<uint8_t>(column);
  std::snprintf(e.format, sizeof e.format, "%s", mask);
  return e;
}

// Definition lists of the error screens; each ends with an empty definition.
// The rows and columns are those of the screens' layouts.
const FieldTableEntry kDefsGLBalance[] = {Def(2, 18, "%12.2f"), Def(3, 18, "%12.2f"), Def(4, 18, "%-6s"),
                                          Def(5, 18, "%-5s"), FieldTableEntry{}};
const FieldTableEntry kDefsPeriod[] = {Def(2, 18, "%3d"), Def(3, 18, "%-10s"), Def(4, 18, "%-10s"),
                                       FieldTableEntry{}};
const FieldTableEntry kDefsJournal[] = {Def(2, 18, "%-5s"), FieldTableEntry{}};
const FieldTableEntry kDefsNone[] = {FieldTableEntry{}};
// A code and the transaction it was met on.
const FieldTableEntry kDefsCodeTran[] = {Def(2, 18, "%-15s"), Def(3, 18, "%-11s"), FieldTableEntry{}};
// A journal entry: its journal code and number.
const FieldTableEntry kDefsJournalEntry[] = {Def(2, 18, "%-5s"), Def(3, 18, "%-11s"), FieldTableEntry{}};
// An account and the journal entry it was met on.
const FieldTableEntry kDefsAccountEntry[] = {Def(2, 18, "%-15s"), Def(3, 18, "%-5s"), Def(4, 18, "%-11s"),
                                             FieldTableEntry{}};
// A code, the kind of transaction and its number.
const FieldTableEntry kDefsCodeKindTran[] = {Def(2, 18, "%-15s"), Def(3, 18, "%-15s"), Def(4, 18, "%-11s"),
                                             FieldTableEntry{}};
// A ledger line of a projection: its ledger, transaction, account, side and
// amount.
const FieldTableEntry kDefsProjectedLine[] = {Def(2, 18, "%-18s"), Def(3, 18, "%-30s"), Def(4, 18, "%-11s"),
                                              Def(5, 18, "%-1s"), Def(6, 18, "%-15s"), FieldTableEntry{}};

// Ties a message number to its screen's resource name and field definitions. Rows may share one
// definition list, and the pointers refer to constants that last as long as the program.
struct ErrorScreen {
  int message;
  const char* screen;
  const FieldTableEntry* defs;
};
const ErrorScreen kErrorScreens[] = {
    {1387, "RSEOYGLAcct", kDefsCodeTran},        {1371, "RSPostAMAccount", kDefsCodeTran},
    {1369, "RSPostAMCode", kDefsCodeTran},       {1367, "RSPostAMJrnl", kDefsJournal},
    {1373, "RSPostAMShort", kDefsCodeTran},      {1405, "RSPostBPErrBIAcct", kDefsCodeTran},
    {1399, "RSPostBPErrBICode", kDefsCodeTran},  {1413, "RSPostBPErrCust", kDefsCodeTran},
    {1421, "RSPostBPErrCustAcct", kDefsCodeTran}, {1407, "RSPostBPErrPOAcct", kDefsCodeTran},
    {1401, "RSPostBPErrPOCode", kDefsCodeTran},  {1395, "RSPostBPErrProd", kDefsCodeTran},
    {1409, "RSPostBPErrProdAcct", kDefsCodeTran}, {1397, "RSPostBPErrServ", kDefsCodeTran},
    {1411, "RSPostBPErrServAcct", kDefsCodeTran}, {1403, "RSPostBPErrTax", kDefsCodeTran},
    {1431, "RSPostBPErrTaxAcct", kDefsCodeTran}, {1415, "RSPostBPErrVend", kDefsCodeTran},
    {1393, "RSPostBPForm", kDefsCodeTran},       {1391, "RSPostBPJrnl", kDefsJournal},
    {1389, "RSPostBPPerd", kDefsPeriod},         {1385, "RSPostCashAcct", kDefsCodeTran},
    {1425, "RSPostCashBalance", kDefsCodeTran},  {1383, "RSPostCashCheck", kDefsCodeTran},
    {1437, "RSPostCashCVErr", kDefsCodeTran},    {1381, "RSPostCashJrnl", kDefsCodeTran},
    {1355, "RSPostGLAcct", kDefsAccountEntry},       {1351, "RSPostGLBalance", kDefsGLBalance},
    {1353, "RSPostGLDAcct", kDefsJournalEntry},      {1349, "RSPostGLJrnl", kDefsJournal},
    {1665, "RSPostInvAcct", kDefsCodeTran},      {1667, "RSPostInvProd", kDefsCodeTran},
    {1361, "RSPostPIAccount", kDefsCodeTran},    {1363, "RSPostPIDepartment", kDefsCodeTran},
    {1357, "RSPostPIJrnl", kDefsNone},           {1365, "RSPostPINegativeUnits", kDefsCodeTran},
    {1359, "RSPostPIProduct", kDefsCodeTran},    {1377, "RSPostRPAccount", kDefsCodeTran},
    {1379, "RSPostRPBalance", kDefsCodeTran},    {1375, "RSPostRPJrnl", kDefsJournal},
    {1427, "RSPostTranAPOPErr", kDefsCodeKindTran}, {1347, "RSPostTranAROPErr", kDefsCodeKindTran},
    {1343, "RSPostTranCustErr", kDefsCodeKindTran}, {1429, "RSPostTranIntfErr", kDefsCodeKindTran},
    {1345, "RSPostTranVendErr", kDefsCodeKindTran}, {1709, "RSPostBPErrCustAR", kDefsCodeTran},
    {1711, "RSPostBPErrVendAP", kDefsCodeTran},  {1787, "RSPostBIFreightAcct", kDefsCodeTran},
    {1813, "RSPostBPGenGL", kDefsCodeTran},      {1815, "RSPostBPReadGL", kDefsCodeTran},
    {1463, "RSAcctTableMissing", kDefsProjectedLine},
};
// Adding or removing a row means changing this count too, which catches a row lost by accident.
static_assert(std::size(kErrorScreens) == 51);

const ErrorScreen* ErrorScreenOf(int message) {
  for (const auto& e : kErrorScreens)
    if (e.message == message) return &e;
  return nullptr;
}

// Size in bytes with the closing empty definition included. For kDefsJournal, n starts at 1, the
// first format is filled, so n becomes 2, and the second is empty: two entries. kDefsNone gives
// one.
unsigned DefsSize(const FieldTableEntry* defs) {
  unsigned n = 1;
  while (defs[n - 1].format[0]) ++n;
  return n * sizeof(FieldTableEntry);
}

// ---- Help ---------------------------------------------------------------------------

HelpHook g_help = nullptr;

// The topic that says how message boxes are answered.
constexpr int kHelpTopicMessages = 4;

// A hook gets the request exactly as it came and replaces everything below, the search for a topic
// that exists included.
void Help(int command, int topic) {
  if (g_help) {
    g_help(command, topic);
    return;
  }
  std::string topics = FilePath(kHelpTextFile);
  std::string index = FilePath(kHelpIndexFile);
  // A topic the help file lacks (a message's own, mostly) gives way to the
  // screen below, else to how message boxes are answered: never "no help".
  if (command != kHelpFinder && !PkHelpTopicExists(topics.c_str(), topic)) {
    topic = HelpTopicOnForm(PkFormCurrent(), topic);
    if (!PkHelpTopicExists(topics.c_str(), topic)) topic = kHelpTopicMessages;
  }
  PkHelpShow(topics.c_str(), index.c_str(), command == kHelpFinder ? 0 : topic);
}

// ---- A window run as a form whose last fields are buttons ----------------------------

struct ButtonForm : PkFormController {
  // Button i is form field firstButton + i. The names are kept without the \x01 that the fields'
  // choice texts start with, so they can be compared directly.
  std::vector<std::string> buttons;
  int help = 0;
  int chosen = 0;  // 1-based button; 0 after Esc
  int firstButton = 0;
};

int32_t ButtonEnter(TagForm* form) {
  ButtonForm* b = PkController<ButtonForm>(form);
  if (!b) return kPkGoOn;
  // With firstButton 40, the cursor on field 42 gives n = 2, the third button, and chosen becomes
  // 3. A field outside the button range lets the form go on as usual.
  int n = PkFieldCurrent(form) - b->firstButton;
  if (n < 0 || n >= static_cast<int>(b->buttons.size())) return kPkGoOn;
  // A button whose name starts with "F1" shows help and keeps the form running, so it never comes
  // back as the chosen button.
  if (b->buttons[n].rfind("F1", 0) == 0) {
    HelpShowOnForm(form, b->help);
    return kPkStay;
  }
  b->chosen = n + 1;
  return kPkEnd;
}

// Left and Right go from button to button; on a choice field they step its
// choices as usual.
int32_t ButtonMove(TagForm* form, int step) {
  ButtonForm* b = PkController<ButtonForm>(form);
  if (!b) return kPkStay;
  int current = PkFieldCurrent(form);
  int n = current - b->firstButton, count = static_cast<int>(b->buttons.size());
  if (n < 0 || n >= count) {
    int c = PkChoiceGet(form->fields, current);
    // When the step is refused, moving right starts again at choice 1, while moving left puts back
    // the current choice. From the last of two choices, Right therefore goes to 1; from the first,
    // Left stays.
    if (c > 0 && PkChoiceSet(form->fields, current, c + step) != 0)
      PkChoiceSet(form->fields, current, step > 0 ? 1 : c);
    return kPkStay;
  }
  // Wraps round at both ends. Adding count keeps the remainder from going negative: with three
  // buttons, Left from n = 0 gives (0 - 1 + 3) % 3 = 2, the last one.
  PkFieldCursor(form->fields, b->firstButton + (n + step + count) % count);
  return kPkCursorPlaced;
}
int32_t ButtonRight(TagForm* form) { return ButtonMove(form, 1); }
int32_t ButtonLeft(TagForm* form) { return ButtonMove(form, -1); }

int32_t ButtonHelp(TagForm* form) {
  ButtonForm* b = PkController<ButtonForm>(form);
  HelpShowOnForm(form, b ? b->help : 0);
  return kPkStay;
}

// Runs the window as a form: fields (display or input) and the buttons on
// the window's last inside row. Returns the 1-based button, 0 after Esc.
int RunButtons(PkWindowBlock* window, std::vector<FieldTableEntry> fields, const std::vector<std::string>& buttons,
               int help, bool helpKey, int readField = 0, std::string* readText = nullptr) {
  ButtonForm state;
  state.buttons = buttons;
  state.help = help;
  std::vector<std::string> choices;
  choices.reserve(buttons.size());
  int total = 0;
  for (const auto& b : buttons) total += static_cast<int>(b.size()) + 3;
  int rows = PkWindowRows(window), cols = PkWindowColumns(window);
  // Centres the row, counting each name plus 3 columns. "OK", "Cancel" and "F1 Help" make 5 + 9 +
  // 10 = 24; in 52 columns they start at (52 - 24) / 2 + 1 = 15, then 20 and 29. Buttons too wide
  // for the window start at column 1.
  int column = std::max(1, (cols - total) / 2 + 1);
  // The caller's fields need numbers below 40, because ButtonEnter and ButtonMove tell buttons
  // from other fields by this number alone.
  state.firstButton = 40;
  for (size_t i = 0; i < buttons.size(); ++i) {
    choices.push_back(std::string("\x01") + buttons[i]);
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(state.firstButton + i);
    e.row = static_cast<uint8_t>(rows);
    e.column = static_cast<uint8_t>(column);
    std::snprintf(e.format, sizeof e.format, "%%-%dsm", static_cast<int>(buttons[i].size()) + 1);
    e.help = static_cast<int16_t>(help);
    fields.push_back(e);
    column += static_cast<int>(buttons[i].size()) + 3;
  }
  // The fields hold bare pointers into choices, so that vector must stay unchanged until the form
  // is done. The index works only before the closing empty entry is added: the buttons are then
  // the last entries of fields.
  for (size_t i = 0; i < buttons.size(); ++i) fields[fields.size() - buttons.size() + i].choices = choices[i].c_str();
  fields.push_back(FieldTableEntry{});

  TagForm form{};
  form.controller = &state;
  form.window = *window;
  PkSessionStart(&form);
  // Sets up the usual screen keys first; the lines below then adapt that table for this window,
  // and PkKeyFinish has to come after the last change.
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyUnbind(&form.keys, kPkKeyF10);
  if (helpKey) PkKeyBind(&form.keys, kPkKeyF1, &ButtonHelp);
  else PkKeyUnbind(&form.keys, kPkKeyF1);
  for (auto [key, routine] : {std::pair<int32_t, PkRoutine>{kPkKeyEnter, &ButtonEnter}, {kPkKeyRight, &ButtonRight},
                               {kPkKeyLeft, &ButtonLeft}}) {
    int k = PkKeyBind(&form.keys, key, routine);
    if (k >= 0) form.keys.entries[k].flags[0] = 0;
  }
  PkKeyFinish(&form.keys);
  // The cursor starts on the first input field, else on the first button.
  int first = 0;
  for (const auto& f : fields)
    if (!first && f.number && f.mode == kPkModeInput) first = f.number;
  PkTemplateLoad(&form, fields.data(), first);
  PkFormRun(&form);
  // Read after the form has run and before its session ends. The text is filled in after Esc as
  // well, so the caller must look at the returned button before using it.
  if (readText) *readText = PkFieldText(fields.data(), readField);
  PkSessionEnd(&form);
  return state.chosen;
}

// Copies the display texts of a window into the log: by row, then column.
void LogScreen(const StatusWindowRec* w) {
  struct Item {
    int row, col;
    std::string text;
  };
  std::vector<Item> items;
  PkLayout layout;
  // Gathers the fixed texts of the screen's layout, then the filled slots. A window without a
  // layout still logs its slots.
  if (w->window.resource[0] && PkLayoutGet(w->window.resource, &layout))
    for (const auto& t : layout.texts) items.push_back({t.row, t.col, t.text});
  for (const auto& s : w->slots)
    if (s.type && s.text[0]) items.push_back({s.row, s.column, s.text});
  std::vector<Item> shown;
  for (auto& i : items) {
    // Trims blanks on both sides and moves the column along with the text: "  Code " at column 4
    // becomes "Code" at column 6. Texts of blanks alone are dropped.
    size_t b = i.text.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    size_t e = i.text.find_last_not_of(' ');
    shown.push_back({i.row, i.col + static_cast<int>(b), i.text.substr(b, e - b + 1)});
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Item& a, const Item& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  // Screen columns are closed up for the log: a text on the same row starts one blank after the
  // one before. "Code" at screen column 3 goes to log column 1 and ends at 5, so "A1" at screen
  // column 18 goes to 6. If the next row begins at screen column 18, it also starts at 6, under
  // "A1"; otherwise it starts at 1.
  int prevRow = -1, prevCol = -1, prevLogCol = 1, prevEnd = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const Item& it = shown[i];
    int logCol = 1;
    if (i > 0 && it.row == prevRow) {
      logCol = prevEnd + 1;
    } else {
      // The writes below leave their line open, so it is ended here when the row changes. One line
      // feed is given however many rows lie between, so empty screen rows don't reach the log.
      if (i > 0) MsgLogNewLines(1);
      if (i > 0 && it.col == prevCol) logCol = prevLogCol;
    }
    MsgLogWrite(it.text.c_str(), logCol, 0);
    prevRow = it.row;
    prevCol = it.col;
    prevLogCol = logCol;
    prevEnd = logCol + static_cast<int>(it.text.size());
  }
  MsgLogNewLines(1);
}

// Splits the list that ButtonListBuild makes, starting after its leading \x01. "\x01Continue,F1
// Help" gives two names. Without any known flag the list is just \x01 and the result is empty,
// which callers have to provide for.
std::vector<std::string> ButtonNames(unsigned flags) {
  char list[128] = {};
  ButtonListBuild(list, flags);
  std::vector<std::string> names;
  std::string cur;
  for (const char* p = list + 1;; ++p) {
    if (*p == ',' || !*p) {
      if (!cur.empty()) names.push_back(cur);
      cur.clear();
      if (!*p) break;
    } else {
      cur += *p;
    }
  }
  return names;
}

// Width and line count of a message from its line 0; a header that carries
// neither is made good by counting the lines.
bool MessageSize(int number, int16_t handle, int* width, int* lines) {
  PkMessageRecord head{};
  // The header's text is read as the number of lines. When that isn't above zero, the lines
  // themselves are read, measured and freed again. A false result can leave the two output values
  // already changed.
  if (MsgHeaderRead(number, handle, &head) != 0) return false;
  *width = head.width;
  *lines = std::atoi(head.text);
  if (*lines > 0) return true;
  char* list[kMsgListLines + 1] = {};
  int n = 0, w = 0;
  if (MsgReadLines(number, handle, list, &w, &n, sizeof list) != 0) return false;
  MsgLinesFree(list);
  *width = w;
  *lines = n;
  return true;
}

}  // namespace

// ---- Error screens ---------------------------------------------------------------

const char* ErrorScreenName(int messageNo) {
  const ErrorScreen* e = ErrorScreenOf(messageNo);
  return e ? e->screen : nullptr;
}

// The list must have room for 128 bytes. The order is fixed whatever the flags, and a comma goes
// in only once a name follows the \x01: Continue with Help gives "\x01Continue,F1 Help".
int ButtonListBuild(char* list, unsigned flags) {
  if (!list) return 0;
  std::string s(1, '\x01');
  auto add = [&](const char* name) {
    if (s.size() > 1) s += ',';
    s += name;
  };
  if (flags & kButtonContinue) add("Continue");
  if (flags & kButtonCancel) add("Cancel");
  if (flags & kButtonHelp) add("F1 Help");
  std::snprintf(list, 128, "%s", s.c_str());
  return 0;
}

int MsgHeaderRead(int messageNo, int16_t handle, void* record) {
  struct {
    int16_t number, line;
  } key{static_cast<int16_t>(messageNo), 0};
  PkMessageRecord rec{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, &key, &rec, sizeof rec);
  if (st != nx::kOk) {
    MsgDbError(st, 1, nx::kOpGetEqual, kFileMessages, 0);
    return kMsgHeaderMissing;
  }
  if (record) std::memcpy(record, &rec, sizeof rec);
  return 0;
}

int MsgLinesWalk(int messageNo, int16_t handle, MsgLineCallback callback) {
  struct {
    int16_t number, line;
  } key{static_cast<int16_t>(messageNo), 0};
  PkMessageRecord rec{};
  int16_t st = NxRead(nx::kOpGetEqual, handle, &key, &rec, sizeof rec);
  if (st != nx::kOk) {
    if (st != nx::kKeyNotFound) MsgDbError(st, 1, nx::kOpGetEqual, kFileMessages, 0);
    return kMsgHeaderMissing;
  }
  // The callback gets the header first and then the text lines in key order. It is handed the same
  // record each time, so it must copy what it wants to keep.
  if (callback) callback(&rec);
  int lines = 0;
  for (;;) {
    st = NxRead(nx::kOpGetNext, handle, &key, &rec, sizeof rec);
    if (st == nx::kEndOfFile) break;
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetNext, kFileMessages, 0);
      return kMsgWalkFailed;
    }
    // The next record belongs to another message, so this one is complete.
    if (rec.number != messageNo) break;
    ++lines;
    if (callback) callback(&rec);
  }
  // A header without any text lines counts as a failure, although the callback has already seen
  // the header.
  if (lines == 0) return kMsgWalkFailed;
  // Holds nx::kOk when another message follows in the file and nx::kEndOfFile when this was the
  // last one. Both mean that the walk succeeded.
  return st;
}

// The values after logFlags are pointers in slot order, closed by a null pointer; reading also
// stops at the first slot that refuses its text. What each pointer refers to must suit the mask of
// its slot. Only "Continue" gives 2: Cancel, OK, Esc and a message without a screen of its own
// give 1.
int MsgErrorScreen(int messageNo, int fieldTable, unsigned buttons, unsigned logFlags, ...) {
  FileHandle file;
  if (file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return 1;
  int width = 0, lines = 0;
  if (!MessageSize(messageNo, file.get(), &width, &lines)) return 1;
  if (StatusWindowOpen(kColorsMessage, -1, -1, lines + 3, width + 2, " Error Message ") != 0) return 1;
  StatusWindowRec* w = StatusWindowTop();
  w->fieldTable = fieldTable;
  w->messageNo = messageNo;
  w->help = MsgHelpContext(messageNo);
  const ErrorScreen* screen = ErrorScreenOf(messageNo);
  if (!screen) {
    StatusWindowClose();
    return 1;
  }
  StatusWindowSelectName(screen->screen);
  StatusWindowSetFields(screen->defs, DefsSize(screen->defs));
  // Any log flag opens the log, but the screen is copied into it only with kLogCopy. The result of
  // opening is not checked, since writes to a log that isn't open do nothing.
  if (logFlags) MsgLogOpen();
  StatusWindowShow(1);
  va_list ap;
  va_start(ap, logFlags);
  for (int field = 0;; ++field) {
    const void* value = va_arg(ap, const void*);
    if (!value || StatusWindowSetText(field, -1, value) != 0) break;
  }
  va_end(ap);

  std::vector<FieldTableEntry> fields;
  for (int i = 0; i < kStatusSlots; ++i) {
    const StatusSlot& s = w->slots[i];
    // Filled slots become display fields exactly as wide as their text: "Cash" gets the format
    // "%-4s". Empty slots are left out, which also avoids a width of zero. Each field points at
    // the slot's own text, so the window has to stay open while the form runs.
    if (!s.type || !s.text[0]) continue;
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(i + 1);
    e.row = static_cast<uint8_t>(s.row);
    e.column = static_cast<uint8_t>(s.column);
    std::snprintf(e.format, sizeof e.format, "%%-%ds", static_cast<int>(std::strlen(s.text)));
    e.choices = s.text;
    e.mode = kPkModeDisplay;
    fields.push_back(e);
  }
  std::vector<std::string> names = ButtonNames(buttons);
  if (names.empty()) names.push_back("OK");
  int chosen = RunButtons(&w->window, fields, names, w->help, (buttons & kButtonHelp) != 0);
  StatusWindowHide();
  int result = chosen > 0 && names[chosen - 1] == "Continue" ? 2 : 1;
  // Comes before the window is closed, because LogScreen reads the slots and the resource name
  // from its record.
  if (logFlags & kLogCopy) LogScreen(w);
  StatusWindowClose();
  return result;
}

int MsgDbErrorScreen(unsigned buttons, unsigned logFlags, int status, int operation, int fileNumber,
                     const char* fileName) {
  FileHandle file;
  if (file.Open(kFileMessages, nx::kModeReadOnly, OpenReport::kAll)) return 1;
  int m = DbStatusMessageNo(status);
  int width = 0, lines = 0;
  if (!MessageSize(m, file.get(), &width, &lines)) return 1;
  // Four lines stand above the message's own, and one more pointer ends the list: a message of 3
  // lines takes 8 pointers.
  int slots = lines + 4 + 1;
  auto** list = static_cast<char**>(PkMemGet(slots, sizeof(char*)));
  if (!list) return 1;
  bool ok = true;
  const bool named = fileName && fileName[0];
  const std::string first = DbErrorFirstLine(status, named ? fileName : FilePath(fileNumber));
  ok = (list[0] = static_cast<char*>(PkMemGet(1, first.size() + 1))) != nullptr;
  for (int i = 1; i < 4 && ok; ++i) ok = (list[i] = static_cast<char*>(PkMemGet(1, kMsgLineBlock))) != nullptr;
  if (ok) {
    std::memcpy(list[0], first.c_str(), first.size() + 1);
    std::snprintf(list[2], kMsgLineBlock, "File Name        %-14s",
                  fileName && fileName[0] ? fileName : FileName(fileNumber));
    int n = 0, w = 0;
    // The size passed on covers what is left of the list after the first four pointers, so lines +
    // 1 entries.
    ok = MsgReadLines(m, file.get(), list + 4, &w, &n, slots * sizeof(char*) - 4 * sizeof(char*)) == 0;
  }
  if (!ok) {
    MsgLinesFree(list);
    PkMemFree(list);
    return 1;
  }
  if (logFlags) MsgLogOpen();
  char buttonList[128];
  // Help is left out of the buttons and given to the box as a help topic instead. The names below
  // come from the same flags, so the box's button numbers match their positions.
  ButtonListBuild(buttonList, buttons & ~kButtonHelp);
  std::vector<std::string> v;
  for (int i = 0; list[i]; ++i) v.push_back(list[i]);
  int help = (buttons & kButtonHelp) ? MsgHelpContext(m) : 0;
  std::vector<std::string> names = ButtonNames(buttons & ~kButtonHelp);
  int chosen = PkMessageBox(v, names.empty() ? nullptr : buttonList, help, kPkBoxPlain, " Database Error Message ");
  // The range check matters when no names were built: the box then gets a null list and may still
  // return a number that has no name here.
  int result = chosen > 0 && chosen <= static_cast<int>(names.size()) && names[chosen - 1] == "Continue" ? 2 : 1;
  if (logFlags & kLogCopy) {
    for (const auto& l : v)
      if (!PkTextIsBlank(l.c_str())) MsgLogWrite(l.c_str(), 1, 1);
    MsgLogNewLines(1);
  }
  MsgLinesFree(list);
  PkMemFree(list);
  return result;
}

// Gives 2 once the window has been shown, even after Esc, and 1 when the window or its fields
// can't be set up.
int PostSummaryShow(int statusId, unsigned logFlags, int count, double amount1, double amount2) {
  if (StatusWindowOpen(kColorsSubEntry, -1, -1, 6, 52, nullptr) != 0) return 1;
  StatusWindowRec* w = StatusWindowTop();
  w->statusId = statusId;
  w->fieldTable = 241;
  w->help = 1524;
  StatusWindowSelect(statusId);
  if (StatusWindowLoadFields(241) != 0) {
    StatusWindowClose();
    return 1;
  }
  StatusWindowShow(1);
  int32_t n = count;
  StatusWindowSetText(0, -1, &n);
  // Mind the order: slot 1 takes amount2 and slot 2 takes amount1.
  StatusWindowSetText(1, -1, &amount2);
  StatusWindowSetText(2, -1, &amount1);
  if (logFlags) MsgLogOpen();
  std::vector<FieldTableEntry> fields;
  for (int i = 0; i < 3; ++i) {
    const StatusSlot& s = w->slots[i];
    if (!s.type) continue;
    FieldTableEntry e{};
    e.number = static_cast<uint8_t>(i + 1);
    e.row = static_cast<uint8_t>(s.row);
    e.column = static_cast<uint8_t>(s.column);
    // One wider than the text. Unlike in MsgErrorScreen, a slot with empty text is kept here and
    // gets "%-1s".
    std::snprintf(e.format, sizeof e.format, "%%-%ds", static_cast<int>(std::strlen(s.text)) + 1);
    e.choices = s.text;
    e.mode = kPkModeDisplay;
    fields.push_back(e);
  }
  RunButtons(&w->window, fields, {"Continue"}, w->help, true);
  StatusWindowHide();
  if (logFlags & kLogCopy) MsgLogNewLines(1);
  StatusWindowClose();
  return 2;
}

// ---- Help and warning --------------------------------------------------------------

HelpHook HelpHookSet(HelpHook hook) {
  // The returned hook lets a caller put the earlier one back. Null switches to the built-in help.
  HelpHook previous = g_help;
  g_help = hook;
  return previous;
}

namespace {
// F1 in the run-time's message boxes shows the message's help.
[[maybe_unused]] const PkHelpRoutine kBoxHelp = PkHelpRoutineSet([](int topic) { HelpShowContext(topic); });
}  // namespace

int HelpShowContext(int topic) {
  if (topic == 0) return HelpIndex();
  Help(kHelpContext, topic);
  return 0;
}

int HelpIndex() {
  Help(kHelpFinder, 0);
  return 0;
}

// Tries the topic itself, then the help topic of the form's layout. If neither exists, the topic
// comes back unchanged and Help makes the last substitution.
int HelpTopicOnForm(const TagForm* form, int topic) {
  const std::string topics = FilePath(kHelpTextFile);
  // 1 is the general topic: a field naming it has no help of its own.
  if (topic > 1 && PkHelpTopicExists(topics.c_str(), topic)) return topic;
  PkLayout layout;
  if (form && form->window.resource[0] && PkLayoutGet(form->window.resource, &layout) &&
      PkHelpTopicExists(topics.c_str(), layout.help))
    return layout.help;
  return topic;
}

int HelpShowOnForm(const TagForm* form, int topic) { return HelpShowContext(HelpTopicOnForm(form, topic)); }

bool WarningPurgingPurchTran(int helpTopic, int* doNotShowAgain) {
  PkWindowBlock win{};
  ScreenColorsGet(win.colors, kColorsMessage);
  std::snprintf(win.resource, sizeof win.resource, "%s", "RSWARNPURGINGPURCHTRANS");
  int top = 7, left = 9;
  if (PkWindowOpen(&win, top, left, top + 9, left + 61, kPkFrameDouble, 1, 32, " Warning ") != 0) return false;
  PkWindowPrepare(&win);
  FieldTableEntry tick{};
  tick.number = 1;
  tick.row = 5;
  tick.column = 3;
  std::snprintf(tick.format, sizeof tick.format, "%s", "%-3sm");
  tick.choices = "\x01No,Yes";
  tick.help = static_cast<int16_t>(helpTopic);
  // The check box comes first; the buttons follow it.
  std::string ticked;
  int chosen = RunButtons(&win, {tick}, {"OK", "Cancel", "F1 Help"}, helpTopic, true, 1, &ticked);
  PkWindowClose(&win);
  // After Esc the caller's value is left alone. Button 3 can't arrive here, since ButtonEnter
  // answers "F1 Help" without ending the form.
  if (chosen == 1 || chosen == 2) {
    if (doNotShowAgain) *doNotShowAgain = ticked == "Yes" ? 1 : 0;
  }
  return chosen == 2;
}
