// Shared inside the run-time only.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "panelkit/panelkit.h"
#include "panelkit/resources.h"

namespace pk {

// PkKeyFromName on a piece of a longer text, without copying it.
int32_t KeyFromName(std::string_view name);

// Working boxes opened under keys typed ahead get their windows now, in the
// order they were opened: before another window is laid over them and
// before the screen is composed.
void WorkingBoxesShow();

struct Cell {
  uint8_t ch;
  uint8_t attr;
};

// Default colour set of a window whose block has none (entry screens).
inline constexpr uint8_t kDefaultColors[5] = {0x17, 0x1F, 0x4E, 0x0E, 0x1F};

// A cell grid of a window (PkAreaDefine): its text kept apart from the
// window's cells so that a scroll or redraw needs no read-back.
struct AreaColumn {
  int row = 0, col = 0, width = 0;  // row below the grid row, column in the area
};
struct Area {
  int number = 0;
  int row = 0, col = 0, rows = 0, cols = 0;  // inside the window (frame at 0)
  std::vector<std::string> text;             // rows of cols characters
  std::vector<AreaColumn> columns;           // by column number - 1; width 0: not placed
  int focus = -1;                            // highlighted row, -1 none
  int column = 0;                            // the current column number (PkAreaColumn)
  int held = 0;                              // PkAreaHold depth: cells put are drawn at its end
  std::vector<bool> stale;                   // rows put while held, not drawn yet
};

// A draw put off (PkWindowDrawLater).
struct DrawLater {
  PkDrawLater draw = nullptr;
  int firstRow = 0, lastRow = 0;
  bool areas = false;
  size_t coverBytes = 0;
  PkWindowBlock block{};
  std::vector<uint8_t> state;
};

struct Win {
  int id = 0;
  int top = 0, left = 0, rows = 0, cols = 0;  // outer size, frame included
  int frame = 0;
  bool shadow = false;
  bool visible = true;
  std::string title;
  std::string layout;       // layout drawn by the last prepare
  uint8_t colors[5] = {};
  std::vector<Cell> cells;
  PkFormState* form = nullptr;  // painted before every compose
  std::string keptName;     // its place is kept under this name when it closes
  int output = -1;          // attribute of writes that name none, -1 the text colour
  std::vector<Area> areas;
  std::vector<DrawLater> later;  // in the order asked
  Cell& At(int r, int c) { return cells[r * cols + c]; }
};

Win* WinFind(int id);
Win* WinOf(const PkWindowBlock* block);
// Writes text (CP437) into a window at a row and column of its own (frame
// included), clipped.
void WinText(Win* w, int row, int col, uint8_t attr, const std::string& text, int width = -1);
void WinFill(Win* w, int row, int col, int rows, int cols, uint8_t ch, uint8_t attr);
void WinFrame(Win* w);
void MarkDirty();
// The keys of table shown on the bar once the screen is next looked at: a
// form reading keys typed ahead shows none of the bars in between.
void KeyBarShowLater(const PkKeyTable* table);
// Draws put off on the window: all of them, those before a write to rows
// r0..r1, those before a change of its areas or output setting.
void DrawsRun(Win* w);
void DrawsRunRows(Win* w, int r0, int r1);
void DrawsRunAreas(Win* w);
// The screen as it shows now (every form painted first): rows of
// kPkScreenColumns cells.
const Cell* ScreenCells();
// The cursor as last placed, without painting (for painting itself).
void CursorPlaced(int* row, int* column, bool* visible = nullptr);
// Whether a wait for a key is refused now: the check is on and a write
// transaction of the record manager is open (PkTransactionCheckSet). Then
// RefuseWait ends the process naming what waits.
bool WaitRefused();
[[noreturn]] void RefuseWait(const std::string& what);
// The next key without the check: a poll takes a key already typed.
int32_t KeyTake();
// A key taken from the front end ahead of its reader: read after every key
// already waiting; typedAhead as the front end marked it (PkTypeAheadDiscard
// drops it).
void KeyQueueLast(int32_t key, bool typedAhead);

// ---- Pictures ----
struct Picture {
  enum Kind { kText, kNumber, kDate, kMask, kChoice } kind = kText;
  int width = 0;
  int decimals = 0;
  bool integer = false;
  bool upper = false;
  bool unsignedOnly = false;
  bool factored = false;
  bool leftAlign = true;
  bool longYear = false;
  bool secret = false;  // 'P': typed text shows as '*'
  // A text holding more than it shows ("%-143.46s"): the columns it takes,
  // scrolled sideways to the cursor while typed.
  int shown = 0;
  int Columns() const { return shown > 0 && shown < width ? shown : width; }
  std::string mask;  // 'n' a digit, 'c' any character, anything else shown as it stands
};
// strtod(text, nullptr), the same to the bit; a field's plain amount (blanks,
// a sign, up to 15 digits and a point) is read without it.
double TextToDouble(const char* text);
// The characters of a picture text that PictureParse reads, at most.
inline constexpr size_t kPictureMost = 16;
Picture PictureParse(const char* format, bool choiceList);
bool IsMaskSlot(char m);
// Whether a typed character may stand in the field (after upper-casing); what
// cannot make a good number or date is taken and refused with its reason when
// the field is left.
bool PictureAccepts(const Picture& p, char c);
// Checks and normalises a typed text on leaving the field: 0 and the text as
// it stands, or the number of the message that says why it cannot stand.
int PictureCheck(const Picture& p, const std::string& typed, std::string* out);
// Blank text of a mask picture (literals in place).
std::string MaskBlank(const Picture& p);
std::string FormatNumber(const Picture& p, double value);
// Splits a choice list (the marker byte first) into its choices.
// A character of the screen's set, appended in UTF-8.
void AppendUtf8(std::string& out, char16_t u);

std::vector<std::string> ChoiceSplit(const char* list);
bool IsChoiceList(const char* list);

// ---- Forms ----
void PaintForm(PkFormState* st);
void FormForget(PkFormState* st);

// ---- Layouts ----
bool LayoutFind(const std::string& name, PkLayout* out);
void LayoutDraw(Win* w, const PkLayout& layout, const uint8_t* colors);

}  // namespace pk
