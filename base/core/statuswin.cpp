/*
 * Runs a stack of status windows in which each call works on the top one. Opening pushes a record,
 * selecting names its screen, and loading or setting fields lays out its slots. Showing draws the
 * screen, SetText then fills slots, and closing pops the record. Slot texts are kept in the record
 * because preparing a screen clears the window and they must be written again. One hook, shared by
 * the whole stack, can take slot texts in place of the window.
 */
#include "core/statuswin.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/messages.h"
#include "core/msglog.h"
#include "core/screenkeys.h"
#include "panelkit/boxes.h"
#include "panelkit/memory.h"
#include "panelkit/resources.h"
#include "panelkit/text.h"

namespace {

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
// Adding or removing a screen means changing this count too.
static_assert(std::size(kStatusScreens) == 32);

constexpr const char* kGenericScreen = "RSGENERICMESSAGE";

// Field types of the slots.
constexpr int kTypeText = 2;
constexpr int kTypeText3 = 3;
constexpr int kTypeWhole = 5;
constexpr int kTypeAmount = 10;

// ---- The stack --------------------------------------------------------------------

StatusWindowRec* g_stack[kStatusWindowMax] = {};
// Both the depth and the index of the next free entry; the top is at g_count - 1.
int g_count = 0;
StatusTextHook g_hook = nullptr;
// The screen each window drew last (a prepare clears the window).
char g_drawn[kStatusWindowMax][40] = {};

// Sorts a mask by the kind of value it formats. 0 means the slot shows nothing, and
// StatusWindowSetText skips it.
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
  // The reset above also drops the text held for the old layout.
  s->row = row;
  s->column = column;
  std::snprintf(s->mask, sizeof s->mask, "%s", mask);
  s->type = mask[0] ? SlotType(mask) : 0;
}

// A value formatted by the slot's mask (at most 127 characters).
std::string SlotFormat(const StatusSlot& s, const void* value) {
  char out[128] = {};
  if (!value) return std::string();
  // The slot type decides what value must point to: a double for an amount, an int32_t for a whole
  // number, otherwise NUL-terminated text. Nothing checks that the caller's pointer matches.
  if (s.type == kTypeAmount) {
    PkNumberFormatPicture(*static_cast<const double*>(value), s.mask, out, sizeof out);
  } else if (s.type == kTypeWhole) {
    PkNumberFormatPicture(*static_cast<const int32_t*>(value), s.mask, out, sizeof out);
  } else {
    PkPicture p;
    PkPictureParse(s.mask, &p);
    std::string t = static_cast<const char*>(value);
    if (p.upper) {
      // The cast is needed because toupper is undefined for negative char values.
      for (char& c : t) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    // Without a width in the mask the text keeps its own length. With width 5, "ABCDEFG" becomes
    // "ABCDE", and "ABC" gets two blanks after it when left-aligned, otherwise two before.
    int w = std::min(p.width > 0 ? p.width : static_cast<int>(t.size()), 127);
    if (static_cast<int>(t.size()) > w) t.resize(w);
    if (p.leftAlign) t.resize(w, ' ');
    else t.insert(0, w - t.size(), ' ');
    std::snprintf(out, sizeof out, "%s", t.c_str());
  }
  return out;
}

// Takes the longer of mask and held text, so blanking also covers text that ran past its mask.
int SlotWidth(const StatusSlot& s) {
  PkPicture p;
  PkPictureParse(s.mask, &p);
  return std::max(p.width, static_cast<int>(std::strlen(s.text)));
}

// The attribute given to StatusWindowSetText is not kept, so redrawn text appears with attribute
// -1.
void Redraw(StatusWindowRec* w) {
  for (const auto& s : w->slots)
    if (s.type && s.text[0]) PkWindowWrite(&w->window, s.row, s.column, -1, s.text);
}

}  // namespace

// ---- Status windows ------------------------------------------------------------------

const char* StatusScreenName(int statusId) {
  for (const auto& s : kStatusScreens)
    if (s.id == statusId) return s.screen;
  return nullptr;
}

int StatusWindowPush() {
  if (g_count >= kStatusWindowMax) return kStatusFull;
  auto* rec = static_cast<StatusWindowRec*>(PkMemGet(1, sizeof(StatusWindowRec)));
  if (!rec) return kStatusNoMemory;
  // Otherwise a new window would inherit the screen name drawn by an earlier one at this depth,
  // and StatusWindowShow could skip preparing it.
  g_drawn[g_count][0] = 0;
  g_stack[g_count++] = rec;
  return 0;
}

// Frees only the record; an open window must be closed first, as StatusWindowClose does.
int StatusWindowPop() {
  if (g_count == 0) return kStatusEmpty;
  PkMemFree(g_stack[--g_count]);
  g_stack[g_count] = nullptr;
  return 0;
}

StatusWindowRec* StatusWindowTop() { return g_count ? g_stack[g_count - 1] : nullptr; }
int StatusWindowCount() { return g_count; }

int StatusWindowOpen(int colorKind, int row, int column, int height, int width, const char* title) {
  // Tested ahead of the push so that a full stack only beeps, while lack of memory also shows a
  // message.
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
  height = std::clamp(height, 3, kPkLastWindowRow);
  width = std::clamp(width, 4, kPkScreenColumns);
  // A negative row or column asks for centring: 44 columns on a screen of 80 would start at column
  // 18.
  int top = row >= 0 ? row : std::max(1, (kPkScreenRows - 1 - height) / 2);
  int left = column >= 0 ? column : (kPkScreenColumns - width) / 2;
  // Moves a window that would run over the bottom or right edge back inside. This relies on the
  // size having been clamped first.
  top = std::min(top, kPkLastWindowRow + 1 - height);
  left = std::min(left, kPkScreenColumns - width);
  ScreenColorsGet(w->window.colors, colorKind);
  // The corners are inclusive, hence the - 1. If opening fails, the record just pushed is popped
  // again so the stack does not keep a windowless entry.
  if (PkWindowOpen(&w->window, top, left, top + height - 1, left + width - 1, kPkFrameSingle, 1, 32, title) != 0) {
    MsgShow(1, kMsgOwnHelp);
    StatusWindowPop();
    return kStatusNoWindow;
  }
  // An empty name means no screen has been chosen yet.
  w->window.resource[0] = 0;
  return 0;
}

int StatusWindowShow(int prepare) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  // Must be read before the fallback name is filled in; from the next show on, the window counts
  // as having a screen.
  bool generic = !w->window.resource[0];
  if (generic) std::snprintf(w->window.resource, sizeof w->window.resource, "%s", kGenericScreen);
  char* drawn = g_drawn[g_count - 1];
  // Prepares only on request or when another screen was selected, so showing again does not clear
  // the window needlessly.
  if (prepare || std::strcmp(drawn, w->window.resource) != 0) {
    PkWindowPrepare(&w->window);
    std::snprintf(drawn, sizeof g_drawn[0], "%s", w->window.resource);
  }
  PkWindowShow(&w->window);
  // On the fallback screen, texts set before this first show are dropped rather than redrawn.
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
  // The window lives inside the record, so it has to be closed before the pop frees that record.
  PkWindowClose(&w->window);
  StatusWindowPop();
  PkScreenFlush();
  return 0;
}

// Table 0 keeps the slots as they are. After a successful load, slots beyond the table's entries
// are emptied.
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
  // size is in bytes and a partial entry is ignored. With no whole entry the call returns 1 and
  // the slots stay unchanged.
  unsigned n = std::min<unsigned>(size / sizeof(FieldTableEntry), kStatusSlots);
  if (n == 0 || !definitions) return 1;
  for (unsigned i = 0; i < kStatusSlots; ++i) {
    if (i < n) SlotFrom(&w->slots[i], definitions[i].row, definitions[i].column, definitions[i].format);
    else w->slots[i] = StatusSlot{};
  }
  return 0;
}

// An unknown id is recorded but leaves the earlier screen name in place. The new screen appears at
// the next StatusWindowShow.
int StatusWindowSelect(int statusId) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  w->statusId = statusId;
  if (const char* screen = StatusScreenName(statusId))
    std::snprintf(w->window.resource, sizeof w->window.resource, "%s", screen);
  return 0;
}

// A null or empty name makes the next show fall back to the generic screen.
int StatusWindowSelectName(const char* screenName) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  w->statusId = 0;
  std::snprintf(w->window.resource, sizeof w->window.resource, "%s", screenName ? screenName : "");
  return 0;
}

// The formatted text is stored even when a hook takes it, so a later show can still draw it. A
// slot without a type accepts the call and displays nothing.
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

// Fills slots from 0 upwards and stops at the first error. The list must end with a null const
// char*, and the slots reached must be text slots, since numeric ones would read the characters as
// a number.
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
  // Measured before the held text is emptied, because its length counts towards the width.
  std::string blank(SlotWidth(s), ' ');
  s.text[0] = 0;
  if (s.type) PkWindowWrite(&w->window, s.row, s.column, -1, blank.c_str());
  return 0;
}

// Text written here is held in no slot, so it is lost when the screen is prepared again.
int StatusWindowWriteAt(int row, int column, int attribute, const char* text) {
  StatusWindowRec* w = StatusWindowTop();
  if (!w) return kStatusEmpty;
  PkWindowWrite(&w->window, row, column, attribute == 0 ? -1 : attribute, text ? text : "");
  PkScreenFlush();
  return 0;
}

// The line's row counts from the window's firstRow.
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

// Null removes the hook; the returned one lets a caller put the earlier hook back.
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
  // A choice list starts with "\x01" and separates its texts by commas. This string must outlive
  // the form run, as the field points into it.
  std::string choices = std::string("\x01") + value;
  FieldTableEntry fields[2] = {};
  fields[0].number = 1;
  fields[0].row = static_cast<uint8_t>(row);
  fields[0].column = static_cast<uint8_t>(column);
  // The doubled percent sign yields a literal one: width 10 gives "%-10sm".
  std::snprintf(fields[0].format, sizeof fields[0].format, "%%-%dsm", std::max(1, width));
  fields[0].choices = choices.c_str();
  fields[0].help = static_cast<int16_t>(w->help + 2000);
  TagForm form{};
  form.window = w->window;
  PkSessionStart(&form);
  ScreenKeysInit(&form.keys, 0, 0);
  // ScreenKeysInit added F10 with the standard keys; this prompt does without it.
  PkKeyUnbind(&form.keys, kPkKeyF10);
  PkTemplateLoad(&form, fields, 1);
  PkFormRun(&form);
  std::string text = PkFieldText(fields, 1);
  PkSessionEnd(&form);
  // Only the first character is returned; if the field is empty, that of the first choice:
  // "Yes,No" gives 'Y'.
  if (choice) *choice = text.empty() ? value[0] : text[0];
  return 0;
}

StatusCounter::StatusCounter(const char* title) {
  // If the window cannot be opened, the counter stays inert and its other methods do nothing.
  open_ = StatusWindowOpen(kColorsSubEntry, -1, -1, 3, 44, nullptr) == 0;
  if (!open_) return;
  StatusWindowShow(1);
  StatusWindowWriteAt(1, 2, -1, title);
}

void StatusCounter::Advance() {
  if (!open_) return;
  char text[16];
  std::snprintf(text, sizeof text, "%d", ++count_);
  // The count only grows, so the new number covers the old one without blanking.
  StatusWindowWriteAt(1, 36, -1, text);
}

// Closes whatever window is on top, so windows opened after the counter must be closed first. A
// second call does nothing.
void StatusCounter::Close() {
  if (open_) StatusWindowClose();
  open_ = false;
}
