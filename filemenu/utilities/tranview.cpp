// The journal and cash families. A line's removal runs as one transaction
// with its header and open item (posting/runs/tranview_remove.h), so a
// failure halfway never leaves a header without lines.
#include "utilities/tranview.h"

#include <cstring>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filesets.h"
#include "core/filestatus.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "core/syspref.h"
#include "lookups/flyframe.h"
#include "nexdb/nexdb.h"
#include "panelkit/util.h"
#include "posting/runs/tranview_remove.h"
#include "records/cash_record.h"
#include "records/gltran_record.h"

namespace {

constexpr int kTop = 7, kLeft = 4, kRows = 10, kWidth = 71;
constexpr unsigned kListKeyGroups = 0x23;
constexpr int kFamilyMax = 4;

enum class Family { kNone, kJournal, kCash };

struct ViewState {
  Family family = Family::kNone;
  int16_t handles[kFileSetSize] = {};  // header, lines, then the open-item files
  bool headerList = false;
};

Family FamilyOf(int fileId) {
  if (fileId == kGLHeaderFile || fileId == kGLLineFile) return Family::kJournal;
  if (fileId == kCashHeaderFile || fileId == kCashLineFile) return Family::kCash;
  return Family::kNone;
}

// The removal's question: 0 when answered Yes.
bool Confirmed(TagLookUp* lookup, bool header) {
  if (!lookup || !lookup->rowShown || !lookup->data) {
    PkBeep();
    return false;
  }
  int choice = 1;
  return MsgAsk(header ? kMsgViewRemoveHeader : kMsgViewRemoveLine, kMsgOwnHelp, &choice, kButtonsYesNo) == 0 &&
         choice == 1;
}

int32_t Reported(int32_t st, const PostResult& r) {
  if (st != 0 && st != nx::kKeyNotFound && st != nx::kEndOfFile)
    MsgDbError(r.status, 1, r.operation, r.fileId, 0);
  return kFdReload;
}

uint32_t CurrentPosition(int16_t handle) {
  uint32_t at = 0;
  return NxPosition(nx::kOpGetPosition, handle, &at) == 0 ? at : 0;
}

int32_t TranViewJournalRemove(TagLookUp* lookup) {
  ViewState* s = FlyStateOf<ViewState>(lookup);
  if (!s || !Confirmed(lookup, s->headerList)) return 0;
  PostResult r{};
  int32_t st = 0;
  if (s->headerList) {
    TagGLHeader header{};
    std::memcpy(&header, lookup->data->record, sizeof header);
    st = GLTranWholeRemove(s->handles[0], s->handles[1], &header, &r);
  } else {
    st = GLTranLineRemove(s->handles[0], s->handles[1], CurrentPosition(s->handles[1]), &r);
  }
  return Reported(st, r);
}

int32_t TranViewCashRemove(TagLookUp* lookup) {
  ViewState* s = FlyStateOf<ViewState>(lookup);
  if (!s || !Confirmed(lookup, s->headerList)) return 0;
  PostResult r{};
  int32_t st = 0;
  if (s->headerList) {
    TagCashHeader header{};
    std::memcpy(&header, lookup->data->record, sizeof header);
    st = CashTranWholeRemove(s->handles[0], s->handles[1], s->handles[2], s->handles[3], &header, &r);
  } else {
    st = CashTranLineRemove(s->handles[0], s->handles[1], s->handles[2], s->handles[3],
                            CurrentPosition(s->handles[1]), &r);
  }
  return Reported(st, r);
}

FlyList ListOf(int fileId) {
  FlyList l{};
  l.file = fileId;
  l.keyGroups = kListKeyGroups;
  l.fileReaders = true;
  l.columnsFile = fileId;
  const LookupRoutine remove =
      FamilyOf(fileId) == Family::kJournal ? &TranViewJournalRemove : &TranViewCashRemove;
  const FlyKey keys[] = {FlyUnbind(kPkKeyF5), FlyUnbind(kPkKeyF8), FlyUnbind(kPkKeyF9), {kPkKeyF6, remove}};
  for (size_t i = 0; i < std::size(keys); ++i) l.keys[i] = keys[i];
  auto fields = [&l](std::initializer_list<int> numbers) {
    int i = 0;
    for (int n : numbers) l.fields[i++] = n;
    l.columnRows = i + 1;
  };
  if (fileId == kGLHeaderFile) {
    l.recordLength = sizeof(TagGLHeader), l.title = 450;
    fields({1, 2, 3, 4, 6, 8, 9, 10});
  } else if (fileId == kGLLineFile) {
    l.recordLength = sizeof(TagLedgerDetail), l.title = 451;
    fields({1, 4, 2, 8, 5, 6, 7});
  } else if (fileId == kCashHeaderFile) {
    l.recordLength = sizeof(TagCashHeader), l.title = 496;
    fields({2, 15, 9, 3, 4, 6, 21, 19, 20, 5, 13, 17, 16});
  } else {
    l.recordLength = sizeof(TagCashDetail), l.title = 461;
    fields({2, 6, 4, 10, 11});
  }
  return l;
}

// The list of one file of the family: the result of the run.
int TranViewList(int fileId, ViewState* s) {
  s->headerList = fileId == kGLHeaderFile || fileId == kCashHeaderFile;
  const FlyList list = ListOf(fileId);
  FlyFrame frame(list, s->headerList ? s->handles[0] : s->handles[1], s);
  if (!frame.Ok()) return 0;
  frame.Window(kTop, kLeft, kRows, kWidth);
  frame.StartOnKey("", 0);
  return frame.Run();
}

}  // namespace

bool TranViewListed(int fileId) { return FamilyOf(fileId) != Family::kNone; }

int TranViewFileDispatch(int fileId) {
  ViewState s;
  s.family = FamilyOf(fileId);
  if (s.family == Family::kNone) {
    MsgShow(kMsgViewNotListed, kMsgOwnHelp);
    return 0;
  }
  const int own = SysPrefIsYes(0) ? nx::kModeAccelerated : nx::kModeExclusive;
  int files[kFamilyMax + 1] = {};
  int st = 0;
  if (s.family == Family::kJournal) {
    files[0] = kGLHeaderFile, files[1] = kGLLineFile;
    st = FilesOpen(s.handles, FileSetEntry(kGLHeaderFile, own), FileSetEntry(kGLLineFile, own), 0);
  } else {
    files[0] = kCashHeaderFile, files[1] = kCashLineFile, files[2] = kOIFileReceivables, files[3] = kOIFilePayables;
    st = FilesOpen(s.handles, FileSetEntry(kCashHeaderFile, own), FileSetEntry(kCashLineFile, own),
                   FileSetEntry(kOIFileReceivables, nx::kModeExclusive),
                   FileSetEntry(kOIFilePayables, nx::kModeExclusive), 0);
  }
  if (st != 0) return 0;
  TranViewList(fileId, &s);
  FileStatusCountRefresh(s.handles, files);
  FilesClose(s.handles);
  return 0;
}
