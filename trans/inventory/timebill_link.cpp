/*
 * Lets the user pick, add and delete the links that tie this program to time-billing companies,
 * each a name, a folder and an active status. CtCompanySelect runs the list, and the list's
 * callbacks read rows into one shared LinkListRun, where LinkChoose records that a link was taken.
 * Adding goes through CtCompanyLinkCreate, whose form ends in LinkSave and CtCompanyLinkInsert.
 * Changes to stored links go through the CLDb calls, while the list reads rows by the file handle.
 * A choice is made active in the file first and only then becomes the current link in memory.
 */
#include "inventory/timebill_link.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "links/chrolink_calls.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "nexdb/status.h"
#include "panelkit/files.h"
#include "panelkit/panelkit.h"
#include "records/company_record.h"

namespace {

enum LinkField { kName = 1, kFolder };

constexpr int kHelpLink = 1032;
constexpr int kColumnBufferSize = 618;
constexpr unsigned kListKeyFlags = 35;
constexpr int kListKeysMessage = 317;
constexpr int16_t kListRunMode = 1033;
constexpr int kMsgBlank = 21;
constexpr char kFolderText[] = "Select the folder where the Chronotab company files are located";

// Both letters count as active: 'A' is what this code stores, 'Y' is what Shown puts in the row
// for display.
bool Active(char status) { return status == 'A' || status == 'Y'; }

// Text of a fixed field up to its NUL, trailing blanks cut.
std::string Trimmed(const char* text, size_t size) {
  // strnlen stops at the field's size, so a field filled to its last byte, with no NUL, is read
  // correctly.
  std::string s(text, strnlen(text, size));
  while (!s.empty() && s.back() == ' ') s.pop_back();
  return s;
}

std::string FolderOf(const CtCompanyLink& link) { return Trimmed(link.folder, sizeof link.folder); }

// The list's run: whether a link was chosen. Rows are read into a company
// list record, whose columns the list shows (a link is its first 60 bytes).
struct LinkListRun {
  bool chosen = false;
  CompanyRecord row{};
};

LinkListRun* Run(TagLookUp* lookup) { return lookup ? FlyStateOf<LinkListRun>(lookup) : nullptr; }

// The link is laid over the start of the company record, so a read through this pointer fills the
// columns the list displays. Null when there is no run.
CtCompanyLink* Row(TagLookUp* lookup) {
  LinkListRun* run = Run(lookup);
  return run ? reinterpret_cast<CtCompanyLink*>(&run->row) : nullptr;
}

// Changes only the row in memory and only after a successful read; the status passes through
// unchanged, so callers can wrap a read in it. Code that writes a shown row back must undo the
// 'Y', as LinkChoose does.
int32_t Shown(TagLookUp* lookup, int st) {
  if (st == 0 && Active(Row(lookup)->status)) Row(lookup)->status = 'Y';
  return st;
}

int16_t ReadOp(int32_t operation) {
  switch (operation) {
    case kFdOpFirst: return nx::kOpGetFirst;
    case kFdOpLast: return nx::kOpGetLast;
    case kFdOpPrevious: return nx::kOpGetPrevious;
    default: return nx::kOpGetNext;
  }
}

int32_t LinkRead(TagLookUp* lookup) {
  LookupDataBlock* d = lookup->data;
  // A link fills only the front of the record, so the whole record is cleared to keep stale bytes
  // out of the rest.
  std::memset(&Run(lookup)->row, 0, sizeof(CompanyRecord));
  const int st = NxRead(ReadOp(d->operation), d->handle, d->keyBuffer, Row(lookup), sizeof(CtCompanyLink));
  // A failed read of the first record is taken as an empty list, which leaves F6 nothing to
  // delete; LinkAdd enables the key again.
  if (st != 0 && d->operation == kFdOpFirst) PkKeyEnable(lookup->keys, kPkKeyF6, false);
  return Shown(lookup, st);
}

// The file list's own positions; a row read again shows its status as read.
int32_t LinkPosition(TagLookUp* lookup) {
  // Taken before the call, so the test below is on the operation that was asked for.
  const int32_t operation = lookup->data->operation;
  const int st = FdReadPos(lookup);
  return operation == kFdOpGoto1 || operation == kFdOpGoto2 ? Shown(lookup, st) : st;
}

// Finds the first link at or after the typed key. Returns 2 when a row was read, 3 when no key is
// that high, 1 for any other failure.
int32_t LinkSearch(TagLookUp* lookup) {
  LookupDataBlock* d = lookup->data;
  std::memset(&Run(lookup)->row, 0, sizeof(CompanyRecord));
  const int st = Shown(lookup, NxRead(nx::kOpGetGreaterOrEqual, d->handle, d->keyBuffer, Row(lookup),
                                      sizeof(CtCompanyLink)));
  if (st == 0) return 2;
  return st == nx::kEndOfFile || st == nx::kKeyNotFound ? 3 : 1;
}

// While details are stored only the current link may be chosen; the
// folder must hold a time-billing database.
int32_t LinkChoose(TagLookUp* lookup) {
  LinkListRun* run = Run(lookup);
  // A copy, so that the status set below does not touch the row on display.
  CtCompanyLink row = *Row(lookup);
  if (CLDbSlipDetailsExist()) {
    const auto* current = static_cast<const CtCompanyLink*>(CLDbGetCID());
    // Names are compared over the full field, folders without trailing blanks. With details stored
    // and no current link, every choice is refused.
    if (!current || std::memcmp(current->name, row.name, sizeof row.name) != 0 ||
        FolderOf(*current) != FolderOf(row)) {
      MsgShow(kMsgCtDetailsStored, kMsgOwnHelp);
      return 0;
    }
  }
  if (!CTDbExists(FolderOf(row).c_str())) {
    MsgShow(kMsgCtNoDatabase, kMsgOwnHelp);
    return 0;
  }
  // The row may hold the displayed 'Y' or an inactive 'N'; the file gets 'A'.
  row.status = 'A';
  if (CLDbChangeActiveCID(&row) != 0) return 0;
  // Reached only once the file has accepted the change, so a failure leaves both the current link
  // and the run's answer as they were.
  run->chosen = true;
  CLDbSetCID(&row);
  return 1;
}

int32_t LinkDelete(TagLookUp* lookup) {
  LookupDataBlock* d = lookup->data;
  if (!lookup->rowShown) return 0;
  CtCompanyLink row = *Row(lookup);
  // The active link cannot be deleted; another has to be chosen first.
  if (Active(row.status)) {
    MsgShow(kMsgCtActiveLink, kMsgOwnHelp);
    return 0;
  }
  int choice = 1;
  MsgAsk(kMsgCtDeleteLink, kMsgOwnHelp, &choice, kButtonsYesNo);
  if (choice != 1) return 0;
  if (CLDbModifyCID(nx::kOpDelete, &row) != 0) return 0;
  // The count is taken after the delete, so removing the last link also turns F6 off.
  if (NxRecordCount(d->handle) <= 0) PkKeyEnable(lookup->keys, kPkKeyF6, false);
  // The deleted row leaves the list.
  return kFdReload;
}

int32_t LinkAdd(TagLookUp* lookup) {
  LookupDataBlock* d = lookup->data;
  char name[sizeof CtCompanyLink::name + 1] = {};
  char folder[sizeof CtCompanyLink::folder + 1] = {};
  // Anything but 0 means no link was added, whether by Escape, a window that did not open or a
  // failed insert, and the list stays as it is.
  if (CtCompanyLinkCreate(d->handle, name, folder) != 0) return 0;
  PkKeyEnable(lookup->keys, kPkKeyF6, true);
  // The key is cleared first so that no bytes of an earlier search follow the new name; the list
  // then shows the added link.
  std::memset(d->keyBuffer, 0, sizeof d->keyBuffer);
  std::memcpy(d->keyBuffer, name, sizeof CtCompanyLink::name);
  return kFdShowKey;
}

// The columns come from the company list file, in the order name, folder, status; CtCompanySelect
// adjusts the last two before the run.
const FlyList kLinkList{
    .file = kCompanyListFile, .recordLength = sizeof(CompanyRecord),
    .titleText = " Open Company ",
    .columnsFile = kCompanyListFile, .columnRows = kColumnBufferSize / kLookUpFieldSize, .fields = {2, 3, 1},
    .keyGroups = kListKeyFlags, .keyLines = kListKeysMessage,
    .keys = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyShiftF8), {kPkKeyF6, &LinkDelete}, {kPkKeyF8, &LinkAdd}},
    .readRecord = &LinkRead,
    .readSearch = &LinkSearch,
    .rowPosition = &LinkPosition,
    .select = &LinkChoose,
    .runMode = kListRunMode,
    .colors = kColorsEntry,
};

// ---- The screen adding a link ----------------------------------------------

struct LinkScreen : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> fields = FieldTableOf(CtCompanyLinkFieldTable());
  // Carries the insert's status from LinkSave out to CtCompanyLinkCreate.
  int result = 0;
  FieldTableEntry* F() { return fields.data(); }
};

LinkScreen* Of(TagForm* form) { return PkController<LinkScreen>(form); }

// The folder choice opens at the current company's folder, or at the data path when that is blank.
std::string FolderStart() {
  const SharedState* st = SharedStateGet();
  const std::string company(st->companyFolder, strnlen(st->companyFolder, sizeof st->companyFolder));
  return company.empty() ? std::string(DataPath() ? DataPath() : "") : company;
}

// F5 on the folder: the folder choice, its answer checked for width.
int32_t LinkFolderChoose(TagForm* form) {
  LinkScreen* s = Of(form);
  if (!s || PkFieldCurrent(form) != kFolder) return kPkStay;
  char folder[4096] = {};
  if (!PkFolderChoose(FolderStart().c_str(), kFolderText, folder, sizeof folder)) return kPkStay;
  return CtLinkFolderPut(s->F(), folder) ? kPkAccepted : kPkStay;
}

// Checks name, folder and database in that order and keeps the form open at the first failure.
// Once the insert has been tried the form ends, even if it failed, and the status goes back
// through result.
int32_t LinkSave(TagForm* form) {
  LinkScreen* s = Of(form);
  if (!s) return kPkStay;
  const std::string name = Trimmed(PkFieldText(s->F(), kName).c_str(), 64);
  if (name.empty()) {
    MsgShow(kMsgBlank, kMsgOwnHelp);
    PkFieldCursor(s->F(), kName);
    return kPkCursorPlaced;
  }
  const std::string folder = Trimmed(PkFieldText(s->F(), kFolder).c_str(), 4096);
  if (folder.empty()) {
    MsgShow(kMsgCtFolderBlank, kMsgOwnHelp);
    return kPkStay;
  }
  if (!CTDbExists(folder.c_str())) {
    MsgShow(kMsgCtNoDatabase, kMsgOwnHelp);
    return kPkStay;
  }
  s->result = CtCompanyLinkInsert(form->handles[0], name.c_str(), folder.c_str());
  return kPkEnd;
}

}  // namespace

bool CtLinkFolderPut(FieldTableEntry* fields, const char* folder) {
  const std::string text = folder ? folder : "";
  // A folder that is too wide is refused, not cut, since a shortened path would name another
  // place; the field keeps its former text.
  if (text.size() > static_cast<size_t>(kCtLinkFolderWidth)) {
    MsgShow(kMsgCtFolderTooLong, kMsgOwnHelp);
    return false;
  }
  PkFieldSet(fields, kFolder, text.c_str());
  PkFieldRedisplay(fields, kFolder);
  return true;
}

const FieldBindings& CtCompanyLinkFieldTable() {
  static const FieldBindings table = {
      FieldUnbound(kName, "%-18s", kHelpLink, kPkOptNoLookup),
      // No upper-casing: folders of a case-sensitive file system.
      FieldUnbound(kFolder, "%-35s", kHelpLink),
  };
  return table;
}

int CtCompanyLinkInsert(int16_t links, const char* name, const char* folder) {
  CtCompanyLink link{};
  // Counted before the insert: the first link in an empty file becomes active, later ones start as
  // 'N'.
  link.status = NxRecordCount(links) == 0 ? 'A' : 'N';
  std::snprintf(link.name, sizeof link.name, "%.18s", name ? name : "");
  const std::string f = Trimmed(folder ? folder : "", 4096);
  // A folder of exactly the field's size is accepted and stored without a NUL, which is why
  // readers go through Trimmed. A longer one returns 1 and nothing is written.
  if (f.size() > sizeof link.folder) return 1;
  std::memcpy(link.folder, f.data(), f.size());
  return CLDbModifyCID(nx::kOpInsert, &link);
}

int CtCompanyLinkCreate(int16_t links, char* name, char* folder) {
  LinkScreen screen;
  TagForm& form = screen.form;
  form.controller = &screen;
  // LinkSave takes the link file from this handle, so it must be set before the form runs.
  form.handles[0] = links;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, screen.F(), kName)) {
    PkSessionEnd(&form);
    return -1;
  }
  ScreenColorsGet(form.window.colors, kColorsEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "%s", kCtLinkLayout);
  if (PkWindowOpen(&form.window, kCtLinkTop, kCtLinkLeft, kCtLinkBottom, kCtLinkRight, kPkFrameDouble, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return -1;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, kKeysLookup, 0);
  PkKeyUnbind(&form.keys, kPkKeyF2);
  ScreenKeyBind(&form.keys, kPkKeyF5, &LinkFolderChoose);
  ScreenKeyBind(&form.keys, kPkKeyF10, &LinkSave);
  PkKeyFinish(&form.keys);
  form.leaveRoutine = &ScreenLeaveRoutine;
  PkFormRun(&form);
  // The texts are copied while the form is still open, and also after Escape, so callers must test
  // the result before using them.
  if (name) std::snprintf(name, sizeof CtCompanyLink::name + 1, "%s", PkFieldText(screen.F(), kName).c_str());
  if (folder)
    std::snprintf(folder, sizeof CtCompanyLink::folder + 1, "%s", PkFieldText(screen.F(), kFolder).c_str());
  // 27 stands for Escape, -1 above for a form that could not be opened; otherwise this is the
  // insert's status, 0 when the link was added.
  const int result = PkFormEscaped(&form) ? 27 : screen.result;
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  return result;
}

int CtCompanySelect(int fromStart) {
  // Declared before the frame, which keeps using it, so that it is destroyed after it.
  LinkListRun run;
  FlyFrame frame(kLinkList, CLDbGetHandle(0), &run);
  if (!frame.Ok() || frame.data.handle == 0) return 0;
  // The folder column as wide as the screen adding a link takes it, so that
  // "Active" stands inside the window.
  TagLookUpField* columns = frame.ColumnRows();
  std::memset(columns[1].format, 0, sizeof columns[1].format);
  // The doubled percent sign leaves one in the result: a width of 35 gives "%-35s".
  std::snprintf(columns[1].format, sizeof columns[1].format, "%%-%ds", kCtLinkFolderWidth);
  std::memset(columns[2].heading, 0, sizeof columns[2].heading);
  std::snprintf(columns[2].heading, sizeof columns[2].heading, "Active");
  frame.RowBuffer(&run.row);
  frame.StartFirst();
  // At program start a usable active link answers 1 without showing the list. Status 9, no active
  // link found, starts the list with F8, the key for adding; an active link whose folder has no
  // database starts it with Enter. Both replace the start set by StartFirst. Other failures return
  // 0.
  if (fromStart) {
    const int32_t st = CLDbReadActiveCID();
    if (st == 9) {
      frame.lookup.startRow = static_cast<int16_t>(kPkKeyF8);
    } else if (st != 0) {
      return 0;
    } else {
      const auto* current = static_cast<const CtCompanyLink*>(CLDbGetCID());
      if (current && CTDbExists(FolderOf(*current).c_str())) return 1;
      frame.lookup.startRow = kPkKeyEnter;
    }
  } else if (const auto* current = static_cast<const CtCompanyLink*>(CLDbGetCID())) {
    // Called later on, the list opens on the current link's name.
    frame.StartOnKey(current->name, sizeof current->name);
  }
  frame.Window(10, 0, 8, 65);
  frame.Run();
  return run.chosen ? 1 : 0;
}
