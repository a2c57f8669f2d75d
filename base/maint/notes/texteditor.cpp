/*
 * Runs a full-window text editor over one file. Load reads the file into a doubly linked list of
 * lines taken from the editor pool, and Loop then scrolls, redraws and reads one key at a time
 * until leave is set. Keys found in the key table go to TableKey, the others to CodeKey, whose
 * edits copy a line, change the copy and store it back. Blocks of lines travel through a scrap,
 * held in memory or in a file. Save writes the list back, and TextEditorRun sets everything up and
 * takes it down in order.
 */
#include "maint/notes/texteditor.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "core/datafiles.h"
#include "core/editorpool.h"
#include "core/filereplace.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/screenkeys.h"
#include "lookups/flyvariables.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kMsgLineFull = 270;
constexpr int kMsgNothingToPrint = 284;
constexpr int kMsgLinesCut = 288;
constexpr int kMsgNoMemory = 292;
constexpr int kMsgNotFound = 296;
constexpr int kMsgReplaceTooLong = 297;
constexpr int kMsgSearchBlank = 298;
constexpr int kMsgBlockVariables = 303;
constexpr int kMsgBlockBelowText = 304;
constexpr int kMsgNoScrap = 305;
constexpr int kMsgScrapTooLarge = 306;
// 307 and 309 refuse cash customers and vendors elsewhere; the scrap file
// has numbers of its own.
constexpr int kMsgScrapWrite = 3070;
constexpr int kMsgSaveFailed = 308;
constexpr int kMsgScrapRead = 3071;
constexpr int kMsgSaveQuestion = 1061;
constexpr int kMsgReplaceQuestion = 1063;
constexpr int kHelpEditor = 1067;

constexpr int32_t kCtrlF = 6, kCtrlL = 12, kCtrlR = 18;
constexpr char kCtrlZ = 26;
constexpr uint8_t kBlankMark = 183;     // a blank typed after text
constexpr int kScrapLineExtra = 17;     // counted per line of a scrap
constexpr int kScrapMemoryLimit = 4096;
constexpr int kBufferSize = 4096;
constexpr int kSearchSize = 31;

char kEmptyText[1] = {0};  // shared by every empty line; never freed

// The length leaves out the closing zero. It also gives the size of the block to free, so text and
// length must change together, through TextSet or TextFree.
struct EdLine {
  int32_t length;
  char* text;
  EdLine* prev;
  EdLine* next;
};

// The marked block and the lines last copied. Block bounds are line numbers from 1, both included,
// with 0 for no block. The copied lines are either in the list or, with inFile set, in the scrap
// file. A size of 0 means there is nothing to insert, and returnMode is the typing mode restored
// after the block.
struct EdScrap {
  int32_t blockStart = 0, blockEnd = 0;
  EdLine* lines = nullptr;
  uint8_t inFile = 0;
  char returnMode = 'I';
  int32_t size = 0;
  int32_t fileHandle = -1;
  char fileName[261] = {};
  bool fileMade = false;
};

// ---- Lines from the pool -----------------------------------------------------

void TextFree(EdLine* l) {
  // The pool wants the size back: 5 characters were taken as 6 bytes. The shared empty text never
  // came from the pool and must not go there.
  if (l->text && l->text != kEmptyText) EditorPoolFree(l->text, l->length + 1);
  l->text = kEmptyText;
  l->length = 0;
}

// False (the line emptied) when the pool has no room.
bool TextSet(EdLine* l, const char* text, int length) {
  if (length <= 0) {
    TextFree(l);
    return true;
  }
  // The new block is filled before the old one is freed, so text may point into this very line.
  // The pool must therefore hold both for a moment.
  char* block = static_cast<char*>(EditorPoolAlloc(length + 1));
  if (!block) {
    TextFree(l);
    return false;
  }
  std::memcpy(block, text, static_cast<size_t>(length));
  block[length] = 0;
  TextFree(l);
  l->text = block;
  l->length = length;
  return true;
}

// Gives back a line with its text, or null with nothing left allocated.
EdLine* LineNew(const char* text, int length) {
  auto* l = static_cast<EdLine*>(EditorPoolAlloc(sizeof(EdLine)));
  if (!l) return nullptr;
  l->text = kEmptyText;
  l->length = 0;
  if (!TextSet(l, text, length)) {
    EditorPoolFree(l, sizeof(EdLine));
    return nullptr;
  }
  return l;
}

// Does not touch the neighbours: a line still in the document must go through Unlink first.
void LineDelete(EdLine* l) {
  TextFree(l);
  EditorPoolFree(l, sizeof(EdLine));
}

void ListFree(EdLine* head) {
  while (head) {
    EdLine* next = head->next;
    LineDelete(head);
    head = next;
  }
}

// The view points into the line's own block and is void once the text is set again. Methods that
// edit copy it into a string first.
std::string_view View(const EdLine* l) { return l ? std::string_view(l->text, static_cast<size_t>(l->length)) : ""; }

// ---- The editor --------------------------------------------------------------------

struct Editor {
  char fileName[261] = {};
  int32_t fileHandle = -1;
  int32_t height = 0, width = 0;  // text area
  // The cursor may stand on column maxLength, but editing fills a line only to one less: with 132,
  // 131 characters and a cursor that reaches column 132.
  int32_t maxLength = 0;
  // Positions count from 1. The line may lie below lineCount, since the cursor can move past the
  // text; firstColumn and topLine are the upper left corner shown, and step is the sideways
  // scroll.
  int32_t firstColumn = 1, line = 1, column = 1, lineCount = 0, step = 1, topLine = 1;
  PkWindowBlock window{};
  uint8_t variables = 0;
  // 'I' inserts, 'O' overwrites and 'B' marks a block.
  char mode = 'I';
  char search[kSearchSize] = {};
  char replacement[kSearchSize] = {};
  uint8_t showEnds = 0;
  EdScrap scrap;
  EdLine* head = nullptr;
  EdLine* tail = nullptr;
  // The line where the block was begun. It stays put while the cursor moves the other end.
  int32_t blockAnchor = 0;
  bool changed = false;
  bool leave = false;
  int reportOption = 0;
  int winTop = 0, winLeft = 0;
  PkKeyTable keys{};
  // Typing any other character turns it on; while on, a typed blank is
  // stored as kBlankMark.
  bool afterText = false;

  // -- the list --
  EdLine* At(int n) const {
    if (n < 1 || n > lineCount) return nullptr;
    EdLine* l = head;
    for (int i = 1; i < n && l; ++i) l = l->next;
    return l;
  }
  // With a null at, the line becomes the new head.
  void LinkAfter(EdLine* at, EdLine* l) {
    l->prev = at;
    l->next = at ? at->next : head;
    if (l->next) l->next->prev = l;
    else tail = l;
    if (at) at->next = l;
    else head = l;
    ++lineCount;
  }
  // Takes the line out but does not free it. Its links are cleared, so a caller walking the list
  // must read next beforehand.
  void Unlink(EdLine* l) {
    if (l->prev) l->prev->next = l->next;
    else head = l->next;
    if (l->next) l->next->prev = l->prev;
    else tail = l->prev;
    l->prev = l->next = nullptr;
    --lineCount;
  }
  // Adds empty lines at the end until there are n.
  bool Ensure(int n) {
    while (lineCount < n) {
      EdLine* l = LineNew(nullptr, 0);
      if (!l) {
        NoMemory();
        return false;
      }
      LinkAfter(tail, l);
    }
    return true;
  }
  void NoMemory() { Message(kMsgNoMemory); }
  void Message(int n) {
    PkCursorSet(0, 0, false);
    MsgShow(n, kMsgOwnHelp);
  }
  // On false the line has been emptied and the user has been told.
  bool SetText(EdLine* l, const std::string& text) {
    if (TextSet(l, text.data(), static_cast<int>(text.size()))) return true;
    NoMemory();
    return false;
  }
  int Limit() const { return maxLength - 1; }  // characters a line may take by editing

  // -- loading and saving --
  int Load() {
    // A result of 1 means the pool failed, and the caller then frees the lines read so far. A file
    // that cannot be opened gives 0 and an empty editor, which is how a new note starts.
    if (EditorPoolInit() != 0) return 1;
    int reader = -1;
    if (PkTextFileOpen(&reader, fileName, maxLength, kBufferSize) != kPkTextOk) return 0;
    std::string buffer(static_cast<size_t>(maxLength) + 1, '\0');
    bool anyCut = false, any = false;
    int cut = 0;
    while (PkTextFileReadLine(reader, buffer.data(), &cut) == kPkTextOk) {
      std::string_view text(buffer.data(), std::strlen(buffer.data()));
      // A Ctrl+Z byte ends the text: it is no line of it.
      const size_t end = text.find(kCtrlZ);
      const bool last = end != std::string_view::npos;
      if (last) text = text.substr(0, end);
      if (last && text.empty()) break;
      // A cut does not count on the line that holds the Ctrl+Z, as what was cut off lies behind
      // the end of the text.
      anyCut = anyCut || (cut && !last);
      EdLine* l = LineNew(text.data(), static_cast<int>(text.size()));
      if (!l) {
        PkTextFileClose(reader);
        return 1;
      }
      LinkAfter(tail, l);
      any = true;
      if (last) break;
    }
    PkTextFileClose(reader);
    // Text that is not empty gets a last line holding only Ctrl+Z, so a file of 2 lines has a
    // lineCount of 3. Save and Print leave that line out.
    if (any) {
      const char z = kCtrlZ;
      EdLine* l = LineNew(&z, 1);
      if (!l) return 1;
      LinkAfter(tail, l);
      afterText = true;
      line = column = 1;
    }
    if (anyCut) Message(kMsgLinesCut);
    return 0;
  }

  // Writes each line with CR LF and one Ctrl+Z at the end: "AB" and an empty line become AB, CR
  // LF, CR LF, Ctrl+Z. The result is 0 on success. The callers handle changed and leave, so a
  // failed save keeps the text open.
  int Save() {
    if (tail && tail->length == 1 && tail->text[0] == kCtrlZ) {
      EdLine* z = tail;
      Unlink(z);
      LineDelete(z);
    }
    // The handle is let go before the file is replaced. TextEditorRun opens a new one for the
    // caller at the end.
    if (fileHandle != -1) {
      PkFileClose(fileHandle);
      fileHandle = -1;
    }
    const int box = PkWorkingOpen("RSMsgEditorSaving");
    std::string bytes;
    for (EdLine* l = head; l; l = l->next) {
      // A mark line that is no longer last, because text was added below it, must not end the file
      // early when it is loaded again.
      if (l->length == 1 && l->text[0] == kCtrlZ) continue;
      bytes.append(l->text, static_cast<size_t>(l->length));
      bytes += "\r\n";
    }
    bytes += kCtrlZ;
    const int rc = FileWriteReplace(fileName, bytes);
    PkWorkingClose(box);
    return rc;
  }

  // -- display --
  bool InBlock(int n) const {
    return mode == 'B' && scrap.blockStart > 0 && n >= scrap.blockStart && n <= scrap.blockEnd;
  }
  void DrawLines() {
    const uint8_t normal = window.colors[kPkColorText];
    const uint8_t marked = window.colors[kPkColorCurrent];
    EdLine* l = At(topLine);
    for (int r = 0; r < height; ++r) {
      const int n = topLine + r;
      // Each row is written at full width, also below the text, so nothing of the previous picture
      // remains.
      std::string cells(static_cast<size_t>(width), ' ');
      if (l) {
        for (int c = 0; c < width; ++c) {
          // Index into the text for this cell: with firstColumn 40, the first cell shows index 39.
          const int at = firstColumn - 1 + c;
          if (at < l->length) cells[static_cast<size_t>(c)] = l->text[at];
          else if (at == l->length && showEnds && l->next) cells[static_cast<size_t>(c)] = static_cast<char>(kBlankMark);
        }
      }
      PkWindowWrite(&window, r + 1, 1, InBlock(n) ? marked : normal, cells.c_str());
      if (l) l = l->next;
    }
  }
  void DrawStatus() {
    int available = 0;
    EditorPoolAvailable(&available);
    char left[32], right[40];
    std::snprintf(left, sizeof left, "%4d K ", available / 1024);
    const char* modeText = mode == 'B' ? "   Block    " : mode == 'O' ? " Overstrike " : "   Insert   ";
    std::snprintf(right, sizeof right, " Line:%5d Col: %4d", line, column);
    std::string status(static_cast<size_t>(std::max(0, PkWindowColumns(&window))), ' ');
    size_t at = 0;
    // The free room takes 7 characters and the mode 12; the position takes 21 and is set flush
    // right. A window with fewer than 40 columns shows no position.
    for (const char* part : {static_cast<const char*>(left), modeText}) {
      const size_t n = std::strlen(part);
      if (at + n > status.size()) break;
      status.replace(at, n, part);
      at += n;
    }
    const size_t n = std::strlen(right);
    if (at + n <= status.size()) status.replace(status.size() - n, n, right);
    PkWindowWrite(&window, height + 1, 1, window.colors[kPkColorText], status.c_str());
  }
  void Redraw() {
    DrawLines();
    DrawStatus();
    PkCursorSet(winTop + 1 + (line - topLine), winLeft + 1 + (column - firstColumn), true);
  }
  void Scroll() {
    if (column < 1) column = 1;
    if (column > maxLength) column = maxLength;
    while (column < firstColumn) firstColumn = std::max(1, firstColumn - step);
    while (column >= firstColumn + width) firstColumn += step;
    if (line < 1) line = 1;
    if (line < topLine) topLine = line;
    if (line >= topLine + height) topLine = line - height + 1;
    if (topLine < 1) topLine = 1;
  }

  // -- blocks --
  void BlockFollow() {
    if (mode != 'B') return;
    const int last = std::max(1, lineCount);
    const int cur = std::min(line, last);
    scrap.blockStart = std::min(blockAnchor, cur);
    scrap.blockEnd = std::max(blockAnchor, cur);
  }
  // Clears the bounds, so a caller that still needs blockStart must read it first.
  void BlockEnd() {
    mode = scrap.returnMode;
    scrap.blockStart = scrap.blockEnd = 0;
  }
  // Forgets the scrap but leaves its file on disk. The next large scrap writes over it, and
  // TextEditorRun deletes it at the end.
  void ScrapFree() {
    ListFree(scrap.lines);
    scrap.lines = nullptr;
    scrap.inFile = 0;
    scrap.size = 0;
  }
  int ScrapFileCreate() {
    // Once the editor has a scrap file of its own, it is used again instead of taking another
    // number.
    if (scrap.fileMade) return PkFileCreate(scrap.fileName, &scrap.fileHandle);
    std::string folder = ProgramPath();
    if (!folder.empty() && folder.back() != '/') folder += '/';
    // The first free number, taken by an exclusive create: two editors never
    // share a scrap file.
    for (int n = 0; n < 1000; ++n) {
      std::snprintf(scrap.fileName, sizeof scrap.fileName, "%sSCRAP%d.EDT", folder.c_str(), n);
      if (PkFileCreateNew(scrap.fileName, &scrap.fileHandle) == 0) {
        scrap.fileMade = true;
        return 0;
      }
      // Only a taken name is worth another number; a missing folder or refused access would fail
      // for each of them.
      if (errno != EEXIST) break;
    }
    scrap.fileName[0] = 0;
    return -1;
  }
  bool ScrapCopy() {
    int32_t size = 0;
    EdLine* first = At(scrap.blockStart);
    EdLine* l = first;
    // Lines of 10, 0 and 30 characters count as 40 plus 3 times 17, or 91.
    for (int n = scrap.blockStart; n <= scrap.blockEnd && l; ++n, l = l->next) size += l->length + kScrapLineExtra;
    // The old scrap goes before the pool is measured, so its room is available to the new one. A
    // copy that fails later therefore leaves no scrap at all.
    ScrapFree();
    if (size > kScrapMemoryLimit || size >= EditorPoolRemaining()) {
      if (ScrapFileCreate() != 0) {
        Message(kMsgScrapWrite);
        return false;
      }
      std::string bytes;
      l = first;
      for (int n = scrap.blockStart; n <= scrap.blockEnd && l; ++n, l = l->next) {
        const bool empty = l->length == 0;
        // In the file a line is a 2-byte length and its characters, and length 0 ends the list. An
        // empty line is therefore stored as length 1 with a lone CR, which ScrapInsert turns back.
        const int16_t length = static_cast<int16_t>(empty ? 1 : l->length);
        bytes.append(reinterpret_cast<const char*>(&length), 2);
        if (empty) bytes += '\r';
        else bytes.append(l->text, static_cast<size_t>(l->length));
      }
      const int16_t zero = 0;
      bytes.append(reinterpret_cast<const char*>(&zero), 2);
      bytes += kCtrlZ;
      int32_t written = 0;
      const bool ok = PkFileWrite(scrap.fileHandle, bytes.data(), static_cast<int32_t>(bytes.size()), &written) == 0;
      const bool closed = PkFileClose(scrap.fileHandle) == 0;
      scrap.fileHandle = -1;
      if (!ok || !closed) {
        Message(kMsgScrapWrite);
        return false;
      }
      // Set only after both write and close went well, so ScrapInsert never reads a half-written
      // file.
      scrap.inFile = 1;
      scrap.size = size;
      return true;
    }
    EdLine* copyTail = nullptr;
    l = first;
    for (int n = scrap.blockStart; n <= scrap.blockEnd && l; ++n, l = l->next) {
      EdLine* c = LineNew(l->text, l->length);
      if (!c) {
        ScrapFree();
        NoMemory();
        return false;
      }
      c->prev = copyTail;
      if (copyTail) copyTail->next = c;
      else scrap.lines = c;
      copyTail = c;
    }
    scrap.size = size;
    return true;
  }
  // Deletes both bounds and what lies between, stopping early at the end of the text. The cursor
  // is the caller's task.
  void DeleteLines(int from, int to) {
    EdLine* l = At(from);
    for (int n = from; n <= to && l; ++n) {
      EdLine* next = l->next;
      Unlink(l);
      LineDelete(l);
      l = next;
    }
    changed = true;
  }
  // Puts the scrap above the cursor line. The scrap is kept and can be inserted again.
  void ScrapInsert() {
    if (scrap.size == 0 || (!scrap.lines && !scrap.inFile)) {
      Message(kMsgNoScrap);
      return;
    }
    int available = 0;
    EditorPoolAvailable(&available);
    if (scrap.size >= available) {
      Message(kMsgScrapTooLarge);
      return;
    }
    if (!Ensure(line - 1)) return;
    EdLine* at = At(line - 1);  // lines go after it
    auto add = [&](const char* text, int length) -> bool {
      EdLine* c = LineNew(text, length);
      if (!c) {
        NoMemory();
        return false;
      }
      LinkAfter(at, c);
      // Moving on to the line just added keeps the scrap in its order.
      at = c;
      changed = true;
      return true;
    };
    if (!scrap.inFile) {
      for (EdLine* s = scrap.lines; s; s = s->next)
        if (!add(s->text, s->length)) return;
      return;
    }
    int handle = -1;
    if (PkFileOpen(scrap.fileName, kPkFileRead, &handle) != 0) {
      Message(kMsgScrapRead);
      return;
    }
    std::string text;
    for (;;) {
      int16_t length = 0;
      int32_t got = 0;
      // A short read or a negative length means a damaged file. The lines inserted up to then
      // stay.
      if (PkFileRead(handle, &length, 2, &got) != 0 || got != 2 || length < 0) {
        Message(kMsgScrapRead);
        break;
      }
      if (length == 0) break;
      text.assign(static_cast<size_t>(length), '\0');
      if (PkFileRead(handle, text.data(), length, &got) != 0 || got != length) {
        Message(kMsgScrapRead);
        break;
      }
      if (text == "\r") text.clear();
      if (!add(text.data(), static_cast<int>(text.size()))) break;
    }
    PkFileClose(handle);
  }

  // -- typing --
  // Puts c at the cursor. False (nothing typed) when the line is full.
  bool Type(uint8_t c, bool overwrite) {
    // With maxLength 132 the last column that takes a character is 131.
    if (column >= maxLength) {
      Message(kMsgLineFull);
      return false;
    }
    if (!Ensure(line)) return false;
    EdLine* l = At(line);
    std::string text(View(l));
    const size_t at = static_cast<size_t>(column - 1);
    // Inserting inside a full line would push its end over the limit. Overwriting keeps the
    // length, and adding at the end is already covered by the column test.
    if (!overwrite && static_cast<int>(text.size()) >= Limit() && at < text.size()) {
      Message(kMsgLineFull);
      return false;
    }
    uint8_t stored = c;
    // Decided before the switch is updated, so a blank is judged by what was typed before it.
    if (c == ' ' && afterText) stored = kBlankMark;
    if (c != ' ' || overwrite) afterText = true;
    // Right of the text the gap is filled with plain blanks: with 3 characters and the cursor on
    // column 6, two blanks come first.
    if (text.size() < at) text.resize(at, ' ');
    if (overwrite && at < text.size()) text[at] = static_cast<char>(stored);
    else text.insert(at, 1, static_cast<char>(stored));
    if (!SetText(l, text)) return false;
    changed = true;
    ++column;
    return true;
  }
  // Stops at the first character refused, so the user sees one message and not one per character.
  void TypeText(const char* s) {
    for (; *s; ++s)
      if (!Type(static_cast<uint8_t>(*s), mode != 'I')) break;
  }
  void Enter() {
    if (!Ensure(line)) return;
    EdLine* l = At(line);
    std::string text(View(l));
    std::string rest;
    const size_t at = static_cast<size_t>(column - 1);
    if (at < text.size()) {
      rest = text.substr(at);
      text.resize(at);
    }
    // The new line is made before the old one is cut, so if the pool has no room for it the old
    // line stays whole. "ABCDEF" with the cursor on column 4 becomes "ABC" and "DEF".
    EdLine* n = LineNew(rest.data(), static_cast<int>(rest.size()));
    if (!n) {
      NoMemory();
      return;
    }
    if (!SetText(l, text)) {
      LineDelete(n);
      return;
    }
    LinkAfter(l, n);
    ++line;
    column = 1;
    afterText = true;
    changed = true;
  }
  void Delete() {
    EdLine* l = At(line);
    if (!l) return;
    std::string text(View(l));
    const size_t at = static_cast<size_t>(column - 1);
    if (at < text.size()) {
      text.erase(at, 1);
      if (SetText(l, text)) changed = true;
      return;
    }
    // At or behind the end of the text, Delete pulls up the next line. Blanks first fill the line
    // up to the cursor, so the joined text starts there; a result over the limit is cut to it with
    // a message.
    if (column >= maxLength || !l->next) return;
    text.resize(at, ' ');
    std::string joined = text + std::string(View(l->next));
    if (static_cast<int>(joined.size()) > Limit()) {
      joined.resize(static_cast<size_t>(std::max(0, Limit())));
      Message(kMsgLineFull);
    }
    EdLine* next = l->next;
    if (!SetText(l, joined)) return;
    Unlink(next);
    LineDelete(next);
    changed = true;
  }
  void Backspace() {
    // Does not join lines: on column 1 nothing happens. Behind the text only the cursor moves, and
    // outside insert mode the character becomes a blank so that the rest keeps its columns.
    if (column <= 1) return;
    --column;
    EdLine* l = At(line);
    if (!l || column > l->length) return;
    std::string text(View(l));
    if (mode == 'I') text.erase(static_cast<size_t>(column - 1), 1);
    else text[static_cast<size_t>(column - 1)] = ' ';
    if (SetText(l, text)) changed = true;
  }
  void Tab() {
    // Stops are the multiples of 5: column 1 goes to 5, column 5 to 10 and column 7 to 10.
    const int target = std::min(maxLength, (column / 5 + 1) * 5);
    if (target <= column) return;
    if (mode != 'I') {
      column = target;
      return;
    }
    EdLine* l = At(line);
    const int length = l ? l->length : 0;
    const int blanks = target - column;
    // Checked for all the blanks at once, so a Tab is not half inserted into a nearly full line.
    if (column - 1 < length && length + blanks > Limit()) {
      Message(kMsgLineFull);
      return;
    }
    for (int i = 0; i < blanks; ++i)
      if (!Type(' ', false)) break;
  }

  // -- find and replace --
  bool Find(int fromColumn) {
    // Searches from the cursor line down to the end without starting over at the top, and upper
    // and lower case differ. A hit moves the cursor to its first character; without one the cursor
    // stays.
    EdLine* l = At(line);
    int n = line;
    size_t from = static_cast<size_t>(fromColumn - 1);
    if (l && from > static_cast<size_t>(l->length)) {
      l = l->next;
      ++n;
      from = 0;
    }
    for (; l; l = l->next, ++n, from = 0) {
      const size_t at = View(l).find(search, from);
      if (at == std::string_view::npos) continue;
      // The line found becomes the top row, and the sideways scroll is worked out again from the
      // left edge.
      topLine = line = n;
      column = static_cast<int>(at) + 1;
      firstColumn = 1;
      while (column >= firstColumn + width) firstColumn += step;
      return true;
    }
    return false;
  }
  // Its body follows EditorTextsBox, which must be complete there.
  bool AskTexts(bool replace);
  void FindKey(bool dialog) {
    // Opening the box searches from the cursor itself, so text under the cursor is found too.
    if (dialog || PkTextIsBlank(search)) {
      if (!AskTexts(false)) return;
    }
    // A repeat starts after the text found last.
    if (!Find(dialog ? column : column + 1)) Message(kMsgNotFound);
  }
  void ReplaceKey(bool dialog) {
    if (dialog || PkTextIsBlank(search) || PkTextIsBlank(replacement)) {
      if (!AskTexts(true)) return;
    }
    bool all = false, any = false;
    const int searchLength = static_cast<int>(std::strlen(search));
    const int replaceLength = static_cast<int>(std::strlen(replacement));
    int from = column;
    while (Find(from)) {
      any = true;
      Scroll();
      if (!all) {
        Redraw();
        // Shows the text found in the marked colour, cut at the right edge of the window.
        PkWindowWrite(&window, line - topLine + 1, column - firstColumn + 1, window.colors[kPkColorCurrent],
                      std::string(search).substr(0, static_cast<size_t>(std::max(0, width - (column - firstColumn))))
                          .c_str());
        PkCursorSet(0, 0, false);
        int choice = 1;
        MsgAsk(kMsgReplaceQuestion, kMsgOwnHelp, &choice);
        if (choice == 2) {
          // Skipping moves one column on, so a hit that overlaps the skipped one is still offered.
          from = column + 1;
          continue;
        }
        // Choice 3 replaces this hit and the rest without asking. Choices other than 1, 2 and 3
        // stop, and replacements already made stay.
        if (choice == 3) all = true;
        else if (choice != 1) return;
      }
      EdLine* l = At(line);
      // The new length must stay below maxLength: at 132, a line of 130 cannot change 3 characters
      // into 5.
      if (l->length - searchLength + replaceLength >= maxLength) {
        Message(kMsgReplaceTooLong);
        return;
      }
      std::string text(View(l));
      text.replace(static_cast<size_t>(column - 1), static_cast<size_t>(searchLength), replacement);
      if (!SetText(l, text)) return;
      changed = true;
      // The search goes on behind the new text. Otherwise replacing "A" with "AA" would find its
      // own result again and again.
      column += replaceLength;
      from = column;
    }
    if (!any) Message(kMsgNotFound);
  }

  // -- printing --
  void Print() {
    // Finds the last line with something on it, so that blank lines at the end and the Ctrl+Z line
    // are not printed.
    int last = 0, n = 1;
    for (EdLine* l = head; l; l = l->next, ++n) {
      const bool ctrlZ = l->length == 1 && l->text[0] == kCtrlZ;
      if (!ctrlZ && !PkTextIsBlank(std::string(View(l)).c_str())) last = n;
    }
    if (last == 0) {
      Message(kMsgNothingToPrint);
      return;
    }
    TagRepInfo report;
    std::memset(static_cast<void*>(&report), 0, sizeof report);
    report.options = static_cast<uint8_t>(reportOption);
    report.lineWidth = 80;
    if (ReportOutputStart(&report, "Note Editor") != 1) return;
    int printed = 0;
    uint8_t work[32] = {};
    n = 1;
    for (EdLine* l = head; l && n <= last; l = l->next, ++n) {
      std::string_view text = View(l);
      // Runs at least once, so an empty line still takes a printed row. A line of 200 characters
      // prints as 80, 80 and 40.
      do {
        const std::string piece(text.substr(0, 80));
        ReportWriteText(&report, piece.c_str(), 0, 1);
        ++printed;
        // Counts printed pieces, not lines of the text. A linesPerPage of 0 means no breaks, and
        // the test also avoids dividing by it.
        if (report.linesPerPage > 0 && printed % report.linesPerPage == 0) ReportNewPage(&report);
        text.remove_prefix(std::min<size_t>(80, text.size()));
      } while (!text.empty());
      if (ReportCheckAbort(work)) break;
    }
    ReportNewPage(&report);
    ReportEnd(&report);
  }

  // -- keys --
  // The chosen form variable goes in as if typed: insert or overwrite, and
  // never past a full line.
  void TypeVariable() {
    char code[kVarCodeOutSize + 1] = {};
    if (FlyVariablesGetCode(5, 10, 12, 60, code) == 1) TypeText(code);
  }
  void TableKey(int32_t key) {
    // Keys the editor answers itself come first; their table entries serve for the key bar and for
    // the lookup in Loop.
    switch (key) {
      case kPkKeyF1: HelpShowContext(kHelpEditor); return;
      case kPkKeyShiftF1: HelpIndex(); return;
      case kPkKeyF7: Print(); return;
      case kPkKeyF10:
        if (Save() == 0) {
          changed = false;
          leave = true;
        } else {
          Message(kMsgSaveFailed);
        }
        return;
      case kPkKeyF5:
        if (mode == 'B') Message(kMsgBlockVariables);
        else TypeVariable();
        return;
      default: break;
    }
    const int i = PkKeyLookup(&keys, key);
    if (i >= 0 && !keys.entries[i].routine && key == kPkKeyF2) {
      // The key chosen in the menu is queued, so Loop handles it as if it had been pressed.
      if (const int32_t chosen = PkOptionsMenu(&keys)) PkKeyQueue(chosen);
      return;
    }
    if (i >= 0 && keys.entries[i].routine) {
      // Keys owned elsewhere (calculator, system date, About) get a form of
      // their own: the editor has none.
      TagForm scratch{};
      keys.entries[i].routine(&scratch);
    }
  }
  void Escape() {
    // In a block, Esc only drops the marking; the text and the editor stay.
    if (mode == 'B') {
      BlockEnd();
      return;
    }
    if (!changed) {
      leave = true;
      return;
    }
    PkCursorSet(0, 0, false);
    // Choice 1 leaves without saving, 2 saves first, and any other answer returns to the text.
    int choice = 2;
    MsgAsk(kMsgSaveQuestion, kMsgOwnHelp, &choice);
    if (choice == 1) {
      leave = true;
    } else if (choice == 2) {
      // A failed save keeps the text in the editor.
      if (Save() == 0) leave = true;
      else Message(kMsgSaveFailed);
    }
  }
  // Keys of the editor's own table; false for a key it does not know.
  void CodeKey(int32_t key) {
    const bool block = mode == 'B';
    // These keys leave afterText as it is. Others, such as the arrows, turn it off, so blanks
    // typed after a move are plain until another character follows.
    const bool keepsSwitch = key == kPkKeyIns || key == kPkKeyDel || key == kPkKeyBackspace || key == kPkKeyTab ||
                             key == kPkKeyEnter || (key >= 32 && key <= 255);
    if (!keepsSwitch) afterText = false;
    switch (key) {
      case kPkKeyUp:
        if (line > 1) --line;
        break;
      case kPkKeyDown:
        if (line < lineCount + height - 1) ++line;
        break;
      case kPkKeyPgUp:
        line = std::max(1, line - height);
        topLine = std::max(1, topLine - height);
        break;
      case kPkKeyPgDn:
        // Pages only if there is text below the window. Line and topLine move together, so the
        // cursor keeps its row.
        if (topLine + height <= lineCount) {
          line += height;
          topLine += height;
        }
        break;
      case kPkKeyLeft:
        if (column > 1) --column;
        break;
      case kPkKeyRight:
        if (column < maxLength) ++column;
        break;
      case kPkKeyHome: column = 1; break;
      case kPkKeyEnd: {
        EdLine* l = At(line);
        column = std::min(maxLength, (l ? l->length : 0) + 1);
        break;
      }
      case kPkKeyCtrlHome:
        line = column = topLine = firstColumn = 1;
        break;
      case kPkKeyCtrlEnd:
        line = std::max(1, lineCount);
        column = 1;
        if (line >= topLine + height) topLine = line;
        break;
      case kPkKeyIns:
        if (!block) mode = mode == 'I' ? 'O' : 'I';
        break;
      case kPkKeyDel:
        if (block) {
          DeleteLines(scrap.blockStart, scrap.blockEnd);
          // Must come before BlockEnd, which sets blockStart to 0.
          line = std::max(1, scrap.blockStart);
          BlockEnd();
        } else {
          Delete();
        }
        break;
      case kPkKeyBackspace:
        if (!block) Backspace();
        break;
      case kPkKeyTab:
        if (!block) Tab();
        break;
      case kPkKeyEnter: Enter(); break;
      case kPkKeyAltB:
        if (block) {
          BlockEnd();
        } else if (line > lineCount) {
          Message(kMsgBlockBelowText);
        } else {
          // Beginning a new block gives up the old scrap, even if nothing is copied afterwards.
          ScrapFree();
          scrap.returnMode = mode;
          mode = 'B';
          blockAnchor = line;
          scrap.blockStart = scrap.blockEnd = line;
        }
        break;
      case kPkKeyAltC:
        if (block) {
          ScrapCopy();
          BlockEnd();
        }
        break;
      case kPkKeyAltX:
        if (block) {
          // The lines are deleted only once the copy is complete, so a failed copy costs no text.
          if (ScrapCopy()) {
            DeleteLines(scrap.blockStart, scrap.blockEnd);
            line = std::max(1, scrap.blockStart);
          }
          BlockEnd();
        }
        break;
      case kPkKeyAltI:
        if (!block) ScrapInsert();
        break;
      case kPkKeyAltD:
        if (!block && line <= lineCount) DeleteLines(line, line);
        break;
      case kPkKeyAltK:
        if (!block) {
          EdLine* l = At(line);
          // Cuts the line from the cursor on: "ABCDEF" with the cursor on column 4 keeps "ABC".
          if (l && column - 1 < l->length) {
            std::string text(View(l).substr(0, static_cast<size_t>(column - 1)));
            if (SetText(l, text)) changed = true;
          }
        }
        break;
      case kPkKeyAltL:
        if (!block && Ensure(line - 1)) {
          if (EdLine* n = LineNew(nullptr, 0)) {
            // The new line takes the cursor's line number, so the cursor stands on it and the old
            // line moves down. With Ctrl+L below, the new line goes under the cursor line instead.
            LinkAfter(At(line - 1), n);
            changed = true;
          } else {
            NoMemory();
          }
          column = 1;
        }
        break;
      case kCtrlL:
        if (!block && Ensure(line)) {
          if (EdLine* n = LineNew(nullptr, 0)) {
            LinkAfter(At(line), n);
            changed = true;
          } else {
            NoMemory();
          }
          column = 1;
        }
        break;
      case kPkKeyAltF:
        if (!block) FindKey(true);
        break;
      case kPkKeyAltR:
        if (!block) ReplaceKey(true);
        break;
      case kCtrlF:
        if (!block) FindKey(false);
        break;
      case kCtrlR:
        if (!block) ReplaceKey(false);
        break;
      case kPkKeyAltW:
        if (Save() == 0) changed = false;
        else Message(kMsgSaveFailed);
        break;
      case kPkKeyAltE: showEnds = !showEnds; break;
      default:
        // A block never inserts: characters typed in it overwrite. Codes outside 32 to 255 that no
        // case knows are ignored.
        if (key >= 32 && key <= 255) Type(static_cast<uint8_t>(key), block || mode == 'O');
        break;
    }
    // Runs after each key because the cursor or the number of lines may have changed. It does
    // nothing once the block has ended.
    BlockFollow();
  }

  void Loop() {
    while (!leave) {
      Scroll();
      Redraw();
      PkKeyBarShow(&keys);
      PkScreenFlush();
      const int32_t key = PkKeyRead();
      // No key means the input has ended; the loop stops without saving or asking.
      if (key == kPkKeyNone) break;
      if (key == kPkKeyEsc) {
        Escape();
        continue;
      }
      const int i = PkKeyLookup(&keys, key);
      // A disabled entry is not run from the table; its key falls through to CodeKey.
      if (i >= 0 && !keys.entries[i].disabled) {
        TableKey(key);
        continue;
      }
      CodeKey(key);
    }
  }
};

// ---- The find and replace boxes -----------------------------------------------------

struct EditorTextsBox : PkFormController {
  TagForm form{};
  FieldTableEntry fields[3]{};
  // Stays false unless TextsAccept runs, which is how AskTexts tells F10 or Enter from a box that
  // was left.
  bool accepted = false;
};

int32_t TextsAccept(TagForm* form) {
  if (auto* box = PkController<EditorTextsBox>(form)) box->accepted = true;
  return kPkEnd;
}

// Shows one field for find or two for replace, and returns true only with texts that can be used.
// F10 and Enter both accept.
bool Editor::AskTexts(bool replace) {
  EditorTextsBox box;
  box.form.controller = &box;
  const int count = replace ? 2 : 1;
  for (int i = 0; i < count; ++i) {
    FieldTableEntry& f = box.fields[i];
    f.number = static_cast<uint8_t>(i + 1);
    f.row = static_cast<uint8_t>(i + 1);
    f.column = static_cast<uint8_t>(replace ? 10 : 8);
    std::snprintf(f.format, sizeof f.format, "%s", "%-30s");
    f.options = kPkOptNoLookup;
  }
  TagForm& form = box.form;
  PkSessionStart(&form);
  PkTemplateLoad(&form, box.fields, 1);
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s",
                replace ? "RSEditorReplace" : "RSEditorFind");
  PkWindowOpen(&form.window, 11, 20, replace ? 14 : 13, 60, kPkFrameSingle, 1, 32, nullptr);
  PkWindowPrepare(&form.window);
  PkFieldSet(box.fields, 1, search);
  if (replace) PkFieldSet(box.fields, 2, replacement);
  ScreenKeysInit(&form.keys, 0, 0);
  PkKeyUnbind(&form.keys, kPkKeyF2);
  PkKeyBind(&form.keys, kPkKeyF10, TextsAccept);
  const int enter = PkKeyBind(&form.keys, kPkKeyEnter, TextsAccept);
  if (enter >= 0) form.keys.entries[enter].flags[1] = 1;
  PkKeyFinish(&form.keys);
  PkFormRun(&form);
  bool ok = box.accepted && !PkFormEscaped(&form);
  // The texts are collected here first, so leaving the box keeps the earlier search and
  // replacement. Each buffer holds the 30 characters of a field and a closing zero.
  char texts[2][kSearchSize] = {};
  for (int i = 0; i < count && ok; ++i) {
    PkFieldGet(box.fields, i + 1, texts[i], sizeof texts[i]);
    // Fields are padded to 30 characters; without the trim a search for "AB" would look for "AB"
    // and 28 blanks.
    PkTextNormalize(texts[i], kPkTrimTrailing);
  }
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  if (!ok) return false;
  std::snprintf(search, sizeof search, "%s", texts[0]);
  if (replace) std::snprintf(replacement, sizeof replacement, "%s", texts[1]);
  if (PkTextIsBlank(search) || (replace && PkTextIsBlank(replacement))) {
    Message(kMsgSearchBlank);
    return false;
  }
  return true;
}

}  // namespace

// Returns 1 for unusable arguments or when window or pool cannot be had, and 0 once the editor has
// run, whether or not the text was saved.
int TextEditorRun(int row, int column, int height, int width, int lineLength, int* fileHandle, const char* fileName,
                  bool variablesAllowed, int reportOption) {
  if (height < 3 || width < 2 || lineLength < 1 || !fileName) return 1;
  Editor ed;
  ed.reportOption = reportOption;
  std::snprintf(ed.fileName, sizeof ed.fileName, "%s", fileName);
  ed.fileHandle = fileHandle ? *fileHandle : -1;
  // The window covers height + 1 rows; the frame takes two and the status line one. A height of 23
  // leaves 21 rows of text.
  ed.height = height - 2;
  ed.width = width - 1;
  ed.maxLength = lineLength;
  ed.step = std::max(1, ed.width / 2);
  ed.variables = variablesAllowed ? 1 : 0;
  ed.winTop = row;
  ed.winLeft = column;
  ScreenColorsGet(ed.window.colors, kColorsPickList);
  // The right frame falls off an 80-column screen: the window ends at its edge.
  const int right = std::min(column + width + 1, kPkScreenColumns - 1);
  if (PkWindowOpen(&ed.window, row, column, row + height, right, kPkFrameSingle, 0, 32, nullptr) != 0) {
    MsgShow(kMsgNoMemory, kMsgOwnHelp);
    return 1;
  }
  if (ed.Load() != 0) {
    // Load may have failed halfway, so the lines it did read are freed before the pool is
    // released.
    ListFree(ed.head);
    EditorPoolRelease();
    PkWindowClose(&ed.window);
    MsgShow(kMsgNoMemory, kMsgOwnHelp);
    return 1;
  }
  ScreenKeysInit(&ed.keys, kKeysLookup | kKeysPrint, 0);
  // Bound without a routine: the entry makes Loop pass F10 to TableKey, which does the saving.
  PkKeyBind(&ed.keys, kPkKeyF10, nullptr);
  PkKeyCaption(&ed.keys, kPkKeyF10, "Save");
  if (!variablesAllowed) PkKeyUnbind(&ed.keys, kPkKeyF5);
  else PkKeyCaption(&ed.keys, kPkKeyF5, "Variables");
  PkKeyPush(&ed.keys);
  if (static_cast<int>(std::strlen(ed.fileName)) + 2 <= ed.width) PkWindowTitle(&ed.window, ed.fileName);
  PkWindowClear(&ed.window);
  ed.Loop();

  PkWindowClose(&ed.window);
  // Scrap and text go back to the pool before it is released, as their blocks belong to it.
  ed.ScrapFree();
  ListFree(ed.head);
  ed.head = ed.tail = nullptr;
  EditorPoolRelease();
  // The caller gets a handle opened anew, since a save may have closed the old one and replaced
  // the file. A caller that passed -1 keeps -1.
  if (fileHandle && *fileHandle != -1) {
    if (ed.fileHandle != -1) PkFileClose(ed.fileHandle);
    int handle = -1;
    PkFileOpen(ed.fileName, kPkFileReadWrite, &handle);
    *fileHandle = handle;
  }
  PkCursorSet(0, 0, false);
  if (ed.scrap.fileMade) PkFileDelete(ed.scrap.fileName);
  // Takes off the key table pushed before the loop. The table is part of ed, so it must not stay
  // in use after the return.
  PkKeyPop();
  return 0;
}
