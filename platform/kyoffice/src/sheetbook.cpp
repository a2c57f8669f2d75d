/*
 * Carries out spreadsheet commands on one open workbook at a time, building an .xlsx through
 * libxlsxwriter. Cell and border commands change only a held row in memory. That row goes to the
 * library when a later row of the same sheet is touched or the workbook closes, so rows must
 * arrive in ascending order on each sheet. An open must come first, and cell commands act on the
 * sheet last selected, or the first one. Closing gives the finished file its real name.
 */
#include "sheetbook.h"

#include <xlsxwriter.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "panelkit/frontend.h"

namespace kysheet {

namespace {

constexpr int kCellText = 255;  // bytes of a cell's text, without its NUL
constexpr int kFaceName = 31;

// A field filled to its last byte needs no NUL: strnlen stops at size, so nothing beyond the field
// is read.
std::string Field(const char* text, size_t size) { return std::string(text, strnlen(text, size)); }

std::string FontKey(const KySheetFont& f) {
  return Field(f.face, kFaceName) + '/' + std::to_string(f.style) + '/' + std::to_string(f.size) + '/' +
         std::to_string(f.colour);
}

// An empty face, a size of 0 or less and colour 0 each leave the library's default in place.
void FontApply(lxw_format* format, const KySheetFont& f) {
  const std::string face = Field(f.face, kFaceName);
  if (!face.empty()) format_set_font_name(format, face.c_str());
  if (f.size > 0) format_set_font_size(format, f.size);
  if (f.style & kKyBold) format_set_bold(format);
  if (f.style & kKyItalic) format_set_italic(format);
  if (f.style & kKyUnderline) format_set_underline(format, LXW_UNDERLINE_SINGLE);
  // 0x00BBGGRR as the engine gives it; the spreadsheet wants 0xRRGGBB.
  const uint32_t c = static_cast<uint32_t>(f.colour);
  // Red and blue swap places and green stays: 0x000000FF becomes 0xFF0000.
  const uint32_t rgb = ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF);
  if (rgb != 0) format_set_font_color(format, rgb);
}

}  // namespace

std::string Utf8Of(const char* cp437, size_t size) {
  return PkCp437ToUtf8(Field(cp437, size));
}

// Builds a copy without commas for strtod while counting digits on both sides of the point:
// "-1,234.50" gives "-1234.50", with 4 whole digits and 2 after the point. On a false return
// *value is untouched.
bool ReadsAsNumber(const std::string& text, double* value) {
  const size_t n = text.size();
  auto digit = [&](size_t at) { return at < n && text[at] >= '0' && text[at] <= '9'; };
  size_t i = text.compare(0, 1, "-") == 0 ? 1 : 0;
  const size_t start = i;
  std::string plain = i ? "-" : "";
  int whole = 0, fraction = 0;
  for (; i < n && (digit(i) || text[i] == ','); ++i) {
    if (text[i] == ',') {
      // A grouping comma stands between digits.
      if (whole == 0 || !digit(i + 1)) return false;
      continue;
    }
    plain += text[i];
    ++whole;
  }
  // "007" is kept as text so its zeros survive; "0" and "0.5" have one whole digit and pass.
  if (whole > 1 && text[start] == '0') return false;
  if (i < n && text[i] == '.') {
    plain += text[i++];
    for (; digit(i); ++i, ++fraction) plain += text[i];
  }
  // Stopping short of the end means a stray character; no digits at all covers "", "-" and ".".
  if (i != n || whole + fraction == 0) return false;
  if (value) *value = std::strtod(plain.c_str(), nullptr);
  return true;
}

Workbook::~Workbook() { Drop(); }

// Closing is also what frees the library's workbook, so it comes before the removal even though
// the output is discarded.
void Workbook::Drop() {
  if (!book_) return;
  // Nothing is left standing for a workbook that was never closed.
  workbook_close(book_);
  std::remove(partPath_.c_str());
  book_ = nullptr;
  sheets_.clear();
  formats_.clear();
}

// Results differ by command: open and close give 0 for success and a negative value for failure,
// while the commands that add, select or fill give 0 for failure.
int Workbook::Command(KySheetRecord* r) {
  switch (r->command) {
    case kKyCommandProbe: return 1;
    case kKySheetOpen: return Open(r);
    case kKySheetClose: return Close(r);
    case kKySheetAdd: return Add();
    case kKySheetCount: return book_ ? static_cast<int>(sheets_.size()) : kKyFailed;
    case kKySheetSelect: return Select(r->sheet);
    case kKySheetCellFont: return Write(*r, true);
    case kKySheetCell: return Write(*r, false);
    case kKySheetHeadingEnd: return HeadingEnd(*r);
    case kKySheetCommand11: return book_ ? 1 : 0;
    case kKySheetColumns: return Columns(*r);
    case kKySheetBorder: return Border(*r);
    default: return kKyFailed;
  }
}

int Workbook::Open(KySheetRecord* r) {
  if (book_) return -2;
  path_ = Field(r->path, sizeof r->path);
  if (path_.empty()) return -3;
  // Written beside the target and renamed over it only once whole.
  partPath_ = path_ + ".part";
  lxw_workbook_options options{};
  options.constant_memory = LXW_TRUE;
  book_ = workbook_new_opt(partPath_.c_str(), &options);
  if (!book_) return -4;
  reportFont_ = r->reportFont;
  reportFont_.face[kFaceName] = 0;
  Sheet first;
  first.sheet = workbook_add_worksheet(book_, nullptr);
  if (!first.sheet) {
    Drop();
    return -4;
  }
  sheets_.push_back(first);
  chosen_ = 0;
  return 0;
}

// The held rows must be flushed first, since the library has not seen them yet. The workbook is
// gone afterwards whether or not this succeeds, so a failed close cannot be repeated; the reason
// is left in text, cut to fit.
int Workbook::Close(KySheetRecord* r) {
  if (!book_) return kKyFailed;
  for (Sheet& s : sheets_) Flush(&s);
  const lxw_error error = workbook_close(book_);
  book_ = nullptr;
  sheets_.clear();
  // The cached formats belong to the workbook just freed and must not reach the next one.
  formats_.clear();
  std::string why = error == LXW_NO_ERROR ? "" : lxw_strerror(error);
  if (why.empty() && std::rename(partPath_.c_str(), path_.c_str()) != 0) why = std::strerror(errno);
  if (why.empty()) return 0;
  std::remove(partPath_.c_str());
  std::snprintf(r->text, sizeof r->text, "%s", why.c_str());
  return kKyFailed;
}

// Returns the new sheet's number, counted from 1, but leaves the chosen sheet as it was.
int Workbook::Add() {
  if (!book_) return 0;
  Sheet s;
  s.sheet = workbook_add_worksheet(book_, nullptr);
  if (!s.sheet) return 0;
  sheets_.push_back(s);
  return static_cast<int>(sheets_.size());
}

// Each sheet keeps its own held row, so switching away and back loses nothing. The sheet activated
// last is the one shown when the file is opened.
int Workbook::Select(int32_t n) {
  if (!book_ || n < 1 || static_cast<size_t>(n) > sheets_.size()) return 0;
  chosen_ = static_cast<size_t>(n - 1);
  worksheet_activate(sheets_[chosen_].sheet);
  return 1;
}

Workbook::Cell* Workbook::At(int32_t row, int32_t column) {
  if (!book_ || row < 1 || column < 1 || row > LXW_ROW_MAX || column > LXW_COL_MAX) return nullptr;
  Sheet& s = sheets_[chosen_];
  if (row < s.row) return nullptr;
  if (row > s.row) {
    // Flush writes at s.row, so it must run before the row moves on: with row 5 held, asking for 7
    // writes out row 5, and asking for 4 is refused.
    Flush(&s);
    s.row = row;
  }
  // Creates the cell on first use; the pointer holds only until the row is flushed.
  return &s.cells[column];
}

int Workbook::Write(const KySheetRecord& r, bool ownFont) {
  Cell* c = At(r.row, r.column);
  if (!c) return 0;
  c->hasText = true;
  c->text = Utf8Of(r.text, kCellText);
  c->alignment = r.alignment;
  c->ownFont = ownFont;
  if (ownFont) {
    c->font = r.cellFont;
    c->font.face[kFaceName] = 0;
  }
  // Only what is shown right-aligned as a number is taken for one; a code
  // or a name never turns into a formula or a figure.
  c->number = r.alignment == kKyAlignRight && ReadsAsNumber(c->text, &c->value);
  return 1;
}

int Workbook::Border(const KySheetRecord& r) {
  Cell* c = At(r.row, r.column);
  if (!c) return 0;
  // Weight is tested first because '=' shares style 16 with '-': 16 with 6 is double, 16 with 1
  // thin, 128 with 1 medium.
  c->border = r.borderWeight == 6 ? LXW_BORDER_DOUBLE : r.borderStyle == 16 ? LXW_BORDER_THIN : LXW_BORDER_MEDIUM;
  return 1;
}

int Workbook::Columns(const KySheetRecord& r) {
  if (!book_) return 0;
  lxw_worksheet* sheet = sheets_[chosen_].sheet;
  for (int i = 0; i < kKySheetSlots; ++i) {
    if (!r.slotUsed[i] || r.slotColumn[i] < 1) continue;
    // The end is exclusive, so a slot from 10 to 22 is 12 characters wide.
    const int width = r.slotEnd[i] - r.slotStart[i];
    const lxw_col_t col = static_cast<lxw_col_t>(r.slotColumn[i] - 1);
    worksheet_set_column(sheet, col, col, width > 0 ? width : 1, nullptr);
  }
  return 1;
}

// The given row is the first that scrolls: row 5 keeps rows 1 to 4 in view.
int Workbook::HeadingEnd(const KySheetRecord& r) {
  if (!book_ || r.row < 1) return 0;
  worksheet_freeze_panes(sheets_[chosen_].sheet, static_cast<lxw_row_t>(r.row - 1), 0);
  return 1;
}

// Cells that look alike share one format, found by a key of everything that affects it. A property
// added to the format must join the key too, or differing cells would get the same look.
lxw_format* Workbook::FormatFor(const Cell& c) {
  const KySheetFont& font = c.ownFont ? c.font : reportFont_;
  const std::string key = FontKey(font) + '|' + std::to_string(c.alignment) + '|' + std::to_string(c.border);
  auto found = formats_.find(key);
  if (found != formats_.end()) return found->second;
  lxw_format* f = workbook_add_format(book_);
  FontApply(f, font);
  if (c.alignment == kKyAlignLeft) format_set_align(f, LXW_ALIGN_LEFT);
  else if (c.alignment == kKyAlignRight) format_set_align(f, LXW_ALIGN_RIGHT);
  else if (c.alignment == kKyAlignCentre) format_set_align(f, LXW_ALIGN_CENTER);
  if (c.border) format_set_bottom(f, static_cast<uint8_t>(c.border));
  formats_[key] = f;
  return f;
}

// Formats are chosen here rather than when text arrives, because a border may reach the cell later
// in the same row. A cell with only a border is written blank so that its rule still shows.
void Workbook::Flush(Sheet* s) {
  if (s->row < 1) return;
  const lxw_row_t row = static_cast<lxw_row_t>(s->row - 1);
  for (auto& [column, c] : s->cells) {
    const lxw_col_t col = static_cast<lxw_col_t>(column - 1);
    lxw_format* format = FormatFor(c);
    if (!c.hasText) worksheet_write_blank(s->sheet, row, col, format);
    else if (c.number) worksheet_write_number(s->sheet, row, col, c.value, format);
    else worksheet_write_string(s->sheet, row, col, c.text.c_str(), format);
  }
  s->cells.clear();
}

}  // namespace kysheet
