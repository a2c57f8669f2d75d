/*
 * Shows the invoice history of one customer or vendor on two levels, and apart from that a
 * customer's purchase history. SummaryList fills a HistoryState and lists the summaries of one
 * code; choosing a row or pressing Shift+F7 calls DrillDown, which copies that state, adds the
 * row's invoice number and runs DetailList. The readers find the state through the descriptor and
 * keep to rows whose key begins with the code, or with code and invoice number. Both levels save
 * the handle's position and key path first and afterwards put them back, the path before the
 * position.
 */
#include "lookups/flyhistory.h"

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <iterator>
#include <string>

#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/screenkeys.h"
#include "lookups/flyframe.h"
#include "lookups/lookupkeys.h"
#include "lookups/lookupprint.h"
#include "nexdb/nexdb.h"
#include "panelkit/text.h"
#include "panelkit/util.h"
#include "records/history_record.h"

namespace {

constexpr int kCodeChars = 10;
// Ten characters and the closing zero. The zero is part of the key prefixes, so codes are compared
// over 11 bytes.
constexpr int kCodeSize = 11;
constexpr int kTitleCustSummary = 523;
constexpr int kTitleCustDetail = 524;
constexpr int kTitleVendSummary = 525;
constexpr int kTitleVendDetail = 526;
constexpr int kSubtitleDetail = 713;
constexpr int kSummaryKeysMessage = 705;
constexpr int kSummaryTitleMax = 53;
constexpr int kDetailTitleMax = 64;
constexpr int kSummaryDateAt = offsetof(TagHistSummary, mainDiscountDate);
constexpr int kSummaryAmountAt = offsetof(TagHistSummary, discountAvailable);
// The open invoice is nested in the detail record, so its place there is added to the field's own
// offset.
constexpr int kDetailDateAt = offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, discountDate);
constexpr int kDetailAmountAt = offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, discountAvailable);
// ZeroOld works on raw bytes at these offsets; a changed record layout must stop the build rather
// than clear the wrong bytes.
static_assert(kSummaryDateAt == 41 && kSummaryAmountAt == 117);
static_assert(kDetailDateAt == 50 && kDetailAmountAt == 86);

// One history list's run; a detail list runs on a copy of its summary's.
struct HistoryState {
  bool customers = true;
  char code[kCodeSize] = {};        // blank-padded as the files hold it
  char summaryKey[kCodeSize] = {};  // invoice number of the drill-down
  int summaryFile = 0;
  int detailFile = 0;
  // Both handles belong to the caller; the lists open and close none.
  int16_t summaryHandle = 0;
  int16_t detailHandle = 0;
  int top = 0, left = 0, rows = 0, width = 0;
};

// "ACME" becomes "ACME", six blanks and the zero. A longer text is cut at ten characters, and null
// gives ten blanks. Without the blanks the prefix would not match the keys in the files.
void Pad(const char* text, char out[kCodeSize]) {
  std::memset(out, ' ', kCodeChars);
  out[kCodeChars] = 0;
  if (text) std::memcpy(out, text, strnlen(text, kCodeChars));
}

// size bounds the reading, so text need not end in a zero. The copy does, because the last byte of
// t is left at 0.
std::string Trimmed(const char* text, size_t size) {
  char t[kPkTextMaxChars + 1] = {};
  std::memcpy(t, text, strnlen(text, std::min(size, sizeof t - 1)));
  PkTextTrim(t);
  return t;
}

// The numbered text is a format for one text: only its first "%s" is filled,
// any other '%' stays as it stands, and the result is cut at max characters.
std::string TextFilled(int number, const std::string& value, size_t max) {
  char format[kPkTextMaxChars + 1] = {};
  PkTextGet(number, format, sizeof format);
  std::string text(format);
  const size_t at = text.find("%s");
  // "Invoice %s, 5% off" with "A1" gives "Invoice A1, 5% off". A text without "%s" stays as it is,
  // and a "%s" inside the value is not filled again.
  if (at != std::string::npos) text.replace(at, 2, value);
  if (text.size() > max) text.resize(max);
  return text;
}

// Columns of lookup type 10 show two decimals in ten places.
void AmountFormats(TagLookUp* lookup) {
  auto* f = const_cast<TagLookUpField*>(lookup->fields);  // the frame's own rows
  // Ends at the first row with an empty heading, which the frame keeps after the last column. The
  // columns must therefore have been loaded.
  for (; f && f->heading[0]; ++f) {
    if (f->type == kLookDouble) PkTextCopy(f->format, sizeof f->format, "%10.2f");
  }
}

// A row read before today shows no amount; the file keeps it.
void ZeroOld(void* record, int dateAt, int amountAt) {
  // Works on the row buffer only. The fields are copied with memcpy because offsets such as 41 are
  // not aligned for their types.
  auto* bytes = static_cast<uint8_t*>(record);
  int32_t date = 0;
  std::memcpy(&date, bytes + dateAt, sizeof date);
  // A row dated today keeps its amount; one dated yesterday shows 0.
  if (date < PkToday()) std::memset(bytes + amountAt, 0, sizeof(double));
}

// The rows of one key prefix, as the readers of both levels read them.
int PrefixRows(TagLookUp* lookup, const void* prefix, int length, int file, int dateAt, int amountAt) {
  if (!lookup || !lookup->data) return 9;
  LookupDataBlock* db = lookup->data;
  int st;
  switch (db->operation) {
    case kFdOpNext:
    case kFdOpPrevious:
      st = LookupPrefixStep(db->handle, prefix, length, db->operation, db->keyBuffer, db->record, db->dataLength);
      break;
    case kFdOpFirst:
    case kFdOpLast:
      st = LookupPrefixRead(db->handle, prefix, length, db->operation == kFdOpLast, db->keyBuffer, db->record,
                            db->dataLength);
      break;
    default:
      return 0;
  }
  // Running out of rows is normal and shows no message. Other statuses are shown and passed on
  // unchanged.
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, file, 0);
    return st;
  }
  // Both ways of finding no row are given back as one status, so the list sees a single kind of
  // end.
  if (st != 0) return nx::kEndOfFile;
  ZeroOld(db->record, dateAt, amountAt);
  return 0;
}

int32_t SummaryReader(TagLookUp* lookup) {
  const HistoryState* run = FlyStateOf<HistoryState>(lookup);
  return PrefixRows(lookup, run->code, kCodeSize, run->summaryFile, kSummaryDateAt, kSummaryAmountAt);
}

int32_t DetailReader(TagLookUp* lookup) {
  const HistoryState* run = FlyStateOf<HistoryState>(lookup);
  char prefix[2 * kCodeSize];
  // The prefix is 22 bytes, code then invoice number, each with its closing zero. The zero after
  // the code keeps the second part at byte 11, where the key has it.
  std::memcpy(prefix, run->code, kCodeSize);
  std::memcpy(prefix + kCodeSize, run->summaryKey, kCodeSize);
  return PrefixRows(lookup, prefix, sizeof prefix, run->detailFile, kDetailDateAt, kDetailAmountAt);
}

// The list with other columns of its dictionary.
FlyList OtherColumns(FlyList list, int rows, std::initializer_list<int> fields) {
  list.columnRows = rows;
  // The old numbers are cleared because the frame counts fields up to the first 0. The vendor
  // detail list has 15 fields and kDetail 16; without this the old sixteenth, 17, would show a
  // second time.
  std::fill(std::begin(list.fields), std::end(list.fields), 0);
  std::copy(fields.begin(), fields.end(), list.fields);
  return list;
}

// Both levels' columns come from the customer files' dictionaries; the
// vendor lists leave out the customer's own column.
const FlyList kDetail{
    .recordLength = kHistDetailSize,
    .columnsFile = kCustHistoryFile, .columnRows = 17,
    .fields = {5, 15, 11, 10, 9, 23, 24, 6, 14, 13, 25, 3, 1, 9, 16, 17},
    .filterFile = kCustHistorySummaryFile, .filterRows = 3, .filterFields = {1, 2},
    .keys = {FlyUnbind(kPkKeyF5)},
    .keyNumber = kHistKeyInvoiceDate,
    .readRecord = &DetailReader,
    .readSearch = &LookupReadSearch,
    .rowPosition = &LookupReadPos,
    .print = &LookupPrint,
};
// One field fewer than the customer list, so 16 rows still leave an empty one at the end.
const FlyList kVendDetail = OtherColumns(kDetail, 16, {5, 15, 11, 10, 9, 23, 24, 6, 14, 13, 25, 1, 9, 16, 17});

void DetailList(HistoryState& run) {
  const bool customers = run.customers;
  // The shared declaration is constant; this copy takes the file number of the run.
  FlyList declared = customers ? kDetail : kVendDetail;
  declared.file = run.detailFile;
  FlyFrame frame(declared, run.detailHandle, &run);
  const std::string code = Trimmed(run.code, kCodeSize);
  const int titleNo = customers ? kTitleCustDetail : kTitleVendDetail;
  frame.Title(TextFilled(titleNo, code, kDetailTitleMax).c_str());
  // The printed title is the same text filled with nothing, so the code is left out of it.
  const std::string printTitle = TextFilled(titleNo, "", kDetailTitleMax);
  frame.PrintTitle(printTitle.c_str());
  const std::string subtitle = TextFilled(kSubtitleDetail, Trimmed(run.summaryKey, kCodeSize),
                                          sizeof frame.lookup.subtitle - 1);
  frame.Subtitle(subtitle.c_str());
  // Checked before the handle is touched, so this way out has nothing to put back.
  if (!frame.Ok()) return;
  AmountFormats(&frame.lookup);

  const int16_t h = run.detailHandle;
  // Taken before the key path changes and the list starts reading, as both can move the handle.
  const uint32_t position = FlyPositionOf(h);
  FlyKeyPath keyPath(h);
  NxSetDefaults(h, kHistKeyInvoiceDate, -1);
  // One line lower than the summary list, whose top line stays in view.
  frame.Window(run.top + 1, run.left, run.rows, run.width);
  // Starts on code and invoice number together. Without an invoice number no start key is set.
  if (!PkTextIsBlank(run.summaryKey)) {
    char key[2 * kCodeSize];
    std::memcpy(key, run.code, kCodeSize);
    std::memcpy(key + kCodeSize, run.summaryKey, kCodeSize);
    frame.StartOnKey(key, sizeof key);
  }
  // In the order of the list's filter fields, 1 and 2. The values point into run, which outlives
  // the dialog.
  void* values[2] = {run.code, run.summaryKey};
  frame.FilterRun(values);
  // The path goes back before the record is read again, so that the handle stands on that record
  // along the caller's path.
  keyPath.Restore();
  // The frame's row serves as the buffer, since the dialog no longer needs it.
  FlyStandOn(h, position, frame.Row(), kHistDetailSize);
}

// Shift+F7 or a chosen summary: the details of the highlighted one; the
// summary list stays.
int32_t DrillDown(TagLookUp* lookup) {
  // A copy, so the summary list's own state keeps its empty invoice number while the details run.
  HistoryState detail = *FlyStateOf<HistoryState>(lookup);
  // With no row on show the record buffer holds nothing to drill into, so the invoice number is
  // cleared instead.
  if (lookup->rowShown && lookup->data && lookup->data->record) {
    Pad(static_cast<const char*>(lookup->data->record) + offsetof(TagHistSummary, invoiceNumber),
        detail.summaryKey);
  } else {
    std::memset(detail.summaryKey, 0, sizeof detail.summaryKey);
  }
  DetailList(detail);
  return 0;
}

const FlyList kSummary{
    .recordLength = kHistSummarySize,
    .columnsFile = kCustHistorySummaryFile, .columnRows = 17,
    .fields = {2, 14, 9, 10, 7, 11, 12, 13, 8, 1, 3, 4, 15, 16, 17, 19},
    .filterFile = kCustHistorySummaryFile, .filterRows = 2, .filterFields = {1},
    .keyLines = kSummaryKeysMessage,
    .keys = {FlyUnbind(kPkKeyF5), {kPkKeyShiftF7, &DrillDown}},
    .keyNumber = kHistSumKeyInvoice,
    .readRecord = &SummaryReader,
    .rowPosition = &LookupReadPos,
    .select = &DrillDown,
    .print = &LookupPrint,
};
// Leaves out field 3 of the customer list; the other fields keep their order.
const FlyList kVendSummary = OtherColumns(kSummary, 16, {2, 14, 9, 10, 7, 11, 12, 13, 8, 1, 4, 15, 16, 17, 19});

// Only shows the history: the result is 0 whatever the user does. code may be null, which Pad
// turns into blanks.
int SummaryList(bool customers, const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left,
                int rows, int width) {
  HistoryState run;
  run.customers = customers;
  Pad(code, run.code);
  run.summaryFile = customers ? kCustHistorySummaryFile : kVendHistorySummaryFile;
  run.detailFile = customers ? kCustHistoryFile : kVendHistoryFile;
  run.summaryHandle = summaryHandle;
  run.detailHandle = detailHandle;
  run.top = top;
  run.left = left;
  run.rows = rows;
  run.width = width;

  FlyList declared = customers ? kSummary : kVendSummary;
  declared.file = run.summaryFile;
  FlyFrame frame(declared, summaryHandle, &run);
  const std::string trimmed = Trimmed(run.code, kCodeSize);
  const int titleNo = customers ? kTitleCustSummary : kTitleVendSummary;
  frame.Title(TextFilled(titleNo, trimmed, kSummaryTitleMax).c_str());
  const std::string printTitle = TextFilled(titleNo, "", kSummaryTitleMax);
  frame.PrintTitle(printTitle.c_str());
  if (!frame.Ok()) return 0;
  AmountFormats(&frame.lookup);

  const uint32_t position = FlyPositionOf(summaryHandle);
  FlyKeyPath keyPath(summaryHandle);
  NxSetDefaults(summaryHandle, kHistSumKeyInvoice, -1);
  frame.Window(top, left, rows, width);
  // The start key is the padded code; StartOnKey clears the bytes behind it, so the list opens at
  // the beginning of that code's rows. The test uses the caller's text, and a blank one sets no
  // start key.
  if (!PkTextIsBlank(code)) frame.StartOnKey(run.code, kCodeSize);
  void* values[1] = {run.code};
  // run stays alive through this call, which matters because the readers, DrillDown and values all
  // point into it.
  frame.FilterRun(values);
  keyPath.Restore();
  FlyStandOn(summaryHandle, position, frame.Row(), kHistSummarySize);
  return 0;
}

// Bound to F10, so that this key chooses the highlighted row through the dialog's own message.
int32_t ChooseRow(TagLookUp* lookup) {
  LookupSendMsg(lookup, kFdMsgChoose);
  return 1;
}

const FlyList kPurchaseHistory{
    .recordLength = kPurchaseHistoryRowSize,
    .titleText = "Lookup Customer Purchase History",
    .keyGroups = 227,
    .keys = {FlyUnbind(kPkKeyF5), {kPkKeyF10, &ChooseRow}},
    .keyNumber = 0,
    .dialog = FlyList::kFixedCols,
};

}  // namespace

int FlyCustHistory(const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left, int rows,
                   int width) {
  return SummaryList(true, code, summaryHandle, detailHandle, top, left, rows, width);
}

int FlyVendHistory(const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left, int rows,
                   int width) {
  return SummaryList(false, code, summaryHandle, detailHandle, top, left, rows, width);
}

// row is the caller's buffer and must hold kPurchaseHistoryRowSize bytes, as the list works on it
// directly. A null row or a handle of 0 or less gives 0 before anything is read.
int FlyCustPurchaseHistory(int16_t handle, void* row) {
  if (!row || handle <= 0) return 0;
  // Filled here rather than from a dictionary; OwnColumns copies the array, so it may be local.
  TagLookUpField columns[kFdPurchaseColumns + 1] = {};
  for (int i = 0; i < kFdPurchaseColumns; ++i) FdPurchaseColumnAt(i, &columns[i]);

  FlyFrame frame(kPurchaseHistory, handle);
  // Set before the run, so that the list reads along key 0 whichever path the caller had used.
  NxSetDefaults(handle, 0, -1);
  frame.Window(5, 15, 15, 50);
  frame.OwnColumns(columns, kFdPurchaseColumns);
  frame.RowBuffer(row);
  return frame.Run() ? 1 : 0;
}
