// The screen "RSEditCopyScreen" and command 112: the copy's name, folder and
// mode, the space it needs and the space free; F10 makes the copy.
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "company/companycopy.h"
#include "company/companycreate.h"
#include "company/companyopen.h"
#include "core/filehandle.h"
#include "core/messages.h"
#include "core/screenfields.h"
#include "core/screenkeys.h"
#include "core/sharedstate.h"
#include "nexdb/nexdb.h"
#include "panelkit/boxes.h"
#include "panelkit/files.h"
#include "panelkit/frontend.h"
#include "panelkit/panelkit.h"
#include "panelkit/text.h"

namespace {

// Numbers start at 1 and follow the order in which CopyScreenBindings lists the fields.
enum Field : int { kFieldName = 1, kFieldFolder, kFieldMode, kFieldNeeded, kFieldFree };

constexpr int kMsgFolderBlank = 23;
constexpr int kMsgFolderUnreachable = 351;
constexpr int kMsgSameFolder = 963;
constexpr int kMsgNoSpace = 1232;
constexpr int kMsgFolderTooLong = 12640;
// The longest folder a company record holds; the field takes more so that a
// longer one is refused, not cut.
constexpr size_t kFolderMost = kFolderSize - 1;
constexpr int kMsgCopied = 1217;
constexpr int kCancelled = 27;
// The literal is split because a hex escape takes in the hex digits that follow it: in one piece,
// the A of "All" would become part of the escape. The order gives the mode: All is choice 1,
// Accounts 2, None 3, and CopyScreenAccept casts that number to CopyMode.
constexpr const char* kModeChoices = "\x01" "All,Accounts,None";
constexpr const char* kFolderPromptText = "Select a path for the copied set of company data files.";

struct CopyForm : PkFormController {
  TagForm form{};
  std::vector<FieldTableEntry> table = FieldTableOf(CopyScreenFieldTable());
  // Points into the storage of table, so table must keep its size while the form is in use, and a
  // copied CopyForm would still point at the fields of the first.
  FieldTableEntry* fields = table.data();
  CompanyRecord source{};
  CompanyRecord target{};
  int16_t listHandle = 0;
  int64_t needed = 0;
  int64_t freeBytes = 0;
  // Set by CopyScreenAccept after the files are copied; CopyScreenRun judges by it, however the
  // form was left.
  bool copied = false;
};

void ShowSpace(CopyForm* s, int field, int64_t bytes) {
  char plain[32], grouped[48];
  std::snprintf(plain, sizeof plain, "%lld", static_cast<long long>(bytes < 0 ? 0 : bytes));
  PkNumberGroup(plain, grouped, sizeof grouped);
  PkFieldSet(s->fields, field, grouped);
  PkFieldRedisplay(s->fields, field);
}

// The field holds CP437 text, as CopyScreenInit puts it there, so the text goes through
// PkScreenPath before it serves as a folder name.
std::string FieldText(CopyForm* s, int field) {
  char text[2 * kFolderSize] = {};
  PkFieldGet(s->fields, field, text, sizeof text);
  PkTextNormalize(text, kPkTrimSpace);
  return PkScreenPath(text);
}

// Drops final slashes so that two spellings compare equal: "/data/co//" becomes "/data/co". A lone
// "/" stays.
std::string Normalised(std::string folder) {
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  return folder;
}

int32_t CopyScreenInit(TagForm* form) {
  CopyForm* s = PkController<CopyForm>(form);
  if (!s) return kPkStay;
  PkFieldSet(s->fields, kFieldName, s->source.id);
  PkFieldFolderPrompt(s->fields, kFieldFolder, s->source.folder, kFolderPromptText);
  // The copy's folder starts as the source's own, which CopyFolderCheck refuses, so it has to be
  // changed before a copy can be made.
  PkFieldSet(s->fields, kFieldFolder, PkUtf8ToCp437(s->source.folder).c_str());
  PkChoiceSet(s->fields, kFieldMode, 1);
  ShowSpace(s, kFieldNeeded, s->needed);
  ShowSpace(s, kFieldFree, s->freeBytes);
  PkFieldState(s->fields, kFieldNeeded, kPkStateProtected);
  PkFieldState(s->fields, kFieldFree, kPkStateProtected);
  PkFieldRedisplay(s->fields, 0);
  return kPkGoOn;
}

// Runs when the folder field is left and again from CopyScreenAccept. The tests of the text come
// first; the last one asks for the free space, where a negative size counts as a folder out of
// reach. A folder that passes is written back in its normalised form.
int32_t CopyFolderCheck(TagForm* form) {
  CopyForm* s = PkController<CopyForm>(form);
  if (!s) return kPkStay;
  const std::string folder = Normalised(FieldText(s, kFieldFolder));
  if (folder.empty()) {
    MsgShow(kMsgFolderBlank, kMsgOwnHelp);
    return kPkStay;
  }
  if (folder.size() > kFolderMost) {
    MsgShow(kMsgFolderTooLong, kMsgOwnHelp);
    return kPkStay;
  }
  if (folder == Normalised(s->source.folder)) {
    MsgShow(kMsgSameFolder, kMsgOwnHelp);
    return kPkStay;
  }
  const int64_t free = CopySpaceFree(folder.c_str());
  if (free < 0) {
    MsgShow(kMsgFolderUnreachable, kMsgOwnHelp);
    return kPkStay;
  }
  s->freeBytes = free;
  ShowSpace(s, kFieldFree, free);
  PkFieldSet(s->fields, kFieldFolder, PkUtf8ToCp437(folder).c_str());
  PkFieldRedisplay(s->fields, kFieldFolder);
  return kPkGoOn;
}

int32_t CopyScreenAccept(TagForm* form) {
  CopyForm* s = PkController<CopyForm>(form);
  if (!s) return kPkStay;
  // F10 does not rely on the field's own check having run. The call also renews freeBytes, which
  // the space test below compares.
  if (CopyFolderCheck(form) != kPkGoOn) {
    PkFieldCursor(s->fields, kFieldFolder);
    return kPkCursorPlaced;
  }
  if (s->freeBytes < s->needed) {
    MsgShow(kMsgNoSpace, kMsgOwnHelp);
    return kPkStay;
  }
  char name[sizeof s->target.id] = {};
  PkFieldGet(s->fields, kFieldName, name, sizeof name);
  PkTextNormalize(name, kPkTrimSpace);
  if (PkTextIsBlank(name) || CompanyNameExists(name, s->listHandle)) {
    PkFieldCursor(s->fields, kFieldName);
    return kPkCursorPlaced;
  }
  const std::string folder = Normalised(FieldText(s, kFieldFolder));
  int mode = PkChoiceGet(s->fields, kFieldMode);
  // A choice outside 1 to 3 counts as All, so the cast below stays within the three modes.
  if (mode < 1 || mode > 3) mode = 1;
  const int st = CompanyCopyFiles(s->source.folder, folder.c_str(), static_cast<CopyMode>(mode));
  if (st == kCopyTargetHoldsCompany || st == kCopyFolderNotMade) MsgShow(st, kMsgOwnHelp);
  // A failed copy leaves the screen open with target and copied untouched, so another folder can
  // be tried.
  if (st != 0) return kPkStay;
  std::snprintf(s->target.id, sizeof s->target.id, "%s", name);
  std::snprintf(s->target.folder, sizeof s->target.folder, "%s", folder.c_str());
  s->copied = true;
  return kPkEnd;
}

FieldBindings CopyScreenBindings() {
  return {
      FieldUnbound(kFieldName, "%-18s", 719),
      FieldUnbound(kFieldFolder, "%-255.46s", 720).OnExit(&CopyFolderCheck),
      FieldUnbound(kFieldMode, "%-10sm", 1000).Choices(kModeChoices),
      FieldUnbound(kFieldNeeded, "%-15s"),
      FieldUnbound(kFieldFree, "%-15s"),
  };
}

// 0 after the copy was made, 27 otherwise.
int CopyScreenRun(CompanyRecord* target, const CompanyRecord& source, int16_t listHandle) {
  CopyForm s;
  // The callbacks find their CopyForm through this pointer, so it is set before the form runs; s
  // stays alive on the stack until PkFormRun is back.
  s.form.controller = &s;
  s.source = source;
  s.listHandle = listHandle;
  s.needed = CopySpaceNeeded(source.folder);
  s.freeBytes = CopySpaceFree(source.folder);
  TagForm& form = s.form;
  PkSessionStart(&form);
  if (!PkTemplateLoad(&form, s.fields, kFieldName)) {
    PkSessionEnd(&form);
    return kCancelled;
  }
  ScreenColorsGet(form.window.colors, kColorsSubEntry);
  std::snprintf(form.window.resource, sizeof form.window.resource, "RSEditCopyScreen");
  if (PkWindowOpen(&form.window, 5, 5, 11, 75, kPkFrameSingle, 1, 32, nullptr) != 0) {
    PkSessionEnd(&form);
    return kCancelled;
  }
  PkWindowPrepare(&form.window);
  ScreenKeysInit(&form.keys, 0, -1);
  PkKeyBind(&form.keys, kPkKeyF10, CopyScreenAccept);
  PkKeyFinish(&form.keys);
  form.startRoutine = CopyScreenInit;
  PkFormRun(&form);
  PkWindowClose(&form.window);
  PkSessionEnd(&form);
  if (!s.copied) return kCancelled;
  *target = s.target;
  return 0;
}

}  // namespace

const FieldBindings& CopyScreenFieldTable() {
  static const FieldBindings table = CopyScreenBindings();
  return table;
}

int CompanyCopyCommand(const char*) {
  SharedState* st = SharedStateGet();
  int16_t h = 0;
  CompanyRecord source{};
  if (CopySourcePick(&h, &source) != 0) {
    st->result = kCancelled;
    return 0;
  }
  // From here until the command returns, list owns the handle of the company list; CopyScreenRun
  // and CompanyListAdd use h in that time.
  FileHandle list = FileHandle::Adopt(h);
  CompanyRecord target{};
  // The copy enters the list after its files were made; a cancelled screen or a failed entry skips
  // the message.
  if (CopyScreenRun(&target, source, h) == 0 && CompanyListAdd(h, target.id, target.folder) == 0) {
    int choice = 1;
    MsgAsk(kMsgCopied, kMsgOwnHelp, &choice, "\x01 Continue");
  }
  st->result = 1;
  return 0;
}
