/*
 * Runs a text window on a note file, with keys to save, print and stamp the date or time.
 * NoteEditorRun builds the key table and the window, loads the file and runs the window, while
 * KeyHandler passes keys on to Save, Close, Print and Stamp. The window's changed flag links them:
 * a good Save clears it, and Close asks its question while it is set. The text is one string with
 * \r\n between lines, which Load builds and Print splits.
 */
#include "maint/notes/noteeditor.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>

#include "core/filereplace.h"
#include "core/messages.h"
#include "core/msgscreens.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "core/sharedstate.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/notewindow.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kMsgNothingToPrint = 284;
constexpr int kMsgLinesCut = 288;
constexpr int kMsgSaveFailed = 308;
constexpr int kMsgPrintWidth = 1059;
constexpr int kMsgSaveQuestion = 1061;
constexpr int kHelpNotes = 432;
constexpr int kNoteLineLength = 255;
constexpr int kBufferSize = 4096;

// Lives on NoteEditorRun's stack while the window is given pointers into it, so the window must be
// destroyed first.
struct NoteEditor {
  PkKeyTable keys{};
  PkNoteWindow* note = nullptr;
  std::string fileName;
};

NoteEditor* Owner(PkNoteWindow* note) { return static_cast<NoteEditor*>(PkNoteWindowOwner(note)); }

void Load(PkNoteWindow* note, const char* fileName) {
  int reader = -1;
  // A file that does not open leaves the window empty, with no message from here.
  if (PkTextFileOpen(&reader, fileName, kNoteLineLength, kBufferSize) != kPkTextOk) return;
  std::string text;
  char line[kNoteLineLength + 1];
  bool anyCut = false, first = true;
  int cut = 0;
  while (PkTextFileReadLine(reader, line, &cut) == kPkTextOk) {
    // The break goes before each line but the first, so lines a and b give a\r\nb with none at the
    // end.
    if (!first) text += "\r\n";
    text += line;
    anyCut = anyCut || cut;
    first = false;
  }
  PkTextFileClose(reader);
  PkNoteWindowTextSet(note, text);
  if (anyCut) MsgShow(kMsgLinesCut, kMsgOwnHelp);
}

// 0 saved (the changed flag cleared); otherwise 308 was shown.
int Save(PkNoteWindow* note) {
  std::string text = PkNoteWindowTextFetch(note);
  const int handle = PkNoteWindowFileHandle(note);
  // The window's open handle is closed before the file is replaced, and -1 marks it gone so that
  // it is not closed twice.
  if (handle != -1) {
    PkFileClose(handle);
    PkNoteWindowFileHandleSet(note, -1);
  }
  text += '\0';
  const int box = PkWorkingOpen("RSMsgEditorSaving");
  const int rc = FileWriteReplace(PkNoteWindowFileName(note), text);
  PkWorkingClose(box);
  if (rc != 0) {
    MsgShow(kMsgSaveFailed, kMsgOwnHelp);
    return rc;
  }
  PkNoteWindowChangedSet(note, false);
  return 0;
}

void Close(PkNoteWindow* note) {
  if (!PkNoteWindowChanged(note)) {
    PkNoteWindowClose(note);
    return;
  }
  int choice = 2;
  MsgAsk(kMsgSaveQuestion, kMsgOwnHelp, &choice);
  // 1 closes without saving, 2 closes if the save worked, and any other answer leaves the note
  // open.
  if (choice == 1 || (choice == 2 && Save(note) == 0)) PkNoteWindowClose(note);
}

void Print(PkNoteWindow* note) {
  const std::string text = PkNoteWindowTextFetch(note);
  if (text.empty()) {
    MsgShow(kMsgNothingToPrint, kMsgOwnHelp);
    return;
  }
  TagRepInfo report;
  std::memset(static_cast<void*>(&report), 0, sizeof report);
  report.outputKind = SharedStateGet()->reportOutputKind;
  report.lineWidth = 80;
  report.startPage = 1;
  if (ReportOutputStart(&report, "Note Editor") != 1) return;
  if (report.outputKind == kRepPrinter) {
    // 1 keeps the width, 2 switches it, and any other answer gives up the print; the report is
    // already started, so it must be ended.
    int choice = 1;
    MsgAsk(kMsgPrintWidth, kMsgOwnHelp, &choice);
    if (choice == 2) {
      ReportToggleWidth(&report);
    } else if (choice != 1) {
      ReportEnd(&report);
      return;
    }
  }
  const size_t width = static_cast<size_t>(report.lineWidth > 0 ? report.lineWidth : 80);
  int printed = 0;
  uint8_t work[32] = {};
  size_t from = 0;
  // The position may equal the size: a text ending in \r\n has one more, empty line. For the 4
  // characters ab\r\n it goes 0, 4, 6 and two lines print.
  while (from <= text.size()) {
    size_t end = text.find("\r\n", from);
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(from, end - from);
    // Splits a long line by the page width: 200 characters at 80 print as 80, 80 and 40. The test
    // comes last so that an empty line still prints.
    do {
      ReportWriteText(&report, line.substr(0, width).c_str(), 0, 1);
      ++printed;
      if (report.linesPerPage > 0 && printed % report.linesPerPage == 0) ReportNewPage(&report);
      line.erase(0, std::min(width, line.size()));
    } while (!line.empty());
    from = end + 2;
    if (ReportCheckAbort(work)) break;
  }
  ReportNewPage(&report);
  ReportEnd(&report);
}

void Stamp(PkNoteWindow* note, bool time) {
  char text[40] = {};
  if (time) {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    NoteTimeStampText(local.tm_hour, local.tm_min, local.tm_sec, text, sizeof text);
  } else {
    // The date is the session's working date, while the time above comes from the system clock.
    PkDateText(SessionWorkingDate(), text, true);
  }
  PkNoteWindowReplaceSelection(note, text, true);
}

int KeyHandler(PkNoteWindow* note, int32_t key) {
  NoteEditor* ed = Owner(note);
  // Tested before the lookup, so it works without an entry in the key table.
  if (key == kPkKeyAltW) {
    Save(note);
    return 1;
  }
  const int i = ed ? PkKeyLookup(&ed->keys, key) : -1;
  if (i < 0) return 0;
  switch (key) {
    case kPkKeyF10:
      // A failed save ends in the question.
      Save(note);
      // A good save has cleared the changed flag, so this then closes without asking.
      Close(note);
      return 1;
    case kPkKeyEsc: Close(note); return 1;
    case kPkKeyF7: Print(note); return 1;
    case kPkKeyShiftF4: Stamp(note, false); return 1;
    case kPkKeyShiftF5: Stamp(note, true); return 1;
    case kPkKeyF1: HelpShowContext(kHelpNotes); return 1;
    case kPkKeyShiftF1: HelpIndex(); return 1;
    case kPkKeyF2:
      // The chosen key is queued to be handled as a key of its own, not run here.
      if (const int32_t chosen = PkOptionsMenu(&ed->keys)) PkKeyQueue(chosen);
      return 1;
    default: break;
  }
  if (PkRoutine routine = ed->keys.entries[i].routine) {
    // Keys owned elsewhere (calculator, system date, About) get a form of
    // their own: the note window has none.
    TagForm scratch{};
    routine(&scratch);
  }
  return 1;
}

void StampKey(PkKeyTable* keys, int32_t code, const char* key, const char* text1, const char* text2) {
  PkKeyEntry e{};
  e.code = code;
  e.code2 = code;
  std::snprintf(e.name, sizeof e.name, "%c%s", kShiftMark, key);
  std::snprintf(e.text1, sizeof e.text1, "%s", text1);
  std::snprintf(e.text2, sizeof e.text2, "%s", text2);
  e.flags[0] = 1;
  e.flags[1] = 1;
  PkKeyAdd(keys, e);
}

}  // namespace

char* NoteTimeStampText(int hour, int minute, int second, char* out, size_t size) {
  if (!out || size == 0) return out;
  const char* half = hour < 12 ? "AM" : "PM";
  // Hour 0 shows as 12 AM, 12 as 12 PM and 13 as 01 PM.
  long shown = hour % 12 == 0 ? 12 : hour % 12;
  std::snprintf(out, size, "%2.2ld:%2.2ld:%2.2ld %s", shown, static_cast<long>(minute), static_cast<long>(second),
                half);
  return out;
}

int NoteEditorRun(int row, int column, int height, int width, int lineLength, int* fileHandle, const char* fileName,
                  int unused) {
  NoteEditor ed;
  ed.fileName = fileName ? fileName : "";
  StampKey(&ed.keys, kPkKeyShiftF4, "F4", "Date Stamp", "Date");
  StampKey(&ed.keys, kPkKeyShiftF5, "F5", "Time Stamp", "Time");
  ScreenKeysInit(&ed.keys, kKeysPrint, -1);
  for (PkKeyEntry& e : ed.keys.entries)
    if (e.code) e.mark = 1;
  PkKeyCaption(&ed.keys, kPkKeyF10, "Save");
  // Paired with PkKeyPop below, which also runs when the window could not be created.
  PkKeyPush(&ed.keys);

  PkNoteBlock block;
  block.top = row;
  block.left = column;
  block.bottom = row + height;
  block.right = column + width;
  block.fileHandle = fileHandle ? *fileHandle : -1;
  block.fileName = ed.fileName.c_str();
  block.keys = &ed.keys;
  block.keyHandler = &KeyHandler;
  block.owner = &ed;
  ScreenColorsGet(block.colors, kColorsPickList);
  ed.note = PkNoteWindowCreate(block);
  if (ed.note) {
    PkNoteWindowShow(ed.note);
    Load(ed.note, ed.fileName.c_str());
    PkNoteWindowRun(ed.note);
    // Save may have closed the handle the caller passed in; the caller then gets -1 back and must
    // not use the old one.
    if (fileHandle) *fileHandle = PkNoteWindowFileHandle(ed.note);
    PkNoteWindowDestroy(ed.note);
  }
  PkKeyPop();
  return 1;
}
