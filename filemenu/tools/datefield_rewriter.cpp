/*
 * Turns short stored dates into eight-digit ones, record by record, in the data files a control
 * text file names. The calls go OpenControl, ReadFolderLine, then ReadLine, ParseLine and
 * RewriteFile for each further line; ParseLine leaves the name, key and offsets in members that
 * RewriteFile works from. The period table has its own path through LoadPeriods, ConvertPeriods
 * and SavePeriods. RewriteFile looks period dates up in that table with converted dates, so the
 * table has to be loaded and converted before a line with a "P" item is run.
 */
#include "tools/datefield_rewriter.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/datafiles.h"
#include "core/datafiletable.h"
#include "core/dberror.h"
#include "core/filehandle.h"
#include "core/periods.h"
#include "core/prefread.h"
#include "import/import_record.h"
#include "nexdb/nexdb.h"
#include "panelkit/files.h"
#include "panelkit/text.h"
#include "tools/tool_messages.h"

namespace {

constexpr int32_t kCenturyBase = 19000000;
constexpr int16_t kOpOpen = -100;
constexpr int kRecordMax = 2048;
constexpr int kMsgTooManyDates = 1489;
constexpr int kMsgOutsideRecord = 1495;

// Digits only: a sign or blank is refused, so "T 12" fails once its letter is cut off. At most six
// digits keep atoi within an int.
bool NumberItem(const std::string& text, int* out) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos || text.size() > 6) return false;
  *out = std::atoi(text.c_str());
  return true;
}

std::string Trimmed(std::string text) {
  const size_t b = text.find_first_not_of(" \t");
  if (b == std::string::npos) return std::string();
  return text.substr(b, text.find_last_not_of(" \t") - b + 1);
}

}  // namespace

// 990131 becomes 19990131 and 1050131 becomes 20050131. Both are then at or above the base, so a
// second run leaves them alone.
int32_t DateFieldConvert(int32_t date) { return date != 0 && date < kCenturyBase ? date + kCenturyBase : date; }

DateFieldRewriter::DateFieldRewriter(const char* controlPath) : controlPath_(controlPath ? controlPath : "") {
  for (int& d : dates_) d = -1;
}

DateFieldRewriter::~DateFieldRewriter() {
  if (control_ >= 0) PkTextFileClose(control_);
}

bool DateFieldRewriter::OpenControl() {
  if (control_ >= 0) return true;
  return PkTextFileOpen(&control_, controlPath_.c_str(), kLineMax) == 0;
}

// Also -1 when the control file is not open. An empty line gives 0, so the end is tested with < 0.
int DateFieldRewriter::ReadLine() {
  char text[kLineMax + 1];
  if (control_ < 0 || PkTextFileReadLine(control_, text) != 0) return -1;
  ++lineNumber_;
  line_ = text;
  return int(line_.size());
}

bool DateFieldRewriter::ReadFolderLine() {
  if (control_ < 0 || PkTextFileRewind(control_) != 0) return false;
  lineNumber_ = 0;
  if (ReadLine() < 0) return false;
  char folder[1024];
  PkTextCopy(folder, sizeof folder, Trimmed(line_).c_str());
  if (folder[0] == 0 || !ImportPathNormalize(folder, sizeof folder)) return false;
  folder_ = folder;
  return true;
}

// "A.DB,0,8,T20,P36" gives dates_ 8 and 20, periodSource_ 20 and periodField_ 36. The members are
// reset first so that nothing of the previous line stays.
bool DateFieldRewriter::ParseLine() {
  for (int& d : dates_) d = -1;
  dateCount_ = 0;
  period_ = false;
  periodSource_ = periodField_ = -1;
  std::vector<std::string> items;
  size_t start = 0;
  for (;;) {
    const size_t comma = line_.find(',', start);
    items.push_back(Trimmed(line_.substr(start, comma == std::string::npos ? std::string::npos : comma - start)));
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  int key = 0;
  if (items.size() < 2 || items[0].empty() || !NumberItem(items[1], &key)) return false;
  fileName_ = items[0];
  keyNumber_ = int16_t(key);
  for (size_t i = 2; i < items.size(); ++i) {
    const std::string& item = items[i];
    if (item.empty()) continue;
    const char kind = char(std::toupper(static_cast<unsigned char>(item[0])));
    int offset = 0;
    if (!NumberItem(kind == 'T' || kind == 'P' ? item.substr(1) : item, &offset)) return false;
    if (kind == 'P') {
      period_ = true;
      periodField_ = offset;
      break;
    }
    if (dateCount_ == kDateItemsMax) {
      ToolMessageWithNumber(kMsgTooManyDates, lineNumber_);
      return false;
    }
    // The offset goes into dates_ as well, so the date is converted before the period lookup. Of
    // several "T" items the last counts.
    if (kind == 'T') periodSource_ = offset;
    dates_[dateCount_++] = offset;
  }
  // Without a "T" date there is nothing to look the period up from: the "P" item is dropped and
  // the line still holds.
  if (period_ && periodSource_ < 0) period_ = false;
  return true;
}

bool DateFieldRewriter::RewriteFile() {
  const std::string path = folder_ + fileName_;
  FileHandle file;
  int status = file.OpenPath(path.c_str());
  if (status != 0) {
    MsgDbErrorPath(status, 1, kOpOpen, path.c_str(), 0);
    return false;
  }
  NxSetDefaults(file.get(), keyNumber_, -1);
  if ((status = NxBegin()) != 0) {
    MsgDbErrorPath(status, 1, nx::kOpUpdate, path.c_str(), 0);
    return false;
  }
  std::vector<char> record(kRecordMax), key(kRecordMax);
  int16_t op = nx::kOpGetFirst;
  bool outside = false;
  for (;;) {
    status = NxRead(op, file.get(), key.data(), record.data(), kRecordMax);
    if (status != 0) break;
    const int length = NxLastLength(file.get());
    // Tested on each record before it is changed: a date at offset 100 needs a length of at least
    // 104. periodSource_ is among dates_ and needs no test of its own.
    for (int i = 0; i < dateCount_ && !outside; ++i) outside = dates_[i] + 4 > length;
    if (period_ && periodField_ + 4 > length) outside = true;
    if (outside) break;
    for (int i = 0; i < dateCount_; ++i) {
      int32_t date;
      std::memcpy(&date, record.data() + dates_[i], sizeof date);
      date = DateFieldConvert(date);
      std::memcpy(record.data() + dates_[i], &date, sizeof date);
    }
    if (period_) {
      int32_t date;
      std::memcpy(&date, record.data() + periodSource_, sizeof date);
      const int32_t periodDate = PeriodDateOfDate(date, &periods_);
      std::memcpy(record.data() + periodField_, &periodDate, sizeof periodDate);
    }
    if ((status = NxWrite(nx::kOpUpdate, file.get(), key.data(), record.data(), length)) != 0) {
      op = nx::kOpUpdate;
      break;
    }
    op = nx::kOpGetNext;
  }
  // Only status 9 or 4 ends the reading as done. Otherwise the abort takes back the records
  // already rewritten, before the message is shown.
  if (outside || (status != 9 && status != 4)) {
    NxAbort();
    if (outside)
      ToolMessageWithNumber(kMsgOutsideRecord, lineNumber_);
    else
      MsgDbErrorPath(status, 1, op, path.c_str(), 0);
    return false;
  }
  if ((status = NxEnd()) != 0) {
    MsgDbErrorPath(status, 1, nx::kOpUpdate, path.c_str(), 0);
    return false;
  }
  return true;
}

bool DateFieldRewriter::LoadPeriods() { return PrefRead(0, &periods_) == 0; }

// Changes the table in memory only; SavePeriods puts it on file.
void DateFieldRewriter::ConvertPeriods() {
  for (PeriodEntry& e : periods_.entries) {
    e.startDate = DateFieldConvert(e.startDate);
    e.endDate = DateFieldConvert(e.endDate);
  }
}

bool DateFieldRewriter::SavePeriods() {
  FileHandle gnrl;
  int status = gnrl.Open(kFileGnrl, nx::kModeNormal, OpenReport::kAll);
  if (status != 0) return false;
  PeriodsPref onFile{};
  char key[sizeof onFile]{};
  std::memcpy(key, kPrefKeyPeriods, sizeof kPrefKeyPeriods);
  int16_t op = nx::kOpGetEqual;
  // Finds the record that the update then replaces; what it reads into onFile is not used.
  status = NxRead(op, gnrl.get(), key, &onFile, sizeof onFile);
  if (status == 0) {
    op = nx::kOpUpdate;
    PeriodsPref copy = periods_;
    status = NxWrite(op, gnrl.get(), key, &copy, sizeof copy);
  }
  if (status != 0) {
    MsgDbError(status, 1, op, kFileGnrl, 0);
    return false;
  }
  return true;
}
