// The workbook behind the spreadsheet commands: one at a time, written in
// constant memory. Only the current row of each sheet is held, so a cell's
// text, font and rule merge until the row changes; an earlier row is gone.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "kyoffice/kyoffice.h"

struct lxw_workbook;
struct lxw_worksheet;
struct lxw_format;

namespace kysheet {

// CP437 as UTF-8.
std::string Utf8Of(const char* cp437, size_t size);
// Digits with grouping commas, one point and a leading minus, nothing else:
// no exponent, no leading zero before a digit.
bool ReadsAsNumber(const std::string& text, double* value);

class Workbook {
 public:
  ~Workbook();
  int Command(KySheetRecord* record);

 private:
  struct Cell {
    bool hasText = false;
    bool number = false;
    double value = 0;
    std::string text;
    int32_t alignment = kKyAlignNone;
    bool ownFont = false;
    KySheetFont font{};
    int border = 0;  // libxlsxwriter's bottom border, 0 none
  };
  struct Sheet {
    lxw_worksheet* sheet = nullptr;
    int32_t row = 0;  // the row held, from 1; 0 none yet
    std::map<int32_t, Cell> cells;
  };

  int Open(KySheetRecord* r);
  int Close(KySheetRecord* r);
  int Add();
  int Select(int32_t n);
  int Write(const KySheetRecord& r, bool ownFont);
  int Border(const KySheetRecord& r);
  int Columns(const KySheetRecord& r);
  int HeadingEnd(const KySheetRecord& r);
  // The cell at (row, column) of the chosen sheet, the held row flushed when
  // a later one starts; null for an earlier row or a place off the sheet.
  Cell* At(int32_t row, int32_t column);
  void Flush(Sheet* s);
  lxw_format* FormatFor(const Cell& c);
  void Drop();

  lxw_workbook* book_ = nullptr;
  std::string path_, partPath_;
  std::vector<Sheet> sheets_;
  size_t chosen_ = 0;
  KySheetFont reportFont_{};
  std::map<std::string, lxw_format*> formats_;
};

}  // namespace kysheet
