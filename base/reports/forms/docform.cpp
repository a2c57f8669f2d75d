/*
 * Prints a stored document through a text form in which codes in braces mark where values go.
 * FormPrintOpen opens the form and loads the code dictionary, FormLayoutScan finds the detail
 * area, FormTemplateLoad reads the line template, and FormDocPrint prints one copy; each step
 * needs the results of the earlier ones. Within a copy the form reader and the report's
 * lineCounter move down the page together: header part, template per document line, footer part,
 * then a rewind for the next page. The shared FormPrintState carries abortStatus, lineStatus and
 * formWrapped, which tell the steps when to stop.
 */
#include "reports/forms/docform.h"

#include <algorithm>
#include <cstring>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/msgnamed.h"
#include "core/prefread.h"
#include "core/users.h"
#include "core/utilities.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/memory.h"
#include "panelkit/text.h"
#include "records/product_record.h"
#include "reports/forms/formdict.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formjob.h"
#include "reports/forms/formvalues.h"
#include "reports/writer/reportops.h"
#include "reports/writer/writer.h"

namespace {

constexpr int kMsgNoMemory = 1;
constexpr int kSerialFileNumber = 55;  // ZORSNDT, as the error box names it

// Codes the printer acts on itself.
constexpr int kCtrlSuppressLine = 7;   // {SL}
constexpr int kCtrlSuppressFeed = 8;   // {SLF}
constexpr int kCtrlBlank = 9;          // {BLANK}
constexpr int kCtrlLogo = 10;          // {LOGO}
constexpr int kCodeDescription = 3;    // DESC of a line
constexpr int kCodeExtended = 16;      // EXT_AMT
constexpr int kAddrContact = 2, kAddrCity = 6, kAddrCountry = 10;
constexpr int kShipContact = 21, kShipCity = 25, kShipCountry = 29;
constexpr int kWideDescription = 40;

// Kit component lines carry "Qty" at characters 25 to 27 of their description.
constexpr int kKitQtyAt = 24;
// At most 49 characters are taken after "Qty", so the last piece covers offsets 27 to 75 of the
// description.
constexpr int kKitRestRoom = 49;

// These kinds carry text instead of a full set of columns: FormLinePrint fills few codes for them
// and ItemPrint gives them the merged template row.
bool TextLineKind(uint8_t kind) { return kind == kLineCode || kind == kLineDescription || kind == kLineMessage; }

// Types 0 and 13 ask for a user right, the other listed types for a command. An unlisted type is
// checked against command 0, not refused outright.
bool FormRightGranted(int formType) {
  switch (formType) {
    case 0: return UserHasRight(155, 0, nullptr, 1);
    case 13: return UserHasRight(156, 0, nullptr, 1);
    case 1: return UserCanRunCommand(223, 1);
    case 2: return UserCanRunCommand(225, 1);
    case 3: return UserCanRunCommand(226, 1);
    case 4: return UserCanRunCommand(236, 1);
    case 5: return UserCanRunCommand(237, 1);
    case 18: return UserCanRunCommand(239, 1);
    default: return UserCanRunCommand(0, 1);
  }
}

// A message whose lines name the form by @1.
void FormNamedMessage(int number, const std::string& name) { MsgShowNamed(number, number + kMsgHelpBase, {name}); }

// One copy of one document on its way through the form.
struct DocCopy {
  int formType;
  // Held by reference, like entry below, so the caller's objects must outlive the copy.
  const FormDocFiles& files;
  const TransInfoEntry& entry;
  FormFileBlock* form;
  FormPrintState* st;
  TagRepInfo* rep;
  TagBiPoHeader head{};
  // The current document line. serial.line points here too, so generated serial number lines take
  // its place, and a DocCopy must not be copied once that pointer is set.
  TagBiPoDetail line{};
  SerialPrintState serial{};
  // Position in the line file, carried from read to read. PrintCopy seeds it from the start of the
  // header.
  char key[255] = {};
  char text[kFormLineMax + 1] = {};  // the form line read last
  // Set by ItemPrint when the rest of the page is too short; PrintCopy then keeps the current line
  // for the next page and reads no new one.
  bool sameLineAgain = false;
};

// The text is emptied on failure so that a line read earlier cannot be printed a second time.
int ReadFormLine(DocCopy* c) {
  const int st = PkTextFileReadLine(c->form->reader, c->text);
  if (st != kPkTextOk) c->text[0] = 0;
  return st;
}

bool Cancelled() {
  char keys[32] = {};
  return ReportCheckAbort(keys) != 0;
}

// Text output ends the row through the report's line feed; for other outputs the counter is moved
// here and the new row marked empty. The section loops compare lineCounter with form line numbers,
// so a finished row has to move it.
void Advance(TagRepInfo* rep) {
  if (rep->outputKind == kRepTextFile) {
    ReportLineFeed(rep, 1);
  } else {
    ++rep->lineCounter;
    rep->lineHasContent = 0;
  }
}

// Zero and negative counts do nothing, which lets ItemPrint pass the room left even when the page
// is already past the detail area.
void Feed(TagRepInfo* rep, int rows) {
  if (rows > 0) ReportLineFeed(rep, rows);
}

// Step 9: skipCount form lines read; past the end the form starts again.
int SkipLines(DocCopy* c) {
  FormPrintState* st = c->st;
  st->formWrapped = 0;
  for (int i = 0; i < st->skipCount; ++i) {
    int rs = ReadFormLine(c);
    if (rs == kPkTextEnd) {
      st->formWrapped = kFormPrintNoLines;
      rs = PkTextFileRewind(c->form->reader) == 0 ? ReadFormLine(c) : kPkTextBadHandle;
    }
    if (rs != kPkTextOk) {
      st->abortStatus = kFormPrintCancelled;
      break;
    }
  }
  return st->abortStatus;
}

void WriteKitPieces(TagRepInfo* rep, const char* value) {
  // The caller has already checked that "Qty" stands at offset 24. The value is cut there into
  // three pieces with columns of their own; the last is empty when nothing follows "Qty".
  const std::string v = value;
  const std::string first = v.substr(0, kKitQtyAt);
  const std::string rest = v.size() > size_t(kKitQtyAt + 3) ? v.substr(kKitQtyAt + 3, kKitRestRoom) : std::string();
  FormValueWrite(rep, first.c_str(), 1, kRepAlignLeft, kFormTypeString);
  FormValueWrite(rep, "Qty", 25, kRepAlignLeft, kFormTypeString);
  FormValueWrite(rep, rest.c_str(), 30, kRepAlignRight, kFormTypeString);
}

// Step 6: one form line with its codes' values. The code error, 0 when none.
int FormLinePrint(DocCopy* c, const char* source) {
  FormPrintState* st = c->st;
  TagRepInfo* rep = c->rep;
  char line[kFormLineMax + 1] = {};
  // The work is done on a copy because FormCodeFind blanks the codes it resolves, while a template
  // row is used again for the next document line.
  PkTextCopy(line, sizeof line, source);
  ReportSetFont(rep, rep->wide ? kRepFontBody136 : kRepFontBody80);
  st->firstGroup = 0;
  // PrintRow and FooterSection read these flags and firstGroup after the call, so they must
  // describe this line alone.
  st->suppressLine = st->suppressLineFeed = false;
  bool skip = false;
  // False once the document has run out of lines. Line codes then give no value, totals may print,
  // and {SL} no longer hides its line.
  const bool lineCurrent = st->lineStatus != kFormPrintNoLines;
  const uint8_t kind = c->line.LineKind;
  int codeError = 0;
  int16_t position = 0, start = 0, width = 0, error = 0;
  for (;;) {
    TagColumnVar e{};
    if (!FormCodeFind(1, &position, &start, &width, &error, line, &e)) {
      // A faulty code ends the scan before it is blanked, so it and the text after it go to
      // FormLineWrite as they stand in the form. Values found before it are kept.
      if (error != 0) {
        codeError = error;
        char code[kCodeScanSize] = {};
        int16_t length = 0;
        // Scanned a second time only to get the code's name for the message, since FormCodeFind
        // returns no name on an error.
        FormCodeScan(start, &length, code, line);
        FormCodeError(1, error, rep->lineCounter + 1, start, code);
      }
      break;
    }
    char value[kFormValueSize] = {};
    if (st->firstGroup == 0) st->firstGroup = e.group;
    int w = width;
    bool kitQty = false;
    switch (e.group) {
      case kDictGroupCtrl:
        // {SL} and {SLF} yield no value, only a flag. Codes are handled from left to right, so
        // values standing left of {SL} have been written by the time the flag is set.
        if (e.fieldNumber == kCtrlSuppressLine) {
          st->suppressLine = true;
          continue;
        }
        if (e.fieldNumber == kCtrlSuppressFeed) {
          st->suppressLineFeed = true;
          continue;
        }
        // From here on neither values nor the form text of this line are written, but the loop
        // runs on so that later codes still set their flags.
        if (e.fieldNumber == kCtrlBlank) skip = true;
        if (e.fieldNumber == kCtrlLogo) {
          PkTextCopy(value, sizeof value, st->company.logoFile);
        } else if (!FormFieldControl(value, rep->pageNumber, &e, rep)) {
          continue;
        }
        break;
      case kDictGroupCompany:
        FormFieldText(value, width, &st->company, sizeof st->company, &e);
        break;
      case kDictGroupDocHeader:
      case kDictGroupDocAddress:
        FormFieldBillingValue(value, st->quantityFlag, width, st->termsHandle, &c->head, &c->line, &e);
        break;
      case kDictGroupDocLine: {
        // With no current line the code has already been blanked out of the form text and its
        // value stays empty, which leaves the column blank.
        if (!lineCurrent) break;
        const bool description = e.fieldNumber == kCodeDescription;
        // The description may spread over 40 characters on text lines even if the form draws its
        // code narrower.
        if (description && c->entry.wideDescription == 'Y' && TextLineKind(kind)) w = kWideDescription;
        bool wanted = true;
        // A code line fills its description and extended amount, a description or message line its
        // description alone; other kinds fill all their codes.
        if (kind == kLineCode) wanted = description || e.fieldNumber == kCodeExtended;
        else if (kind == kLineDescription || kind == kLineMessage) wanted = description;
        if (!wanted) break;
        FormFieldBillingValue(value, st->quantityFlag, w, st->termsHandle, &c->head, &c->line, &e);
        // The offset is capped at the value's length, so a shorter value compares its end marker
        // with "Qty" and simply does not match.
        kitQty = (kind == kLineDescription || kind == kLineMessage) &&
                 std::strncmp(value + std::min<size_t>(std::strlen(value), kKitQtyAt), "Qty", 3) == 0;
        break;
      }
      case kDictGroupDocFooter:
        // Totals only once the document's lines are all printed.
        if (lineCurrent && st->itemPrinted) break;
        // Reached when the document's lines are over, or when no item has been printed yet.
        FormFieldBillingValue(value, st->quantityFlag, width, st->termsHandle, &c->head, &c->line, &e);
        break;
      default: break;
    }
    if (value[0]) {
      // The form text is written after the values, so the stretch a value covers is blanked first.
      // A value longer than its code also blanks what follows: 10 characters on a 6-character code
      // clear 4 more.
      const size_t length = std::strlen(line);
      for (size_t i = size_t(start); i < length && i < size_t(start) + std::strlen(value); ++i) line[i] = ' ';
    }
    // A widened description may have wiped the opening brace of the code after it. This clears the
    // leftover up to its closing brace, starting where the widened field ends.
    if (st->firstGroup == kDictGroupDocLine && TextLineKind(kind) && w > width) FormWideFieldBlank(line, start + w);
    if (st->suppressLine && lineCurrent) skip = true;
    if (skip || !value[0]) continue;
    if (kitQty) WriteKitPieces(rep, value);
    else FormValueWrite(rep, value, start, FormJustifyCode(e), e.type);
  }
  // Asked again after the loop because {SL} may be the last code on the line, and its branch goes
  // straight on to the next code.
  if (st->suppressLine && lineCurrent) skip = true;
  if (!skip) FormLineWrite(rep, line);
  return codeError;
}

// A form line on its row; a line holding SLF leaves the next on the same row.
void PrintRow(DocCopy* c, const char* text) {
  FormLinePrint(c, text);
  if (!c->st->suppressLineFeed) Advance(c->rep);
}

// Step 5: the header part (or, in pass 1, the form's first part).
int HeaderSection(DocCopy* c) {
  FormPrintState* st = c->st;
  TagRepInfo* rep = c->rep;
  st->formWrapped = 0;
  // Each page reads the form from its first line, wherever the footer or the wrap left the reader.
  if (PkTextFileRewind(c->form->reader) != 0) return st->abortStatus = kFormPrintCancelled;
  const int firstPart = c->entry.firstPartLines;
  int rs = kPkTextOk;
  if (st->printPass == 2 && rep->pageNumber <= 1) {
    st->skipCount = firstPart + 1;
    if (SkipLines(c) != 0) return st->abortStatus;
    rep->lineCounter = firstPart;
    if (rep->lineCounter >= st->firstDetailLine) return 0;
  } else if (st->printPass != 1 && st->firstDetailLine == 1) {
    // A form that starts with its detail area has no header part.
    return 0;
  } else {
    rs = ReadFormLine(c);
  }
  while (rs == kPkTextOk) {
    if (Cancelled()) {
      st->abortStatus = kFormPrintCancelled;
      break;
    }
    // An empty form line still takes a row; without the feed, all that follows would move up.
    if (!c->text[0]) Feed(rep, 1);
    else PrintRow(c, c->text);
    if (st->printPass == 1) {
      // This stop is the normal end of pass 1. PrintCopy turns any header stop other than a cancel
      // into result 0.
      if (rep->lineCounter == firstPart) {
        st->abortStatus = kFormPrintNoLines;
        break;
      }
    } else if (rep->lineCounter == st->firstDetailLine - 1) {
      break;
    }
    rs = ReadFormLine(c);
  }
  if (rs == kPkTextEnd) st->formWrapped = kFormPrintNoLines;
  else if (rs != kPkTextOk) st->abortStatus = kFormPrintCancelled;
  return st->abortStatus;
}

// Step 8: the footer part, its totals and SL lines only on the last page.
int FooterSection(DocCopy* c) {
  FormPrintState* st = c->st;
  TagRepInfo* rep = c->rep;
  st->formWrapped = 0;
  int rs;
  // The footer has no end row of its own: it runs to the end of the form file, and reaching that
  // end is its normal finish.
  while ((rs = ReadFormLine(c)) == kPkTextOk) {
    if (Cancelled()) {
      st->abortStatus = kFormPrintCancelled;
      return st->abortStatus;
    }
    if (!c->text[0]) {
      Feed(rep, 1);
      continue;
    }
    const bool linesRemain = st->lineStatus != kFormPrintNoLines;
    FormLinePrint(c, c->text);
    // The next form line belongs on the same row, so neither kind of row step may follow.
    if (st->suppressLineFeed) continue;
    // While document lines remain, a row led by a totals code has no totals to show. With
    // setupMark 'N' and no {SL} it is passed with a real line feed; otherwise Advance handles it
    // like any row.
    if (st->firstGroup == kDictGroupDocFooter && c->entry.setupMark == 'N' && linesRemain && !st->suppressLine) {
      Feed(rep, 1);
    } else {
      Advance(rep);
    }
  }
  if (rs == kPkTextEnd) st->formWrapped = kFormPrintNoLines;
  else st->abortStatus = kFormPrintCancelled;
  return st->abortStatus;
}

// Both forms of an empty template entry take up a row and print nothing.
bool EmptyOrBlank(const std::string& entry) { return entry.empty() || FormCodeLocate("{BLANK}", entry.c_str(), nullptr); }

// Step 7: one document line through the template (or empty rows once the
// lines are over). Asks for the same line again when it does not fit.
int ItemPrint(DocCopy* c) {
  FormPrintState* st = c->st;
  TagRepInfo* rep = c->rep;
  const FormTemplate& t = c->form->tmpl;
  const int lines = std::max(1, t.Lines());
  // With lastDetailLine 40 and lineCounter 38 there are 3 rows left. Filling them brings the
  // counter to 41, which PrintCopy takes as the sign to print the footer.
  const int room = st->lastDetailLine + 1 - rep->lineCounter;
  int printed = 0;
  if (room < lines) {
    // The template is not split over two pages. The rest of the area is fed empty, which forces
    // the footer, and the line is tried again on the next page.
    Feed(rep, room);
    printed = std::max(room, 0);
    c->sameLineAgain = true;
  } else {
    const bool textLine = st->lineStatus != kFormPrintNoLines && TextLineKind(c->line.LineKind);
    for (int j = 0; j < lines && j < room; ++j) {
      if (Cancelled()) {
        st->abortStatus = kFormPrintCancelled;
        break;
      }
      // After the last document line the area is filled with empty rows, one template height per
      // call, so that the footer keeps its place on the page.
      if (st->lineStatus == kFormPrintNoLines) {
        Feed(rep, 1);
        ++printed;
        continue;
      }
      st->itemPrinted = true;
      // In a template of several lines, description and amount may stand on different rows. A text
      // line uses the merged row instead, which holds both.
      const std::string& text = j == 0 && lines > 1 && textLine ? t.Merged() : t.entries[size_t(j)];
      if (EmptyOrBlank(text)) Feed(rep, 1);
      else PrintRow(c, text.c_str());
      ++printed;
      if (textLine) {
        // A text line prints one row and then one empty row for each blank template entry, which
        // keeps the form's spacing. A template of three entries with the last one blank gives it 2
        // rows.
        for (int i = 0; i < lines && printed < room; ++i)
          if (EmptyOrBlank(t.entries[size_t(i)])) {
            Feed(rep, 1);
            ++printed;
          }
        break;
      }
    }
  }
  // Keeps the reader level with the rows printed. It starts at 1 because PrintCopy skips one more
  // line after each item: for 3 rows, two are read here and one there.
  for (int i = 1; i < printed && st->abortStatus == 0; ++i) {
    const int rs = ReadFormLine(c);
    if (rs == kPkTextEnd) st->formWrapped = kFormPrintNoLines;
    else if (rs != kPkTextOk) st->abortStatus = kFormPrintCancelled;
  }
  return st->abortStatus;
}

// Step 3: the header as it prints.
void HeaderCopyMake(DocCopy* c, const TagBiPoHeader& header) {
  TagBiPoHeader& h = c->head;
  // Changes are made in this copy; the caller's header keeps its amounts and addresses.
  h = header;
  // An advance payment prints as a deduction, so its sign is turned: 200 becomes -200. If its
  // reference is blank, "Payment" stands in for it.
  if (h.advPayment != 0) {
    h.advPayment = -h.advPayment;
    if (std::string(h.advRef, strnlen(h.advRef, sizeof h.advRef)).find_first_not_of(' ') == std::string::npos)
      PkTextPadCopy(h.advRef, "Payment", sizeof h.advRef - 1);
  }
  // Done only when FormLayoutScan met a city code, and before the compacting below, which should
  // see the finished third address line.
  if (c->st->cityLineUsed) {
    AddressCityLine(&h.billTo, h.billTo.addressLine3);
    AddressCityLine(&h.shipTo, h.shipTo.addressLine3);
  }
  if (c->entry.compactAddress == 'Y') {
    for (AddressBlock* block : {&h.billTo, &h.shipTo}) {
      AddressLinesCompact(block, c->st->contactUsed);
      if (c->st->countryUsed) AddressLineFill(block, c->st->contactUsed);
    }
  }
}

void NewPage(TagRepInfo* rep) { ReportNewPage(rep); }

// Step 4 after the right check and the header copy.
int PrintCopy(DocCopy* c) {
  FormPrintState* st = c->st;
  TagRepInfo* rep = c->rep;
  // Pass 1 ends here with result 0, leaving out the detail area and the page change.
  if (HeaderSection(c) != 0) return st->abortStatus == kFormPrintCancelled ? kFormPrintCancelled : 0;
  st->skipCount = 1;
  if (st->formWrapped == 0) SkipLines(c);
  // The form ended with its header, so there is no detail area to fill. The page is closed, and
  // the result is 0 unless reading failed.
  if (st->abortStatus != 0 || st->formWrapped != 0) {
    NewPage(rep);
    return st->abortStatus;
  }
  // The start of the header serves as the key, so the greater-or-equal read lands on the
  // document's first line, or beyond it if there is none.
  std::memcpy(c->key, &c->head, kBiPoHeaderKeySize);
  const int first = FormDocLineNext(nx::kOpGetGreaterOrEqual, c->files.lines, c->head, c->key, st, &c->serial);
  if (first != 0) {
    // A document without lines still gets its page closed and returns kFormPrintNoLines; a read
    // error returns at once without a page change.
    if (first == kFormPrintNoLines) NewPage(rep);
    return first;
  }
  // A template no detail area can hold would start page after page.
  const int area = st->lastDetailLine + 1 - rep->lineCounter;
  // ItemPrint puts off a line that does not fit. If it could not fit on an empty page either, it
  // would be put off without end.
  if (c->form->tmpl.Lines() > area) {
    NewPage(rep);
    FormNamedMessage(kMsgFormTemplateTooTall, c->form->name);
    return kFormPrintCancelled;
  }
  FormDocLinePrepare(c->formType, c->files.products, &c->line);
  for (;;) {
    st->skipCount = 1;
    if (ItemPrint(c) != 0) break;
    if (c->sameLineAgain) {
      c->sameLineAgain = false;
    } else if (st->lineStatus == 0) {
      // The result is taken from lineStatus, which the call sets. Running out of lines is no error
      // here: the loop goes on to fill the page and print the footer with the totals.
      FormDocLineNext(nx::kOpGetNext, c->files.lines, c->head, c->key, st, &c->serial);
      if (st->lineStatus != 0 && st->lineStatus != kFormPrintNoLines) {
        st->abortStatus = kFormPrintCancelled;
        break;
      }
      if (st->lineStatus == 0) FormDocLinePrepare(c->formType, c->files.products, &c->line);
    }
    if (rep->lineCounter > st->lastDetailLine) {
      if (FooterSection(c) != 0) break;
      // Worked out before the page change, while lineCounter still counts the old page. For a
      // 60-line form formLineCount is 61, so a counter of 60 gives 2; the reader is at the end,
      // and the first of these reads wraps and sets formWrapped.
      st->skipCount = st->formLineCount - rep->lineCounter + 1;
      NewPage(rep);
    }
    if (st->abortStatus != 0) break;
    if (SkipLines(c) != 0) break;
    if (st->formWrapped != 0) {
      // The copy ends only at a wrap, that is, with its last page complete to the end of the form.
      // Otherwise the wrap means another page, which starts with its header.
      if (st->lineStatus == kFormPrintNoLines || !st->itemPrinted) break;
      if (HeaderSection(c) != 0) break;
      st->skipCount = 1;
      if (SkipLines(c) != 0) break;
    }
  }
  if (st->abortStatus != 0) NewPage(rep);
  return st->abortStatus;
}

// An entry of -1 means the code was not found. The width includes both braces, as FormCodeFind
// reports it.
struct TemplateCode {
  int entry = -1;
  int16_t start = 0;
  int16_t width = 0;
};

// The first description and EXT_AMT codes of the template.
void TemplateCodesFind(const FormTemplate& t, int lines, TemplateCode* description, TemplateCode* extended) {
  for (int i = 0; i < lines; ++i) {
    char text[kFormTemplateWidth + 1] = {};
    PkTextCopy(text, sizeof text, t.entries[size_t(i)].c_str());
    int16_t position = 0, start = 0, width = 0, error = 0;
    TagColumnVar e{};
    // The codes are not blanked here, since CopyCode needs their text afterwards. If a code stands
    // in several places, the first one counts.
    while (FormCodeFind(0, &position, &start, &width, &error, text, &e)) {
      if (e.group != kDictGroupDocLine) continue;
      TemplateCode* found = e.fieldNumber == kCodeDescription ? description
                            : e.fieldNumber == kCodeExtended  ? extended
                                                              : nullptr;
      if (found && found->entry < 0) *found = TemplateCode{i, start, width};
    }
  }
}

void CopyCode(const FormTemplate& t, const TemplateCode& code, std::string* merged) {
  if (code.entry < 0) return;
  const std::string& from = t.entries[size_t(code.entry)];
  // The code keeps its column. The merged row grows with blanks as needed, and whatever stood in
  // those columns is overwritten.
  for (int i = 0; i < code.width; ++i) {
    const size_t at = size_t(code.start + i);
    if (at >= merged->size()) merged->resize(at + 1, ' ');
    (*merged)[at] = at < from.size() ? from[at] : ' ';
  }
}

}  // namespace

int FormJustifyCode(const TagColumnVar& entry) {
  // 'N' leaves the side to the value's type: float, double and fraction go right, the rest left.
  // Any unlisted letter counts as left.
  switch (entry.justify) {
    case 'C': return kRepAlignCentreLine;
    case 'R': return kRepAlignRight;
    case 'N':
      return entry.type == kFormTypeFloat || entry.type == kFormTypeDouble || entry.type == kFormTypeFraction
                 ? kRepAlignRight
                 : kRepAlignLeft;
    default: return kRepAlignLeft;
  }
}

// Clears from the given offset through the next closing brace, but stops at an opening brace so
// that a whole code further on survives. With no brace ahead, the rest of the line is cleared.
void FormWideFieldBlank(char* line, int from) {
  if (!line || from < 0) return;
  for (size_t i = size_t(from); line[i] && i < std::strlen(line); ++i) {
    if (line[i] == '{') return;
    const bool closing = line[i] == '}';
    line[i] = ' ';
    if (closing) return;
  }
}

bool FormPrintOpen(int lineLength, int bufferSize, const char* path, FormFileBlock* form) {
  if (!form) return false;
  // Reset before anything can fail, so that FormPrintClose works on a block whose opening did not
  // succeed.
  form->tmpl.entries.clear();
  form->reader = -1;
  form->dictionary = false;
  const std::string full = path ? path : "";
  // With no slash in the path, the search result plus one wraps to 0 and the whole path is the
  // name.
  form->name = full.substr(full.find_last_of('/') + 1);
  // The line length is capped because the line buffers in this code hold kFormLineMax characters
  // and the end mark.
  const int st = PkTextFileOpen(&form->reader, path, std::min(lineLength, kFormLineMax), bufferSize);
  if (st != kPkTextOk) {
    form->reader = -1;
    const bool missing = st == kPkTextMissing || PkFileExists(full.c_str()) != 0;
    MsgShow(missing ? kMsgFormFileMissing : kMsgFormFileUnreadable, kMsgOwnHelp);
    return false;
  }
  if (!FormDictAlloc()) {
    MsgShow(kMsgNoMemory, kMsgOwnHelp);
    PkTextFileClose(form->reader);
    form->reader = -1;
    return false;
  }
  // The 0 leaves the new-page control entry out of the table. Groups are passed as plain int
  // values and the list must end with kDictEndOfGroups. A failed load gives back both the table
  // and the reader.
  if (FormDictLoad(0, int(kDictGroupCtrl), int(kDictGroupCompany), int(kDictGroupDocHeader), int(kDictGroupDocLine),
                   int(kDictGroupDocAddress), int(kDictGroupDocFooter), kDictEndOfGroups) != 0) {
    FormDictFree();
    PkTextFileClose(form->reader);
    form->reader = -1;
    return false;
  }
  form->dictionary = true;
  return true;
}

bool FormLayoutScan(FormPrintState* state, FormFileBlock* form) {
  if (!state || !form) return false;
  state->firstDetailLine = state->lastDetailLine = state->formLineCount = -1;
  state->cityLineUsed = state->countryUsed = state->contactUsed = false;
  char line[kFormLineMax + 1];
  int number = 0, rs;
  while ((rs = PkTextFileReadLine(form->reader, line)) == kPkTextOk) {
    ++number;
    int16_t position = 0, start = 0, width = 0, error = 0;
    TagColumnVar e{};
    while (line[0] && FormCodeFind(0, &position, &start, &width, &error, line, &e)) {
      if (e.group == kDictGroupDocLine) {
        if (state->firstDetailLine < 0) state->firstDetailLine = number;
        state->lastDetailLine = std::max(state->lastDetailLine, number);
        break;
      }
      // A code of another group ends the search of the line, so address codes to the right of one
      // are not noted.
      if (e.group != kDictGroupDocAddress) break;
      const int f = e.fieldNumber;
      if (f == kAddrCity || f == kShipCity) state->cityLineUsed = true;
      if (f == kAddrCountry || f == kShipCountry) state->countryUsed = true;
      if (f == kAddrContact || f == kShipContact) state->contactUsed = true;
    }
  }
  // One more than the number of lines: a form of 60 lines gives 61. PrintCopy counts on this when
  // it works out the skip after a footer.
  state->formLineCount = number + 1;
  return rs == kPkTextEnd;
}

bool FormTemplateLoad(int width, FormPrintState* state, FormFileBlock* form) {
  if (!state || !form) return false;
  const int lines = std::max(1, int(state->templateLines));
  FormTemplate& t = form->tmpl;
  // One extra entry at the end holds the merged row. If the form ends early, the entries not read
  // stay empty.
  t.entries.assign(size_t(lines) + 1, std::string());
  if (PkTextFileRewind(form->reader) != 0) return false;
  char line[kFormLineMax + 1];
  // With firstDetailLine 20, 19 lines are passed over, so FormLayoutScan must have run before.
  for (int i = 1; i < state->firstDetailLine; ++i) {
    const int rs = PkTextFileReadLine(form->reader, line);
    if (rs == kPkTextEnd) break;
    if (rs != kPkTextOk) return false;
  }
  for (int i = 0; i < lines; ++i) {
    const int rs = PkTextFileReadLine(form->reader, line);
    if (rs == kPkTextEnd) break;
    if (rs != kPkTextOk) return false;
    t.entries[size_t(i)] = std::string(line, strnlen(line, size_t(std::max(width, 1))));
  }
  std::string& merged = t.entries.back();
  merged = t.entries[0];
  if (lines == 1) return true;
  TemplateCode description, extended;
  TemplateCodesFind(t, lines, &description, &extended);
  if (description.entry < 0 && extended.entry < 0) return true;
  // The merged row keeps the first template line up to the description and is cleared from there
  // on. With the description at 10, 30 wide, and the amount at 60, 12 wide, it is cut to 10 and
  // padded to 72 before both codes are copied in.
  const int end = description.entry >= 0 ? description.start : 0;
  const int reach = extended.entry >= 0 && extended.start > end ? extended.start + extended.width
                                                               : description.start + description.width;
  merged.resize(size_t(std::min(end, int(merged.size()))));
  merged.resize(size_t(std::max(reach, int(merged.size()))), ' ');
  CopyCode(t, description, &merged);
  CopyCode(t, extended, &merged);
  return true;
}

int FormDocPrint(int formType, const FormDocFiles& files, const TransInfoEntry& entry, const TagBiPoHeader& header,
                 FormFileBlock* form, FormPrintState* state, TagRepInfo* report) {
  if (!form || !state || !report || form->reader < 0) return kFormPrintCancelled;
  // A missing right gives the same result as a cancelled print.
  if (!FormRightGranted(formType)) return kFormPrintCancelled;
  const int32_t pass = state->printPass;
  DocCopy c{formType, files, entry, form, state, report};
  // The serial number builder writes into c.line, so its lines pass through the template like
  // lines read from the file.
  c.serial.handle = files.serialMoves;
  c.serial.line = &c.line;
  HeaderCopyMake(&c, header);
  state->quantityFlag = entry.quantityMode == 'D' ? 1 : 0;
  report->pageNumber = 1;
  report->lineCounter = 0;
  state->skipCount = 1;
  state->formWrapped = 0;
  state->lineStatus = 0;
  // Every copy starts clean: pass 1 leaves its stop mark behind.
  state->abortStatus = 0;
  if (state->templateLines == 0) state->templateLines = 1;
  const int result = PrintCopy(&c);
  state->printPass = pass;
  return result;
}

int FormPrintCompanyRead(int16_t gnrlHandle, FormPrintState* state) {
  const int st = PrefRead(gnrlHandle, &state->company);
  // The address is compacted only after a successful read; on an error the status goes back as it
  // came.
  if (st == 0) CompanyAddressCompact(&state->company.address);
  return st;
}

// With keepPrinter the printer is left unfinished for the caller. The printer and the form's extra
// print are dealt with before the report itself is ended.
bool FormPrintJobEnd(TagRepInfo* report, const char* formFile, bool keepPrinter) {
  if (!report) return false;
  if (!keepPrinter && report->outputKind == kRepPrinter) ReportPrinterFinish(report);
  FormExtPrintEnd(report, formFile);
  return ReportEnd(report) == 0;
}

// Unlike FormPrintJobEnd it finishes a printer in every case, then cancels the report rather than
// ending it.
void FormPrintJobDrop(TagRepInfo* report, const char* formFile) {
  if (!report) return;
  if (report->outputKind == kRepPrinter) ReportPrinterFinish(report);
  FormExtPrintEnd(report, formFile);
  ReportCancel(report);
}

// May be called twice, since each part is marked as released. The dictionary table is one for the
// whole program, so closing a form takes it from any other form still open.
bool FormPrintClose(FormFileBlock* form) {
  if (!form) return true;
  if (form->dictionary) FormDictFree();
  form->dictionary = false;
  if (form->reader >= 0) PkTextFileClose(form->reader);
  form->reader = -1;
  form->tmpl.entries.clear();
  return true;
}

// Packs as many serial numbers as fit into one description line, with commas between them, and
// returns how many. Long lists continue over later calls; 0 means the list is done and the caller
// must read the next document line.
int FormSerialLineBuild(SerialPrintState* serial) {
  TagBiPoDetail* line = serial->line;
  std::memset(line, 0, sizeof *line);
  line->LineKind = kLineDescription;
  std::memset(line->Description, ' ', kFormSerialLineRoom);
  serial->count = 0;
  int position = 0;
  // The first call looks up the list by the saved line's SerialLink. Later calls go on with the
  // move already held in serial->move.
  if (serial->phase == kSerialPhaseWaiting) {
    std::memset(&serial->move, 0, sizeof serial->move);
    std::memset(serial->key, 0, sizeof serial->key);
    std::memcpy(serial->key, &serial->saved.SerialLink, sizeof serial->saved.SerialLink);
    serial->readStatus = NxRead(nx::kOpGetEqual, serial->handle, serial->key, &serial->move, sizeof serial->move);
    serial->phase = kSerialPhaseWalking;
  }
  while (serial->readStatus == 0) {
    if (serial->move.link != serial->saved.SerialLink) {
      serial->readStatus = kFormPrintNoLines;
      break;
    }
    std::string number(serial->move.serialNumber, strnlen(serial->move.serialNumber, sizeof serial->move.serialNumber));
    number.erase(number.find_last_not_of(' ') + 1);
    // The first number follows the prefix text, later ones a single comma, and both count towards
    // the room.
    const int prefix = serial->count == 0 ? int(std::strlen(serial->prefix)) : 1;
    // The number that does not fit starts the next line.
    if (position + prefix + int(number.size()) >= kFormSerialLineRoom && serial->count > 0) break;
    if (serial->count == 0) std::memcpy(line->Description, serial->prefix, size_t(prefix));
    else line->Description[position] = ',';
    position += prefix;
    std::memcpy(line->Description + position, number.data(), number.size());
    position += int(number.size());
    ++serial->count;
    // Reading ahead before the fit test is what lets a number that does not fit wait in
    // serial->move for the next call.
    serial->readStatus = NxRead(nx::kOpGetNext, serial->handle, serial->key, &serial->move, sizeof serial->move);
  }
  if (serial->readStatus != 0) {
    // A link without any moves is treated as an empty list, not as an error to report.
    if (serial->readStatus == nx::kKeyNotFound) serial->readStatus = kFormPrintNoLines;
    if (serial->readStatus != kFormPrintNoLines)
      MsgDbError(serial->readStatus, 1, nx::kOpGetNext, kSerialFileNumber, 0);
    serial->phase = kSerialPhaseNone;
  }
  return serial->count;
}

void FormDocLinePrepare(int formType, int16_t productHandle, TagBiPoDetail* line) {
  const uint8_t kind = line->LineKind;
  const bool product = kind == kLineProduct || kind == kLineNonInventory || kind == kLineNegativeStock;
  // Text lines, including generated serial lines, carry no codes or quantities to complete and are
  // left alone.
  if (!product && kind != kLineService) return;
  if (product && std::string(line->VendorProductCode, strnlen(line->VendorProductCode, sizeof line->VendorProductCode))
                         .find_first_not_of(' ') == std::string::npos) {
    TagProduct item{};
    char key[sizeof item.code] = {};
    std::memcpy(key, line->ItemCode, sizeof key);
    // With no product file, or if the product is not found, the vendor code stays blank and the
    // line still prints.
    if (productHandle > 0 && NxRead(nx::kOpGetEqual, productHandle, key, &item, sizeof item) == 0)
      std::memcpy(line->VendorProductCode, item.vendorProductCodes[0], sizeof line->VendorProductCode);
  }
  // Both fraction fields end up with the value of the document's own side, so printing gets the
  // same one from either.
  const bool sales = formType == 0 || formType == kDocInvoice || formType == kDocSalesReturn || formType == kDocQuote;
  if (sales) line->BuyFraction = line->SellFraction;
  else line->SellFraction = line->BuyFraction;
}

int FormDocLineNext(int operation, int16_t lineHandle, const TagBiPoHeader& header, char* key, FormPrintState* state,
                    SerialPrintState* serial) {
  TagBiPoDetail* line = serial->line;
  // Pending serial number lines come before the next file read. The file position in key is not
  // touched, so the document goes on where it stopped.
  if (serial->phase != kSerialPhaseNone && FormSerialLineBuild(serial) > 0) return state->lineStatus = 0;
  int st = NxRead(int16_t(operation), lineHandle, key, line, sizeof *line);
  while (st == 0 && line->LineKind == kLineHidden &&
         std::memcmp(line->DocNumber, header.docNumber, sizeof header.docNumber) == 0)
    st = NxRead(nx::kOpGetNext, lineHandle, key, line, sizeof *line);
  if (st != 0) {
    // The line is cleared on any failed read, so no values of the previous line remain; running
    // out of records shows no message.
    if (st != kFormPrintNoLines) MsgDbError(st, 1, operation, state->lineFileNumber, 0);
    state->lineStatus = st;
    std::memset(line, 0, sizeof *line);
    return st;
  }
  const bool sameDocument = std::memcmp(line->DocNumber, header.docNumber, sizeof header.docNumber) == 0 &&
                            line->ReceiptNo == header.receiptNumber;
  // An order header takes lines of any type except returns; other headers need the very same type.
  const bool sameType = line->DocType == header.docType ||
                        (header.docType == kDocTypeOrder && line->DocType != kDocTypeReturn);
  if (!sameDocument || !sameType) st = kFormPrintNoLines;
  state->lineStatus = st;
  if (st == kFormPrintNoLines) {
    std::memset(line, 0, sizeof *line);
  } else if (line->SerialLink != 0) {
    // The line itself prints first and its serial numbers follow from the next call on. It is
    // saved because the builder clears the shared line record.
    serial->phase = kSerialPhaseWaiting;
    serial->saved = *line;
  }
  return st;
}
