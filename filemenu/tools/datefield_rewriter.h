// Rewrites the date fields of data files named in a control text file with
// the two-digit-year conversion (a stored date below 19000000, not 0, gets
// 19000000 added), and converts the 26 period dates of "0Periods" the same
// way. Control file: the first line the folder of the data files, then per
// file "NAME,key,item,...": an item is the offset of a 32-bit date, "Tn" a
// date that also gives the period date, "Pn" the field that receives that
// period date (the date items end at the first "P").
#pragma once
#include <cstdint>
#include <string>

#include "records/periodspref_record.h"

// The conversion of one stored date.
int32_t DateFieldConvert(int32_t date);

class DateFieldRewriter {
 public:
  static constexpr int kDateItemsMax = 10;
  static constexpr int kLineMax = 512;

  explicit DateFieldRewriter(const char* controlPath = nullptr);
  ~DateFieldRewriter();
  DateFieldRewriter(const DateFieldRewriter&) = delete;
  DateFieldRewriter& operator=(const DateFieldRewriter&) = delete;

  bool OpenControl();
  // Rewinds and takes the first line as the data folder.
  bool ReadFolderLine();
  // Length of the next line, -1 at the end.
  int ReadLine();
  // True when the line held a file name and a key number; a line of more
  // than ten dates is refused with its line number.
  bool ParseLine();
  // Every record of the line's file in one transaction: true when all were
  // rewritten. A date item outside the record read refuses the line.
  bool RewriteFile();
  bool LoadPeriods();
  void ConvertPeriods();
  bool SavePeriods();

  const std::string& Folder() const { return folder_; }
  const std::string& FileName() const { return fileName_; }
  const PeriodsPref& Periods() const { return periods_; }

 private:
  std::string controlPath_, folder_, fileName_, line_;
  int control_ = -1;
  int lineNumber_ = 0;
  int16_t keyNumber_ = 0;
  int dates_[kDateItemsMax];
  int dateCount_ = 0;
  bool period_ = false;
  int periodSource_ = -1, periodField_ = -1;
  PeriodsPref periods_{};
};
