/*
 * Reads a form file line by line and drives the printing of one copy through section methods that
 * derived classes supply. OpenForm has to succeed before lines are read, and ParseForm has to fill
 * the section table before PrintCopy walks it. Read failures are kept in result_, which PrintCopy
 * clears at its start, so a failure lasts through the rest of the copy.
 */
#include "reports/forms/formprinter.h"

#include <algorithm>
#include <cstring>

#include "core/messages.h"
#include "core/prefread.h"
#include "panelkit/files.h"
#include "reports/forms/formfiles.h"
#include "reports/forms/formvalues.h"
#include "reports/writer/writer.h"

namespace {
constexpr int kMsgNoMemory = 1;
}  // namespace

FormPrinter::FormPrinter(int lineWidth, int bufferSize) : lineWidth_(lineWidth), bufferSize_(bufferSize) {}

FormPrinter::~FormPrinter() { CloseForm(); }

void FormPrinter::CloseForm() {
  if (!formOpen_ && reader_ < 0) return;
  // formOpen_ is set only once the dictionary table exists, so the table is freed only if OpenForm
  // completed.
  if (formOpen_) FormDictFree();
  if (reader_ >= 0) PkTextFileClose(reader_);
  reader_ = -1;
  formOpen_ = false;
}

void FormPrinter::ReadCompany() {
  PrefReadMode mode;
  mode.report = false;
  mode.reportMissingRecord = false;
  if (PrefRead(0, &company_, mode) != 0) std::memset(static_cast<void*>(&company_), 0, sizeof company_);
}

bool FormPrinter::OpenForm() {
  // line_ has room for kFormLineMax characters and a null, so the reader must not be given a
  // larger width.
  const int lineWidth = std::min(lineWidth_, kFormLineMax);
  const int st = PkTextFileOpen(&reader_, path_.c_str(), lineWidth, bufferSize_);
  if (st != kPkTextOk) {
    reader_ = -1;
    MsgShow(st == kPkTextMissing ? kMsgFormFileMissing : kMsgFormFileUnreadable, kMsgOwnHelp);
    return false;
  }
  if (!FormDictAlloc()) {
    PkTextFileClose(reader_);
    reader_ = -1;
    MsgShow(kMsgNoMemory, kMsgOwnHelp);
    return false;
  }
  formOpen_ = true;
  return true;
}

int FormPrinter::ReadLine() {
  readerStatus_ = PkTextFileReadLine(reader_, line_);
  lineLength_ = readerStatus_ == kPkTextOk ? int(std::strlen(line_)) : 0;
  if (readerStatus_ != kPkTextOk) line_[0] = 0;
  return readerStatus_;
}

// At the form's end the first line is read in the same step, so a wrap still counts as one line.
// An empty file, or a failed rewind, leaves the status at end and abandons the copy.
int FormPrinter::SkipLines() {
  for (int i = 0; i < linesToAdvance_; ++i) {
    int st = ReadLine();
    if (st == kPkTextEnd) {
      wrapped_ = kFormWrapped;
      if (PkTextFileRewind(reader_) == 0) st = ReadLine();
    }
    if (st != kPkTextOk) {
      result_ = kFormAbandoned;
      break;
    }
  }
  return result_;
}

bool FormPrinter::SeekLine(int index) {
  if (PkTextFileRewind(reader_) != 0) {
    result_ = kFormAbandoned;
    return false;
  }
  linesToAdvance_ = index;
  return SkipLines() == 0;
}

bool FormPrinter::ParseForm() {
  for (FormSection& s : sections_) s = FormSection{};
  sectionIndex_ = 0;
  currentSection_ = 0;
  endsWithNewPage_ = 0;
  totalLines_ = -1;
  return true;
}

void FormPrinter::AdvanceTo(int line) {
  if (!report_ || report_->lineCounter >= line) return;
  if (report_->outputKind == kRepTextFile) ReportLineFeed(report_, line - report_->lineCounter);
  else report_->lineCounter = line;
}

void FormPrinter::CountLine() {
  if (!report_) return;
  if (report_->outputKind == kRepTextFile) {
    ReportLineFeed(report_, 1);
  } else {
    ++report_->lineCounter;
    report_->lineHasContent = 0;
  }
}

int FormPrinter::WriteField(const char* text, int column, int alignment, int type) {
  FormValueWrite(report_, text, column, alignment, type);
  return 0;
}

int FormPrinter::PrintCopy() {
  if (!report_) return 0;
  ClearRecord();
  report_->pageNumber = 1;
  report_->lineCounter = 0;
  linesToAdvance_ = 1;
  wrapped_ = 0;
  result_ = 0;
  pageFirstLine_ = 0;
  for (;;) {
    // Reset for each page: unless a section sets it again, the copy ends after this page.
    nextPageLine_ = -1;
    for (int i = 0; i < sectionIndex_; ++i) {
      currentSection_ = i;
      int r = 0;
      switch (sections_[i].kind) {
        case kSectionHeader: r = PrintHeaderSection(); break;
        case kSectionDetail: r = PrintDetailSection(); break;
        case kSectionExtra: r = PrintExtraSection(); break;
        case kSectionTrailer: r = PrintTrailerSection(); break;
        // A section without a kind ends the copy at once, with no new page.
        default: return result_ == kFormAbandoned ? result_ : 0;
      }
      if (r == kFormAbandoned) return kFormAbandoned;
    }
    ReportNewPage(report_);
    // A stub that ran full goes on at the top of the next check.
    if (nextPageLine_ < 0) return result_;
    pageFirstLine_ = nextPageLine_;
  }
}
