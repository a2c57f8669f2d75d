// Text lines put in right after a line of a document: the components of a
// kit, the messages of an item. The lines that follow move up by one
// distance, last first, so that the new lines take the numbers after the
// line in steps of 5 and every following line keeps its order; the moving
// and the inserting land together or not at all.
#pragma once
#include <cstdint>
#include <vector>

#include "records/doc_record.h"

inline constexpr int kMsgLineNumbersUsedUp = 8640;  // the lines would pass the highest line number

// A description line (LineKind 5, "D" and blanks) or a hidden one (LineKind
// 8, "H" and blanks) of the anchor line's document: its key, the header's
// customer or vendor and the text; every other field zero. LineNo is left 0.
TagBiPoDetail DocTextLineMake(const TagBiPoDetail& anchor, const char* custVendCode, bool hidden, const char* text);

// How far the lines after the anchor must move so that count lines fit in
// after it at steps of 5: max(0, anchor + 5 x (count + 1) - first following
// number). following: the numbers of the document's lines after the anchor,
// ascending. -1 when a new line or a moved one would pass 32767.
int DocLinesShift(int16_t anchorLineNo, int count, const std::vector<int16_t>& following);

// Inserts lines (LineNo set here: anchor + 5, + 10, ...) after the anchor on
// the kind's detail file, moving the following lines as needed, as one
// record-manager transaction (joining the caller's). *inserted receives the
// number written. 0; kMsgLineNumbersUsedUp (shown, nothing written); or a
// record-manager status (reported; nothing kept, or, inside the caller's
// transaction, for the caller to roll back).
int DocLinesInsertAfter(int kind, int16_t detail, const TagBiPoDetail& anchor, std::vector<TagBiPoDetail>* lines,
                        int32_t* inserted);

// A record-manager position of a file, put back on every way out of a
// routine; a position that could not be taken is not put back.
class FilePlace {
 public:
  explicit FilePlace(int16_t handle);
  ~FilePlace() { Restore(); }
  FilePlace(const FilePlace&) = delete;
  FilePlace& operator=(const FilePlace&) = delete;
  // The status of putting it back (0 once done or when there was none);
  // 4 and 43, the remembered record gone, are given as they come.
  int Restore();

 private:
  int16_t handle_;
  uint32_t position_ = 0;
  bool held_ = false;
};
