// Each family opens its own files and removes through the removal services
// (posting/runs/tranview_remove.h); a line's removal runs as
// one transaction with its header and what hangs on them, so a failure
// halfway never leaves a header without lines.
#include "utilities/tranview.h"

#include <cstdio>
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
#include "records/assembly_record.h"
#include "records/cash_record.h"
#include "records/doc_record.h"
#include "records/gltran_record.h"
#include "records/recpay_record.h"

namespace {

constexpr int kTop = 7, kLeft = 4, kRows = 10, kWidth = 71;
constexpr unsigned kListKeyGroups = 0x23;
constexpr int kFamilyFiles = 4;
constexpr int kTitleMax = 64;

// Payables and receivables share kRecPay, the three document kinds kDocument and both address
// files kAddress; what tells them apart afterwards is the file number.
enum class Family { kNone, kRecPay, kAssmDef, kAssembly, kBackOrder, kCheckReg, kCash, kAddress, kJournal,
                    kDocument, kPhysical, kSalesDetail };

// A file of a family, in handle order: the family's own files accelerated
// when the system's flag 0 is set, else exclusive; some are always
// exclusive, the products of an assembly always shared.
struct FamilyFile {
  // 0 marks an unused place. The opening in TranViewFileDispatch stops at the first one, so a
  // family's files must stand without gaps.
  int file = 0;
  enum Mode : uint8_t { kOwn, kExclusive, kShared } mode = kOwn;
};

// In a family with lines, files[0] must be the header and files[1] the lines: HeaderFile, the line
// position in Removal and the removal calls pick their handles by place, not by file number.
struct FamilySpec {
  Family family;
  int ids[2];  // the file ids that choose it
  FamilyFile files[kFamilyFiles];
};

constexpr FamilyFile Own(int f) { return {f, FamilyFile::kOwn}; }
constexpr FamilyFile Excl(int f) { return {f, FamilyFile::kExclusive}; }

// The ids name the lines before the header, the files the header before the lines. The further
// files keep fixed places too, because the removals count on them: for documents handle 2 is the
// kOIFile of that side and handle 3 the products.
const FamilySpec kFamilies[] = {
    {Family::kRecPay, {kPayLineFile, kPayHeaderFile}, {Excl(kPayHeaderFile), Own(kPayLineFile), Own(kOIFilePayables)}},
    {Family::kRecPay, {kRecLineFile, kRecHeaderFile}, {Excl(kRecHeaderFile), Own(kRecLineFile), Own(kOIFileReceivables)}},
    {Family::kAssmDef, {kAssemblyFile, 0}, {Own(kAssemblyFile)}},
    {Family::kAssembly, {kAssemblyLineFile, kAssemblyHeaderFile},
     {Own(kAssemblyHeaderFile), Own(kAssemblyLineFile), {kProductFile, FamilyFile::kShared}}},
    {Family::kBackOrder, {kBackOrderFile, 0}, {Own(kBackOrderFile)}},
    {Family::kCheckReg, {kCheckRegFile, 0}, {Own(kCheckRegFile)}},
    {Family::kCash, {kCashLineFile, kCashHeaderFile},
     {Own(kCashHeaderFile), Own(kCashLineFile), Excl(kOIFileReceivables), Excl(kOIFilePayables)}},
    {Family::kAddress, {kCustAddressFile, 0}, {Own(kCustAddressFile)}},
    {Family::kAddress, {kVendAddressFile, 0}, {Own(kVendAddressFile)}},
    {Family::kJournal, {kGLLineFile, kGLHeaderFile}, {Own(kGLHeaderFile), Own(kGLLineFile)}},
    {Family::kDocument, {kDocInvoiceLineFile, kDocInvoiceHeaderFile},
     {Own(kDocInvoiceHeaderFile), Own(kDocInvoiceLineFile), Excl(kOIFileReceivables), Excl(kProductFile)}},
    {Family::kPhysical, {kPhysicalCountFile, 0}, {Own(kPhysicalCountFile)}},
    {Family::kDocument, {kDocOrderLineFile, kDocOrderHeaderFile},
     {Own(kDocOrderHeaderFile), Own(kDocOrderLineFile), Excl(kOIFilePayables), Excl(kProductFile)}},
    {Family::kDocument, {kDocReceivingLineFile, kDocReceivingHeaderFile},
     {Own(kDocReceivingHeaderFile), Own(kDocReceivingLineFile), Excl(kOIFilePayables), Excl(kProductFile)}},
    {Family::kSalesDetail, {kSalesDetailFile, 0}, {Own(kSalesDetailFile)}},
};

// The test for a positive id matters because one-file families hold 0 in their second place:
// without it a file id of 0 would match the assembly definitions.
const FamilySpec* FamilyOf(int fileId) {
  for (const FamilySpec& f : kFamilies)
    if (fileId > 0 && (f.ids[0] == fileId || f.ids[1] == fileId)) return &f;
  return nullptr;
}

struct ViewState {
  const FamilySpec* spec = nullptr;
  int16_t handles[kFileSetSize] = {};  // in the family's order: header, lines, then the others
  // Decides whether F6 takes the whole transaction or a single line, and which of the two
  // questions is asked. It is true as well for a family of one file, whose only file stands in the
  // header's place.
  bool headerList = false;
};

int HeaderFile(const ViewState& s) { return s.spec->files[0].file; }

// The removal's question: true when answered Yes.
bool Confirmed(TagLookUp* lookup, int message) {
  if (!lookup || !lookup->rowShown || !lookup->data) {
    PkBeep();
    return false;
  }
  // Yes is the first button, so choice 1 is both the preset and the answer that counts; a nonzero
  // return from MsgAsk is taken as a refusal whatever choice holds.
  int choice = 1;
  return MsgAsk(message, kMsgOwnHelp, &choice, kButtonsYesNo) == 0 && choice == 1;
}

// Null covers both a refusal and a list without state. Removal then returns 0 instead of
// kFdReload, as nothing has been removed.
ViewState* Asked(TagLookUp* lookup) {
  ViewState* s = FlyStateOf<ViewState>(lookup);
  if (!s || !Confirmed(lookup, s->headerList ? kMsgViewRemoveHeader : kMsgViewRemoveLine)) return nullptr;
  return s;
}

// Key not found and end of file pass without a message, like success. All outcomes ask for a
// reload, failures included, so the rows are read again after any attempt.
int32_t Reported(int32_t st, const PostResult& r) {
  if (st == 0 || st == nx::kKeyNotFound || st == nx::kEndOfFile) return kFdReload;
  if (r.ownError == kTranViewShortStock) MsgShow(kMsgViewShortStock, kMsgOwnHelp);
  else MsgDbError(r.status ? r.status : st, 1, r.operation, r.fileId, 0);
  return kFdReload;
}

uint32_t CurrentPosition(int16_t handle) {
  uint32_t at = 0;
  return NxPosition(nx::kOpGetPosition, handle, &at) == 0 ? at : 0;
}

// A family's F6: after Yes, whole(handles, header, result) on a header list
// with the highlighted header, else line(handles, line position, result).
template <class Header, class Whole, class Line>
int32_t Removal(TagLookUp* lookup, Whole whole, Line line) {
  ViewState* s = Asked(lookup);
  if (!s) return 0;
  PostResult r{};
  const int16_t* h = s->handles;
  if (s->headerList) {
    // The removal gets a copy of the highlighted header through a non-const pointer, so nothing it
    // writes there reaches the list's own buffer. Header must be the record type of the family's
    // header file, as its size sets how many bytes are copied.
    Header header{};
    std::memcpy(&header, lookup->data->record, sizeof header);
    return Reported(whole(h, HeaderFile(*s), &header, &r), r);
  }
  // The families that come here list only a header and a line file, so a list that is not the
  // header's runs on handle 1 and its position is the line's.
  return Reported(line(h, HeaderFile(*s), CurrentPosition(h[1]), &r), r);
}

int32_t TranViewJournalRemove(TagLookUp* lookup) {
  return Removal<TagGLHeader>(
      lookup, [](const int16_t* h, int, TagGLHeader* header, PostResult* r) {
        return GLTranWholeRemove(h[0], h[1], header, r);
      },
      [](const int16_t* h, int, uint32_t at, PostResult* r) { return GLTranLineRemove(h[0], h[1], at, r); });
}

int32_t TranViewCashRemove(TagLookUp* lookup) {
  return Removal<TagCashHeader>(
      lookup, [](const int16_t* h, int, TagCashHeader* header, PostResult* r) {
        // The four handles follow the cash row of kFamilies: header, lines, receivables, payables.
        // Reordering that row would hand over the wrong files without a compile error, since all
        // are int16_t.
        return CashTranWholeRemove(h[0], h[1], h[2], h[3], header, r);
      },
      [](const int16_t* h, int, uint32_t at, PostResult* r) {
        return CashTranLineRemove(h[0], h[1], h[2], h[3], at, r);
      });
}

int32_t TranViewRecPayRemove(TagLookUp* lookup) {
  return Removal<TagRecPayHeader>(
      lookup, [](const int16_t* h, int file, TagRecPayHeader* header, PostResult* r) {
        return RecPayTranWholeRemove(h[0], h[1], h[2], file, header, r);
      },
      [](const int16_t* h, int file, uint32_t at, PostResult* r) {
        return RecPayTranLineRemove(h[0], h[1], h[2], file, at, r);
      });
}

int32_t TranViewDocRemove(TagLookUp* lookup) {
  return Removal<TagBiPoHeader>(
      lookup, [](const int16_t* h, int file, TagBiPoHeader* header, PostResult* r) {
        // One routine removes invoices, purchase orders and receivings; file is the header file
        // that tells them apart, and a line removal is given it as well.
        return DocTranWholeRemove(h[0], h[1], h[2], h[3], file, header, r);
      },
      [](const int16_t* h, int file, uint32_t at, PostResult* r) {
        return DocTranLineRemove(h[0], h[1], h[2], h[3], file, at, r);
      });
}

int32_t TranViewAssmRemove(TagLookUp* lookup) {
  return Removal<TagAssmHeader>(
      lookup, [](const int16_t* h, int, TagAssmHeader* header, PostResult* r) {
        return AssmTranWholeRemove(h[0], h[1], h[2], header, r);
      },
      [](const int16_t* h, int, uint32_t at, PostResult* r) { return AssmTranLineRemove(h[0], h[1], at, r); });
}

int32_t TranViewAddressRemove(TagLookUp* lookup) {
  ViewState* s = FlyStateOf<ViewState>(lookup);
  if (!s || !lookup->rowShown || !lookup->data) {
    PkBeep();
    return 0;
  }
  LookupDataBlock* db = lookup->data;
  // The position itself is not used; the call only makes sure, before the question is asked, that
  // the handle stands on a record.
  uint32_t at = 0;
  if (NxPosition(nx::kOpGetPosition, db->handle, &at) != 0) {
    PkBeep();
    return 0;
  }
  if (!Confirmed(lookup, kMsgViewRemoveAddress)) return 0;
  // An address has no header or lines, so one delete does it. A failure returns 0 and leaves the
  // rows as they are, where the other removals reload.
  const int st = NxWrite(nx::kOpDelete, db->handle, nullptr, db->record, db->dataLength);
  if (st != 0) {
    MsgDbError(st, 1, nx::kOpDelete, db->fileNumber, 0);
    return 0;
  }
  return kFdReload;
}

// The families of one file other than the addresses fall to the default: their records have no
// lines, so the lookup's plain delete is enough.
LookupRoutine RemovalOf(Family f) {
  switch (f) {
    case Family::kRecPay: return &TranViewRecPayRemove;
    case Family::kAssembly: return &TranViewAssmRemove;
    case Family::kCash: return &TranViewCashRemove;
    case Family::kAddress: return &TranViewAddressRemove;
    case Family::kJournal: return &TranViewJournalRemove;
    case Family::kDocument: return &TranViewDocRemove;
    default: return &LookupDeleteRecord;
  }
}

}  // namespace

// Receivables use the payables dictionary, and purchase orders and receivings the invoice one, so
// the same field numbers serve them all. Receivings differ by one more field, 3, in second place.
// The result points into a static table and stays valid.
const TranViewColumns* TranViewColumnsOf(int fileId) {
  // The receiving lines fill all 25 places and so have no closing 0: a reader must stop at
  // kTranViewFields as well as at 0. The document titles end in a space because ListOf adds to
  // them.
  static const TranViewColumns kLists[] = {
      {kPayHeaderFile, "Payables Transactions", kPayHeaderFile, {1, 6, 3, 5, 9, 11, 13, 12, 16, 17, 19, 10, 7}},
      {kRecHeaderFile, "Receivables Transactions", kPayHeaderFile, {1, 6, 3, 5, 9, 11, 13, 12, 16, 17, 19, 10, 7}},
      {kPayLineFile, "Payables Transaction Lines", kPayLineFile, {2, 4, 5, 6, 7, 8, 1}},
      {kRecLineFile, "Receivables Transaction Lines", kPayLineFile, {2, 4, 5, 6, 7, 8, 1}},
      {kAssemblyFile, "Assembly Definitions", kAssemblyFile, {1, 3, 4}},
      {kAssemblyHeaderFile, "Assembly Transactions", kAssemblyHeaderFile, {1, 2, 4, 3, 12, 9, 10, 11, 5}},
      {kAssemblyLineFile, "Assembly Transaction Lines", kAssemblyLineFile, {1, 3, 4, 6, 7, 8, 10, 11}},
      {kBackOrderFile, "Back Orders", kBackOrderFile, {4, 2, 1, 3, 12, 13, 14}},
      {kCheckRegFile, "Check Register", kCheckRegFile, {2, 1, 6, 9, 12, 11}},
      {kCashHeaderFile, "Cash Transactions", kCashHeaderFile, {2, 15, 9, 3, 4, 6, 21, 19, 20, 5, 13, 17, 16}},
      {kCashLineFile, "Cash Transaction Lines", kCashLineFile, {2, 6, 4, 10, 11}},
      {kCustAddressFile, "Customer Addresses", kCustAddressFile, {1, 5, 2, 6}},
      {kVendAddressFile, "Vendor Addresses", kVendAddressFile, {1, 5, 2, 6}},
      {kGLHeaderFile, "General Journal Transactions", kGLHeaderFile, {1, 2, 3, 4, 6, 8, 9, 10}},
      {kGLLineFile, "General Journal Entries", kGLLineFile, {1, 4, 2, 8, 5, 6, 7}},
      {kDocInvoiceHeaderFile, "Invoices ", kDocInvoiceHeaderFile,
       {2, 1, 4, 23, 5, 34, 33, 37, 7, 8, 9, 10, 25, 48, 41, 52, 53, 40, 50, 12}},
      {kDocOrderHeaderFile, "Purchase Orders ", kDocInvoiceHeaderFile,
       {2, 1, 4, 23, 5, 34, 33, 37, 7, 8, 9, 10, 25, 48, 41, 52, 53, 40, 50, 12}},
      {kDocReceivingHeaderFile, "Receivings ", kDocInvoiceHeaderFile,
       {2, 3, 1, 4, 23, 5, 34, 33, 37, 7, 8, 9, 10, 25, 48, 41, 52, 53, 40, 50, 12}},
      {kDocInvoiceLineFile, "Invoice Lines ", kDocInvoiceLineFile,
       {2, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 22, 23, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
      {kDocOrderLineFile, "Purchase Order Lines ", kDocInvoiceLineFile,
       {2, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 22, 23, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
      {kDocReceivingLineFile, "Receiving Lines ", kDocInvoiceLineFile,
       {2, 3, 1, 5, 6, 7, 8, 9, 10, 11, 12, 13, 20, 22, 23, 24, 31, 32, 33, 34, 35, 36, 37, 38, 39}},
      {kPhysicalCountFile, "Physical Counts", kPhysicalCountFile, {1, 3, 2}},
      {kSalesDetailFile, "Sales Details", kSalesDetailFile,
       {2, 1, 8, 11, 10, 16, 7, 5, 4, 6, 12, 32, 33, 34, 35, 28, 31, 21}},
  };
  for (const TranViewColumns& l : kLists)
    if (l.file == fileId) return &l;
  return nullptr;
}

namespace {

// A file added to kFamilies needs a row in TranViewColumnsOf too, since c is used directly. title
// is the caller's buffer of at least kTitleMax + 1 characters.
FlyList ListOf(int fileId, Family family, char* title) {
  const TranViewColumns* c = TranViewColumnsOf(fileId);
  FlyList l{};
  l.file = fileId;
  l.recordLength = kDataFiles[fileId].recordLength;
  l.keyGroups = kListKeyGroups;
  l.fileReaders = true;
  l.columnsFile = c->dictFile;
  // Copies up to the first 0 or the 25th field. Payables lines have 7 fields, so n ends at 7 and
  // columnRows becomes 8.
  int n = 0;
  while (n < kTranViewFields && c->fields[n]) l.fields[n] = c->fields[n], ++n;
  l.columnRows = n + 1;
  // A document list says it views the documents, within the title's room.
  std::snprintf(title, kTitleMax + 1, "%s%s", c->title, family == Family::kDocument ? "- Viewbp " : "");
  l.titleText = title;
  // The document, cash and receivables/payables lists do not search; they
  // mark their rows instead, the documents only while not posted.
  l.noSearchKey = family == Family::kDocument || family == Family::kCash || family == Family::kRecPay;
  if (family == Family::kDocument) l.rowMark = &LookupRowMarkDoc;
  else if (l.noSearchKey) l.rowMark = &LookupRowMark;
  int k = 0;
  l.keys[k++] = FlyUnbind(kPkKeyF5);
  l.keys[k++] = FlyUnbind(kPkKeyF8);
  if (family != Family::kAddress) l.keys[k++] = FlyUnbind(kPkKeyF9);
  l.keys[k++] = {kPkKeyF6, RemovalOf(family)};
  return l;
}

// The list of one file of the family: the result of the run.
int TranViewList(int fileId, ViewState* s) {
  const Family family = s->spec->family;
  // Must be set before the list runs, because F6 reads it through the state.
  s->headerList = fileId == HeaderFile(*s);
  char title[kTitleMax + 1] = {};
  const FlyList list = ListOf(fileId, family, title);
  // Handles and files share their order, so the place of fileId among the family's files gives the
  // handle to list on.
  int16_t handle = s->handles[0];
  for (int i = 0; i < kFamilyFiles; ++i)
    if (s->spec->files[i].file == fileId) handle = s->handles[i];
  // The address file's own key path comes back afterwards.
  FlyKeyPath path(handle);
  // path is declared before the frame and so destroyed after it: the list is gone by the time the
  // key path comes back.
  FlyFrame frame(list, handle, s);
  if (!frame.Ok()) return 0;
  frame.Window(kTop, kLeft, kRows, kWidth);
  frame.StartOnKey("", 0);
  if (family == Family::kAddress) frame.KeyNumber(0);
  return frame.Run();
}

// Each family's list routine is the one list above under the family's name.
int TranViewRecPayList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewAssmDefList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewAssmList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewBackOrderList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewCheckRegList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewCashList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewAddressList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewJournalList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewDocList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewPhysList(int fileId, ViewState* s) { return TranViewList(fileId, s); }
int TranViewSlDetailList(int fileId, ViewState* s) { return TranViewList(fileId, s); }

using ListRoutine = int (*)(int, ViewState*);
// All the routines lead to TranViewList with the same arguments, so the choice does not change the
// result; a family that needs a list of its own gets it by changing its routine alone.
ListRoutine ListRoutineOf(Family f) {
  switch (f) {
    case Family::kRecPay: return &TranViewRecPayList;
    case Family::kAssmDef: return &TranViewAssmDefList;
    case Family::kAssembly: return &TranViewAssmList;
    case Family::kBackOrder: return &TranViewBackOrderList;
    case Family::kCheckReg: return &TranViewCheckRegList;
    case Family::kCash: return &TranViewCashList;
    case Family::kAddress: return &TranViewAddressList;
    case Family::kJournal: return &TranViewJournalList;
    case Family::kDocument: return &TranViewDocList;
    case Family::kPhysical: return &TranViewPhysList;
    case Family::kSalesDetail: return &TranViewSlDetailList;
    default: return &TranViewList;
  }
}

}  // namespace

bool TranViewListed(int fileId) { return FamilyOf(fileId) != nullptr; }

int TranViewFileDispatch(int fileId) {
  ViewState s;
  s.spec = FamilyOf(fileId);
  if (!s.spec) {
    MsgShow(kMsgViewNotListed, kMsgOwnHelp);
    return 0;
  }
  // With the flag set, the payables row opens its header exclusive and its lines and
  // kOIFilePayables accelerated; without it all three are exclusive.
  const int own = SysPrefIsYes(0) ? nx::kModeAccelerated : nx::kModeExclusive;
  // One place more than a family has files, so files ends in a 0 even when all four are used, as
  // for cash.
  int entries[kFamilyFiles + 1] = {};
  int files[kFamilyFiles + 1] = {};
  for (int i = 0; i < kFamilyFiles && s.spec->files[i].file; ++i) {
    const FamilyFile& f = s.spec->files[i];
    const int mode = f.mode == FamilyFile::kOwn         ? own
                     : f.mode == FamilyFile::kExclusive ? nx::kModeExclusive
                                                        : nx::kModeNormal;
    entries[i] = FileSetEntry(f.file, mode);
    files[i] = f.file;
  }
  if (FilesOpen(s.handles, entries[0], entries[1], entries[2], entries[3], 0) != 0) return 0;
  ListRoutineOf(s.spec->family)(fileId, &s);
  // The counts are refreshed through the open handles, so this has to come before FilesClose.
  FileStatusCountRefresh(s.handles, files);
  FilesClose(s.handles);
  return 0;
}
