/*
 * Pick lists over the customer and vendor files, and a list of the distinct values one customer
 * field holds. FlyCustVend serves both master files: it adapts a constant list description to the
 * call, runs the frame on the caller's handle, then restores the key path and settles the handle
 * on a record. CCustValueLookDlg works from memory instead: Run has Fill collect the values in
 * index order, and the frame then moves through them by calling ReadRow, RowPosition and Search,
 * which share the current row number.
 */
#include "lookups/flycustvend.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dbtable.h"
#include "core/dberror.h"
#include "core/menunotice.h"
#include "core/messages.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "lookups/lookupkeys.h"
#include "lookups/lookupprefs.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "records/custvend_record.h"

namespace {

constexpr int kStatusField = 69;
constexpr int kKeysMessage = 575;   // the customer list's own key lines (F3)
constexpr unsigned kKeyGroups = 227;
constexpr int kValueLength = 253;

// Stays null until FlyCustHistoryViewSet supplies a routine; until then F3 on the customer list
// shows nothing.
CustHistoryViewRoutine g_historyView = nullptr;

// Does nothing unless a row is on show and its code is not blank. The code is cut at the field's
// size because a full field need not end in a zero byte.
int32_t HistoryKey(TagLookUp* lookup) {
  if (!lookup || !lookup->data || !lookup->data->record) return 0;
  LookupDataBlock* db = lookup->data;
  const auto* rec = static_cast<const char*>(db->record);
  if (!lookup->rowShown || PkTextIsBlank(std::string(rec, strnlen(rec, sizeof(TagCustVend::code))).c_str())) return 0;
  uint32_t at = 0;
  // The view works on the list's own handle and may move it, so the position is noted first and
  // put back afterwards. If it could not be read, no restore is attempted.
  const bool saved = NxPosition(nx::kOpGetPosition, db->handle, &at) == 0;
  if (g_historyView) g_historyView(std::string(rec, strnlen(rec, sizeof(TagCustVend::code))).c_str(), db->handle);
  if (saved) NxPosition(nx::kOpRestorePosition, db->handle, &at);
  return 0;
}

const FlyList kCustomerList{
    .file = kCustomerFile, .recordLength = kCustVendRecordSize, .title = 434,
    .columnsFile = kCustomerFile, .columnRows = 8, .fields = {1, 53, 14, 6, 25, 54},
    .keyGroups = kKeyGroups, .keyLines = kKeysMessage,
    .keys = {FlyUnbind(kPkKeyF5), {kPkKeyShiftF9, &LookupSwitch}, {kPkKeyF3, &HistoryKey}},
};
// Unlike the customer list, this one has no history key and no key lines of its own.
const FlyList kVendorList{
    .file = kVendorFile, .recordLength = kCustVendRecordSize, .title = 435,
    .columnsFile = kVendorFile, .columnRows = 8, .fields = {1, 53, 14, 25, 54},
    .keyGroups = kKeyGroups,
    .keys = {FlyUnbind(kPkKeyF5), {kPkKeyShiftF9, &LookupSwitch}},
};

}  // namespace

// Returns the routine just set, not the one it replaces.
CustHistoryViewRoutine FlyCustHistoryViewSet(CustHistoryViewRoutine routine) { return g_historyView = routine; }

// Lets the user pick a customer or vendor and returns whether one was chosen. The record is
// written only on a choice and must hold kCustVendRecordSize bytes. With keep set, leaving without
// a choice settles the handle on the position it had on entry; otherwise that position is 0.
bool FlyCustVend(const char* start, int keep, int16_t handle, int file, void* record, int top, int left, int rows,
                 int width, LookupRoutine keyRoutine, uint8_t activeOnly) {
  if (!record || handle <= 0) return false;
  // A file number other than the vendor file is treated as a customer file and kept, so the list
  // opens on that very file.
  const bool customers = file != kVendorFile;
  if (!customers) file = kVendorFile;
  const int type = customers ? 1 : 2;
  int first = 0, second = 0, keyNumber = 0;
  char remembered[42] = {};
  LookupTypeDefaults(&first, &second, &keyNumber, remembered, type);

  // Works on a copy, since the file and the filter differ from call to call while the declared
  // lists are shared constants.
  FlyList declared = customers ? kCustomerList : kVendorList;
  declared.file = declared.columnsFile = file;
  if (activeOnly) {
    declared.filterFile = file;
    declared.filterRows = 2;
    declared.filterFields[0] = kStatusField;
  }
  FlyFrame frame(declared, handle);
  if (!frame.Ok()) return false;

  uint32_t position = keep ? FlyPositionOf(handle) : 0;
  frame.AddEdit(keyRoutine);
  frame.KeyNumber(static_cast<int16_t>(keyNumber));
  // Has to come before the key path is switched in the next line, so that Restore can bring back
  // the caller's path and not the list's.
  FlyKeyPath caller(handle);
  NxSetDefaults(handle, frame.data.keyNumber, -1);
  frame.Window(top, left, rows, width);
  frame.Start(start, remembered);

  bool chosen;
  if (activeOnly) {
    char active = kCustVendActive;
    void* values[1] = {&active};
    LookupTempIndex index;
    LookupKeyLead lead{handle, nx::kTempKeyNumber, {kCustVendActive}, 1};
    // The temporary index is tried only if the list starts on a key. If it cannot be made, the
    // list still runs with the filter alone, and searches carry no leading status byte.
    if (frame.StartsOnKey() && index.Make(handle, offsetof(TagCustVend, activeFlag), 1)) {
      // The index puts the status byte ahead of the code: searches carry it.
      frame.State(&lead);
      frame.lookup.searchEdit = &LookupLeadSearchEdit;
    }
    // The filter gets the address of the local status byte, which therefore has to live until the
    // run is over.
    chosen = frame.FilterRun(values) != 0;
  } else {
    chosen = frame.Run() != 0;
  }

  if (chosen) {
    // The row is copied out before FlyStandOn below is handed the same buffer.
    std::memcpy(record, frame.Row(), kCustVendRecordSize);
    const auto* rec = reinterpret_cast<const TagCustVend*>(frame.Row());
    LookupMasterChoiceSet(type, rec->code, rec->address.name);
    position = FlyChosenPosition(handle, file);
  }
  // The key path goes back first, so the handle is settled on its record under the caller's path.
  caller.Restore();
  FlyStandOn(handle, position, frame.Row(), kCustVendRecordSize);
  return chosen;
}

bool FlyCustomers(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
                  LookupRoutine keyRoutine, uint8_t activeOnly) {
  return FlyCustVend(start, keep, handle, kCustomerFile, record, top, left, rows, width, keyRoutine, activeOnly);
}

bool FlyVendors(const char* start, int keep, int16_t handle, void* record, int top, int left, int rows, int width,
                LookupRoutine keyRoutine, uint8_t activeOnly) {
  return FlyCustVend(start, keep, handle, kVendorFile, record, top, left, rows, width, keyRoutine, activeOnly);
}

// ---- CCustValueLookDlg ---------------------------------------------------------------

const FlyList CCustValueLookDlg::kValueList{
    .readRecord = &CCustValueLookDlg::ReadRow,
    .readSearch = &CCustValueLookDlg::Search,
    .rowPosition = &CCustValueLookDlg::RowPosition,
    .noSearchKey = true,
    .dialog = FlyList::kPlain,
};

CCustValueLookDlg::CCustValueLookDlg(int fieldNumber, int title) : fieldNumber_(fieldNumber), title_(title) {}

CCustValueLookDlg::~CCustValueLookDlg() { values_.clear(); }

void CCustValueLookDlg::AddSortColumns(int) {
  sortColumn_ = 0;
  sortOrder_ = 0;
}

// Collects the distinct values of one field, given its offset in the record and the width to
// compare. On failure it returns false and may leave part of the values behind, so the list must
// not be shown then.
bool CCustValueLookDlg::Fill(int offset, int width) {
  values_.clear();
  current_ = -1;
  CDbTblActiveCustVend table;
  int st = table.Open(kCustomerFile, nx::kModeNormal);
  if (st != 0) {
    MsgDbError(st, 1, -100, kCustomerFile, 0);
    return false;
  }
  int path = 0, lock = 0;
  table.GetDefaults(&path, &lock);
  // The field's own index (the handle's alone) orders the values, so each
  // distinct one comes once.
  if (table.CreateSupIndex(kCustomerFile, static_cast<int16_t>(fieldNumber_)) != 0) {
    table.Close();
    return false;
  }
  std::vector<uint8_t> rec(kCustVendRecordSize, 0);
  char key[nx::kMaxKeyLength] = {};
  char last[kValueLength] = {};
  // Capped at one less than the buffer, so that last keeps a terminating zero even for the widest
  // text.
  const int n = std::min(width, kValueLength - 1);
  bool ok = true;
  for (st = table.Read(nx::kOpGetFirst, key, rec.data(), kCustVendRecordSize); st == 0;
       st = table.Read(nx::kOpGetNext, key, rec.data(), kCustVendRecordSize)) {
    const char* text = reinterpret_cast<const char*>(rec.data() + offset);
    // Comparing with the previous value is enough, because equal values are neighbours in index
    // order: A, A, B yields A, B. As last starts out empty, leading records with an empty text are
    // passed over.
    if (std::strncmp(text, last, n) == 0) continue;
    std::memset(last, 0, sizeof last);
    std::memcpy(last, text, strnlen(text, n));
    // A code is stored blank-padded; the list offers it as it is typed.
    size_t length = std::strlen(last);
    while (length > 0 && last[length - 1] == ' ') --length;
    // If a value cannot be stored, the walk ends with a message and the whole fill counts as
    // failed.
    try {
      values_.emplace_back(last, length);
    } catch (...) {
      MsgShow(1, 1);
      ok = false;
      break;
    }
  }
  // A read failure would show a shortened list as if it were whole.
  if (ok && st != 0 && st != nx::kEndOfFile) {
    MsgDbError(st, 1, nx::kOpGetNext, kCustomerFile, 0);
    ok = false;
  }
  // The index made for this walk is dropped and the earlier path selected again while the table is
  // still open.
  table.DropSupIndex();
  table.SelectIndex(path);
  table.Close();
  return ok;
}

// Takes the starting text in value and returns the chosen one in it. The caller's buffer needs
// room for the field's widest text and its terminator, as the copy at the end checks no length. A
// null value is allowed; the choice is then not handed back.
int CCustValueLookDlg::Run(char* value) {
  TagLookUpField column[2] = {};
  if (DictFieldsGet(FileName(kCustomerFile), sizeof column, column, fieldNumber_, 0) != 0) return 0;
  const int offset = column[0].offset;
  const int width = PkFormatWidth(column[0].format) + 1;
  if (!Fill(offset, width)) return 0;
  // The dictionary's offset is the field's place in the customer record. The rows here are the
  // bare values, so the column starts at 0.
  column[0].offset = 0;

  FlyFrame frame(kValueList, 0, this);
  frame.Title(title_);
  frame.OwnColumns(column, 1);
  if (!value || PkTextIsBlank(value)) {
    current_ = values_.empty() ? -1 : 0;
  } else {
    // Trims the caller's buffer in place, so the text may change even if nothing is chosen. The
    // current row stays at -1 until the frame searches or reads.
    PkTextNormalize(value, kPkTrimBoth);
    frame.Start(value);
  }
  // The row buffers point straight into the stored strings, so values_ must not change while the
  // frame runs.
  frame.RowBuffer(current_ >= 0 ? const_cast<char*>(values_[current_].c_str()) : nullptr);
  frame.Window(5, 5, 15, 35);
  AddSortColumns(0);
  const int result = frame.Run();
  if (result && value && current_ >= 0) std::strcpy(value, values_[current_].c_str());
  return result;
}

// Returns 1 for an empty list or a step past either end and leaves the current row alone.
// Operations other than next, previous and last start at the first value.
int32_t CCustValueLookDlg::ReadRow(TagLookUp* lookup) {
  auto* self = FlyStateOf<CCustValueLookDlg>(lookup);
  const int n = int(self->values_.size());
  if (n == 0) return 1;
  int to;
  switch (lookup->data->operation) {
    case kFdOpNext: to = self->current_ + 1; break;
    case kFdOpPrevious: to = self->current_ - 1; break;
    case kFdOpLast: to = n - 1; break;
    default: to = 0; break;
  }
  if (to < 0 || to >= n) return 1;
  self->current_ = to;
  lookup->data->record = const_cast<char*>(self->values_[to].c_str());
  return 0;
}

int32_t CCustValueLookDlg::RowPosition(TagLookUp* lookup) {
  auto* self = FlyStateOf<CCustValueLookDlg>(lookup);
  LookupDataBlock* db = lookup->data;
  switch (db->operation) {
    // Saved one higher than the row number, so that 0 means no row; row 0 is saved as 1.
    case kFdOpSave1: db->position1 = uint32_t(self->current_ + 1); break;
    case kFdOpSave2: db->position2 = uint32_t(self->current_ + 1); break;
    case kFdOpGoto1:
    case kFdOpGoto2: {
      const int at = int(db->operation == kFdOpGoto1 ? db->position1 : db->position2) - 1;
      if (at < 0 || at >= int(self->values_.size())) return nx::kInvalidRecordAddress;
      self->current_ = at;
      db->record = const_cast<char*>(self->values_[at].c_str());
      break;
    }
    default: break;
  }
  return 0;
}

// Finds the row for a typed text. With Miller and Moore stored, "mo" passes over Miller and stops
// at Moore, whose full value then replaces the text in the key buffer. Empty text matches the
// first value. Returns 2 when a row was found and 3 when none was, in which case the current row
// does not move.
int32_t CCustValueLookDlg::Search(TagLookUp* lookup) {
  auto* self = FlyStateOf<CCustValueLookDlg>(lookup);
  LookupDataBlock* db = lookup->data;
  const std::string text(db->keyBuffer, strnlen(db->keyBuffer, sizeof db->keyBuffer));
  // The first value at or after the text, compared over the text's length
  // without regard to case.
  for (int i = 0; i < int(self->values_.size()); ++i) {
    if (strncasecmp(self->values_[i].c_str(), text.c_str(), text.size()) >= 0) {
      self->current_ = i;
      db->record = const_cast<char*>(self->values_[i].c_str());
      PkTextCopy(db->keyBuffer, sizeof db->keyBuffer, self->values_[i].c_str());
      return 2;
    }
  }
  return 3;
}
