#include "core/statuswin.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"
#include "panelkit/messages.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// ---- Tables ------------------------------------------------------------------------

struct StatusScreen {
  int id;
  const char* screen;
};
constexpr StatusScreen kStatusScreens[] = {
    {606, "RSSYSPRODUCTHISTON"},   {527, "RSUPDATECVBAL"},       {560, "RSSEARCHREPLACESTATUS"},
    {506, "RSUTILDROPINDEX"},      {507, "RSUTILRECOVER"},       {508, "RSUTILVERIFY"},
    {518, "RSPOSTAMSTATUS"},       {530, "RSENDOFYEARSTATUS"},   {528, "RSFINCHARGEGEN"},
    {529, "RSFINCHARGESELECT"},    {513, "RSEOYGLUPDATEACCT"},   {514, "RSEOYGLUPDATETAX"},
    {547, "RSEOYGLUPDATESPER"},    {531, "RSCLOSINGARSTATUS"},   {532, "RSCLOSINGAPSTATUS"},
    {519, "RSPOSTAMSUCCESS"},      {536, "RSPOSTCASHSTATUS"},    {510, "RSPOSTGLSTATUS"},
    {517, "RSPOSTPISTATUS"},       {520, "RSPOSTARSTATUS"},      {521, "RSPOSTAPSTATUS"},
    {553, "RSFINANCIALSTATUS"},    {649, "RSQUERYPROCESSSTATUS"}, {648, "RSQUERYINDEXSTATUS"},
    {539, "RSPOSTPOSTATUS"},       {511, "RSPOSTTRANSUCCESS"},   {209, "RSGLPOSTOK"},
    {212, "RSCHPOSTOK"},           {210, "RSARPOSTOK"},          {211, "RSAPPOSTOK"},
    {685, "RSPostInvStatus"},      {538, "RSPostBIStatus"},
};
static_assert(std::size(kStatusScreens) == 32);

constexpr const char* kGenericScreen = "RSGENERICMESSAGE";

// Field types of the slots.
constexpr int kTypeText = 2;
constexpr int kTypeText3 = 3;
constexpr int kTypeWhole = 5;
constexpr int kTypeAmount = 10;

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
    {1437, "RSPostCashCVErr", kDefsCodeTran},    {1381, "RSPostCashJrnl", kDefsJournal},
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
};
static_assert(std::size(kErrorScreens) == 50);

const ErrorScreen* ErrorScreenOf(int message) {
  for (const auto& e : kErrorScreens)
    if (e.message == message) return &e;
  return nullptr;
}

unsigned DefsSize(const FieldTableEntry* defs) {
  unsigned n = 1;
  while (defs[n - 1].format[0]) ++n;
  return n * sizeof(FieldTableEntry);
}

// ---- The stack --------------------------------------------------------------------

StatusWindowRec* g_stack[kStatusWindowMax] = {};
int g_count = 0;
StatusTextHook g_hook = nullptr;
// The screen each window drew last (a prepare clears the window).
char g_drawn[kStatusWindowMax][40] = {};

int SlotType(const char* mask) {
  PkPicture p;
  switch (PkPictureParse(mask, &p)) {
    case kPkPicText: return kTypeText;
    case kPkPicInteger: return kTypeWhole;
    case kPkPicReal:
    case kPkPicQuantity: return kTypeAmount;
    case kPkPicNone: return 0;
    default: return kTypeText3;
  }
}

void SlotFrom(StatusSlot* s, int row, int column, const char* mask) {
  *s = StatusSlot{};
  s->row = row;
  s->column = column;
  std::snprintf(s->mask, sizeof s->mask, "%s", mask);
  s->type = mask[0] ? SlotType(mask) : 0;
}

// A value formatted by the slot's mask (at most 127 characters).
std::string SlotFormat(const StatusSlot& s, const void* value) {
  char out[128] = {};
  if (!value) return std::string();
  if (s.type == kTypeAmount) {
    PkNumberFormatPicture(*static_cast<const double*>(value), s.mask, out, sizeof out);
  } else if (s.type == kTypeWhole) {
    PkNumberFormatPicture(*static_cast<const int32_t*>(value), s.mask, out, sizeof out);
  } else {
    PkPicture p;
    PkPictureParse(s.mask, &p);
    std::string t = static_cast<const char*>(value);
    if (p.upper) {
      for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    int w = std::min(p.width > 0 ? p.width : static_cast<int>(t.size()), 127);
    if (static_cast<int>(t.size()) > w) t.resize(w);
    if (p.leftAlign) t.resize(w, ' ');
    else t.insert(0, w - t.size(), ' ');
    std::snprintf(out, sizeof out, "%s", t.c_str());
  }
  return out;
}

int SlotWidth(const StatusSlot& s) {
  PkPicture p;
  PkPictureParse(s.mask, &p);
  return std::max(p.width, static_cast<int>(std::strlen(s.text)));
}

void Redraw(StatusWindowRec* w) {
  for (const auto& s : w->slots)
    if (s.type && s.text[0]) PkWindowWrite(&w->window, s.row, s.column, -1, s.text);
}

// ---- Help ---------------------------------------------------------------------------

HelpHook g_help = nullptr;

void Help(int command, int topic) {
  if (g_help) {
    g_help(command, topic);
    return;
  }
  char line[80];
  if (command == kHelpFinder)
    std::snprintf(line, sizeof line, "Help contents and index");
  else
    std::snprintf(line, sizeof line, "Help topic %d", topic);
  PkMessageBox({line, "The help files are not installed."}, nullptr, 0, kPkBoxPlain, " Help ");
}

// ---- A window run as a form whose last fields are buttons ----------------------------

struct ButtonForm : PkFormController {
  std::vector<std::string> buttons;
  int help = 0;
  int chosen = 0;  // 1-based button; 0 after Esc
  int firstButton = 0;
};

int32_t ButtonEnter(TagForm* form) {
  ButtonForm* b = PkController<ButtonForm>(form);
  if (!b) return kPkGoOn;
  int n = PkFieldCurrent(form) - b->firstButton;
  if (n < 0 || n >= static_cast<int>(b->buttons.size())) return kPkGoOn;
  if (b->buttons[n].rfind("F1", 0) == 0) {
    HelpShowContext(b->help);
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
    if (c > 0 && PkChoiceSet(form->fields, current, c + step) != 0)
      PkChoiceSet(form->fields, current, step > 0 ? 1 : c);
    return kPkStay;
  }
  PkFieldCursor(form->fields, b->firstButton + (n + step + count) % count);
  return kPkCursorPlaced;
}
int32_t ButtonRight(TagForm* form) { return ButtonMove(form, 1); }
int32_t ButtonLeft(TagForm* form) { return ButtonMove(form, -1); }

int32_t ButtonHelp(TagForm* form) {
  ButtonForm* b = PkController<ButtonForm>(form);
  HelpShowContext(b ? b->help : 0);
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
  int column = std::max(1, (cols - total) / 2 + 1);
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
  for (size_t i = 0; i < buttons.size(); ++i) fields[fields.size() - buttons.size() + i].choices = choices[i].c_str();
  fields.push_back(FieldTableEntry{});

  TagForm form{};
  form.controller = &state;
  form.window = *window;
  PkSessionStart(&form);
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
  if (readText) *readText = PkFieldText(fields.data(), readField);
  PkSessionEnd(&form);
  return state.chosen;
}

// ---- Message Log -------------------------------------------------------------------

class TextPages : public MsgLogOutput {
 public:
  int Start(const char* title) override {
    std::string path = DataPath();
    if (!path.empty() && path.back() != '/') path += '/';
    path += kMsgLogFileName;
    file_ = std::fopen(path.c_str(), "w");
    if (!file_) return -1;
    title_ = title ? std::string(title).substr(0, 50) : std::string();
    Heading();
    return 0;
  }
  int WriteText(const char* text, int column, int lineFeeds) override {
    if (!file_) return 0;
    column = std::max(0, column);
    std::string t = text ? text : "";
    if (static_cast<int>(line_.size()) < column) line_.resize(column, ' ');
    line_.replace(column, std::min(t.size(), line_.size() - column), t);
    return LineFeed(lineFeeds);
  }
  int LineFeed(int n) override {
    if (!file_) return 0;
    for (int i = 0; i < n; ++i) {
      while (!line_.empty() && line_.back() == ' ') line_.pop_back();
      std::fprintf(file_, "%s\n", line_.c_str());
      line_.clear();
      ++lines_;
    }
    return 0;
  }
  int NewPage() override {
    if (!file_) return 0;
    if (!line_.empty()) LineFeed(1);
    std::fputc('\f', file_);
    lines_ = 0;
    ++page_;
    Heading();
    return 0;
  }
  int PageHeader(int, int) override {
    Heading();
    return 0;
  }
  int End() override {
    if (!file_) return 0;
    if (!line_.empty()) LineFeed(1);
    int rc = std::fclose(file_) == 0 ? 0 : -1;
    file_ = nullptr;
    return rc;
  }
  int LinesOnPage() const override { return lines_; }
  int PageLength() const override { return kMsgLogPageLines; }
  ~TextPages() override { End(); }

 private:
  void Heading() {
    char date[16] = {};
    PkDateText(PkToday(), date, true);
    char head[128];
    std::snprintf(head, sizeof head, "%-50s %s  Page %d", title_.c_str(), date, page_);
    WriteText(head, 0, 2);
  }
  std::FILE* file_ = nullptr;
  std::string line_, title_;
  int lines_ = 0, page_ = 1;
};

MsgLogOutput* MakeTextPages() { return new TextPages; }
MsgLogOutputFactory g_logFactory = &MakeTextPages;
MsgLogOutput* g_log = nullptr;

void LogPageCheck() {
  if (g_log && g_log->LinesOnPage() >= g_log->PageLength()) g_log->NewPage();
}

// Copies the display texts of a window into the log: by row, then column.
void LogScreen(const StatusWindowRec* w) {
  struct Item {
    int row, col;
    std::string text;
  };
  std::vector<Item> items;
  PkLayout layout;
  if (w->window.resource[0] && PkLayoutGet(w->window.resource, &layout))
    for (const auto& t : layout.texts) items.push_back({t.row, t.col, t.text});
  for (const auto& s : w->slots)
    if (s.type && s.text[0]) items.push_back({s.row, s.column, s.text});
  std::vector<Item> shown;
  for (auto& i : items) {
    size_t b = i.text.find_first_not_of(' ');
    if (b == std::string::npos) continue;
    size_t e = i.text.find_last_not_of(' ');
    shown.push_back({i.row, i.col + static_cast<int>(b), i.text.substr(b, e - b + 1)});
  }
  std::stable_sort(shown.begin(), shown.end(),
                   [](const Item& a, const Item& b) { return a.row != b.row ? a.row < b.row : a.col < b.col; });
  int prevRow = -1, prevCol = -1, prevLogCol = 1, prevEnd = 0;
  for (size_t i = 0; i < shown.size(); ++i) {
    const Item& it = shown[i];
    int logCol = 1;
    if (i > 0 && it.row == prevRow) {
      logCol = prevEnd + 1;
    } else {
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

// ---- Status windows ------------------------------------------------------------------

const char* StatusScreenName(int statusId) {
  for (const auto& s : kStatusScreens)
    if (s.id == statusId) return s.screen;
  return nullptr;
}

const char* ErrorScreenName(int messageNo) {
  const ErrorScreen* e = ErrorScreenOf(messageNo);
  return e ? e->screen : nullptr;
}

int StatusWindowPush() {
  if (g_count >= kStatusWindowMax) return kStatusFull;
  auto* rec = static_cast<StatusWindowRec*>(PkMemGet(1, sizeof(StatusWindowRec)));
  if (!rec) return kStatusNoMemory;
  g_drawn[g_count][0] = 0;
  g_stack[g_count++] = rec;
  return 0;
}

int StatusWindowPop() {
  if (g_count == 0) return kStatusEmpty;
  PkMemFree(g_stack[--g_count]);
  g_stack[g_count] = nullptr;
  return 0;
}

StatusWindowRec* StatusWindowTop() { return g_count ? g_stack[g_count - 1] : nullptr; }
int StatusWindowCount() { return g_count; }

int StatusWindowOpen(int colorKind, int row, int column, int height, int width, const char* title) {
  if (g_count >= kStatusWindowMax) {
    PkBeep();
    return kStatusFull;
  }
  if (StatusWindowPush() != 0) {
    PkBeep();
    MsgShow(1, kMsgOwnHelp);
    return kStatusNoMemory;
  }
  StatusWindowRec* w = StatusWindowTop();
  w->column = 1;
  height = std::clamp(height, 3, kPkScreenRows - 1);
  width = std::clamp(width, 4, kPkScreenColumns);
  int top = row >= 0 ? row : std::max(1, (kPkScreenRows - 1 - height) / 2);
  int left = column >= 0 ? column : (kPkScreenColumns - width) / 2;
  top = std::min(top, kPkScreenRows - 1 - height);
  left = std::min(left, kPkScreenColumns - width);
  ScreenColorsGet(w->window.colors, colorKind);
  if (PkWindowOpen(&w->window, top, left, top + height - 1, left + width - 1, kPkFrameSingle, 1, 32, title) != 0) {
    MsgShow(1, kMsgOwnHelp);
    StatusWindowPop();
    return kStatusNoWindow;
  }
  w->window.resource[0] = 0;
  return 0;
}

int StatusWindowShow(int prepare) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  bool generic = !w->window.resource[0];
  if (generic) std::snprintf(w->window.resource, sizeof w->window.resource, "%s", kGenericScreen);
  char* drawn = g_drawn[g_count - 1];
  if (prepare || std::strcmp(drawn, w->window.resource) != 0) {
    PkWindowPrepare(&w->window);
    std::snprintf(drawn, sizeof g_drawn[0], "%s", w->window.resource);
  }
  PkWindowShow(&w->window);
  if (generic)
    for (auto& s : w->slots) s.text[0] = 0;
  Redraw(w);
  PkScreenFlush();
  return 0;
}

int StatusWindowHide() {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  PkWindowHide(&w->window);
  return 0;
}

int StatusWindowClose() {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  PkWindowClose(&w->window);
  StatusWindowPop();
  PkScreenFlush();
  return 0;
}

int StatusWindowLoadFields(int fieldTable) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  if (fieldTable == 0) return 0;
  w->fieldTable = fieldTable;
  FieldTableEntry table[kStatusSlots + 1] = {};
  int count = 0;
  if (PkFieldTableSetup(table, fieldTable, sizeof table, &count) != 0) return kStatusNoFields;
  for (int i = 0; i < kStatusSlots; ++i) {
    if (i < count) SlotFrom(&w->slots[i], table[i].row, table[i].column, table[i].format);
    else w->slots[i] = StatusSlot{};
  }
  return 0;
}

int StatusWindowSetFields(const FieldTableEntry* definitions, unsigned size) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  unsigned n = std::min<unsigned>(size / sizeof(FieldTableEntry), kStatusSlots);
  if (n == 0 || !definitions) return 1;
  for (unsigned i = 0; i < kStatusSlots; ++i) {
    if (i < n) SlotFrom(&w->slots[i], definitions[i].row, definitions[i].column, definitions[i].format);
    else w->slots[i] = StatusSlot{};
  }
  return 0;
}

int StatusWindowSelect(int statusId) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  w->statusId = statusId;
  if (const char* screen = StatusScreenName(statusId))
    std::snprintf(w->window.resource, sizeof w->window.resource, "%s", screen);
  return 0;
}

int StatusWindowSelectName(const char* screenName) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  w->statusId = 0;
  std::snprintf(w->window.resource, sizeof w->window.resource, "%s", screenName ? screenName : "");
  return 0;
}

int StatusWindowSetText(int field, int attribute, const void* value) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  if (field < 0 || field >= kStatusSlots) return kStatusBadField;
  StatusSlot& s = w->slots[field];
  if (s.type) {
    std::string text = SlotFormat(s, value);
    std::snprintf(s.text, sizeof s.text, "%s", text.c_str());
    if (g_hook) {
      g_hook(s.row, s.text);
      return 0;
    }
    PkWindowWrite(&w->window, s.row, s.column, attribute == 0 ? -1 : attribute, s.text);
  } else if (g_hook) {
    return 0;
  }
  PkMessagePump();
  return 0;
}

int StatusWindowSetTexts(int attribute, const char* text, ...) {
  va_list ap;
  va_start(ap, text);
  int rc = 0;
  for (int field = 0; text; ++field) {
    rc = StatusWindowSetText(field, attribute, text);
    if (rc != 0) break;
    text = va_arg(ap, const char*);
  }
  va_end(ap);
  return rc;
}

int StatusWindowClearText(int field) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  if (field < 0 || field >= kStatusSlots) return kStatusBadField;
  StatusSlot& s = w->slots[field];
  std::string blank(SlotWidth(s), ' ');
  s.text[0] = 0;
  if (s.type) PkWindowWrite(&w->window, s.row, s.column, -1, blank.c_str());
  return 0;
}

int StatusWindowWriteAt(int row, int column, int attribute, const char* text) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  PkWindowWrite(&w->window, row, column, attribute == 0 ? -1 : attribute, text ? text : "");
  PkScreenFlush();
  return 0;
}

int StatusWindowWriteLine(const StatusLine* line) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  if (!line) return 0;
  return StatusWindowWriteAt(w->firstRow + line->row, w->column, -1, line->text);
}

int StatusWindowLogLine(const StatusLine* line) {
  if (line) MsgLogWrite(line->text, 1, 1);
  return 0;
}

StatusTextHook StatusWindowSetHook(StatusTextHook hook) {
  StatusTextHook previous = g_hook;
  g_hook = hook;
  return previous;
}

bool StatusWindowHasHook() { return g_hook != nullptr; }

int StatusWindowPrompt(int row, int column, int width, char* choice, char* value) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  if (!value) return 0;
  std::string choices = std::string("\x01") + value;
  FieldTableEntry fields[2] = {};
  fields[0].number = 1;
  fields[0].row = static_cast<uint8_t>(row);
  fields[0].column = static_cast<uint8_t>(column);
  std::snprintf(fields[0].format, sizeof fields[0].format, "%%-%dsm", std::max(1, width));
  fields[0].choices = choices.c_str();
  fields[0].help = static_cast<int16_t>(w->help + 2000);
  TagForm form{};
  form.window = w->window;
  PkSessionStart(&form);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyUnbind(&form.keys, kPkKeyF10);
  PkTemplateLoad(&form, fields, 1);
  PkFormRun(&form);
  std::string text = PkFieldText(fields, 1);
  PkSessionEnd(&form);
  if (choice) *choice = text.empty() ? value[0] : text[0];
  return 0;
}

// ---- Error screens ---------------------------------------------------------------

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
  if (callback) callback(&rec);
  int lines = 0;
  for (;;) {
    st = NxRead(nx::kOpGetNext, handle, &key, &rec, sizeof rec);
    if (st == nx::kEndOfFile) break;
    if (st != nx::kOk) {
      MsgDbError(st, 1, nx::kOpGetNext, kFileMessages, 0);
      return kMsgWalkFailed;
    }
    if (rec.number != messageNo) break;
    ++lines;
    if (callback) callback(&rec);
  }
  if (lines == 0) return kMsgWalkFailed;
  return st;
}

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
  int slots = lines + 4 + 1;
  auto** list = static_cast<char**>(PkMemGet(slots, sizeof(char*)));
  if (!list) return 1;
  bool ok = true;
  for (int i = 0; i < 4 && ok; ++i) ok = (list[i] = static_cast<char*>(PkMemGet(1, kMsgLineBlock))) != nullptr;
  if (ok) {
    std::snprintf(list[0], kMsgLineBlock, "Btrieve Error # %3d", status);
    std::snprintf(list[2], kMsgLineBlock, "File Name        %-14s",
                  fileName && fileName[0] ? fileName : FileName(fileNumber));
    int n = 0, w = 0;
    ok = MsgReadLines(m, file.get(), list + 4, &w, &n, slots * sizeof(char*) - 4 * sizeof(char*)) == 0;
  }
  if (!ok) {
    MsgLinesFree(list);
    PkMemFree(list);
    return 1;
  }
  if (logFlags) MsgLogOpen();
  char buttonList[128];
  ButtonListBuild(buttonList, buttons & ~kButtonHelp);
  std::vector<std::string> v;
  for (int i = 0; list[i]; ++i) v.push_back(list[i]);
  int help = (buttons & kButtonHelp) ? MsgHelpContext(m) : 0;
  std::vector<std::string> names = ButtonNames(buttons & ~kButtonHelp);
  int chosen = PkMessageBox(v, names.empty() ? nullptr : buttonList, help, kPkBoxPlain, " Database Error Message ");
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

// ---- Message Log ----------------------------------------------------------------

MsgLogOutputFactory MsgLogOutputSet(MsgLogOutputFactory factory) {
  MsgLogOutputFactory previous = g_logFactory;
  g_logFactory = factory ? factory : &MakeTextPages;
  return previous;
}

bool MsgLogIsOpen() { return g_log != nullptr; }

int MsgLogOpen() {
  if (g_log) return 0;
  MsgLogOutput* log = g_logFactory();
  if (!log) return -1;
  SharedState* state = SharedStateGet();
  uint8_t kind = state->reportOutputKind;
  int rc = log->Start("Message Log");
  state->reportOutputKind = kind;
  if (rc != 0) {
    delete log;
    return -1;
  }
  g_log = log;
  return 0;
}

int MsgLogWrite(const char* text, int column, int lineFeeds) {
  if (!g_log) return 0;
  LogPageCheck();
  g_log->WriteText(text ? text : "", column, lineFeeds);
  return 0;
}

int MsgLogNewLines(int n) {
  if (!g_log) return 0;
  LogPageCheck();
  g_log->LineFeed(n);
  return 0;
}

int MsgLogPageHeader(int a, int b) {
  if (g_log) g_log->PageHeader(a, b);
  return 0;
}

int MsgLogWriteTitle(const char* label, int titleText) {
  if (!g_log) return 0;
  char title[311] = {};
  if (PkTextGet(titleText, title, sizeof title) != 0) title[0] = 0;
  std::string line = std::string(label ? label : "");
  line.resize(10, ' ');
  line += title;
  return MsgLogWrite(line.c_str(), 0, 1);
}

int MsgLogClose() {
  if (!g_log) return 0;
  g_log->End();
  delete g_log;
  g_log = nullptr;
  return 0;
}

// ---- Help and warning --------------------------------------------------------------

HelpHook HelpHookSet(HelpHook hook) {
  HelpHook previous = g_help;
  g_help = hook;
  return previous;
}

int HelpShowContext(int topic) {
  if (topic == 0) return HelpIndex();
  Help(kHelpContext, topic);
  return 0;
}

int HelpIndex() {
  Help(kHelpFinder, 0);
  return 0;
}

bool WarningPurgingPurchTran(int helpTopic, int* doNotShowAgain) {
  PkWindowBlock win{};
  ScreenColorsGet(win.colors, kColorsMessage);
  std::snprintf(win.resource, sizeof win.resource, "%s", "RSWARNPURGINGPURCHTRANS");
  int top = 7, left = 12;
  if (PkWindowOpen(&win, top, left, top + 9, left + 55, kPkFrameDouble, 1, 32, " Warning ") != 0) return false;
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
  if (chosen == 1 || chosen == 2) {
    if (doNotShowAgain) *doNotShowAgain = ticked == "Yes" ? 1 : 0;
  }
  return chosen == 2;
}
