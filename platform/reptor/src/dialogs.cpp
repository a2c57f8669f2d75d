// "Report Layout" and "Edit Default Printer": forms of the screen run-time
// over a caller's dialog record.
#include "reptor/dialogs.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "panelkit/boxes.h"

using namespace rp;

namespace {

// ---- Choices ------------------------------------------------------------------------

constexpr const char* kOutputChoices = "\x01Preview,Printer,File,Export";
// In each choice list the first word must not begin with a digit or a letter from A to F: the
// compiler would read it as part of the hex escape before it.
constexpr const char* kFormatChoices = "\x01Text,Delimited text,HTML,XLS sheet,XLS book,WK3 sheet,WKW sheet";
constexpr const char* kPaperChoices = "\x01Letter,Legal,Executive,A4,A5,Custom size";
// Runs parallel to kPaperChoices and kPaperNames, so the three must stay in the same order. A
// choice number is one more than its index: A4 is choice 4, index 3, code 9.
constexpr int32_t kPaperCodes[] = {kRpPaperLetter, kRpPaperLegal, kRpPaperExecutive,
                                   kRpPaperA4,     kRpPaperA5,    kRpPaperCustom};
constexpr const char* kPaperNames[] = {"Letter", "Legal", "Executive", "A4", "A5", "Custom size"};
constexpr const char* kOrientationChoices = "\x01Portrait,Landscape";
constexpr const char* kExportChoices = "\x01Plain,Spreadsheet,HTML,Paged";
// Choice n stands for kExportKinds[n - 1]. The kinds skip 2, so choice and kind differ at the
// start of the list: Spreadsheet is choice 2 but kind 1, while HTML is 3 in both.
constexpr uint8_t kExportKinds[] = {0, 1, 3, 4};
constexpr const char* kYesNoChoices = "\x01No,Yes";

constexpr int kPrinterListSize = 8192;

// ---- Field tables -------------------------------------------------------------------

FieldTableEntry Field(int number, int row, int column, const char* format, const char* choices = nullptr) {
  // The number must be 1 to 255, because a zero number ends a table. The entry keeps the pointer
  // to the choices, not a copy, so they must outlive the table; here they are literals.
  FieldTableEntry e{};
  e.number = static_cast<uint8_t>(number);
  e.row = static_cast<uint8_t>(row);
  e.column = static_cast<uint8_t>(column);
  std::snprintf(e.format, sizeof e.format, "%s", format);
  e.choices = choices;
  return e;
}

// Reads no further than width, so a field filled to its last byte without a NUL is still read
// within its bounds.
std::string Text(const char* field, size_t width) { return std::string(field, strnlen(field, width)); }

// Clears the whole field first, so no rest of a longer old text stays in a stored record. At most
// width - 1 bytes are copied, which leaves the last one as the NUL; width must be at least 1.
void Put(char* field, size_t width, const std::string& text) {
  std::memset(field, 0, width);
  std::memcpy(field, text.data(), std::min(text.size(), width - 1));
}

// A field narrower than the text it was given shows the text's beginning:
// left exactly as shown, the whole text stands.
std::string Kept(const FieldTableEntry* table, int number, const std::string& given) {
  // Example: a 70-character path in a 56-column field shows its first 56 characters. If these come
  // back unchanged, all 70 are returned; if one of them was edited, the result is the shown text
  // alone and the hidden 14 characters are dropped.
  const std::string shown = PkFieldText(table, number);
  int width = 0;
  for (const FieldTableEntry* e = table; e->number; ++e)
    if (e->number == number) width = PkFormatWidth(e->format);
  if (width <= 0 || given.size() <= static_cast<size_t>(width)) return shown;
  std::string cut = given.substr(0, static_cast<size_t>(width));
  // Trailing blanks are taken off so that a cut that falls just after a blank still matches the
  // field's text. A cut of nothing but blanks becomes empty, since npos + 1 is 0.
  cut.erase(cut.find_last_not_of(' ') + 1);
  return shown == cut ? given : shown;
}

int32_t Number(const FieldTableEntry* table, int number) {
  const double v = PkFieldNumber(table, number);
  // The limits come before the cast, because converting a double outside the range of int32_t is
  // undefined. A negative entry becomes 0.
  return v < 0 ? 0 : v > 2147483647.0 ? 2147483647 : static_cast<int32_t>(v);
}

// The printer set-up's fields, numbered from `first` and placed from `row`:
// printer, paper, orientation, custom length and width, four margins, copies.
struct SetupFields {
  // The set-up takes ten consecutive numbers, first to first + 9, and five rows, row to row + 4.
  // Both dialogs share this code and differ in these two values: the layout dialog uses numbers 6
  // to 15, the printer dialog 1 to 10.
  int first;
  int row;
  int Printer() const { return first; }
  int Paper() const { return first + 1; }
  int Orientation() const { return first + 2; }
  int Length() const { return first + 3; }
  int Width() const { return first + 4; }
  // i is a kRpMargin index, so Show and Take can run over the margins array directly. Left is
  // first + 5 and bottom first + 8, just below Copies.
  int Margin(int i) const { return first + 5 + i; }
  int Copies() const { return first + 9; }

  // Adds no end entry, so a dialog can put more fields behind these; the caller must close the
  // table itself.
  void Add(std::vector<FieldTableEntry>* t) const {
    t->push_back(Field(Printer(), row, 18, "%-50s"));
    t->push_back(Field(Paper(), row + 1, 18, "%-11sm", kPaperChoices));
    t->push_back(Field(Orientation(), row + 1, 48, "%-9sm", kOrientationChoices));
    t->push_back(Field(Length(), row + 2, 18, "%6lu"));
    t->push_back(Field(Width(), row + 2, 48, "%6lu"));
    t->push_back(Field(Margin(kRpMarginLeft), row + 3, 18, "%5lu"));
    t->push_back(Field(Margin(kRpMarginRight), row + 3, 32, "%5lu"));
    t->push_back(Field(Margin(kRpMarginTop), row + 3, 45, "%5lu"));
    t->push_back(Field(Margin(kRpMarginBottom), row + 3, 61, "%5lu"));
    t->push_back(Field(Copies(), row + 4, 18, "%3lu"));
  }
  // The labels repeat the rows of Add, so a field moved there must be moved here too.
  void Labels(PkWindowBlock* w) const {
    PkWindowWrite(w, row, 2, -1, "Printer");
    PkWindowWrite(w, row + 1, 2, -1, "Paper");
    PkWindowWrite(w, row + 1, 34, -1, "Orientation");
    PkWindowWrite(w, row + 2, 2, -1, "Custom length");
    PkWindowWrite(w, row + 2, 34, -1, "Custom width");
    PkWindowWrite(w, row + 2, 56, -1, "(1/100 inch)");
    PkWindowWrite(w, row + 3, 2, -1, "Margins: left");
    PkWindowWrite(w, row + 3, 25, -1, "right");
    PkWindowWrite(w, row + 3, 40, -1, "top");
    PkWindowWrite(w, row + 3, 53, -1, "bottom");
    PkWindowWrite(w, row + 4, 2, -1, "Copies");
  }
  // Fills the fields from a set-up; Take is its reverse. Values without a field, such as the
  // fonts, are not shown, and they survive because Take writes over a copy of the full set-up.
  void Show(FieldTableEntry* t, const TagRepSetup& s) const {
    PkFieldSet(t, Printer(), Text(s.printer, sizeof s.printer).c_str());
    // A paper code that is not in the table is shown as Letter, and Take then returns Letter's
    // code for it.
    int paper = 1;
    for (int i = 0; i < 6; ++i)
      if (kPaperCodes[i] == s.paperCode) paper = i + 1;
    PkChoiceSet(t, Paper(), paper);
    PkChoiceSet(t, Orientation(), s.orientation == kRpLandscape ? 2 : 1);
    PkFieldSetNumber(t, Length(), s.customLength);
    PkFieldSetNumber(t, Width(), s.customWidth);
    for (int i = 0; i < 4; ++i) PkFieldSetNumber(t, Margin(i), s.margins[i]);
    PkFieldSetNumber(t, Copies(), s.copies);
    PkFieldRedisplay(t, 0);
  }
  // On entry s must hold the set-up the fields were filled from: Kept compares the printer field
  // with s->printer to restore a name longer than the 50 columns shown.
  void Take(const FieldTableEntry* t, TagRepSetup* s) const {
    Put(s->printer, sizeof s->printer, Kept(t, Printer(), Text(s->printer, sizeof s->printer)));
    // The clamp keeps the index inside both tables, whatever number the choice field gives.
    const int paper = std::clamp(PkChoiceGet(t, Paper()), 1, 6);
    s->paperCode = kPaperCodes[paper - 1];
    Put(s->paperName, sizeof s->paperName, kPaperNames[paper - 1]);
    s->orientation = PkChoiceGet(t, Orientation()) == 2 ? kRpLandscape : 1;
    s->customLength = Number(t, Length());
    s->customWidth = Number(t, Width());
    for (int i = 0; i < 4; ++i) s->margins[i] = Number(t, Margin(i));
    s->copies = Number(t, Copies());
  }
};

// Copies the engine can print: 1 to 999.
bool CopiesValid(const TagRepSetup& s) { return s.copies >= 1 && s.copies <= kRpMaxCopies; }

// The printer list with "PDF file" last; the chosen name goes into the field.
int32_t PrinterPick(FieldTableEntry* table, int field) {
  // The buffer starts as zeros, so if nothing is written to it the loop below sees an empty name
  // at once and the list holds just "PDF file".
  std::vector<char> buffer(kPrinterListSize);
  VorReportPrinters(buffer.data(), static_cast<int32_t>(buffer.size()));
  std::vector<std::string> names;
  // Each step skips a name and its NUL; the empty name at the end stops the walk.
  for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) names.emplace_back(p);
  names.emplace_back(kRpPdfFile);
  const std::string current = PkFieldText(table, field);
  // Menu positions count from 1. A typed name that is not in the list starts the menu on its first
  // line.
  int start = 1;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == current) start = static_cast<int>(i) + 1;
  const int chosen = PkMenu(" Printers ", names, start);
  // Below 1 nothing was chosen, and the field keeps its text.
  if (chosen < 1) return kPkStay;
  PkFieldSet(table, field, names[static_cast<size_t>(chosen) - 1].c_str());
  PkFieldRedisplay(table, field);
  return kPkFilled;
}

void Tell(const std::vector<std::string>& lines, const char* title) {
  PkMessageBox(lines, nullptr, 0, kPkBoxPlain, title);
}

// The set-up keyed by the dialog's station id and report name.
TagRepSetup KeyedSetup(const RpDialogParams& p) {
  // Everything but the two key texts is zero. A null station id or title becomes an empty key, and
  // longer ones are cut to 15 and 50 characters, so reading and storing through this function use
  // the same key.
  TagRepSetup s{};
  Put(s.stationId, sizeof s.stationId, p.stationId ? p.stationId : "");
  Put(s.reportName, sizeof s.reportName, p.title ? p.title : "");
  return s;
}

void Window(TagForm* form, int rows, const char* caption) {
  form->window.colors[kPkColorText] = 0x1F;
  form->window.colors[kPkColorField] = 0x70;
  form->window.colors[kPkColorCurrent] = 0x2F;
  form->window.colors[kPkColorHot] = 0x1E;
  form->window.colors[kPkColorFrame] = 0x1F;
  // The window takes rows + 2 lines with its frame, centred in the screen less one line. On a
  // 25-line screen, 18 rows give top 2 and bottom 21. A screen too low for it gives top 0 instead
  // of a negative line.
  const int top = std::max(0, (kPkScreenRows - 1 - rows - 2) / 2);
  PkWindowOpen(&form->window, top, 1, top + rows + 1, kPkScreenColumns - 2, kPkFrameDouble, 1, 32, caption);
  PkWindowPrepare(&form->window);
}

// ---- Report Layout ----------------------------------------------------------------------

enum LayoutField {
  // Starts at 1 because number 0 ends the field table.
  kOutput = 1,
  kFormat,
  kQuote,
  kDelimiter,
  kPath,
  kSetupFirst,            // 6 to 15: the printer set-up
  // Leaves room for the ten numbers of SetupFields, so this is 16. A field added to SetupFields
  // must raise the 10, or two fields would share a number.
  kPdfPath = kSetupFirst + 10,
  kExportKind,
  kExportPath,
  kOpenWhenDone,
};
// Uses rows 6 to 10, between the file path on row 4 and the PDF path on row 11.
constexpr SetupFields kLayoutSetup{kSetupFirst, 6};

// Holds one run's state. The key routines receive just the form and reach this object through its
// controller, so it must stay in place until the session has ended.
struct LayoutScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  RpDialogRecord* record = nullptr;
  RpLayoutChoice shown{};    // what the dialog opened with (Undo)
  RpLayoutChoice current{};  // what the fields were last given
  bool confirmed = false;
};

// Each key routine checks this result for null before it touches the screen's state.
LayoutScreen* Layout(TagForm* form) { return PkController<LayoutScreen>(form); }

// Fills all fields from a choice, and is used at the start and by F3, F4 and F7. It also makes the
// choice the base for LayoutTake, which needs it for the values without a field and for the texts
// too long to show in full.
void LayoutShow(LayoutScreen* s, const RpLayoutChoice& c) {
  s->current = c;
  FieldTableEntry* t = s->fields.data();
  PkChoiceSet(t, kOutput, std::clamp<int>(c.outputKind, 1, 4));
  PkChoiceSet(t, kFormat, std::clamp<int>(c.fileFormat, 0, 6) + 1);
  // A zero character gives a string of length 0, so the field is blank; LayoutTake turns a blank
  // field back into 0.
  PkFieldSet(t, kQuote, std::string(c.quoteChar ? 1 : 0, static_cast<char>(c.quoteChar)).c_str());
  PkFieldSet(t, kDelimiter, std::string(c.delimiter ? 1 : 0, static_cast<char>(c.delimiter)).c_str());
  PkFieldSet(t, kPath, Text(c.outputPath, sizeof c.outputPath).c_str());
  kLayoutSetup.Show(t, c.setup);
  // The record has one export path but the form has two fields for it. With output kind 2 it
  // appears in the PDF field, otherwise in the export field, and the other one is emptied.
  const bool pdf = c.outputKind == 2;
  PkFieldSet(t, kPdfPath, pdf ? Text(c.exportPath, sizeof c.exportPath).c_str() : "");
  // An export kind that is not in the table is shown as choice 4, Paged.
  int kind = 4;
  for (int i = 0; i < 4; ++i)
    if (kExportKinds[i] == c.exportKind) kind = i + 1;
  PkChoiceSet(t, kExportKind, kind);
  PkFieldSet(t, kExportPath, pdf ? "" : Text(c.exportPath, sizeof c.exportPath).c_str());
  PkChoiceSet(t, kOpenWhenDone, c.openWhenDone ? 2 : 1);
  PkFieldRedisplay(t, 0);
}

// The choice as the fields show it now, over the record's.
RpLayoutChoice LayoutTake(LayoutScreen* s) {
  const FieldTableEntry* t = s->fields.data();
  RpLayoutChoice c = s->current;
  c.outputKind = static_cast<uint8_t>(std::clamp(PkChoiceGet(t, kOutput), 1, 4));
  c.fileFormat = static_cast<uint8_t>(std::clamp(PkChoiceGet(t, kFormat), 1, 7) - 1);
  const std::string quote = PkFieldText(t, kQuote), delimiter = PkFieldText(t, kDelimiter);
  // A field without text stands for no character, stored as 0.
  c.quoteChar = quote.empty() ? 0 : static_cast<uint8_t>(quote[0]);
  c.delimiter = delimiter.empty() ? 0 : static_cast<uint8_t>(delimiter[0]);
  Put(c.outputPath, sizeof c.outputPath, Kept(t, kPath, Text(c.outputPath, sizeof c.outputPath)));
  kLayoutSetup.Take(t, &c.setup);
  c.exportKind = kExportKinds[std::clamp(PkChoiceGet(t, kExportKind), 1, 4) - 1];
  // Goes by the output and printer as the fields stand now, not as the dialog opened: a user who
  // switches to the PDF printer has typed the path in the PDF field.
  const bool pdfFile = c.outputKind == 2 && PkFieldText(t, kLayoutSetup.Printer()) == kRpPdfFile;
  Put(c.exportPath, sizeof c.exportPath,
      Kept(t, pdfFile ? kPdfPath : kExportPath, Text(c.exportPath, sizeof c.exportPath)));
  // For a real printer the path is cleared, so that an export path left in its field is not handed
  // back as if a file had been asked for.
  if (c.outputKind == 2 && !pdfFile) c.exportPath[0] = 0;
  c.openWhenDone = PkChoiceGet(t, kOpenWhenDone) == 2 ? 1 : 0;
  return c;
}

// Ends the dialog with a choice. The checks run on a local copy, and the record is written after
// all of them have passed; a refused close leaves the form open with the cursor on the field to
// correct.
int32_t LayoutClose(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s) return kPkStay;
  const RpLayoutChoice c = LayoutTake(s);
  if (!CopiesValid(c.setup)) {
    Tell({"Copies must be 1 to 999."}, " Report Layout ");
    PkFieldCursor(s->fields.data(), kLayoutSetup.Copies());
    return kPkCursorPlaced;
  }
  if (c.outputKind == 2 && PkFieldText(s->fields.data(), kLayoutSetup.Printer()) == kRpPdfFile) {
    // Refused here, before the report is made: a job that cannot write its
    // file would be lost with everything it printed.
    const std::string path = Text(c.exportPath, sizeof c.exportPath);
    // Examples: "invoice.pdf" has no slash, so no folder is checked; "/invoice.pdf" has its slash
    // at 0, the root, which needs no check; for "/data/out/invoice.pdf" the folder "/data/out"
    // must exist. A file that already exists is accepted. Relative names are tested from the
    // process's current folder.
    struct stat st {};
    std::string why;
    if (path.empty()) {
      why = "No name is given.";
    } else if (path.back() == '/' || (stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode))) {
      why = path + " is a folder.";
    } else if (const size_t slash = path.rfind('/'); slash != std::string::npos && slash > 0) {
      const std::string folder = path.substr(0, slash);
      if (stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) why = "The folder " + folder + " does not exist.";
    }
    if (!why.empty()) {
      Tell({"The PDF file needs a file name in a folder that exists:", why,
            "Type its name, for example invoice.pdf, or choose another output."},
           " Report Layout ");
      PkFieldCursor(s->fields.data(), kPdfPath);
      return kPkCursorPlaced;
    }
  }
  // Both are needed: the record carries the choice, and confirmed makes ReportDisposition return
  // 1. Esc does not come through here, so it stays false.
  s->record->choice = c;
  s->confirmed = true;
  return kPkEnd;
}

int32_t LayoutRestoreDefault(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s) return kPkStay;
  // The read looks the set-up up by the keys already in the record, so they must be filled in
  // before the call.
  TagRepSetup stored = KeyedSetup(s->record->params);
  if (!ReportSetupRead(&stored, s->record->params.baseFolder)) {
    Tell({"The stored set-up cannot be read."}, " Report Layout ");
    return kPkStay;
  }
  // Takes the fields first, so the output, formats and paths typed so far stay; just the set-up
  // part is replaced. After a failed read the fields have not been touched.
  RpLayoutChoice c = LayoutTake(s);
  c.setup = stored;
  LayoutShow(s, c);
  return kPkFilled;
}

int32_t LayoutUndo(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s) return kPkStay;
  // Goes back to the opening state, not one step: F3 and F7 change current but leave shown alone,
  // so they are undone as well. A default already stored with F6 stays stored.
  LayoutShow(s, s->shown);
  return kPkFilled;
}

// Stores the set-up at once and leaves the dialog open. It does not write to the record, so an Esc
// afterwards still returns no choice, but the new default remains.
int32_t LayoutSetAsDefault(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s) return kPkStay;
  const RpLayoutChoice c = LayoutTake(s);
  TagRepSetup stored = c.setup;
  const TagRepSetup key = KeyedSetup(s->record->params);
  // The set-up may have come from the caller with other keys, or with none. The dialog's own
  // station and report name replace them, so that F3 finds this record again.
  std::memcpy(stored.stationId, key.stationId, sizeof stored.stationId);
  std::memcpy(stored.reportName, key.reportName, sizeof stored.reportName);
  if (!CopiesValid(stored)) {
    Tell({"Copies must be 1 to 999."}, " Report Layout ");
    return kPkStay;
  }
  if (!ReportSetupUpdate(&stored, s->record->params.baseFolder)) {
    Tell({"The set-up could not be stored."}, " Report Layout ");
    return kPkStay;
  }
  PkStatusText("This set-up is now the report's default.");
  return kPkStay;
}

int32_t LayoutDefaults(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s) return kPkStay;
  RpLayoutChoice c = LayoutTake(s);
  // Resets the whole set-up, including the fonts, which have no field here; the two key texts are
  // kept. Nothing is stored until F6.
  ReportSetupDefaults(&c.setup);
  LayoutShow(s, c);
  return kPkFilled;
}

// Passes on the choice as typed, without the checks on copies and PDF path that LayoutClose makes.
// The choice is a local, so the hook must not keep its pointer after it returns.
int32_t LayoutTestPage(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s || !s->record->params.testPage) return kPkStay;
  const RpLayoutChoice c = LayoutTake(s);
  s->record->params.testPage(s->record->params.testPageArgument, &c);
  return kPkStay;
}

// The printer's alignment: the margins.
int32_t LayoutAlignment(TagForm* form) {
  LayoutScreen* s = Layout(form);
  if (!s) return kPkStay;
  PkFieldCursor(s->fields.data(), kLayoutSetup.Margin(kRpMarginLeft));
  return kPkCursorPlaced;
}

int32_t LayoutPrinters(TagForm* form) {
  LayoutScreen* s = Layout(form);
  // F5 works with the cursor on the printer field; on another field it does nothing.
  if (!s || PkFieldCurrent(form) != kLayoutSetup.Printer()) return kPkStay;
  return PrinterPick(s->fields.data(), kLayoutSetup.Printer());
}

int32_t LayoutHelp(TagForm*) {
  Tell({"Output: Preview shows the report here; Printer prints it (\"PDF file\"",
        "writes a PDF to the path below it); File writes a text, delimited,",
        "HTML or spreadsheet (CSV) file; Export goes through the engine.",
        "A file name without a folder goes into the program folder.",
        "F5 on Printer lists the printers. F3 reads the stored set-up, F4 undoes",
        "the changes, F6 stores this set-up as the report's default, F7 puts",
        "the engine's defaults, F8 prints a test page, F9 goes to the margins.",
        "F10 closes and starts the report; Esc closes without it."},
       " Report Layout Help ");
  return kPkStay;
}

// A key on the key bar, or (inMenu) in the F2 options menu.
void Caption(PkKeyTable* keys, int32_t key, PkRoutine routine, const char* caption, bool inMenu = false) {
  const int at = PkKeyBind(keys, key, routine);
  // A negative index means that the key was not bound, and writing through it would touch memory
  // before the entries.
  if (at < 0) return;
  PkKeyCaption(keys, key, caption);
  PkKeyMenuText(keys, key, caption);
  keys->entries[at].flags[0] = 1;
  if (inMenu) keys->entries[at].menuKey = kPkMenuKey;
}

// ---- Edit Default Printer ----------------------------------------------------------------

constexpr SetupFields kPrinterSetup{1, 2};

// setup is the base that PrinterClose writes the fields over, so the fonts and other values
// without a field go back to the store as they were read.
struct PrinterScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields;
  RpDialogRecord* record = nullptr;
  TagRepSetup setup{};
  bool stored = false;
};

PrinterScreen* Printer(TagForm* form) { return PkController<PrinterScreen>(form); }

int32_t PrinterClose(TagForm* form) {
  PrinterScreen* s = Printer(form);
  if (!s) return kPkStay;
  // Works on a copy: if the check or the store refuses it, setup still matches what was first
  // read, and the next F10 starts from that again.
  TagRepSetup next = s->setup;
  kPrinterSetup.Take(s->fields.data(), &next);
  if (!CopiesValid(next)) {
    Tell({"Copies must be 1 to 999."}, " Edit Default Printer ");
    PkFieldCursor(s->fields.data(), kPrinterSetup.Copies());
    return kPkCursorPlaced;
  }
  if (!ReportSetupUpdate(&next, s->record->params.baseFolder)) {
    Tell({"The set-up could not be stored."}, " Edit Default Printer ");
    return kPkStay;
  }
  // Set after the store has accepted the record, so EditPrinters hands back exactly what was
  // stored.
  s->setup = next;
  s->stored = true;
  return kPkEnd;
}

int32_t PrinterDefaults(TagForm* form) {
  PrinterScreen* s = Printer(form);
  if (!s) return kPkStay;
  TagRepSetup d = s->setup;
  // Unlike F7 in the layout dialog, this changes just the fields. The defaults' fonts in d are
  // dropped, because PrinterClose starts from setup, which keeps the stored ones.
  ReportSetupDefaults(&d);
  kPrinterSetup.Show(s->fields.data(), d);
  return kPkFilled;
}

int32_t PrinterList(TagForm* form) {
  PrinterScreen* s = Printer(form);
  if (!s || PkFieldCurrent(form) != kPrinterSetup.Printer()) return kPkStay;
  return PrinterPick(s->fields.data(), kPrinterSetup.Printer());
}

int32_t PrinterHelp(TagForm*) {
  Tell({"The printer, paper, margins and copies that reports of this station",
        "start with. F5 on Printer lists the printers; \"PDF file\" writes PDF",
        "files. F7 puts the engine's defaults. F10 stores and closes; Esc",
        "closes without storing."},
       " Edit Default Printer Help ");
  return kPkStay;
}

}  // namespace

void RepLayoutKeysGet(PkKeyTable* keys) {
  if (!keys) return;
  PkKeyClear(keys);
  Caption(keys, kPkKeyF1, LayoutHelp, "Help");
  // F2 has no routine of its own; it is the key under which the entries marked true are listed.
  Caption(keys, kPkKeyF2, nullptr, "Options");
  Caption(keys, kPkKeyF3, LayoutRestoreDefault, "Restore Default", true);
  Caption(keys, kPkKeyF4, LayoutUndo, "Undo", true);
  Caption(keys, kPkKeyF5, LayoutPrinters, "Printers");
  Caption(keys, kPkKeyF6, LayoutSetAsDefault, "Set As Default", true);
  Caption(keys, kPkKeyF7, LayoutDefaults, "Defaults", true);
  Caption(keys, kPkKeyF8, LayoutTestPage, "Test Page");
  Caption(keys, kPkKeyF9, LayoutAlignment, "Alignment", true);
  Caption(keys, kPkKeyF10, LayoutClose, "Close");
  PkKeyFinish(keys);
}

// Has no F2 menu, so its four keys all stay on the key bar.
void RepPrinterKeysGet(PkKeyTable* keys) {
  if (!keys) return;
  PkKeyClear(keys);
  Caption(keys, kPkKeyF1, PrinterHelp, "Help");
  Caption(keys, kPkKeyF5, PrinterList, "Printers");
  Caption(keys, kPkKeyF7, PrinterDefaults, "Defaults");
  Caption(keys, kPkKeyF10, PrinterClose, "Close");
  PkKeyFinish(keys);
}

int32_t ReportDisposition(RpDialogRecord* record) {
  if (!record) return 0;
  LayoutScreen screen;
  screen.record = record;
  // Kept before anything is edited, as the state F4 returns to.
  screen.shown = record->choice;
  // A report that brings no set-up of its own starts from the stored one.
  if (!record->choice.setup.printer[0] && record->choice.setup.copies == 0) {
    TagRepSetup stored = KeyedSetup(record->params);
    // If the read fails the record stays as it came, with 0 copies, and F10 is refused until the
    // user enters a number from 1 to 999.
    if (ReportSetupRead(&stored, record->params.baseFolder)) record->choice.setup = stored;
    // Taken again, so that Undo returns to the stored set-up and not to the caller's empty one.
    screen.shown = record->choice;
  }
  std::vector<FieldTableEntry>& t = screen.fields;
  t.push_back(Field(kOutput, 1, 18, "%-8sm", kOutputChoices));
  t.push_back(Field(kFormat, 2, 18, "%-14sm", kFormatChoices));
  t.push_back(Field(kQuote, 3, 18, "%-1s"));
  t.push_back(Field(kDelimiter, 3, 48, "%-1s"));
  t.push_back(Field(kPath, 4, 18, "%-56s"));
  kLayoutSetup.Add(&t);
  t.push_back(Field(kPdfPath, 11, 18, "%-56s"));
  t.push_back(Field(kExportKind, 13, 18, "%-11sm", kExportChoices));
  t.push_back(Field(kExportPath, 14, 18, "%-56s"));
  t.push_back(Field(kOpenWhenDone, 15, 18, "%-3sm", kYesNoChoices));
  // The zero entry ends the table; loops such as the one in Kept run until they meet it.
  t.push_back(FieldTableEntry{});

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // The table must be complete by now: adding an entry later could move the vector's memory and
  // leave the form with a stale pointer.
  PkTemplateLoad(&form, t.data(), kOutput);
  Window(&form, 18, record->caption[0] ? record->caption : " Report Layout ");
  PkWindowWrite(&form.window, 1, 2, -1, "Output");
  PkWindowWrite(&form.window, 2, 2, -1, "File format");
  PkWindowWrite(&form.window, 3, 2, -1, "Quote");
  PkWindowWrite(&form.window, 3, 34, -1, "Delimiter");
  PkWindowWrite(&form.window, 4, 2, -1, "File");
  kLayoutSetup.Labels(&form.window);
  PkWindowWrite(&form.window, 11, 2, -1, "PDF file");
  PkWindowWrite(&form.window, 13, 2, -1, "Export");
  PkWindowWrite(&form.window, 14, 2, -1, "Export file");
  PkWindowWrite(&form.window, 15, 2, -1, "Open when done");
  // The record's table is used, not the built-in one, so keys the caller took out stay out.
  form.keys = record->keys;
  LayoutShow(&screen, record->choice);
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return screen.confirmed ? 1 : 0;
}

int32_t EditPrinters(RpDialogRecord* record) {
  if (!record) return 0;
  PrinterScreen screen;
  screen.record = record;
  screen.setup = KeyedSetup(record->params);
  // Read before the session starts, so a failure returns with no window to close. A report that
  // has no stored set-up is not a failure: it opens with the defaults.
  if (!ReportSetupRead(&screen.setup, record->params.baseFolder)) {
    Tell({"The stored set-up cannot be read."}, " Edit Default Printer ");
    return 0;
  }
  std::vector<FieldTableEntry>& t = screen.fields;
  kPrinterSetup.Add(&t);
  t.push_back(FieldTableEntry{});

  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  PkTemplateLoad(&form, t.data(), kPrinterSetup.Printer());
  // Row 1 holds the report's name and rows 2 to 6 the set-up fields.
  Window(&form, 8, record->caption[0] ? record->caption : " Edit Default Printer ");
  const std::string report = "Report: " + std::string(record->params.title ? record->params.title : "");
  PkWindowWrite(&form.window, 1, 2, -1, report.c_str());
  kPrinterSetup.Labels(&form.window);
  form.keys = record->keys;
  kPrinterSetup.Show(t.data(), screen.setup);
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  // After Esc the caller's set-up is left as it was.
  if (screen.stored) record->choice.setup = screen.setup;
  return screen.stored ? 1 : 0;
}

// The callback decides which dialog runs. The record's keys must be from the same dialog, because
// their routines expect that dialog's own screen object behind the form.
int32_t RepDialogRun(RpDialogRecord* record) {
  if (!record || !record->callback) return 0;
  return record->callback(record);
}
