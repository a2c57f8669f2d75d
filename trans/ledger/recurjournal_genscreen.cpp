// The screen of command 243: date, code range and whether to post at once;
// F10 runs the generation and closes the screen.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sessiondates.h"
#include "ledger/gen_screen.h"
#include "ledger/recurjournal_gen.h"
#include "lookups/flytrans.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"
#include "panelkit/util.h"

namespace {

// The numbers follow the order of the entries in GenRecurBindings, and the routines below reach a
// field by number alone.
enum GenField { kDate = 1, kFrom = 2, kTo = 3, kPost = 4 };
// Same order as the file list given to FilesOpen in GenRecurGLScreen: handles are picked by these
// numbers, so a file added or moved must change in both places.
enum Slot { kSlotGLHeaders, kSlotGLLines, kSlotJournals, kSlotRecurHeaders, kSlotRecurLines, kSlotAccounts };
constexpr int kMsgDateInvalid = 13;
constexpr int kMsgFromAfterTo = 205;
constexpr int kMsgGenerated = 1227;
// Nothing of the range was due (197 says nothing was found to post).
constexpr int kMsgNothingDue = 19701;
constexpr int kHelpDate = 284;
constexpr int kHelpRange = 285;
constexpr int kHelpPost = 592;
constexpr char kYesNo[] = "\x01Yes,No";
constexpr char kButtonContinueOnly[] = "\x01 Continue";
constexpr char kScreenName[] = "RSGenRecurGL";
constexpr char kStatusName[] = "RSMsgGLRecurringGeneration";

// State of one opening of the screen. It lives on the stack of GenRecurGLScreen, and the form
// routines reach it through the form's controller pointer.
class GenRecurScreen : public PkFormController {
 public:
  std::vector<FieldTableEntry> fields = FieldTableOf(GenRecurGLFieldTable());
  TagForm form{};
  // Filled from the preference in GenRecurGLScreen before the form runs, because
  // GenRecurGLFormStart turns it into the starting choice.
  bool postDefault = false;

  FieldTableEntry* Fields() { return fields.data(); }
  // Gives the field's text trimmed, so a code of blanks becomes an empty string, which the run
  // takes as an open end of the range.
  std::string Code(int field) {
    char text[16] = {};
    PkFieldGet(Fields(), field, text, sizeof text);
    PkTextTrim(text);
    return text;
  }
};

GenRecurScreen* Of(TagForm* form) { return PkController<GenRecurScreen>(form); }

int32_t GenRecurGLFormStart(TagForm* form) {
  GenRecurScreen* s = Of(form);
  if (!s) return kPkEnd;
  PkFieldSetDate(s->Fields(), kDate, SessionWorkingDate());
  PkFieldSet(s->Fields(), kFrom, "");
  PkFieldSet(s->Fields(), kTo, "");
  // Choices count from 1 in the order of kYesNo: true selects 1 (Yes), false selects 2 (No).
  // GenRecurGLRun tests for 1 again.
  PkChoiceSet(s->Fields(), kPost, s->postDefault ? 1 : 2);
  // The words are drawn over blank fields and are not set as their text, so an untouched range
  // still reads as open.
  PkFieldOverlay(s->Fields(), kFrom, "FIRST");
  PkFieldOverlay(s->Fields(), kTo, "LAST ");
  PkFieldRedisplay(s->Fields(), 0);
  return kPkGoOn;
}

int32_t GenRecurGLDateCheck(TagForm* form) {
  GenRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  return PostingDateFieldCheck(s->Fields(), kDate) ? kPkGoOn : kPkStay;
}

// An empty end of the range shows the word for it.
int32_t GenRecurGLRangeShow(TagForm* form) {
  GenRecurScreen* s = Of(form);
  if (!s) return kPkGoOn;
  const int field = PkFieldCurrent(form);
  if (s->Code(field).empty()) PkFieldOverlay(s->Fields(), field, field == kFrom ? "FIRST" : "LAST ");
  return kPkGoOn;
}

int32_t GenRecurGLLookupKey(TagForm* form) {
  GenRecurScreen* s = Of(form);
  if (!s) return kPkStay;
  const int field = PkFieldCurrent(form);
  if (field != kFrom && field != kTo) return kPkStay;
  char start[kGLTranKeySize + 1] = {};
  // The size limit cuts the text to the width of a code and leaves the rest of the key zero.
  std::snprintf(start, kGLRecurCodeChars + 1, "%s", s->Code(field).c_str());
  TagGLRecurHeader picked{};
  if (!FlyRecurringGL(start, s->form.handles[kSlotRecurHeaders], &picked, 6, 20, 12, 40)) return kPkStay;
  // One byte longer than the code and zeroed, since a code of full width has no terminator within
  // the bytes copied.
  char code[kGLRecurCodeChars + 1] = {};
  std::memcpy(code, picked.recurCode, kGLRecurCodeChars);
  PkFieldSet(s->Fields(), field, code);
  PkFieldRedisplay(s->Fields(), field);
  return kPkAccepted;
}

int32_t GenRecurGLRun(TagForm* form) {
  GenRecurScreen* s = Of(form);
  if (!s) return kPkStay;
  GenRecurFiles f;
  f.glHeaders = s->form.handles[kSlotGLHeaders];
  f.glLines = s->form.handles[kSlotGLLines];
  f.journals = s->form.handles[kSlotJournals];
  f.recurHeaders = s->form.handles[kSlotRecurHeaders];
  f.recurLines = s->form.handles[kSlotRecurLines];
  f.accounts = s->form.handles[kSlotAccounts];
  // The request holds only pointers, so these strings must live until GenRecurGLGenerate has
  // returned.
  const std::string from = s->Code(kFrom);
  const std::string to = s->Code(kTo);
  GenRecurRequest request;
  request.date = PkFieldDate(s->Fields(), kDate);
  request.from = from.c_str();
  request.to = to.c_str();
  request.post = PkChoiceGet(s->Fields(), kPost) == 1;
  // Without a date nothing is generated: the cursor goes back to the date and the screen stays
  // open.
  if (request.date == 0) {
    MsgShow(kMsgDateInvalid, kMsgOwnHelp);
    PkFieldCursor(s->Fields(), kDate);
    return kPkCursorPlaced;
  }
  GenRecurEnd end;
  {
    // The working box is closed before the result is looked at, so a message below does not appear
    // while it is up.
    const int box = PkWorkingOpen(kStatusName);
    end = GenRecurGLGenerate(f, request, nullptr);
    PkWorkingClose(box);
  }
  // Only a reversed range keeps the screen open, so that the codes can be corrected; the other
  // ends close it. A stopped run adds no message because the failure has been shown already.
  switch (end) {
    case GenRecurEnd::kFromAfterTo:
      MsgShow(kMsgFromAfterTo, kMsgOwnHelp);
      return kPkStay;
    case GenRecurEnd::kNothingDue:
      MsgShow(kMsgNothingDue, kMsgOwnHelp);
      break;
    case GenRecurEnd::kDone: {
      // A single button makes this a plain acknowledgement, and the choice is not read afterwards.
      int choice = 1;
      MsgAsk(kMsgGenerated, kMsgOwnHelp, &choice, kButtonContinueOnly);
      break;
    }
    case GenRecurEnd::kStopped:
      break;
  }
  return kPkEnd;
}

int32_t GenRecurGLRefuse(TagForm*) { return kPkStay; }

FieldBindings GenRecurBindings() {
  return {
      FieldUnbound(kDate, "nn/nn/nn", kHelpDate, 0x10).OnExit(&GenRecurGLDateCheck),
      FieldUnbound(kFrom, "%-4sC", kHelpRange).OnExit(&GenRecurGLRangeShow),
      FieldUnbound(kTo, "%-4sC", kHelpRange).OnExit(&GenRecurGLRangeShow),
      FieldUnbound(kPost, "%-10sm", kHelpPost).Choices(kYesNo),
  };
}

}  // namespace

const FieldBindings& GenRecurGLFieldTable() {
  static const FieldBindings table = GenRecurBindings();
  return table;
}

int GenRecurGLScreen() {
  GenRecurScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  PkSessionStart(&form);
  // When the files do not open, only the session is ended; finish, which also closes the files, is
  // for the exits after this point.
  if (FilesOpen(form.handles, kGLHeaderFile, kGLLineFile, kJournalFile, kRecurGLHeaderFile, kRecurGLLineFile,
                kAcctFile, 0) != 0) {
    PkSessionEnd(&form);
    return 0;
  }
  auto finish = [&] {
    PkSessionEnd(&form);
    FilesClose(form.handles);
    return 0;
  };
  if (!PkTemplateLoad(&form, screen.Fields(), kDate)) return finish();
  int status = 0;
  // Read before the form runs; on a failed read the status is shown and the screen does not open.
  screen.postDefault = SysPrefReadFlag18(-1, &status);
  if (status != 0) {
    MsgDbError(status, 1, nx::kOpGetEqual, kFileGnrl, 0);
    return finish();
  }
  GenScreenRun(&form, {5, 20, 10, 59, kScreenName, &GenRecurGLLookupKey, &GenRecurGLRun, &GenRecurGLFormStart, &GenRecurGLRefuse});
  return finish();
}
