// The pick-list dialog. It keeps only what it shows: for each visible row
// its text and the position token its rowPosition routine saved, so that
// every move, choice and key routine starts by returning to a row through
// the list's own routines (file lists and lists of their own alike).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "findery/findery.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

// Runs a list in a text window: Run builds the columns, places the window, lets Start load a page,
// then passes keys to Dispatch until done_ is set. Reads go through CallRead, and Capture turns
// the record buffer into a Row with its token. The data block's buffer, operation and position1
// are shared with the caller's routines, and loading a page can leave the file on another row, so
// Goto comes before work on a particular row. The entry functions further down prepare the lookup
// and a Dialog, or reach a running one by its pointer or through Running.
struct FdDialog {};

namespace {

#pragma pack(push, 1)
// Byte image of a TagLookUpField. Packing puts type at byte 59, which is unaligned, so rows are
// copied in and out with memcpy instead of being read through a cast pointer.
struct FieldRow {
  char heading[40];
  char format[19];
  int32_t type;
  int32_t offset;
  int32_t assocOffset;
  char tableName[12];
  char fieldName[16];
  int32_t alignment;
};
#pragma pack(pop)
static_assert(sizeof(FieldRow) == kFdFieldSize);

// Stops a walk over a field array that has no empty heading to end it.
constexpr int kMaxColumns = 40;
constexpr int kTextType = 2;
constexpr int kFractionType = 11;
constexpr int kSearchMax = 60;
constexpr int kLastListRow = kPkLastWindowRow;  // the key bar and the status line lie below

struct Column {
  std::string heading;
  std::string format;
  int type = 0;
  int offset = 0;
  int assoc = 0;
  // valueWidth is what the picture or the type asks for; width, set in Place, also makes room for
  // the heading.
  int valueWidth = 0;
  int width = 0;
};

struct Row {
  // The position1 value left by the save call. It is handed back unchanged in Goto and never
  // interpreted here.
  uint32_t token = 0;
  std::string text;
  bool marked = false;
};

std::string Trimmed(const char* text, size_t size) {
  // strnlen keeps the read inside the array when the text fills it without a NUL.
  std::string s(text, strnlen(text, size));
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

class Dialog : public FdDialog {
 public:
  // The data block pointer is taken once here, so lookup->data must be set before the dialog is
  // built.
  Dialog(TagLookUp* lookup, int kind) : lk_(lookup), db_(lookup->data), kind_(kind) {}
  // Filter fields that are fixed descriptors of the column list compare
  // their whole width.
  void ColumnList() { columnList_ = true; }
  // Rows whose filter fields differ from the values are never shown.
  void Filter(const TagLookUpField* fields, void** values);
  int Run();
  void RequestChoose() { chooseRequested_ = true; }
  void RequestReload() { reloadRequested_ = true; }
  TagLookUp* Lookup() const { return lk_; }
  // The print routine's view of the list.
  int ColumnCount() const;
  int ColumnRows(TagLookUpField* out, int count) const;
  int PrintRead(int32_t op);

 private:
  // Routines, with the defaults of a file list.
  int CallRead(int32_t op);
  int RawRead(int32_t op);
  bool Matches() const;
  // Steps on in direction op (next or previous) until a row matches.
  int SkipToMatch(int st, int32_t op);
  int CallPosition(int32_t op);
  bool CanSearch() const;
  bool HasFile() const { return kind_ == kFdDatabase && db_ && db_->handle; }

  void Columns();
  void Place();
  std::string Format();
  bool Capture(Row* row);
  int Goto(uint32_t token);
  int ReadRow(int32_t op, Row* row);

  void LoadFirst();
  void LoadLast();
  void PageAt(int screenIndex);
  void Reload();
  void Search();
  void TypedSearch();
  void Start();
  void MoveDown(bool quiet);
  void MoveUp(bool quiet);
  void SetWork(int32_t key);

  // The result tells whether the list ended; result_ holds what Run returns, 1 for a taken row and
  // 0 for a cancelled list.
  bool Choose();
  void Handle(int32_t result);
  bool Dispatch(int32_t key);
  void Draw();

  TagLookUp* lk_;
  LookupDataBlock* db_;
  int kind_;
  std::vector<Column> columns_;
  std::vector<Row> rows_;
  int cursor_ = 0;
  int visible_ = 1;
  int lineWidth_ = 0;
  // Moves in steps of 8 and applies to the heading and the rows alike, so that they stay lined up.
  int shift_ = 0;  // first character of the row text shown (wide lists)
  std::string search_;
  PkWindowBlock win_{};
  TagForm form_{};
  int top_ = 0, left_ = 0, height_ = 0, width_ = 0;
  bool done_ = false;
  int result_ = 0;
  // These two flags are set by FdSendMsg while a caller's routine is still running. Handle acts on
  // them afterwards, so the rows don't change under the routine.
  bool chooseRequested_ = false;
  bool reloadRequested_ = false;
  // A key to process before the keyboard is read again; 0 means none. Start and the options menu
  // fill it.
  int32_t pendingKey_ = 0;
  struct FilterField {
    int offset;
    int length;
    // Points at the caller's value without copying it, so the value must stay alive and in place
    // until Run returns.
    const void* value;
  };
  std::vector<FilterField> filter_;
  bool columnList_ = false;
};

// The column list's fixed descriptors: heading, format, type, offset and the
// width the row holds.
struct FixedColumn {
  const char* heading;
  const char* format;
  int type;
  int offset;
  int width;
  const char* name;
};
constexpr FixedColumn kColumnFields[kFdColumnFields] = {
    {"Table", "%-12s", kTextType, 0, 12, "TABLENAME"},
    {"Field", "%-16s", kTextType, 12, 16, "FIELDNAME"},
    {"Group", "%3d", 4, 38, 1, "LISTGROUP"},
    {"Description", "%-31s", kTextType, 40, 32, "DESCRIPTION"},
};

FieldRow ColumnRow(int index) {
  const FixedColumn& c = kColumnFields[index];
  FieldRow f{};
  std::snprintf(f.heading, sizeof f.heading, "%s", c.heading);
  std::snprintf(f.format, sizeof f.format, "%s", c.format);
  f.type = c.type;
  f.offset = c.offset;
  // Twelve characters fill the array exactly, so the name is blank padded and has no NUL.
  // FixedColumnWidth compares these bytes, which makes the padding part of the match.
  std::memcpy(f.tableName, "CCOL        ", sizeof f.tableName);
  std::memset(f.fieldName, ' ', sizeof f.fieldName);
  std::memcpy(f.fieldName, c.name, std::strlen(c.name));
  return f;
}

// Compares the whole row byte for byte, so a descriptor with even a changed heading is no longer
// fixed and returns 0. Filter then falls back to a length derived from the type.
int FixedColumnWidth(const FieldRow& f) {
  for (int i = 0; i < kFdColumnFields; ++i) {
    const FieldRow fixed = ColumnRow(i);
    if (std::memcmp(&fixed, &f, sizeof f) == 0) return kColumnFields[i].width;
  }
  return 0;
}

// Acts as a stack: a list opened from another list's routine is added at the back and removed when
// its Run ends.
std::vector<Dialog*>& Running() {
  static std::vector<Dialog*> running;
  return running;
}

// Turns parallel arrays of fields and values into byte comparisons. It stops at an empty heading
// or a null value, whichever comes first. columnList_ is read here, so ColumnList has to be called
// before it.
void Dialog::Filter(const TagLookUpField* fields, void** values) {
  filter_.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(fields);
  for (int i = 0; bytes && values && i < kMaxColumns; ++i) {
    FieldRow f;
    std::memcpy(&f, bytes + size_t(i) * kFdFieldSize, sizeof f);
    if (f.heading[0] == 0 || !values[i]) break;
    int length = 0;
    const int fixed = columnList_ ? FixedColumnWidth(f) : 0;
    if (fixed > 0) {
      // The full width is compared, so the value must supply that many bytes, 12 for TABLENAME,
      // with the same padding as the record.
      filter_.push_back({f.offset, fixed, values[i]});
      continue;
    }
    switch (f.type) {
      case 1: case 4: length = 1; break;
      // The NUL is included, which makes this an exact match and not a prefix match: "AB" compares
      // 3 bytes, so a record holding "ABC" differs at the third.
      case 2: length = int(std::strlen(static_cast<const char*>(values[i]))) + 1; break;
      case 5: case 6: length = 2; break;
      case 10: case 11: length = 8; break;
      default: length = 4; break;
    }
    filter_.push_back({f.offset, length, values[i]});
  }
}

bool Dialog::Matches() const {
  if (filter_.empty()) return true;
  const auto* rec = static_cast<const uint8_t*>(db_ ? db_->record : nullptr);
  if (!rec) return false;
  for (const FilterField& f : filter_) {
    // A field reaching past the data length counts as a mismatch: offset 12 with length 16 needs
    // at least 28 bytes. A dataLength of 0 or less switches the upper check off.
    if (f.offset < 0 || (db_->dataLength > 0 && f.offset + f.length > db_->dataLength)) return false;
    if (std::memcmp(rec + f.offset, f.value, f.length) != 0) return false;
  }
  return true;
}

// The row already in the buffer is tested before anything is read, so a caller that stands on a
// matching row stays there. RawRead is used because CallRead would apply the filter again.
int Dialog::SkipToMatch(int st, int32_t op) {
  while (st == 0 && !Matches()) st = RawRead(op);
  return st;
}

// Every read, whichever routine made it, is held to the filter: first and
// next step forward past other rows, last and previous step back.
int Dialog::CallRead(int32_t op) {
  int st = RawRead(op);
  if (filter_.empty()) return st;
  if (op == kFdOpFirst || op == kFdOpNext) return SkipToMatch(st, kFdOpNext);
  if (op == kFdOpLast || op == kFdOpPrevious) return SkipToMatch(st, kFdOpPrevious);
  return st;
}

int Dialog::RawRead(int32_t op) {
  LookupRoutine read = lk_->readRecord ? lk_->readRecord : (HasFile() ? &FdReadRecord : nullptr);
  // With nothing to read from, the caller gets 9, the same status as the end of the list, and
  // simply shows no rows.
  if (!read || !db_) return 9;
  db_->operation = op;
  return read(lk_);
}

// The caller's routine wins over the file default, as in RawRead. Having neither returns 0, which
// counts as success, so a list without positions still gets its rows captured.
int Dialog::CallPosition(int32_t op) {
  LookupRoutine pos = lk_->rowPosition ? lk_->rowPosition : (HasFile() ? &FdReadPos : nullptr);
  if (!pos || !db_) return 0;
  db_->operation = op;
  return pos(lk_);
}

// Counts rows up to the first empty heading, the same end mark and the same limit of 40 that
// Columns uses, so a print routine sees the columns shown.
int Dialog::ColumnCount() const {
  const auto* bytes = reinterpret_cast<const uint8_t*>(lk_->fields);
  int n = 0;
  while (bytes && n < kMaxColumns && bytes[size_t(n) * kFdFieldSize] != 0) ++n;
  return n;
}

int Dialog::ColumnRows(TagLookUpField* out, int count) const {
  const int n = std::min(ColumnCount(), count);
  if (!out || n <= 0) return 0;
  std::memcpy(out, lk_->fields, size_t(n) * kFdFieldSize);
  return n;
}

int Dialog::PrintRead(int32_t op) {
  // Printing runs forward only; other operations get the end status without touching the file.
  // Going through CallRead keeps filtered rows out of the printout.
  if (op != kFdOpFirst && op != kFdOpNext) return 9;
  return CallRead(op);
}

bool Dialog::CanSearch() const {
  // The prompt is required even when a search routine exists. This answer also decides whether
  // Place reserves the search line and whether Dispatch takes typed characters.
  if (!lk_->prompt || lk_->noSearchKey) return false;
  return lk_->readSearch || HasFile();
}

void Dialog::Columns() {
  columns_.clear();
  const auto* bytes = reinterpret_cast<const uint8_t*>(lk_->fields);
  for (int i = 0; bytes && i < kMaxColumns; ++i) {
    FieldRow f;
    std::memcpy(&f, bytes + size_t(i) * kFdFieldSize, sizeof f);
    if (f.heading[0] == 0) break;
    Column c;
    c.heading = Trimmed(f.heading, sizeof f.heading);
    c.format = Trimmed(f.format, sizeof f.format);
    c.type = f.type;
    c.offset = f.offset;
    c.assoc = f.assocOffset;
    PkPicture pic;
    PkPictureParse(c.format.c_str(), &pic);
    c.valueWidth = pic.width;
    // A format without a usable width falls back to a width by type, so the column doesn't shrink
    // to its heading alone.
    if (c.valueWidth <= 0) {
      switch (c.type) {
        case 1: case 4: c.valueWidth = 1; break;
        case 3: case 12: c.valueWidth = 10; break;
        case 13: c.valueWidth = 8; break;
        default: c.valueWidth = 10; break;
      }
    }
    columns_.push_back(c);
  }
}

// The order matters: left_ depends on the clamped width_, and top_ on height_, which comes from
// visible_. With 10 rows and a search line, extra is 4 and the window is 14 lines high. Columns
// must have run, since the widths are computed from columns_.
void Dialog::Place() {
  width_ = std::clamp<int>(lk_->width, 20, kPkScreenColumns);
  left_ = std::clamp<int>(lk_->left, 0, kPkScreenColumns - width_);
  const int extra = CanSearch() ? 4 : 3;  // frame, heading, search line
  visible_ = std::clamp<int>(lk_->rows, 1, kLastListRow + 1 - extra);
  height_ = visible_ + extra;
  top_ = std::clamp<int>(lk_->top, 0, kLastListRow + 1 - height_);
  // A column is as wide as its heading or its values; a list wider than
  // the window scrolls sideways.
  for (Column& c : columns_) c.width = std::max<int>(c.valueWidth, int(c.heading.size()));
  lineWidth_ = 0;
  // One extra per column for the blank that Format puts after each cell.
  for (const Column& c : columns_) lineWidth_ += c.width + 1;
}

std::string Dialog::Format() {
  std::string line;
  const auto* rec = static_cast<const uint8_t*>(db_ ? db_->record : nullptr);
  const int length = db_ ? db_->dataLength : 0;
  for (const Column& c : columns_) {
    std::string cell;
    // A column that starts outside the record, or has no record, is left as blanks, so the columns
    // after it keep their place.
    bool inside = rec && c.offset >= 0 && (length <= 0 || c.offset < length);
    if (inside) {
      char out[512] = {};
      if (c.type == kTextType) {
        // Bounded: a text that lost its NUL never runs past the record.
        size_t room = length > 0 ? size_t(length - c.offset) : size_t(c.valueWidth) + 1;
        // Leaves at least one zero byte in text, whose 256 bytes start out cleared, so the copy is
        // terminated.
        room = std::min<size_t>(room, 255);
        char text[256] = {};
        std::memcpy(text, rec + c.offset, strnlen(reinterpret_cast<const char*>(rec + c.offset), room));
        PkFormatTyped(text, c.type, c.format.c_str(), out, sizeof out);
      } else {
        int fraction = 1;
        // The fraction is a separate 16-bit field elsewhere in the record, used only when its two
        // bytes fit. An assoc of 0 means there is none, and the value is then formatted with
        // fraction 1.
        if (c.type == kFractionType && c.assoc > 0 && (length <= 0 || c.assoc + 2 <= length)) {
          int16_t f;
          std::memcpy(&f, rec + c.assoc, sizeof f);
          fraction = f;
        }
        PkFormatTyped(rec + c.offset, c.type, c.format.c_str(), out, sizeof out, fraction);
      }
      cell = out;
    }
    // Cuts a value that is too long as well as padding a short one; otherwise one wide cell would
    // push later cells out from under their headings.
    cell.resize(c.width, ' ');
    line += cell + ' ';
  }
  return line;
}

// Needs the row's record in the buffer. The text and the mark are taken before the position call
// because that call runs a routine which may be the caller's own.
bool Dialog::Capture(Row* row) {
  row->text = Format();
  row->marked = lk_->rowMark && lk_->rowMark(lk_) != 0;
  if (CallPosition(kFdOpSave1) != 0) return false;
  row->token = db_ ? db_->position1 : 0;
  return true;
}

// On success the row is current again and a following next or previous read continues from it. It
// overwrites position1, so a token still needed must already be in a Row.
int Dialog::Goto(uint32_t token) {
  if (!db_) return -1;
  db_->position1 = token;
  return CallPosition(kFdOpGoto1);
}

// Reads the row of op into row; 0, or the read's status (9 at the end).
int Dialog::ReadRow(int32_t op, Row* row) {
  int st = CallRead(op);
  if (st != 0) return st;
  // A row whose position can't be saved is reported as -1. Callers treat it like the end, since no
  // later move could return to it.
  return Capture(row) ? 0 : -1;
}

void Dialog::LoadFirst() {
  rows_.clear();
  cursor_ = 0;
  shift_ = 0;
  Row r;
  if (ReadRow(kFdOpFirst, &r) != 0) return;
  // A failed first read leaves rows_ empty, a state which the moves, Choose and Draw all check
  // for.
  rows_.push_back(r);
  while (int(rows_.size()) < visible_ && ReadRow(kFdOpNext, &r) == 0) rows_.push_back(r);
}

void Dialog::LoadLast() {
  rows_.clear();
  cursor_ = 0;
  Row r;
  if (ReadRow(kFdOpLast, &r) != 0) return;
  rows_.push_back(r);
  while (int(rows_.size()) < visible_ && ReadRow(kFdOpPrevious, &r) == 0) rows_.insert(rows_.begin(), r);
  // Rows arrived backwards and were inserted at the front, so the last row of the list is at the
  // bottom of the page and gets the highlight.
  cursor_ = int(rows_.size()) - 1;
}

// The current row (just read or returned to) becomes the highlighted one, at
// screenIndex when the rows around it allow.
void Dialog::PageAt(int screenIndex) {
  Row anchor;
  if (!Capture(&anchor)) {
    LoadFirst();
    return;
  }
  std::vector<Row> after, before;
  Row r;
  while (int(after.size()) < visible_ - 1 && ReadRow(kFdOpNext, &r) == 0) after.push_back(r);
  // The forward reads moved the file away, so it must return to the anchor before stepping back;
  // if that fails, the page starts with the anchor.
  if (visible_ > 1 && Goto(anchor.token) == 0)
    while (int(before.size()) < visible_ - 1 && ReadRow(kFdOpPrevious, &r) == 0) before.push_back(r);
  int b = std::min<int>(std::max(screenIndex, 0), int(before.size()));
  int a = std::min<int>(int(after.size()), visible_ - 1 - b);
  // Gives lines left free below to rows above. With visible_ 10, screenIndex 3, 9 rows before and
  // 2 after: b is 3, a is 2, then b becomes 7, which fills 7 + 1 + 2 lines and puts the cursor at
  // 7.
  b = std::min<int>(int(before.size()), visible_ - 1 - a);
  rows_.clear();
  // before[0] is the row nearest the anchor, so the list is walked from its far end to restore
  // list order.
  for (int i = b - 1; i >= 0; --i) rows_.push_back(before[i]);
  rows_.push_back(anchor);
  for (int i = 0; i < a; ++i) rows_.push_back(after[i]);
  cursor_ = b;
}

void Dialog::Reload() {
  if (rows_.empty()) {
    LoadFirst();
    return;
  }
  // The highlighted row, else the nearest one still there (after a delete).
  const int n = int(rows_.size());
  // Tries rows outward from the highlight, the lower neighbour first: with cursor 2 of 5 rows the
  // order is 2, 3, 1, 4, 0.
  std::vector<int> order{cursor_};
  for (int d = 1; d < n; ++d) {
    if (cursor_ + d < n) order.push_back(cursor_ + d);
    if (cursor_ - d >= 0) order.push_back(cursor_ - d);
  }
  const int screenIndex = cursor_;
  for (int i : order) {
    // Goto bypasses CallRead and its filter, so the row is tested again here; an edit may have
    // changed a filtered field.
    if (Goto(rows_[i].token) == 0 && Matches()) {
      PageAt(screenIndex);
      return;
    }
  }
  LoadFirst();
}

// Searches from whatever is in keyBuffer, which must be filled beforehand by TypedSearch or by the
// caller's routine. A status outside those handled below beeps and keeps the rows on screen.
void Dialog::Search() {
  LookupRoutine find = lk_->readSearch ? lk_->readSearch : (HasFile() ? &FdReadSearch : nullptr);
  if (!find) {
    LoadFirst();
    return;
  }
  // Runs before the search so that the list can adjust the key first.
  if (lk_->searchEdit) lk_->searchEdit(lk_);
  int st = find(lk_);
  if ((st == 0 || st == 2) && !filter_.empty()) {
    // The first matching row at or after the search; none: the last one.
    if (SkipToMatch(0, kFdOpNext) != 0) st = 9;
  }
  if (st == 0 || st == 2) {
    PageAt(0);
  } else if (st == 9 || st == 3 || st == 4) {
    LoadLast();
  } else {
    PkBeep();
  }
}

void Dialog::TypedSearch() {
  // The whole buffer is cleared so that a shorter text, as after a backspace, leaves no characters
  // of the longer one behind it.
  std::memset(db_->keyBuffer, 0, sizeof db_->keyBuffer);
  std::memcpy(db_->keyBuffer, search_.data(), std::min(search_.size(), sizeof db_->keyBuffer - 1));
  Search();
}

void Dialog::Start() {
  if (lk_->startMode == kFdStartKey && db_) {
    Search();
  } else if (lk_->startMode == kFdStartFind && lk_->startFind) {
    int st = lk_->startFind(lk_);
    // 2 from startFind means that it stands on a row. Any other result opens the list at its first
    // row.
    if (st == 2) {
      // Return to it through the position routine so the record buffer holds it.
      Row r;
      if (Capture(&r) && Goto(r.token) == 0) PageAt(0);
      else LoadFirst();
    } else {
      LoadFirst();
    }
  } else {
    LoadFirst();
    // The value is queued as a key, so Dispatch handles it before the first draw.
    if (lk_->startRow) pendingKey_ = lk_->startRow;
  }
}

// Inside the page only the cursor moves. At the bottom one row is read after the last one and the
// page slides by one, dropping its top row. quiet is for paging, where reaching the end isn't an
// error.
void Dialog::MoveDown(bool quiet) {
  if (cursor_ + 1 < int(rows_.size())) {
    ++cursor_;
    return;
  }
  Row r;
  if (rows_.empty() || Goto(rows_.back().token) != 0 || ReadRow(kFdOpNext, &r) != 0) {
    if (!quiet) PkBeep();
    return;
  }
  rows_.push_back(r);
  if (int(rows_.size()) > visible_) rows_.erase(rows_.begin());
  cursor_ = int(rows_.size()) - 1;
}

void Dialog::MoveUp(bool quiet) {
  if (cursor_ > 0) {
    --cursor_;
    return;
  }
  Row r;
  // The file may be anywhere after earlier reads, so the step back starts from the top row's
  // token.
  if (rows_.empty() || Goto(rows_.front().token) != 0 || ReadRow(kFdOpPrevious, &r) != 0) {
    if (!quiet) PkBeep();
    return;
  }
  rows_.insert(rows_.begin(), r);
  if (int(rows_.size()) > visible_) rows_.pop_back();
  cursor_ = 0;
}

// Tells the routine about to run which key called it, and is set back to 0 after the call. Esc is
// the exception: it stays in work when the list ends.
void Dialog::SetWork(int32_t key) {
  if (lk_->work) std::memcpy(lk_->work, &key, sizeof key);
}

// The highlighted row is returned to (its record in the buffer, the file on
// it) and taken: through select when the list has one. True when the list ends.
bool Dialog::Choose() {
  if (rows_.empty() || Goto(rows_[cursor_].token) != 0) {
    PkBeep();
    return false;
  }
  if (!lk_->select) {
    result_ = 1;
    // Sets done_ and returns true in one step.
    return done_ = true;
  }
  // F10 also arrives here, so select sees Enter for either key.
  SetWork(kPkKeyEnter);
  int32_t r = lk_->select(lk_);
  SetWork(0);
  if (r == 1) {
    result_ = 1;
    return done_ = true;
  }
  Handle(r);
  return done_;
}

// Carries out what a routine returned, then the requests sent while it ran. kFdEnd returns at
// once, leaving them unprocessed.
void Dialog::Handle(int32_t result) {
  switch (result) {
    case kFdEnd:
      result_ = 1;
      done_ = true;
      return;
    case kFdReloadHere:
    case kFdReload:
      search_.clear();
      Reload();
      break;
    case kFdStartAtKey:
      // The typed text is dropped here but kept for kFdShowKey; both search by keyBuffer.
      search_.clear();
      Search();
      break;
    case kFdShowKey:
      Search();
      break;
    case kFdStartFirst:
      search_.clear();
      LoadFirst();
      break;
    default:
      break;
  }
  if (chooseRequested_) {
    chooseRequested_ = false;
    // The reload above may have moved the highlight, so the row is fetched again before the list
    // ends on it. If it can't be reached, the list stays open.
    if (!rows_.empty() && Goto(rows_[cursor_].token) == 0) {
      result_ = 1;
      done_ = true;
      return;
    }
  }
  if (reloadRequested_) {
    reloadRequested_ = false;
    Reload();
  }
}

// One key; true when the list ends.
bool Dialog::Dispatch(int32_t key) {
  PkKeyTable* keys = lk_->keys;
  const int entry = keys ? PkKeyLookup(keys, key) : -1;
  const bool disabled = entry >= 0 && keys->entries[entry].disabled;
  // The list's own routines are looked at first, so they can replace even Enter, Esc or a letter
  // used for searching. An entry without a routine is skipped and the key keeps its built-in
  // meaning.
  for (const FdKeyRoutine& k : lk_->keyRoutines) {
    if (k.key != key || !k.routine) continue;
    if (disabled) {
      PkBeep();
      return false;
    }
    // Puts the highlighted record in the buffer for the routine; on an empty list the routine runs
    // without a current row.
    if (!rows_.empty()) Goto(rows_[cursor_].token);
    SetWork(key);
    int32_t r = k.routine(lk_);
    SetWork(0);
    Handle(r);
    return done_;
  }
  // kPkKeyNone counts as Esc, so a read that gives no key ends the list.
  if (key == kPkKeyEsc || key == kPkKeyNone) {
    SetWork(kPkKeyEsc);
    result_ = 0;
    return done_ = true;
  }
  if (key == kPkKeyEnter) return Choose();
  // A list that prints takes F7 whether or not its key table names the key.
  if (key == kPkKeyF7 && lk_->print && !disabled) {
    if (!rows_.empty()) Goto(rows_[cursor_].token);
    lk_->print(this);
    // Printing read every row: back to the highlighted one.
    if (!rows_.empty()) Goto(rows_[cursor_].token);
    return false;
  }
  if (entry >= 0) {
    if (disabled) {
      PkBeep();
      return false;
    }
    if (PkRoutine routine = keys->entries[entry].routine) {
      // A routine from the key table works on the form and returns nothing to the list, so neither
      // Handle nor a reload follows.
      form_.lastKey = 0;
      routine(&form_);
      return false;
    }
    // These keys work only when the key table names them. Other named keys go on to the movement
    // keys below.
    switch (key) {
      case kPkKeyF10: return Choose();
      case kPkKeyShiftF9: {
        int32_t r = FdSwitch(lk_);
        if (r == -1) PkBeep();
        else Handle(r);
        return done_;
      }
      case kPkKeyF2:
        // The menu's choice is queued and goes through Dispatch on the next pass, exactly as if
        // typed.
        pendingKey_ = PkOptionsMenu(keys);
        return false;
      default: break;
    }
  }
  const int n = std::max(visible_, 1);
  switch (key) {
    case kPkKeyDown: MoveDown(false); return false;
    case kPkKeyUp: MoveUp(false); return false;
    case kPkKeyPgDn:
      // Moves the highlight one row at a time: with 10 visible rows and cursor 3, six steps reach
      // the bottom and four more each bring in a row.
      for (int i = 0; i < n; ++i) MoveDown(true);
      return false;
    case kPkKeyPgUp:
      for (int i = 0; i < n; ++i) MoveUp(true);
      return false;
    case kPkKeyHome:
    case kPkKeyCtrlHome: LoadFirst(); return false;
    case kPkKeyEnd:
    case kPkKeyCtrlEnd: LoadLast(); return false;
    case kPkKeyRight:
      // Scrolls while text remains beyond the right edge. With width_ 40 and lineWidth_ 60, shift_
      // goes 8, 16, 24 and then beeps, because 24 + 38 is past 60.
      if (shift_ + width_ - 2 < lineWidth_) shift_ = std::min(shift_ + 8, lineWidth_);
      else PkBeep();
      return false;
    case kPkKeyLeft:
      if (shift_ > 0) shift_ = std::max(shift_ - 8, 0);
      else PkBeep();
      return false;
    default: break;
  }
  if (CanSearch()) {
    if (key == kPkKeyBackspace) {
      if (search_.empty()) {
        PkBeep();
      } else {
        search_.pop_back();
        TypedSearch();
      }
      return false;
    }
    // Single-byte characters extend the search text. The movement keys were taken by the switch
    // above, so they don't get here.
    if (key >= 32 && key <= 255 && key != 127) {
      if (int(search_.size()) >= kSearchMax) {
        PkBeep();
      } else {
        search_ += static_cast<char>(key);
        TypedSearch();
      }
      return false;
    }
  }
  PkBeep();
  return false;
}

void Dialog::Draw() {
  lk_->rowShown = rows_.empty() ? 0 : 1;
  PkWindowClear(&win_);
  const int inside = width_ - 2;
  // Applies the sideways shift and pads to the inner width, so a line neither overwrites the frame
  // nor ends short of it.
  auto clip = [&](const std::string& text) {
    std::string s = shift_ < int(text.size()) ? text.substr(shift_) : std::string();
    s.resize(inside, ' ');
    return s;
  };
  std::string heading;
  for (const Column& c : columns_) {
    std::string h = c.heading.substr(0, c.width);
    h.resize(c.width, ' ');
    heading += h + ' ';
  }
  PkWindowWrite(&win_, 1, 1, win_.colors[kPkColorHot], clip(heading).c_str());
  for (int i = 0; i < int(rows_.size()) && i < visible_; ++i) {
    // The highlight wins over the mark, so a marked row shows its mark colour only when the cursor
    // is elsewhere.
    int attr = i == cursor_       ? win_.colors[kPkColorCurrent]
               : rows_[i].marked ? win_.colors[kPkColorField]
                                 : win_.colors[kPkColorText];
    PkWindowWrite(&win_, 2 + i, 1, attr, clip(rows_[i].text).c_str());
  }
  if (CanSearch()) {
    std::string line = std::string(lk_->prompt) + " " + search_;
    // Keeps the end of the line, so the characters being typed stay visible when the text is too
    // long.
    if (int(line.size()) > inside) line = line.substr(line.size() - inside);
    PkWindowWrite(&win_, visible_ + 2, 1, win_.colors[kPkColorText], line.c_str());
    // Cursor positions are screen coordinates, unlike the window coordinates of the writes, hence
    // top_ and left_.
    PkCursorSet(top_ + visible_ + 2, left_ + 1 + int(line.size()), true);
  } else {
    PkCursorSet(top_ + 2 + cursor_, left_ + 1, false);
  }
  PkKeyBarShow(lk_->keys);
}

int Dialog::Run() {
  Columns();
  Place();
  std::memcpy(win_.colors, lk_->colors, sizeof win_.colors);
  if (PkWindowOpen(&win_, top_, left_, top_ + height_ - 1, left_ + width_ - 1, kPkFrameSingle, 1, 32,
                   lk_->title ? lk_->title : "") != 0)
    return 0;
  // Window colours as the run-time took them (its defaults for a cleared set).
  bool noColors = true;
  for (uint8_t c : win_.colors) noColors = noColors && c == 0;
  if (noColors) {
    const uint8_t fallback[5] = {112, 113, 78, 14, 112};
    std::memcpy(win_.colors, fallback, sizeof win_.colors);
  }
  // Copied after the colours are settled, since form_ keeps its own copy of the window.
  form_.window = win_;
  if (lk_->keys) PkKeyPush(lk_->keys);
  Running().push_back(this);
  Start();
  while (!done_) {
    int32_t key = pendingKey_;
    pendingKey_ = 0;
    if (!key) {
      Draw();
      PkScreenFlush();
      key = PkKeyRead();
    }
    Dispatch(key);
  }
  // Everything set up before the loop is undone, and the key bar of whatever was active outside is
  // shown again.
  Running().erase(std::find(Running().begin(), Running().end(), this));
  lk_->rowShown = 0;
  if (lk_->keys) PkKeyPop();
  PkKeyBarShow(PkKeyActive());
  PkWindowClose(&win_);
  return result_;
}

}  // namespace

int FdRun(TagLookUp* lookup, int mode, int kind) {
  if (!lookup) return 0;
  lookup->runMode = static_cast<int16_t>(mode);
  // A kind other than kFdDatabase is run as a plain list, which gets no default file routines.
  Dialog dialog(lookup, kind == kFdDatabase ? kFdDatabase : kFdPlain);
  return dialog.Run();
}

int FdFilterRun(TagLookUp* lookup, int mode, const TagLookUpField* filterFields, void** filterValues) {
  if (!lookup) return 0;
  lookup->runMode = static_cast<int16_t>(mode);
  // The kind follows from the data block: an open handle makes it a file list.
  Dialog dialog(lookup, lookup->data && lookup->data->handle ? kFdDatabase : kFdPlain);
  if (filterFields && filterValues) dialog.Filter(filterFields, filterValues);
  return dialog.Run();
}

int FdVariablesRun(TagLookUp* lookup, int mode, const TagLookUpField* filterFields, void** filterValues) {
  return FdFilterRun(lookup, mode, filterFields, filterValues);
}

int FdColumnField(int index, TagLookUpField* out) {
  if (!out || index < 0 || index >= kFdColumnFields) return -1;
  const FieldRow f = ColumnRow(index);
  std::memcpy(out, &f, sizeof f);
  return 0;
}

int FdColumnsRun(TagLookUp* lookup, int mode, const TagLookUpField* filterFields, void** filterValues) {
  if (!lookup) return 0;
  lookup->runMode = static_cast<int16_t>(mode);
  Dialog dialog(lookup, lookup->data && lookup->data->handle ? kFdDatabase : kFdPlain);
  // Has to come before Filter, which uses it to choose between whole-width and type-based lengths.
  dialog.ColumnList();
  if (filterFields && filterValues) dialog.Filter(filterFields, filterValues);
  return dialog.Run();
}

// Returns the slot used, or -1 when the arguments are bad, the slots are full or the key table
// refuses the key.
int FdKeyBind(TagLookUp* lookup, int32_t key, LookupRoutine routine) {
  if (!lookup || !key) return -1;
  int slot = -1;
  for (int i = 0; i < kFdKeyRoutines; ++i) {
    // An exact match replaces an empty slot found earlier, so binding a key again updates its
    // entry instead of adding a second one.
    if (lookup->keyRoutines[i].key == key) {
      slot = i;
      break;
    }
    if (slot < 0 && lookup->keyRoutines[i].key == 0) slot = i;
  }
  if (slot < 0) return -1;
  // The key table gets the key without a routine, so Dispatch can look up its disabled state
  // there. The slot is written only after this succeeds.
  if (lookup->keys && PkKeyLookup(lookup->keys, key) < 0 && PkKeyBind(lookup->keys, key, nullptr) < 0) return -1;
  lookup->keyRoutines[slot] = {key, routine};
  return slot;
}

int FdSendMsg(TagLookUp* lookup, int message) {
  // Searches from the newest dialog back, so when one lookup is running twice the inner list gets
  // the message. An unknown message does nothing but still returns 0.
  for (auto it = Running().rbegin(); it != Running().rend(); ++it) {
    if ((*it)->Lookup() != lookup) continue;
    if (message == kFdMsgChoose) (*it)->RequestChoose();
    else if (message == kFdMsgRowsChanged) (*it)->RequestReload();
    return 0;
  }
  return -1;
}

// The pointer must be one that a print routine received from a running Dialog, because the cast is
// unchecked.
TagLookUp* FdGetLookupSt(FdDialog* dialog) { return dialog ? static_cast<Dialog*>(dialog)->Lookup() : nullptr; }

int FdColsCount(FdDialog* dialog) { return dialog ? static_cast<Dialog*>(dialog)->ColumnCount() : 0; }

int FdGetLookupFields(FdDialog* dialog, TagLookUpField* out, int count) {
  return dialog ? static_cast<Dialog*>(dialog)->ColumnRows(out, count) : 0;
}

int FdLookUpRead(FdDialog* dialog, int op) { return dialog ? static_cast<Dialog*>(dialog)->PrintRead(op) : 9; }

namespace {

struct PurchaseColumn {
  const char* heading;
  const char* format;
  int32_t type;
  int32_t offset;
  int32_t assoc;
  const char* name;
};

// Offsets are bytes in the record. Quantity has its 16-bit fraction at 73, just before the value
// at 75. The names are compared exactly, so respelling one would stop it from being found.
constexpr PurchaseColumn kPurchaseColumns[kFdPurchaseColumns] = {
    {"Sales Date", "%-10s", 3, 0, 0, "Date"},
    {"Item Type", "%12s", 2, 4, 0, "ItemType"},
    {"Item Number", "%-14s", 2, 17, 0, "ItemNo"},
    {"Item Description", "%-40s", 2, 32, 0, "Descrip"},
    {"Quantity", "%11.4f", 11, 75, 73, "Qty"},
    {"Price", "%11.4f", 10, 83, 0, "Price"},
    {"Discount", "%12.2f", 10, 91, 0, "Discount"},
    {"Extended", "%12.2f", 10, 99, 0, "Exteded"},
};
constexpr char kPurchaseTable[] = "PurcHist";

void CopyName(char* out, size_t size, const char* name) {
  std::memset(out, 0, size);
  // Cuts at size - 1, so the cleared last byte stays a NUL: a 12-byte field holds at most 11
  // characters.
  std::memcpy(out, name, std::min(size - 1, std::strlen(name)));
}

// A name of a column row, trailing blanks dropped; the row's names need no NUL.
std::string RowName(const char* name, size_t size) {
  std::string s(name, strnlen(name, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

}  // namespace

int FdPurchaseColumnAt(int index, TagLookUpField* out) {
  if (!out || index < 0 || index >= kFdPurchaseColumns) return -1;
  const PurchaseColumn& c = kPurchaseColumns[index];
  FieldRow f{};
  CopyName(f.heading, sizeof f.heading, c.heading);
  CopyName(f.format, sizeof f.format, c.format);
  f.type = c.type;
  f.offset = c.offset;
  f.assocOffset = c.assoc;
  CopyName(f.tableName, sizeof f.tableName, kPurchaseTable);
  CopyName(f.fieldName, sizeof f.fieldName, c.name);
  std::memcpy(out, &f, sizeof f);
  return 0;
}

// Looks a column up by table and field name, ignoring trailing blanks but not case. Returns 0 when
// out is filled and 4 when there is no such column.
int FdPurchaseColumn(const char* table, const char* field, TagLookUpField* out) {
  if (!table || !field || !out) return 4;
  const std::string t = RowName(table, sizeof(FieldRow::tableName));
  const std::string n = RowName(field, sizeof(FieldRow::fieldName));
  if (t != kPurchaseTable) return 4;
  for (int i = 0; i < kFdPurchaseColumns; ++i) {
    if (n == kPurchaseColumns[i].name) return FdPurchaseColumnAt(i, out);
  }
  return 4;
}

int FdFixedColsRun(TagLookUp* lookup, int mode) {
  if (!lookup) return 0;
  std::vector<FieldRow> columns;
  const auto* bytes = reinterpret_cast<const uint8_t*>(lookup->fields);
  for (int i = 0; bytes && i < kMaxColumns; ++i) {
    FieldRow given;
    std::memcpy(&given, bytes + size_t(i) * kFdFieldSize, sizeof given);
    if (given.heading[0] == 0) break;
    FieldRow f{};
    // Only the names of the given row count; heading, format and offsets come from the built-in
    // table. Unknown columns are dropped without an error.
    if (FdPurchaseColumn(given.tableName, given.fieldName, reinterpret_cast<TagLookUpField*>(&f)) == 0) {
      columns.push_back(f);
    }
  }
  // The empty row is the end mark that the column walks look for.
  columns.push_back(FieldRow{});
  const TagLookUpField* own = lookup->fields;
  // The lookup borrows the local vector while the dialog runs. The caller's pointer must be put
  // back before the vector goes away, and columns mustn't grow in between.
  lookup->fields = reinterpret_cast<const TagLookUpField*>(columns.data());
  lookup->runMode = static_cast<int16_t>(mode);
  int chosen;
  {
    Dialog dialog(lookup, lookup->data && lookup->data->handle ? kFdDatabase : kFdPlain);
    chosen = dialog.Run();
  }
  lookup->fields = own;
  return chosen;
}
