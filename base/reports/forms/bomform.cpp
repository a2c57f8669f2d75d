/*
 * Prints an exploded bill of materials through a text form whose lines hold codes in braces. The
 * calls go in order: BomFormOpen, BomFormScan, BomTemplateLoad, one BomFormPrint per copy, then
 * BomFormClose. A copy prints the lines above the detail region, repeats the stored template for
 * each component and starts again at the top of the form for the next page. BomPrintState carries
 * the layout, the stop code and the wrap flag between these steps. The reader must move through
 * the form in step with the report's line counter, since both tell where on the page printing
 * stands.
 */
#include "reports/forms/bomform.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/dberror.h"
#include "core/messages.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formvalues.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kMsgNoMemory = 1;
constexpr int kFieldBuyFraction = 17;
constexpr int kFieldSellFraction = 18;
// These are field numbers within the control group; BomFillLine acts on them itself and leaves the
// other control fields to FormFieldControl.
constexpr int kCtrlSuppressLine = 7;
constexpr int kCtrlSuppressFeed = 8;
constexpr int kCtrlBlank = 9;
constexpr int kCtrlLogo = 10;
constexpr int kFontNormal = 16;
constexpr int kFontWide = 17;

// The detail template: as many lines as a component takes, held from
// BomTemplateLoad to BomFormClose.
std::vector<std::string> g_template;

// The extra character holds the terminator. BomFormOpen limits the reader to kFormLineMax
// characters, and BomFillLine relies on this same size when it lengthens a line.
struct FormLine {
  char text[kFormLineMax + 1] = {};
};

int ReadLine(int reader, FormLine* line) {
  const int st = PkTextFileReadLine(reader, line->text);
  if (st != kPkTextOk) line->text[0] = 0;
  return st;
}

// Moves the reader on one line: false at the form's end (the end flag set)
// or on a read failure (the stop code set).
bool ReadOn(int reader, BomPrintState* s) {
  FormLine line;
  const int st = ReadLine(reader, &line);
  if (st == kPkTextEnd) s->endFlag = kBomWrapped;
  else if (st != kPkTextOk) s->stopCode = kBomStopped;
  return st == kPkTextOk;
}

bool Abort() {
  char keys[32] = {};
  return ReportCheckAbort(keys) != 0;
}

void Feed(TagRepInfo* report) { ReportLineFeed(report, 1); }

// A written line moves the report down one line: a text file feeds it, the
// other outputs count it.
void Advance(TagRepInfo* report) {
  if (report->outputKind == kRepTextFile) {
    ReportLineFeed(report, 1);
  } else {
    ++report->lineCounter;
    report->lineHasContent = 0;
  }
}

// Fills and writes one non-blank form line; an SLF line takes no line.
void PrintLine(char* line, bool inHeader, BomWorkFiles* work, BomPrintState* state, TagRepInfo* report) {
  // Filling comes first: it writes the values, blanks their places in the line so the text written
  // next does not cover them, and sets slfFlag for the test below.
  BomFillLine(line, inHeader, work, state, report);
  FormLineWrite(report, line);
  if (!state->slfFlag) Advance(report);
}

}  // namespace

// Opens the form and loads the code dictionary. Each failure undoes the earlier steps and leaves
// *reader at -1, so the caller has nothing to close after false.
bool BomFormOpen(int lineWidth, int bufferSize, const char* path, int* reader) {
  g_template.clear();
  *reader = -1;
  const int st = PkTextFileOpen(reader, path, std::min(lineWidth, kFormLineMax), bufferSize);
  if (st != kPkTextOk) {
    *reader = -1;
    MsgShow(st == kPkTextMissing ? kMsgFormFileMissing : kMsgFormFileUnreadable, kMsgOwnHelp);
    return false;
  }
  if (!FormDictAlloc()) {
    PkTextFileClose(*reader);
    *reader = -1;
    MsgShow(kMsgNoMemory, kMsgOwnHelp);
    return false;
  }
  if (FormDictLoad(0, kDictGroupCtrl, kDictGroupCompany, kDictGroupBomHeader, kDictGroupBomDetail, kDictGroupProduct,
                   kDictEndOfGroups) != 0) {
    FormDictFree();
    PkTextFileClose(*reader);
    *reader = -1;
    return false;
  }
  return true;
}

// Frees the dictionary and the template along with the reader, so a form must be opened and its
// template loaded again before another print.
bool BomFormClose(int* reader) {
  FormDictFree();
  if (*reader >= 0) PkTextFileClose(*reader);
  *reader = -1;
  g_template.clear();
  g_template.shrink_to_fit();
  return true;
}

// Records the form's layout as line indexes counted from 0, with -1 for a line that was not found.
// If the detail codes of a ten-line form stand on its fifth and sixth lines, firstDetailLine is 4,
// lastDetailLine 5 and lineCount 10. It leaves the reader at the end of the form; the later steps
// rewind it themselves.
bool BomFormScan(BomPrintState* s, int reader) {
  s->endsWithNewPage = 0;
  s->firstDetailLine = s->lastDetailLine = s->lastNonEmptyLine = s->lineCount = -1;
  int newPageLine = -1, index = 0, st = kPkTextOk;
  FormLine line;
  while ((st = ReadLine(reader, &line)) == kPkTextOk) {
    const int at = index++;
    // Blank lines still count in index, because each of them takes a line on the page.
    if (PkTextIsBlank(line.text)) continue;
    s->lastNonEmptyLine = at;
    int16_t position = 0, start = 0, length = 0, error = 0;
    TagColumnVar entry{};
    // One search per line: the first code found decides the line's kind, so a detail code behind a
    // code of another group does not make it a detail line.
    if (!FormCodeFind(0, &position, &start, &length, &error, line.text, &entry)) continue;
    if (entry.group == kDictGroupBomDetail) {
      if (s->firstDetailLine < 0) s->firstDetailLine = at;
      if (at > s->lastDetailLine) s->lastDetailLine = at;
    } else if (entry.group == kDictGroupCtrl && entry.fieldNumber == kDictNewPageField) {
      newPageLine = at;
    }
  }
  s->lineCount = index;
  // The new-page code counts only on the very last line; even a blank line after it turns the flag
  // off.
  s->endsWithNewPage = newPageLine >= 0 && newPageLine == index - 1 ? 1 : 0;
  return st == kPkTextEnd;
}

// Stores the lines one component takes, starting at firstDetailLine. A form that ends early still
// gives true and leaves the remaining template lines empty; only a failed rewind or read gives
// false.
bool BomTemplateLoad(int lineLength, BomPrintState* s, int reader) {
  const int n = std::max(1, int(s->linesPerComponent));
  g_template.assign(size_t(n) + 1, std::string());
  if (PkTextFileRewind(reader) != 0) return false;
  FormLine line;
  for (int i = 0; i < s->firstDetailLine; ++i) {
    const int st = ReadLine(reader, &line);
    if (st == kPkTextEnd) return true;
    if (st != kPkTextOk) return false;
  }
  for (int k = 0; k < n; ++k) {
    const int st = ReadLine(reader, &line);
    if (st == kPkTextEnd) break;
    if (st != kPkTextOk) return false;
    g_template[size_t(k)].assign(line.text, strnlen(line.text, size_t(std::max(0, lineLength))));
  }
  return true;
}

int BomHeaderRead(BomWorkFiles* w) {
  char key[nx::kMaxKeyLength] = {};
  // The explosion inserts a single header, so the first record is the one wanted.
  const int st = NxRead(nx::kOpGetFirst, w->headerHandle, key, &w->header, sizeof w->header);
  if (st != 0) {
    MsgDbErrorPath(st, 1, nx::kOpGetFirst, w->headerPath, 0);
    w->header = BomHeaderWork{};
  }
  return st;
}

// Loads the next component and keeps the raw status in componentStatus, which the print loop
// tests. The end of the file passes without a message; it and a failure both clear the record, so
// no values of the previous component remain.
int BomDetailRead(BomWorkFiles* w, BomPrintState* s, int operation) {
  // The blank key makes a greater-or-equal read start at the lowest record.
  char key[nx::kMaxKeyLength] = {};
  const int st = NxRead(int16_t(operation), w->componentHandle, key, &w->component, sizeof w->component);
  s->componentStatus = st;
  if (st != 0) {
    w->component = BomComponentWork{};
    if (st != nx::kEndOfFile) MsgDbErrorPath(st, 1, operation, w->componentPath, 0);
  }
  return st;
}

// Reads linesToRead form lines, going back to the top at the end of the form and noting that in
// endFlag. With two lines left and three to read, the third read meets the end, rewinds and takes
// the first line.
int BomSkipLines(int reader, BomPrintState* s) {
  s->endFlag = 0;
  FormLine line;
  for (int i = 0; i < s->linesToRead; ++i) {
    int st = ReadLine(reader, &line);
    if (st == kPkTextEnd) {
      s->endFlag = kBomWrapped;
      // The first line, read again, counts as the line read.
      st = PkTextFileRewind(reader) == 0 ? ReadLine(reader, &line) : kPkTextBadHandle;
    }
    // An empty form fails here, since the read after the rewind meets the end again; this keeps
    // the loop from wrapping for ever.
    if (st != kPkTextOk) {
      s->stopCode = kBomStopped;
      break;
    }
  }
  return s->stopCode;
}

// Prints the form from its top down to the first detail line, which it leaves unread. Mode 0
// prints the whole region, mode 1 stops after the first part with kBomWrapped, and mode 2 passes
// over the first part on page 1.
int BomHeaderPrint(BomWorkFiles* w, const TransInfoEntry* settings, int reader, BomPrintState* s,
                   TagRepInfo* report) {
  s->endFlag = 0;
  if (PkTextFileRewind(reader) != 0) {
    s->stopCode = kBomStopped;
    return s->stopCode;
  }
  // A form that starts with its detail lines has no header region.
  if (s->firstDetailLine == 0 && s->mode == 0) return s->stopCode;
  FormLine line;
  int st = ReadLine(reader, &line);
  const int skip = settings ? settings->firstPartLines + 1 : 1;
  if (s->mode == 2 && report->pageNumber == 1) {
    // The first part of the form is pre-printed: its lines are passed over.
    for (int i = 1; i < skip && st == kPkTextOk; ++i) st = ReadLine(reader, &line);
    if (st == kPkTextOk) st = ReadLine(reader, &line);
    // With firstPartLines at 5, skip is 6: seven lines have been read, and the one in hand has
    // index 6, which the counter must match.
    report->lineCounter = skip;
    if (s->firstDetailLine >= 0 && skip >= s->firstDetailLine) return s->stopCode;
  }
  // The region ends by the form lines read, not by the lines used: an SLF
  // line uses none, and the detail lines must never print as header text.
  int read = report->lineCounter;
  while (st == kPkTextOk) {
    if (Abort()) {
      s->stopCode = kBomStopped;
      return s->stopCode;
    }
    if (!PkTextIsBlank(line.text)) PrintLine(line.text, true, w, s, report);
    else Feed(report);
    if (++read == s->firstDetailLine) return s->stopCode;
    if (s->mode == 1 && report->lineCounter == skip) {
      s->stopCode = kBomWrapped;
      return s->stopCode;
    }
    st = ReadLine(reader, &line);
  }
  if (st == kPkTextEnd) s->endFlag = kBomWrapped;
  else s->stopCode = kBomStopped;
  return s->stopCode;
}

// Prints the template once for the current component, or moves the component to the next page when
// the detail region has too little room. componentPrinted tells the caller whether the next
// component may be loaded.
int BomDetailPrint(BomWorkFiles* w, int reader, BomPrintState* s, TagRepInfo* report) {
  const int n = std::max(1, int(s->linesPerComponent));
  // With lastDetailLine 20 and the counter at 19, room is 2. A component of three lines does not
  // fit, so two blank lines are fed and it stays loaded.
  const int room = s->lastDetailLine - report->lineCounter + 1;
  int fed = 0;
  if (room < n) {
    // No room for the whole component: it moves to the next page.
    for (int i = 0; i < room; ++i) Feed(report);
    fed = std::max(0, room);
    s->componentPrinted = 0;
  } else {
    s->componentPrinted = 0;
    for (int k = 0; k < n && k < room; ++k) {
      if (Abort()) {
        s->stopCode = kBomStopped;
        return s->stopCode;
      }
      const std::string& stored = size_t(k) < g_template.size() ? g_template[size_t(k)] : std::string();
      FormLine line;
      // The filling changes the line, so it works on a copy and the template stays intact for the
      // next component.
      PkTextCopy(line.text, sizeof line.text, stored.c_str());
      // With the components run out only a line holding {SL} still prints:
      // the values it held back.
      const bool held = s->componentStatus == kBomNoComponent && FormCodeLocate("{SL", line.text, nullptr) &&
                        !FormCodeLocate("{SLF", line.text, nullptr);
      // After the last component the unused template lines are still fed, so the page keeps its
      // length.
      if (s->componentStatus == kBomNoComponent && !held) {
        Feed(report);
        ++fed;
        continue;
      }
      if (s->componentStatus == 0) s->componentPrinted = 1;
      if (BomBlankLine(line.text)) {
        Feed(report);
        ++fed;
        continue;
      }
      PrintLine(line.text, false, w, s, report);
      if (!s->slfFlag) ++fed;
    }
  }
  // The reader follows the lines fed except the last, which BomSkipLines reads in the main loop:
  // three lines fed mean two reads here and one there.
  for (int i = 0; i < fed - 1; ++i)
    if (!ReadOn(reader, s)) break;
  return s->stopCode;
}

// Feeds blank lines from the end of the detail region down to the form's last non-empty line,
// reading one form line for each.
int BomPageEnd(int reader, BomPrintState* s, TagRepInfo* report) {
  s->endFlag = 0;
  while (report->lineCounter < s->lastNonEmptyLine + 1 && ReadOn(reader, s)) {
    if (Abort()) {
      s->stopCode = kBomStopped;
      break;
    }
    Feed(report);
  }
  return s->stopCode;
}

// Prints one copy and returns 0, kBomStopped or the status of the first component read. Counters,
// flags and codes are reset here, so the same state serves several copies.
int BomFormPrint(BomWorkFiles* w, const TransInfoEntry* settings, int reader, BomPrintState* s, TagRepInfo* report) {
  if (!w || !s || !report) return 0;
  const int32_t mode = s->mode;
  // Each return from here on goes through done, which puts mode back to the value the caller set.
  auto done = [&](int result) {
    s->mode = mode;
    return result;
  };
  w->component = BomComponentWork{};
  BomHeaderRead(w);
  s->fractionMode = settings && settings->quantityMode == 'D' ? 1 : 0;
  report->pageNumber = 1;
  report->lineCounter = 0;
  s->linesToRead = 1;
  s->endFlag = 0;
  s->stopCode = 0;
  s->componentStatus = 0;
  s->componentPrinted = 0;
  if (s->linesPerComponent <= 0) s->linesPerComponent = 1;

  // In mode 1 the header print ends with kBomWrapped, which is a normal end and is returned as 0.
  if (BomHeaderPrint(w, settings, reader, s, report) != 0) return done(s->stopCode == kBomStopped ? kBomStopped : 0);
  // The header print stops before the first detail line, so one more read brings the reader level
  // with the report.
  if (s->endFlag == 0) BomSkipLines(reader, s);
  // A form without a detail region has wrapped by now: its single page is complete, and no
  // components are read.
  if (s->stopCode != 0 || s->endFlag != 0) {
    ReportNewPage(report);
    return done(s->stopCode);
  }
  const int first = BomDetailRead(w, s, nx::kOpGetGreaterOrEqual);
  if (first != 0) return done(first);
  bool anyPrinted = false;
  for (;;) {
    s->linesToRead = 1;
    if (BomDetailPrint(w, reader, s, report) != 0) break;
    // A component that did not fit is not replaced, so the next page starts with it.
    if (s->componentPrinted) {
      anyPrinted = true;
      if (s->componentStatus == 0) BomDetailRead(w, s, nx::kOpGetNext);
    }
    // Running out of components is expected and lets the page fill up with blank lines; other
    // statuses are read failures and end the print.
    if (s->componentStatus != 0 && s->componentStatus != kBomNoComponent) {
      s->stopCode = kBomStopped;
      break;
    }
    if (report->lineCounter > s->lastDetailLine) {
      if (BomPageEnd(reader, s, report) != 0) break;
      // Enough reads to pass the end of the form and wrap. With 30 lines and the counter at 26,
      // five reads take the last four lines and then the first, which sets endFlag.
      s->linesToRead = s->lineCount - report->lineCounter + 1;
      if (!s->endsWithNewPage) ReportNewPage(report);
    }
    if (s->stopCode != 0 || BomSkipLines(reader, s) != 0) break;
    if (s->endFlag != 0) {
      // The end of a page ends the print once the components have run out. The anyPrinted test
      // stops a component taller than the detail region from producing pages without end.
      if (s->componentStatus != 0 || !anyPrinted) break;
      if (BomHeaderPrint(w, settings, reader, s, report) != 0) break;
      s->linesToRead = 1;
      if (BomSkipLines(reader, s) != 0) break;
    }
  }
  if (s->stopCode == kBomStopped) ReportNewPage(report);
  return done(s->stopCode);
}

bool BomBlankLine(const char* line) { return PkTextIsBlank(line) || FormCodeLocate("{BLANK", line, nullptr); }

void BomWriteField(TagRepInfo* report, const char* text, int column, int type) {
  FormValueWrite(report, text, column, 0, type);
}

// Replaces the codes of one line by their values, each written to the report at its own column. In
// line itself only blanks are left in their place, ready for FormLineWrite. It also sets slFlag
// and slfFlag for the line.
void BomFillLine(char* line, bool inHeader, BomWorkFiles* w, BomPrintState* s, TagRepInfo* report) {
  s->slFlag = 0;
  s->slfFlag = 0;
  ReportSetFont(report, report->wide ? kFontWide : kFontNormal);
  // {SL} holds the line's values back while a component is loaded, wherever
  // it stands in the line.
  bool suppress = FormCodeLocate("{SL", line, nullptr) && !FormCodeLocate("{SLF", line, nullptr) &&
                  s->componentStatus == 0;
  const size_t size = kFormLineMax + 1;
  int16_t position = 0, start = 0, length = 0, error = 0;
  TagColumnVar entry{};
  while (FormCodeFind(1, &position, &start, &length, &error, line, &entry)) {
    char value[kFormValueSize] = {};
    const bool loaded = s->componentStatus != kBomNoComponent;
    switch (entry.group) {
      case kDictGroupCtrl:
        if (entry.fieldNumber == kCtrlSuppressLine) {
          s->slFlag = 1;
        } else if (entry.fieldNumber == kCtrlSuppressFeed) {
          s->slfFlag = 1;
        } else if (entry.fieldNumber == kCtrlBlank) {
          // Values to the right of this code are held back; those to its left have already been
          // written.
          suppress = true;
        } else if (entry.fieldNumber == kCtrlLogo) {
          PkTextCopy(value, sizeof value, std::string(s->company.logoFile, strnlen(s->company.logoFile, sizeof s->company.logoFile)).c_str());
        } else {
          FormFieldControl(value, report->pageNumber, &entry, report);
        }
        break;
      case kDictGroupCompany: FormFieldText(value, length, &s->company, sizeof s->company, &entry); break;
      case kDictGroupProduct:
        // The same product codes serve both regions: the assembly's product in the header, the
        // component's in the detail lines.
        if (inHeader) FormFieldBomValue(value, length, &w->header.product, &entry);
        else if (loaded) FormFieldBomValue(value, length, &w->component.product, &entry);
        break;
      case kDictGroupBomHeader:
        FormFieldValue(value, s->fractionMode, length, &w->header.header, &w->component.line, &entry);
        break;
      case kDictGroupBomDetail:
        // Detail codes give nothing in the header region or once the components have run out.
        if (loaded && !inHeader)
          FormFieldValue(value, s->fractionMode, length, &w->header.header, &w->component.line, &entry);
        break;
      default: break;
    }
    const size_t n = std::strlen(value);
    if (n > 0) {
      const size_t lineLength = strnlen(line, size - 1);
      // Blanks the value's width, limited to kFormLineMax. With a line of 10 characters, a value
      // of 5 at column 12 clears 12 to 16, ends the line at 17 and fills 10 and 11, where the old
      // terminator stood.
      const size_t from = size_t(std::max<int16_t>(start, 0));
      const size_t to = std::min(from + n, size - 1);
      for (size_t i = from; i < to; ++i) line[i] = ' ';
      if (to > lineLength) line[to] = 0;
      for (size_t i = lineLength; i < from && i < size - 1; ++i) line[i] = ' ';
    }
    if (!suppress && n > 0) BomWriteField(report, value, start, entry.type);
  }
  if (error != 0) {
    char code[kCodeScanSize] = {};
    int16_t codeLength = 0;
    FormCodeScan(start, &codeLength, code, line);
    FormCodeError(1, error, report->lineCounter, position, code);
  }
}

// Formats one product field into out, which must hold kFormValueSize characters. The result is 1
// in each case; an argument or offset that cannot be used leaves out empty.
int FormFieldBomValue(char* out, int room, const TagProduct* product, const TagColumnVar* entry) {
  if (!out) return 1;
  out[0] = 0;
  if (!product || !entry) return 1;
  const TagColumnVar& e = *entry;
  const auto* bytes = reinterpret_cast<const char*>(product);
  if (e.type == kFormTypeDate || e.type == kFormTypeExtDate) {
    // The offset comes from the dictionary, so the four bytes of the date must lie inside the
    // record before they are copied.
    if (e.offset < 0 || size_t(e.offset) + 4 > sizeof *product) return 1;
    int32_t date = 0;
    std::memcpy(&date, bytes + e.offset, sizeof date);
    FormDateText(date, e.dateFormat, out, kFormValueSize);
    return 1;
  }
  if (e.fieldNumber == kFieldBuyFraction || e.fieldNumber == kFieldSellFraction) {
    // The factor a fraction is printed with is the product's own.
    const int fraction = ProductFraction(e.fieldNumber == kFieldBuyFraction ? product->buyFraction
                                                                            : product->sellFraction);
    if (e.offset < 0 || size_t(e.offset) + 2 > sizeof *product) return 1;
    const std::string picture(e.printFormat, strnlen(e.printFormat, sizeof e.printFormat));
    PkFormatTyped(bytes + e.offset, e.type, picture.c_str(), out, kFormValueSize, fraction, 0);
    FormValueJustify(out, room, &e);
  } else {
    FormFieldText(out, room, product, sizeof *product, &e);
  }
  // Runs after the formatting because it works on the finished text, for plain fields and fraction
  // fields alike.
  FormValueZeroRule(out, room, &e);
  return 1;
}
