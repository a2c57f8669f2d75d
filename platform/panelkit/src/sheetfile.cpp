// The spreadsheet-file writer: report cells as CSV rows.
#include "panelkit/sheetfile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "panelkit/report.h"

namespace {

// The writer's state in the caller's block.
struct SheetBlock {
  int32_t fd;             // -1 closed
  int32_t type;
  int32_t row;            // rows ended so far
  int32_t cells;          // cells in the current row
  uint8_t open;
  uint8_t failed;
  uint8_t reserved[2];
  // Owned by the block: made in PkSheetFileCreate, deleted in PkSheetFileClose. A plain pointer
  // lets memset clear the whole struct.
  std::string* pending;   // the current row's bytes
};
static_assert(sizeof(SheetBlock) <= kPkSheetBlockSize);

SheetBlock* Block(void* block) { return static_cast<SheetBlock*>(block); }

// A write may take only part of the bytes, so the loop goes on from where the last one stopped.
bool WriteAll(int fd, const std::string& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (w < 0 && errno == EINTR) continue;
    if (w <= 0) return false;
    done += static_cast<size_t>(w);
  }
  return true;
}

int AddCell(void* block, const std::string& field) {
  SheetBlock* b = Block(block);
  if (!b || !b->open || b->failed) return -1;
  // The count before the increment decides: the first cell sees 0 and gets no comma, later ones
  // do.
  if (b->cells++) *b->pending += ',';
  *b->pending += field;
  return 0;
}

}  // namespace

std::string PkCsvField(std::string_view value, bool text, char quote, char delimiter, bool always) {
  std::string v(value);
  // A spreadsheet would read text with such a start as a formula; the apostrophe keeps it text, so
  // =A1 becomes '=A1. Numbers skip this function and keep their minus sign.
  if (text && !v.empty() && std::strchr("=+-@\t\r", v[0])) v.insert(v.begin(), '\'');
  const bool needs = always || v.find(quote) != std::string::npos || v.find(delimiter) != std::string::npos ||
                     v.find('\r') != std::string::npos || v.find('\n') != std::string::npos;
  if (!needs) return v;
  std::string out(1, quote);
  for (char c : v) {
    // A quote inside the field is doubled: a"b comes out as "a""b".
    if (c == quote) out += quote;
    out += c;
  }
  out += quote;
  return out;
}

int PkSheetFileCreate(void* block, const char* path, int type) {
  if (!block) return -1;
  // Cleared before the arguments are checked, so that after a failed create the other calls find a
  // closed block and return -1.
  std::memset(block, 0, kPkSheetBlockSize);
  SheetBlock* b = Block(block);
  b->fd = -1;
  if ((type != kPkSheetCsv && type != kPkSheetCsv3) || !path || !*path) return -1;
  int fd = ::open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  if (fd < 0) return -1;
  b->fd = fd;
  b->type = type;
  b->open = 1;
  b->pending = new std::string;
  return 0;
}

int PkSheetFileText(void* block, const char* text) {
  const std::string t = text ? text : "";
  return AddCell(block, PkCsvField(PkTextForPeople(t.data(), t.size()), true));
}

int PkSheetFileNumber(void* block, double value) {
  char buf[40] = "";
  // Infinity and NaN leave an empty cell, and negative zero prints as 0. Fifteen digits keep 0.1
  // as 0.1, where seventeen would show 0.10000000000000001.
  if (std::isfinite(value)) std::snprintf(buf, sizeof buf, "%.15g", value == 0 ? 0.0 : value);
  return AddCell(block, buf);
}

int PkSheetFileNextRow(void* block) {
  SheetBlock* b = Block(block);
  if (!b || !b->open || b->failed) return -1;
  *b->pending += "\r\n";
  const bool ok = WriteAll(b->fd, *b->pending);
  b->pending->clear();
  b->cells = 0;
  ++b->row;
  // The failure sticks: further cells and rows are refused, and closing reports -1.
  if (!ok) b->failed = 1;
  return ok ? 0 : -1;
}

int PkSheetFileClose(void* block) {
  SheetBlock* b = Block(block);
  if (!b || !b->open) return -1;
  bool ok = !b->failed;
  // A last row that was begun but not ended is still written; without cells no blank row is added.
  if (ok && b->cells) ok = PkSheetFileNextRow(block) == 0;
  if (::close(b->fd) != 0) ok = false;
  delete b->pending;
  // This also resets the row count, so PkSheetFileRow must be asked before closing. A second close
  // returns -1.
  std::memset(block, 0, kPkSheetBlockSize);
  Block(block)->fd = -1;
  return ok ? 0 : -1;
}

int32_t PkSheetFileRow(const void* block) {
  const SheetBlock* b = static_cast<const SheetBlock*>(block);
  return b ? b->row : 0;
}
