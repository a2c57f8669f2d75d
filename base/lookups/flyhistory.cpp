#include "lookups/flyhistory.h"

#include <cstddef>
#include <cstring>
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
constexpr int kDetailDateAt = offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, discountDate);
constexpr int kDetailAmountAt = offsetof(TagHistDetail, item) + offsetof(TagOpenInvoice, discountAvailable);
static_assert(kSummaryDateAt == 41 && kSummaryAmountAt == 117);
static_assert(kDetailDateAt == 50 && kDetailAmountAt == 86);

// One history list's run; a detail list runs on a copy of its summary's.
struct HistoryState {
  bool customers = true;
  char code[kCodeSize] = {};        // blank-padded as the files hold it
  char summaryKey[kCodeSize] = {};  // invoice number of the drill-down
  int summaryFile = 0;
  int detailFile = 0;
  int16_t summaryHandle = 0;
  int16_t detailHandle = 0;
  int top = 0, left = 0, rows = 0, width = 0;
};

void Pad(const char* text, char out[kCodeSize]) {
  std::memset(out, ' ', kCodeChars);
  out[kCodeChars] = 0;
  if (text) std::memcpy(out, text, strnlen(text, kCodeChars));
}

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
  if (at != std::string::npos) text.replace(at, 2, value);
  if (text.size() > max) text.resize(max);
  return text;
}

// Columns of lookup type 10 show two decimals in ten places.
void AmountFormats(TagLookUp* lookup) {
  auto* f = const_cast<TagLookUpField*>(lookup->fields);  // the frame's own rows
  for (; f && f->heading[0]; ++f) {
    if (f->type == kLookDouble) PkTextCopy(f->format, sizeof f->format, "%10.2f");
  }
}

// A row read before today shows no amount; the file keeps it.
void ZeroOld(void* record, int dateAt, int amountAt) {
  auto* bytes = static_cast<uint8_t*>(record);
  int32_t date = 0;
  std::memcpy(&date, bytes + dateAt, sizeof date);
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
  if (st != 0 && st != nx::kEndOfFile && st != nx::kKeyNotFound) {
    MsgDbError(st, 1, nx::kOpGetGreaterOrEqual, file, 0);
    return st;
  }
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
  std::memcpy(prefix, run->code, kCodeSize);
  std::memcpy(prefix + kCodeSize, run->summaryKey, kCodeSize);
  return PrefixRows(lookup, prefix, sizeof prefix, run->detailFile, kDetailDateAt, kDetailAmountAt);
}

void DetailList(HistoryState& run) {
  const bool customers = run.customers;
  FlyFrame frame(run.detailFile, kHistDetailSize, run.detailHandle);
  frame.State(&run);
  const std::string code = Trimmed(run.code, kCodeSize);
  const int titleNo = customers ? kTitleCustDetail : kTitleVendDetail;
  frame.Title(TextFilled(titleNo, code, kDetailTitleMax).c_str());
  const std::string printTitle = TextFilled(titleNo, "", kDetailTitleMax);
  frame.lookup.printTitle = printTitle.c_str();
  const std::string subtitle = TextFilled(kSubtitleDetail, Trimmed(run.summaryKey, kCodeSize),
                                          sizeof frame.lookup.subtitle - 1);
  PkTextCopy(frame.lookup.subtitle, sizeof frame.lookup.subtitle, subtitle.c_str());

  const bool columns = customers
                           ? frame.Columns(kCustHistoryFile, 17, {5, 15, 11, 10, 9, 23, 24, 6, 14, 13, 25, 3, 1, 9, 16, 17})
                           : frame.Columns(kCustHistoryFile, 16, {5, 15, 11, 10, 9, 23, 24, 6, 14, 13, 25, 1, 9, 16, 17});
  if (!columns) return;
  AmountFormats(&frame.lookup);
  if (!frame.FilterColumns(kCustHistorySummaryFile, 3, {1, 2})) return;

  const int16_t h = run.detailHandle;
  const uint32_t position = FlyPositionOf(h);
  FlyKeyPath keyPath(h);
  NxSetDefaults(h, kHistKeyInvoiceDate, -1);
  frame.Keys(0);
  frame.data.keyNumber = kHistKeyInvoiceDate;
  frame.Window(run.top + 1, run.left, run.rows, run.width);
  if (PkTextIsBlank(run.summaryKey)) {
    frame.lookup.startMode = kFdStartFirst;
  } else {
    std::memcpy(frame.data.keyBuffer, run.code, kCodeSize);
    std::memcpy(frame.data.keyBuffer + kCodeSize, run.summaryKey, kCodeSize);
    frame.lookup.startMode = kFdStartKey;
  }
  frame.lookup.readRecord = &DetailReader;
  frame.lookup.readSearch = &LookupReadSearch;
  frame.lookup.rowPosition = &LookupReadPos;
  frame.lookup.print = &LookupPrint;
  void* values[2] = {run.code, run.summaryKey};
  frame.FilterRun(values);
  keyPath.Restore();
  FlyStandOn(h, position, frame.Row(), kHistDetailSize);
}

// Shift+F7 or a chosen summary: the details of the highlighted one; the
// summary list stays.
int32_t DrillDown(TagLookUp* lookup) {
  HistoryState detail = *FlyStateOf<HistoryState>(lookup);
  if (lookup->rowShown && lookup->data && lookup->data->record) {
    Pad(static_cast<const char*>(lookup->data->record) + offsetof(TagHistSummary, invoiceNumber),
        detail.summaryKey);
  } else {
    std::memset(detail.summaryKey, 0, sizeof detail.summaryKey);
  }
  DetailList(detail);
  return 0;
}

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

  FlyFrame frame(run.summaryFile, kHistSummarySize, summaryHandle);
  frame.State(&run);
  const std::string trimmed = Trimmed(run.code, kCodeSize);
  const int titleNo = customers ? kTitleCustSummary : kTitleVendSummary;
  frame.Title(TextFilled(titleNo, trimmed, kSummaryTitleMax).c_str());
  const std::string printTitle = TextFilled(titleNo, "", kSummaryTitleMax);
  frame.lookup.printTitle = printTitle.c_str();

  const bool columns =
      customers ? frame.Columns(kCustHistorySummaryFile, 17, {2, 14, 9, 10, 7, 11, 12, 13, 8, 1, 3, 4, 15, 16, 17, 19})
                : frame.Columns(kCustHistorySummaryFile, 16, {2, 14, 9, 10, 7, 11, 12, 13, 8, 1, 4, 15, 16, 17, 19});
  if (!columns) return 0;
  AmountFormats(&frame.lookup);
  if (!frame.FilterColumns(kCustHistorySummaryFile, 2, {1})) return 0;

  const uint32_t position = FlyPositionOf(summaryHandle);
  FlyKeyPath keyPath(summaryHandle);
  NxSetDefaults(summaryHandle, kHistSumKeyInvoice, -1);
  frame.Keys(0, kSummaryKeysMessage);
  LookupKeyBind(&frame.lookup, kPkKeyShiftF7, &DrillDown);
  frame.data.keyNumber = kHistSumKeyInvoice;
  frame.Window(top, left, rows, width);
  if (PkTextIsBlank(code)) {
    frame.lookup.startMode = kFdStartFirst;
  } else {
    std::memcpy(frame.data.keyBuffer, run.code, kCodeSize);
    frame.lookup.startMode = kFdStartKey;
  }
  frame.lookup.readRecord = &SummaryReader;
  frame.lookup.rowPosition = &LookupReadPos;
  frame.lookup.select = &DrillDown;
  frame.lookup.print = &LookupPrint;
  void* values[1] = {run.code};
  frame.FilterRun(values);
  keyPath.Restore();
  FlyStandOn(summaryHandle, position, frame.Row(), kHistSummarySize);
  return 0;
}

int32_t ChooseRow(TagLookUp* lookup) {
  LookupSendMsg(lookup, kFdMsgChoose);
  return 1;
}

}  // namespace

int FlyCustHistory(const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left, int rows,
                   int width) {
  return SummaryList(true, code, summaryHandle, detailHandle, top, left, rows, width);
}

int FlyVendHistory(const char* code, int16_t summaryHandle, int16_t detailHandle, int top, int left, int rows,
                   int width) {
  return SummaryList(false, code, summaryHandle, detailHandle, top, left, rows, width);
}

int LookupRunFixedCols(TagLookUp* lookup) { return FdFixedColsRun(lookup, kLookupMode); }

int FlyCustPurchaseHistory(int16_t handle, void* row) {
  if (!row || handle <= 0) return 0;
  TagLookUpField columns[kFdPurchaseColumns + 1] = {};
  for (int i = 0; i < kFdPurchaseColumns; ++i) FdPurchaseColumnAt(i, &columns[i]);

  FlyFrame frame(0, kPurchaseHistoryRowSize, handle);
  frame.Keys(227);
  LookupKeyBind(&frame.lookup, kPkKeyF10, &ChooseRow);
  NxSetDefaults(handle, 0, -1);
  frame.Window(5, 15, 15, 50);
  frame.Title("Lookup Customer Purchase History");
  frame.lookup.startMode = kFdStartFirst;
  frame.lookup.fields = columns;
  frame.data.keyNumber = 0;
  frame.data.record = row;
  return LookupRunFixedCols(&frame.lookup) ? 1 : 0;
}
